/*
 * Builds the pick step: a search field with a gallery button, a lazily filled grid of catalog
 * hits, and a basket strip of the drafts picked so far. Until a query of two or more characters is
 * typed, the grid shows starter pictures, which are the top hit of each word in a fixed list for
 * the app language, looked up concurrently. Tapping a hit toggles a draft in MultiAddFlowState and
 * a basket badge removes one; the step keeps only the hits and the basket's ids, and refresh()
 * reads the picks back from the flow. Each search carries a generation number, so only the answer
 * to the latest query is shown.
 */
#include "presentation/board_edit/multi_add/multi_add_picker_step.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>
#include <array>

#include "core/localization/app_localizations.h"
#include "core/responsive/responsive.h"
#include "core/theme/app_palette_context.h"
#include "core/utils/text_script.h"
#include "presentation/board_edit/horizontal_overflow_scroller.h"
#include "presentation/board_edit/multi_add/multi_add_flow_state.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

namespace {

// Search answers are cut to this many hits before they are shown.
constexpr int kMaxHits = 60;
constexpr int kPhoneCell = 130;
constexpr int kCell = 180;
constexpr int kGap = 8;
// Cell sizes, aspect and gap are handed to the lazy grids through setCellGeometry; the basket edge
// is the width given to the overflow scroller.
constexpr double kCellAspect = 0.85;
constexpr int kEmptyIconSize = 64;
constexpr int kBasketPhone = 64;
constexpr int kBasket = 84;
constexpr double kBasketEdge = 32;

// One starter word in Hebrew, English and Arabic; starterWords picks one column for the app
// language.
struct StarterRow {
    std::u16string_view he;
    std::u16string_view en;
    std::u16string_view ar;
};

constexpr std::array<StarterRow, 28> kStarters{{
    {u"כן", u"yes", u"نعم"},          {u"לא", u"no", u"لا"},         {u"עוד", u"more", u"المزيد"},
    {u"רוצה", u"want", u"يريد"},      {u"אני", u"I", u"أنا"},        {u"עזרה", u"help", u"مساعدة"},
    {u"אמא", u"mom", u"أم"},          {u"אבא", u"dad", u"أب"},       {u"מים", u"water", u"ماء"},
    {u"לאכול", u"eat", u"يأكل"},      {u"לשתות", u"drink", u"يشرب"}, {u"לשחק", u"play", u"يلعب"},
    {u"לישון", u"sleep", u"ينام"},    {u"בית", u"home", u"بيت"},     {u"כלב", u"dog", u"كلب"},
    {u"חתול", u"cat", u"قطة"},        {u"לחם", u"bread", u"خبز"},    {u"כדור", u"ball", u"كرة"},
    {u"ספר", u"book", u"كتاب"},       {u"מכונית", u"car", u"سيارة"}, {u"שמח", u"happy", u"سعيد"},
    {u"עצוב", u"sad", u"حزين"},       {u"כועס", u"angry", u"غاضب"},  {u"גדול", u"big", u"كبير"},
    {u"קטן", u"small", u"صغير"},      {u"חם", u"hot", u"حار"},       {u"קר", u"cold", u"بارد"},
    {u"שירותים", u"toilet", u"حمام"},
}};

// The length is passed explicitly because a string_view need not be null-terminated.
QString fromView(std::u16string_view text) { return QString::fromUtf16(text.data(), qsizetype(text.size())); }

Qt::LayoutDirection directionOf(const QString& text) {
    const TextScript script = detectScript(text);
    return script == TextScript::latinOrOther ? Qt::LeftToRight : Qt::RightToLeft;
}

// One catalog hit: its picture above its word, a highlight frame and a check when picked.
class PickerCell : public QWidget {
public:
    // Catalog hits are always shown with the arasaac image source; the thumbnail gets stretch 1,
    // so it takes the height the word leaves.
    PickerCell(TilePictureServices pictures, const ImageSuggestion& hit, bool picked, std::function<void()> onTap,
               QWidget* parent)
        : QWidget(parent), onTap_(std::move(onTap)) {
        setObjectName(QStringLiteral("pickerCell"));
        setCursor(Qt::PointingHandCursor);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(8, 8, 8, 6);
        column->setSpacing(4);
        column->addWidget(new MultiAddThumbnail(pictures,
                                                {.imagePath = hit.imagePath,
                                                 .imageSource = ImageSource::arasaac,
                                                 .tovakaId = hit.tovakaId,
                                                 .arasaacId = hit.arasaacId},
                                                this),
                          1);
        auto* word = new QLabel(this);
        word->setTextFormat(Qt::PlainText);
        word->setProperty("textRole", QStringLiteral("bodySmall"));
        word->setAlignment(Qt::AlignCenter);
        word->setLayoutDirection(directionOf(hit.word));
        // The word is elided to 160 pixels whatever the cell width.
        word->setText(word->fontMetrics().elidedText(hit.word, Qt::ElideRight, 160));
        column->addWidget(word);
        badge_ =
            new CornerBadge(pictures.icons.icon(QStringLiteral("check"), AppPaletteContext::colors(this).onPrimary),
                            AppPaletteContext::colors(this).highlight, this);
        setPicked(picked);
    }

    // Only the badge and the frame change, so refresh() can update picks without rebuilding cells.
    void setPicked(bool picked) {
        picked_ = picked;
        badge_->setVisible(picked);
        update();
    }
    bool isPicked() const { return picked_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppPalette& colors = AppPaletteContext::colors(this);
        // A picked cell has a 3-pixel highlight border, inset by half its width so the stroke
        // stays inside.
        const int line = picked_ ? 3 : 1;
        painter.setPen(QPen(picked_ ? colors.highlight : colors.border, line));
        painter.setBrush(colors.card);
        painter.drawRoundedRect(QRectF(rect()).adjusted(line / 2.0, line / 2.0, -line / 2.0, -line / 2.0), 12, 12);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
    }

private:
    std::function<void()> onTap_;
    CornerBadge* badge_;
    bool picked_ = false;
};

}  // namespace

// Hebrew and Arabic take their own column; every other language gets English, in table order.
QStringList MultiAddPickerStep::starterWords(AppLanguage language) {
    QStringList words;
    for (const StarterRow& row : kStarters) {
        words.append(fromView(language == AppLanguage::he ? row.he : language == AppLanguage::ar ? row.ar : row.en));
    }
    return words;
}

// The category is parsed only when the hit carries one, with noun passed as the fallback. The
// caller supplies the id: a fresh one on a tap, an empty one when only asking whether the picture
// is picked.
MultiAddDraft MultiAddPickerStep::draftFor(const ImageSuggestion& hit, const QString& id) {
    std::optional<WordCategory> category;
    if (hit.wordCategory) category = parseWordCategory(hit.wordCategory, WordCategory::noun);
    return MultiAddDraft{.id = id,
                         .imagePath = hit.imagePath,
                         .imageSource = ImageSource::arasaac,
                         .tovakaId = hit.tovakaId,
                         .arasaacId = hit.arasaacId,
                         .word = hit.word,
                         .category = category};
}

MultiAddPickerStep::MultiAddPickerStep(TilePictureServices pictures, AacImageProvider& images, MultiAddFlowState& flow,
                                       QWidget* parent)
    : QWidget(parent), pictures_(pictures), images_(images), flow_(flow) {
    setObjectName(QStringLiteral("multiAddPickerStep"));
    const AppLocalizations& texts = AppLocalizations::of(parent);
    const bool phone = ResponsiveContext(parent).isPhone();
    const AppPalette& colors = AppPaletteContext::colors(parent);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(12);

    auto* searchRow = new QHBoxLayout();
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("multiAddSearch"));
    search_->setPlaceholderText(texts.text(MessageId::multiAddSearchHint));
    search_->addAction(pictures.icons.icon(QStringLiteral("search"), colors.textSecondary), QLineEdit::LeadingPosition);
    search_->setClearButtonEnabled(true);
    // The field's direction follows the typed text, so a Hebrew query runs right to left.
    connect(search_, &QLineEdit::textChanged, this, [this] {
        search_->setLayoutDirection(directionOf(search_->text()));
        onSearchChanged();
    });
    searchRow->addWidget(search_, 1);
    gallery_ = new QPushButton(pictures.icons.icon(QStringLiteral("image"), colors.onPrimary),
                               texts.text(MessageId::multiAddFromGallery), this);
    gallery_->setObjectName(QStringLiteral("multiAddFromGallery"));
    // The gallery pick is started here and not awaited; its outcome reaches the screen through the
    // flow.
    connect(gallery_, &QPushButton::clicked, this, [this] { flow_.pickFromGallery(); });
    searchRow->addWidget(gallery_);
    column->addLayout(searchRow);

    grid_ = new LazyCellGrid(LazyCellGrid::Flow::grid, this);
    grid_->setObjectName(QStringLiteral("multiAddHits"));
    grid_->setCellGeometry(phone ? kPhoneCell : kCell, kCellAspect, kGap);
    column->addWidget(grid_, 1);
    emptyIcon_ = new QLabel(this);
    emptyIcon_->setObjectName(QStringLiteral("multiAddNoHits"));
    emptyIcon_->setAlignment(Qt::AlignCenter);
    emptyIcon_->setPixmap(
        pictures.icons.pixmap(QStringLiteral("image"), colors.textHint, kEmptyIconSize, devicePixelRatioF()));
    column->addWidget(emptyIcon_, 1);

    basketBand_ = new QWidget(this);
    basketBand_->setObjectName(QStringLiteral("multiAddBasket"));
    auto* band = new QVBoxLayout(basketBand_);
    band->setContentsMargins(0, 8, 0, 8);
    auto* rule = new QFrame(basketBand_);
    rule->setProperty("role", QStringLiteral("divider"));
    rule->setFrameShape(QFrame::HLine);
    band->addWidget(rule);
    basketCount_ = new QLabel(basketBand_);
    basketCount_->setObjectName(QStringLiteral("multiAddBasketCount"));
    band->addWidget(basketCount_);
    basket_ = new LazyCellGrid(LazyCellGrid::Flow::strip, basketBand_);
    basket_->setObjectName(QStringLiteral("multiAddBasketStrip"));
    basket_->setCellGeometry(phone ? kBasketPhone : kBasket, 1.0, 4);
    // The strip still makes its thumbnails as they scroll into view; the scroller only fades and tints the sides
    // beyond which more of them lie.
    basketScroller_ = new HorizontalOverflowScroller(basket_, kBasketEdge, basketBand_);
    basketScroller_->setObjectName(QStringLiteral("multiAddBasketScroller"));
    basketScroller_->setFixedHeight(phone ? kBasketPhone : kBasket);
    band->addWidget(basketScroller_);
    column->addWidget(basketBand_);

    search_->setFocus();
    // The starters start empty, so the empty icon shows until loadStarters answers.
    showHits();
    rebuildBasket();
    loadStarters(QPointer(this), &images_, starterWords(texts.language()));
}

const QList<ImageSuggestion>& MultiAddPickerStep::shownHits() const { return showingResults_ ? results_ : starters_; }

// The coroutine takes a guarded pointer and its arguments by value because it can resume after the
// step is destroyed.
QCoro::Task<void> MultiAddPickerStep::loadStarters(QPointer<MultiAddPickerStep> self, AacImageProvider* images,
                                                   QStringList words) {
    // All lookups start before the first answer is awaited, so they run side by side.
    std::vector<QCoro::Task<QList<ImageSuggestion>>> lookups;
    lookups.reserve(std::size_t(words.size()));
    for (const QString& word : words) lookups.push_back(images->searchImages(word));
    QList<ImageSuggestion> starters;
    QSet<QString> paths;
    try {
        for (auto& lookup : lookups) {
            const QList<ImageSuggestion> hits = co_await lookup;
            // Words without hits are skipped, and so is a top hit whose image path was already
            // taken, so two words sharing a picture give one starter; the order follows the word
            // list.
            if (hits.isEmpty() || paths.contains(hits.first().imagePath)) continue;
            paths.insert(hits.first().imagePath);
            starters.append(hits.first());
        }
    } catch (const std::exception&) {
        // One failed lookup shows no starters at all: the user can still search.
        starters.clear();
    }
    // The step was destroyed while the lookups ran, so nothing is stored.
    if (!self) co_return;
    self->starters_ = starters;
    // While search results are on screen the starters are only kept for when the query is cleared.
    if (!self->showingResults_) self->showHits();
}

void MultiAddPickerStep::onSearchChanged() {
    const QString query = search_->text().trimmed();
    if (query.size() >= 2) {
        // From two characters on the grid shows search hits: those of the previous search until this one
        // answers, or none (the empty icon) when the text was shorter before, never the starters.
        const int generation = ++searchGeneration_;
        if (!showingResults_) {
            showingResults_ = true;
            showHits();
        }
        runSearch(QPointer(this), &images_, query, generation);
        return;
    }
    // A query shorter than two characters bumps the generation, so any pending search answer is
    // dropped when it arrives.
    ++searchGeneration_;
    results_.clear();
    if (showingResults_) {
        showingResults_ = false;
        showHits();
    }
}

QCoro::Task<void> MultiAddPickerStep::runSearch(QPointer<MultiAddPickerStep> self, AacImageProvider* images,
                                                QString query, int generation) {
    QList<ImageSuggestion> hits;
    try {
        auto search = images->searchImages(query);
        hits = co_await search;
    } catch (const std::exception&) {
        // A failed search is shown as no hits, which brings up the empty icon.
        hits.clear();
    }
    // Only the newest search may fill the grid: if "ca" (generation 1) answers after "cat"
    // (generation 2) was sent, its answer is dropped.
    if (!self || self->searchGeneration_ != generation) co_return;
    self->results_ = hits.mid(0, kMaxHits);
    self->showingResults_ = true;
    self->showHits();
}

// The grid gets the hit count and a factory; buildCell makes each cell only when the grid asks for
// it. Listeners learn of the new hits through hitsShown.
void MultiAddPickerStep::showHits() {
    const QList<ImageSuggestion>& hits = shownHits();
    grid_->setVisible(!hits.isEmpty());
    emptyIcon_->setVisible(hits.isEmpty());
    grid_->setCells(int(hits.size()), [this](int index, QWidget* parent) { return buildCell(index, parent); });
    emit hitsShown();
}

QWidget* MultiAddPickerStep::buildCell(int index, QWidget* parent) {
    // The hit is copied because the tap lambda keeps it after the hit list may have changed.
    const ImageSuggestion hit = shownHits().at(index);
    const MultiAddDraft probe = draftFor(hit, QString());
    QPointer<MultiAddPickerStep> self(this);
    return new PickerCell(
        pictures_, hit, flow_.isPicked(probe),
        [self, hit] {
            // Each tap builds its draft with a fresh id from the flow.
            if (self) self->flow_.togglePick(draftFor(hit, self->flow_.newDraftId()));
        },
        parent);
}

void MultiAddPickerStep::refresh() {
    const QList<ImageSuggestion>& hits = shownHits();
    // Only cells the grid has already built and that still have a hit are updated; a missing cell
    // is skipped.
    for (int i = 0; i < grid_->count() && i < hits.size(); ++i) {
        if (auto* cell = static_cast<PickerCell*>(grid_->cellAt(i)))
            cell->setPicked(flow_.isPicked(draftFor(hits[i], {})));
    }
    rebuildBasket();
}

// The count text is always updated, but the strip is rebuilt only when the list of draft ids
// changes, so editing a draft's word leaves the thumbnails in place.
void MultiAddPickerStep::rebuildBasket() {
    const std::vector<MultiAddDraft>& drafts = flow_.drafts();
    basketBand_->setVisible(!drafts.empty());
    basketCount_->setText(AppLocalizations::of(this).plural(PluralMessageId::multiAddSelected, int(drafts.size())));
    QStringList ids;
    for (const MultiAddDraft& draft : drafts) ids.append(draft.id);
    if (ids == basketKeys_) return;
    basketKeys_ = ids;
    QPointer<MultiAddPickerStep> self(this);
    basket_->setCells(int(drafts.size()), [self](int index, QWidget* parent) -> QWidget* {
        // The factory reads the flow's drafts by index at the moment the cell is built, not when
        // the strip was set.
        const MultiAddDraft draft = self->flow_.drafts().at(std::size_t(index));
        auto* frame = new QWidget(parent);
        frame->setObjectName(QStringLiteral("basketItem"));
        auto* thumb = new MultiAddThumbnail(self->pictures_,
                                            {.imagePath = draft.imagePath,
                                             .imageSource = draft.imageSource,
                                             .tovakaId = draft.tovakaId,
                                             .arasaacId = draft.arasaacId},
                                            frame);
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->addWidget(thumb);
        const AppPalette& colors = AppPaletteContext::colors(parent);
        auto* remove =
            new CornerBadge(self->pictures_.icons.icon(QStringLiteral("close"), colors.onPrimary), colors.error, frame);
        remove->setObjectName(QStringLiteral("basketRemove"));
        remove->setToolTip(AppLocalizations::of(parent).text(MessageId::multiAddRemove));
        remove->setFixedSize(20, 20);
        const QString id = draft.id;
        // The frame is the connection's context, so the connection ends with the frame; the
        // guarded pointer covers a destroyed step.
        QObject::connect(remove, &CornerBadge::clicked, frame, [self, id] {
            if (self) self->flow_.removeDraft(id);
        });
        return frame;
    });
}

}  // namespace tovaka
