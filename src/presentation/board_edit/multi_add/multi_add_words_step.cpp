/*
 * Shows one card per flow draft in a lazily filled grid, each with a thumbnail, a word field
 * offering catalog words, and a remove badge. refresh rebuilds the grid only when the ordered list
 * of draft ids changes; otherwise it only retints the cards already made. Typing is held per draft
 * id in typed_, so a remade card starts from it. Committing, submitting or choosing a suggestion
 * writes to the flow through updateDraft, and submitting also scrolls to and focuses the next
 * card, or calls next on the flow after the last one. Callbacks capture the draft id rather than a
 * position and check a QPointer to the step before touching it.
 */
#include "presentation/board_edit/multi_add/multi_add_words_step.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

#include "core/localization/app_localizations.h"
#include "core/responsive/responsive.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/category_colors.h"
#include "core/utils/text_script.h"
#include "presentation/board_edit/multi_add/multi_add_flow_state.h"
#include "presentation/board_edit/widgets/word_autocomplete_field.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

namespace {

constexpr int kWordsCardPhone = 196;
constexpr int kWordsCard = 232;
constexpr int kWordsGap = 12;
constexpr int kCardWidth = 320;
constexpr int kScrollMs = 200;

// The card's rounded box, tinted by the pick's category.
class WordCard : public QWidget {
public:
    using QWidget::QWidget;
    void setFill(const QColor& fill, const QColor& border) {
        fill_ = fill;
        border_ = border;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(border_, 1));
        painter.setBrush(fill_);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    QColor fill_;
    QColor border_;
};

}  // namespace

// Whole 320 px cards after both margins, from 1 to 4: width 1000 on a desktop gives (1000 - 32) /
// 320 = 3, and width 200 still gives 1.
int MultiAddWordsStep::columnsFor(int width, bool phone) {
    const int margin = phone ? 12 : 16;
    return std::clamp((width - 2 * margin) / kCardWidth, 1, 4);
}

MultiAddWordsStep::MultiAddWordsStep(TilePictureServices pictures, AacImageProvider& catalog, MultiAddFlowState& flow,
                                     QWidget* parent)
    : QWidget(parent), pictures_(pictures), catalog_(catalog), flow_(flow) {
    setObjectName(QStringLiteral("multiAddWordsStep"));
    const bool phone = ResponsiveContext(parent).isPhone();
    const int margin = phone ? 12 : 16;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(margin, 12, margin, margin);
    column->setSpacing(12);
    auto* note = new QLabel(AppLocalizations::of(parent).text(MessageId::multiAddEmptyWordNote), this);
    note->setObjectName(QStringLiteral("multiAddEmptyWordNote"));
    note->setProperty("textRole", QStringLiteral("bodySmall"));
    note->setWordWrap(true);
    column->addWidget(note);
    grid_ = new LazyCellGrid(LazyCellGrid::Flow::grid, this);
    grid_->setObjectName(QStringLiteral("multiAddCards"));
    // The layout's own margins already hold the side margin: the rule counts it back in.
    grid_->setColumnRule([phone, margin](int width) { return columnsFor(width + 2 * margin, phone); },
                         phone ? kWordsCardPhone : kWordsCard, kWordsGap);
    column->addWidget(grid_, 1);
    refresh();
}

QLineEdit* MultiAddWordsStep::fieldFor(const QString& draftId) const {
    // The QPointer turns null once its field is destroyed, so a card that is not made or is
    // already gone gives nullptr.
    WordAutocompleteField* field = fields_.value(draftId).data();
    return field ? field->lineEdit() : nullptr;
}

WordAutocompleteField* MultiAddWordsStep::wordFieldFor(const QString& draftId) const {
    return fields_.value(draftId).data();
}

void MultiAddWordsStep::refresh() {
    QStringList ids;
    for (const MultiAddDraft& draft : flow_.drafts()) ids.append(draft.id);
    // Same ids in the same order keep every card made so far; any add, removal or reorder drops
    // them all, and the maps are cleared to match.
    if (ids != shownIds_) {
        shownIds_ = ids;
        fields_.clear();
        cards_.clear();
        grid_->setCells(int(ids.size()), [this](int index, QWidget* parent) { return buildCard(index, parent); });
    }
    const AppPalette& colors = AppPaletteContext::colors(this);
    // Only cards already made are retinted; later ones take their tint in buildCard.
    for (const MultiAddDraft& draft : flow_.drafts()) {
        auto* card = static_cast<WordCard*>(cards_.value(draft.id).data());
        if (card == nullptr) continue;
        if (draft.category) {
            const CategoryColorSet set = pictures_.categoryColors.forCategory(*draft.category);
            card->setFill(set.background, set.border);
        } else {
            card->setFill(colors.surface, colors.border);
        }
    }
}

QWidget* MultiAddWordsStep::buildCard(int index, QWidget* parent) {
    // The index follows the order of flow_.drafts() that refresh passed to setCells.
    const MultiAddDraft draft = flow_.drafts().at(std::size_t(index));
    const QString id = draft.id;
    const AppPalette& colors = AppPaletteContext::colors(parent);
    const AppLocalizations& texts = AppLocalizations::of(parent);
    auto* card = new WordCard(parent);
    card->setObjectName(QStringLiteral("wordCard"));
    if (draft.category) {
        const CategoryColorSet set = pictures_.categoryColors.forCategory(*draft.category);
        card->setFill(set.background, set.border);
    } else {
        card->setFill(colors.surface, colors.border);
    }
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    column->addWidget(new MultiAddThumbnail(pictures_,
                                            {.imagePath = draft.imagePath,
                                             .imageSource = draft.imageSource,
                                             .tovakaId = draft.tovakaId,
                                             .arasaacId = draft.arasaacId},
                                            card),
                      1);
    // The card keeps the typing of its pick; the field edits it and offers catalog words.
    auto* text = new TextController(card);
    // Typing kept from an earlier card for this pick wins over the flow's saved word, so unsaved
    // text survives a rebuild.
    text->setText(typed_.contains(id) ? typed_.value(id) : draft.word);
    auto* field =
        new WordAutocompleteField(*text, catalog_, pictures_.categoryColors, nullptr,
                                  WordAutocompleteField::Options{.hint = texts.text(MessageId::multiAddWordHint),
                                                                 .autofocus = false,
                                                                 .minLength = 2,
                                                                 .maxSuggestions = 20,
                                                                 .dismissOnScroll = true},
                                  card);
    field->setObjectName(QStringLiteral("wordField"));
    QLineEdit* edit = field->lineEdit();
    QFont large = edit->font();
    large.setPixelSize(20);
    edit->setFont(large);
    // Text in the latinOrOther script runs left to right; any other script runs right to left,
    // rechecked on each change.
    auto followScript = [edit] {
        edit->setLayoutDirection(detectScript(edit->text()) == TextScript::latinOrOther ? Qt::LeftToRight
                                                                                        : Qt::RightToLeft);
    };
    followScript();
    QPointer<MultiAddWordsStep> self(this);
    // The connection is tied to the card, so it ends with the card; the step may be gone first,
    // hence the check on self.
    connect(text, &TextController::textChanged, card, [self, id, followScript](const QString& typed) {
        followScript();
        if (self) self->typed_.insert(id, typed);
    });
    // A catalog word also gives the tile its category (none clears it); the picture stays.
    field->setOnSuggestionChosen([self, id](const ImageSuggestion& hit, std::optional<WordCategory> category) {
        if (!self) return;
        // Choosing a word with no category sends a null patch, which clears the draft's category.
        self->flow_.updateDraft(id, hit.word, category ? Patch<WordCategory>(*category) : Patch<WordCategory>(nullptr));
    });
    // Leaving the field commits its word; the action key commits and moves on.
    field->setOnCommit([self, id, text] {
        // Commits the text controller's current text, not a copy taken when the card was made.
        if (self) self->flow_.updateDraft(id, text->text());
    });
    field->setOnSubmit([self, id](const QString& word) {
        if (!self) return;
        self->flow_.updateDraft(id, word);
        const auto& drafts = self->flow_.drafts();
        // The position is looked up by id at submit time, since removals may have shifted the
        // cards.
        const auto found = std::find_if(drafts.begin(), drafts.end(), [&](const auto& d) { return d.id == id; });
        if (found != drafts.end()) self->advanceFrom(int(found - drafts.begin()));
    });
    column->addWidget(field);
    auto* remove = new CornerBadge(pictures_.icons.icon(QStringLiteral("close"), colors.onPrimary), colors.error, card);
    remove->setObjectName(QStringLiteral("wordCardRemove"));
    remove->setToolTip(texts.text(MessageId::multiAddRemove));
    connect(remove, &CornerBadge::clicked, card, [self, id] {
        if (self) self->remove(id);
    });
    fields_.insert(id, field);
    cards_.insert(id, card);
    return card;
}

void MultiAddWordsStep::advanceFrom(int index) {
    const int count = int(flow_.drafts().size());
    // After the last card, focus is dropped before the flow moves on.
    if (index + 1 >= count) {
        if (QWidget* focused = focusWidget()) focused->clearFocus();
        flow_.next();
        return;
    }
    // Scrolls so the next card's row sits mid-viewport: a 232 px card and a 12 px gap give a 244
    // px pitch. Card 5 in 2 columns is row 2 at 488. With a 600 px viewport the target is 488 -
    // 178 = 310, clamped to the bar's range.
    const int pitch = grid_->cellRect(0).height() + kWordsGap;
    const int row = (index + 1) / grid_->columnCount();
    QScrollBar* bar = grid_->verticalScrollBar();
    const int target = std::clamp(row * pitch - (grid_->viewport()->height() - pitch) / 2, 0, bar->maximum());
    auto* scroll = new QVariantAnimation(this);
    scroll->setDuration(kScrollMs);
    scroll->setEasingCurve(QEasingCurve::OutCubic);
    scroll->setStartValue(bar->value());
    scroll->setEndValue(target);
    connect(scroll, &QVariantAnimation::valueChanged, bar,
            [bar](const QVariant& value) { bar->setValue(value.toInt()); });
    // The next card is found by id once scrolling ends, since the lazy grid may only build it
    // after scrolling it into view.
    const QString nextId = flow_.drafts().at(std::size_t(index + 1)).id;
    QPointer<MultiAddWordsStep> self(this);
    connect(scroll, &QVariantAnimation::finished, this, [self, nextId] {
        if (!self) return;
        if (QLineEdit* next = self->fieldFor(nextId)) next->setFocus(Qt::TabFocusReason);
    });
    // The animation deletes itself when it stops, so repeated submits leave nothing behind.
    scroll->start(QAbstractAnimation::DeleteWhenStopped);
}

void MultiAddWordsStep::remove(const QString& draftId) {
    // Focus is dropped before the draft is removed.
    if (QLineEdit* field = fieldFor(draftId); field != nullptr && field->hasFocus()) field->clearFocus();
    // This pick's kept typing is dropped along with it.
    typed_.remove(draftId);
    flow_.removeDraft(draftId);
}

}  // namespace tovaka
