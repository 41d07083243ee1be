/*
 * Builds the content side of the tile editor: a scrolling column of titled sections for the word,
 * the picture, the voice, the vowel points and the category. Every edit becomes a ContentChange
 * passed to the host's sink. The panel only reads inputs_; the host brings new ones through
 * setInputs, and the sections refresh from them. The vowel-point section exists only while the
 * effective voice mode is not recording, so crossing that line tears the lower sections down and
 * builds them again. Looking up vowel points and setting or clearing a shared default run as
 * coroutines that hold a QPointer and stop once the panel is gone.
 */
#include "presentation/board_edit/panels/content_panel.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/category_colors.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "core/utils/spoken_text.h"
#include "core/utils/text_script.h"
#include "data/services/api_exception.h"
// Its enumerator `clear` meets the copy-with tag of the same name, which the panel's headers bring in first.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include "presentation/board_edit/editor_names.h"
#pragma GCC diagnostic pop
#include "presentation/board_edit/directional_icons.h"
#include "presentation/board_edit/panels/picture_section.h"
#include "presentation/board_edit/panels/tile_edit_section.h"
#include "presentation/board_edit/widgets/word_autocomplete_field.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/app_toast.h"
#include "presentation/widgets/dialog_wait.h"

namespace tovaka {

namespace {

// Shows each category of the drop-down on a chip in the category's own colours.
class CategoryChipDelegate : public QStyledItemDelegate {
public:
    // The colours are held by reference, so the CategoryColors object must outlive the delegate.
    CategoryChipDelegate(const CategoryColors& colors, QObject* parent)
        : QStyledItemDelegate(parent), colors_(colors) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The category comes from the row's UserRole data, which rebuildLowerSections stores as
        // the enum's int.
        const auto category = WordCategory(index.data(Qt::UserRole).toInt());
        const CategoryColorSet set = colors_.forCategory(category);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF chip = QRectF(option.rect).adjusted(6, 4, -6, -4);
        // The selected row gets a thicker border of 2.5 px instead of 1.5 px.
        painter->setPen(QPen(set.border, (option.state & QStyle::State_Selected) ? 2.5 : 1.5));
        painter->setBrush(set.background);
        painter->drawRoundedRect(chip, 12, 12);
        painter->setPen(set.text);
        painter->drawText(chip.adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeading,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The row is at least 120 by 40, so the chip, inset 4 px top and bottom, keeps a usable
        // height.
        return QStyledItemDelegate::sizeHint(option, index).expandedTo(QSize(120, 40));
    }

private:
    const CategoryColors& colors_;
};

// The category drop-down. Its arrow is the shared expand sign in the box's ink, with room of its own inside the
// rounded frame: the style's own arrow button stood on the frame, cut by its corner.
class CategoryBox : public QComboBox {
public:
    static constexpr int kArrowRoom = 36;
    static constexpr int kArrowSize = 24;

    CategoryBox(const AppIcons* icons, QWidget* parent) : QComboBox(parent), icons_(icons) {}

    void setInk(const QColor& ink) {
        ink_ = ink;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QComboBox::paintEvent(event);
        // Without icons, or before setInk gives a valid ink, only the base combo box is painted.
        if (!icons_ || !ink_.isValid()) return;
        QStyleOptionComboBox option;
        initStyleOption(&option);
        const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
        // The sign is at most 24 px and never larger than the arrow area, and it is centred on
        // that area.
        const int side = std::min({arrow.width(), arrow.height(), kArrowSize});
        QRect icon(0, 0, side, side);
        icon.moveCenter(arrow.center());
        QPainter painter(this);
        painter.drawPixmap(icon, icons_->pixmap(QStringLiteral("expand_more"), ink_, side, devicePixelRatioF()));
    }

private:
    const AppIcons* icons_;
    QColor ink_;
};

// Fallback confirmation used when the services give no confirm. Accept is wired to accept and
// cancel to reject; the result is whatever openUntilGone yields for the dialog.
QCoro::Task<bool> askInDialog(QWidget* parent, QString title, QString text, QString confirm) {
    QDialog* dialog = createScreenDialog(parent, QString::fromLatin1("global-nikud-confirm"), title);
    auto* column = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title, dialog);
    heading->setProperty("role", QString::fromLatin1("dialogTitle"));
    heading->setWordWrap(true);
    auto* body = new QLabel(text, dialog);
    body->setWordWrap(true);
    column->addWidget(heading);
    column->addWidget(body);
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    auto* cancel = new QPushButton(AppLocalizations::of(parent).commonCancel(), dialog);
    cancel->setProperty("variant", QString::fromLatin1("text"));
    auto* accept = new QPushButton(confirm, dialog);
    accept->setObjectName(QString::fromLatin1("global-nikud-confirm-accept"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(accept, &QPushButton::clicked, dialog, &QDialog::accept);
    row->addWidget(cancel);
    row->addWidget(accept);
    column->addLayout(row);
    auto waiting = openUntilGone(dialog);
    const bool accepted = co_await waiting;
    co_return accepted;
}

}  // namespace

// The array's order is the drop-down's row order. refreshCategoryBox maps a category back to its
// row here, and any category not listed shows as row 0.
const std::array<WordCategory, 6>& ContentPanel::editableCategories() {
    static const std::array<WordCategory, 6> categories{WordCategory::noun,      WordCategory::verb,
                                                        WordCategory::adjective, WordCategory::person,
                                                        WordCategory::emotion,   WordCategory::functionWord};
    return categories;
}

ContentPanel::ContentPanel(ContentPanelServices services, TextController& word, ContentPanelInputs inputs,
                           Sink onChanged, QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      word_(word),
      inputs_(std::move(inputs)),
      onChanged_(std::move(onChanged)),
      initialWord_(word.text().trimmed()) {
    setObjectName(QStringLiteral("content-panel"));
    // For a custom voice, the custom text starts from the stored soundPath, or from an empty text
    // when there is none.
    if (inputs_.soundSource == SoundSource::custom) customText_ = inputs_.soundPath.value_or(QString());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("content-panel-scroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The vertical scroll bar is always shown, so the column's width does not jump as sections
    // grow or shrink.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(scroll_);
    column_ = new QVBoxLayout(inner);
    column_->setContentsMargins(12, 12, 12, 12);
    column_->setSpacing(0);
    // The stretch stays last: every section is inserted at count() - 1 so it lands above it.
    column_->addStretch(1);
    scroll_->setWidget(inner);
    outer->addWidget(scroll_);

    const AppLocalizations& l10n = AppLocalizations::of(this);
    auto* text = new TileEditSection(0, l10n.text(MessageId::teSectionText), inner);
    text->setObjectName(QStringLiteral("content-section-text"));
    wordField_ = new WordAutocompleteField(word_, services_.catalog, services_.categoryColors, services_.neutralText,
                                           {.hint = l10n.text(MessageId::teWordHint),
                                            .autofocus = !inputs_.isEditing,
                                            .minLength = 2,
                                            .maxSuggestions = 20,
                                            .dismissOnScroll = false},
                                           text);
    // Choosing a suggestion goes through applySuggestion, and committing the text goes through
    // commitText. Both end in a vowel-point lookup.
    wordField_->setOnSuggestionChosen([this](const ImageSuggestion& suggestion, std::optional<WordCategory> category) {
        applySuggestion(suggestion, category);
    });
    wordField_->setOnCommit([this] { commitText(); });
    text->addChild(wordField_);
    textSection_ = text;
    column_->insertWidget(column_->count() - 1, text);

    auto* image = new TileEditSection(1, l10n.text(MessageId::teSectionImage), inner);
    image->setObjectName(QStringLiteral("content-section-image"));
    picture_ = new PictureSection(*this, image);
    image->addChild(picture_);
    imageSection_ = image;
    column_->insertWidget(column_->count() - 1, image);

    auto* voice = new TileEditSection(2, l10n.text(MessageId::teSectionVoice), inner);
    voice->setObjectName(QStringLiteral("content-section-voice"));
    voiceSection_ = voice;
    column_->insertWidget(column_->count() - 1, voice);
    // The voice factory receives voiceSection_ as the parent, so the section has to exist first.
    buildVoiceSection();

    // The vowel-point and category sections come after the voice section, numbered from 3.
    rebuildLowerSections();
    connect(&word_, &TextController::textChanged, this, [this] {
        // The vowel points, the default button and the picture section follow the word as it is typed.
        if (voice_.update)
            voice_.update(VoiceSectionValues{.tileId = inputs_.tileId,
                                             .word = word_.text(),
                                             .soundPath = inputs_.soundPath,
                                             .soundSource = inputs_.soundSource,
                                             .nikudText = inputs_.nikudText});
        refreshNikudSection();
        refreshGlobalNikudButton();
    });
}

ContentPanel::~ContentPanel() = default;

void ContentPanel::sink(const ContentChange& change) {
    if (onChanged_) onChanged_(change);
}

void ContentPanel::buildVoiceSection() {
    if (!services_.voiceSection) return;
    // The callbacks given to the voice section hold a QPointer. After the panel is gone they do
    // nothing, or return tts and an empty text.
    QPointer<ContentPanel> self(this);
    VoiceSectionHost host{
        .sink =
            [self](const ContentChange& change) {
                if (self) self->sink(change);
            },
        .effectiveMode = [self] { return self ? self->effectiveVoiceMode() : VoiceMode::tts; },
        .chooseMode =
            [self](VoiceMode mode) {
                if (self) self->chooseVoiceMode(mode);
            },
        .customText = [self] { return self ? self->customText() : QString(); },
        .setCustomText =
            [self](QString text) {
                if (self) self->setCustomText(text);
            },
    };
    voice_ = services_.voiceSection(VoiceSectionValues{.tileId = inputs_.tileId,
                                                       .word = word_.text(),
                                                       .soundPath = inputs_.soundPath,
                                                       .soundSource = inputs_.soundSource,
                                                       .nikudText = inputs_.nikudText},
                                    std::move(host), voiceSection_);
    // The factory may return no widget; then the voice section stays empty.
    if (voice_.widget) static_cast<TileEditSection*>(voiceSection_)->addChild(voice_.widget);
}

VoiceMode ContentPanel::effectiveVoiceMode() const {
    // An explicit choice wins. Otherwise the stored source decides: custom gives customTts,
    // recorded gives recording and tts gives tts. tts is also the fallback for any other value.
    if (chosenVoiceMode_) return *chosenVoiceMode_;
    switch (inputs_.soundSource) {
        case SoundSource::custom:
            return VoiceMode::customTts;
        case SoundSource::recorded:
            return VoiceMode::recording;
        case SoundSource::tts:
            return VoiceMode::tts;
    }
    return VoiceMode::tts;
}

void ContentPanel::chooseVoiceMode(VoiceMode mode) {
    // The old mode is read before the new choice is stored. Only crossing the recording line
    // rebuilds: tts to customTts just refreshes, while tts to recording removes the vowel-point
    // section.
    const bool hadNikud = effectiveVoiceMode() != VoiceMode::recording;
    chosenVoiceMode_ = mode;
    if (hadNikud != (mode != VoiceMode::recording))
        rebuildLowerSections();
    else
        refreshNikudSection();
    refreshGlobalNikudButton();
}

void ContentPanel::setCustomText(const QString& text) {
    // In customTts mode this text is the source of the vowel points, so the section refreshes.
    customText_ = text;
    refreshNikudSection();
}

void ContentPanel::setInputs(const ContentPanelInputs& inputs) {
    // Measured before inputs_ is replaced, because the stored sound source feeds
    // effectiveVoiceMode.
    const bool hadNikud = effectiveVoiceMode() != VoiceMode::recording;
    inputs_ = inputs;
    picture_->refresh();
    if (voice_.update)
        voice_.update(VoiceSectionValues{.tileId = inputs_.tileId,
                                         .word = word_.text(),
                                         .soundPath = inputs_.soundPath,
                                         .soundSource = inputs_.soundSource,
                                         .nikudText = inputs_.nikudText});
    if (hadNikud != (effectiveVoiceMode() != VoiceMode::recording)) {
        rebuildLowerSections();
        // A rebuild already refreshes the vowel points, the category box and the button, so
        // nothing more is needed.
        return;
    }
    refreshNikudSection();
    refreshGlobalNikudButton();
    refreshCategoryBox();
}

QString ContentPanel::nikudSourceText() const {
    // customTts takes its points from the custom text and every other mode from the word; both are
    // trimmed.
    return effectiveVoiceMode() == VoiceMode::customTts ? customText_.trimmed() : word_.text().trimmed();
}

void ContentPanel::rebuildLowerSections() {
    // deleteLater defers destruction to the event loop. The pointers are cleared now, and the
    // editor widget, a child of the section, goes with it.
    if (nikudSection_) nikudSection_->deleteLater();
    if (categorySection_) categorySection_->deleteLater();
    nikudSection_ = nullptr;
    categorySection_ = nullptr;
    nikudEditor_ = {};
    nikudEditorText_.clear();
    nikudField_ = nullptr;
    globalNikudButton_ = nullptr;
    categoryBox_ = nullptr;
    QWidget* inner = scroll_->widget();
    const AppLocalizations& l10n = AppLocalizations::of(this);
    // Numbering stays consecutive: vowel points take 3 and category 4, or the category takes 3
    // when there are no vowel points.
    int index = 3;
    if (effectiveVoiceMode() != VoiceMode::recording) {
        auto* section = new TileEditSection(index++, l10n.text(MessageId::teSectionNikud), inner);
        section->setObjectName(QStringLiteral("content-section-nikud"));
        nikudSection_ = section;
        column_->insertWidget(column_->count() - 1, section);
        refreshNikudSection();
    }
    auto* section = new TileEditSection(index, l10n.text(MessageId::teSectionCategory), inner);
    section->setObjectName(QStringLiteral("content-section-category"));
    categorySection_ = section;
    auto* box = new CategoryBox(services_.icons, section);
    box->setObjectName(QStringLiteral("content-category"));
    box->setItemDelegate(new CategoryChipDelegate(services_.categoryColors, box));
    for (WordCategory category : editableCategories()) box->addItem(categoryDisplayName(l10n, category), int(category));
    // activated fires only on a user choice, not on setCurrentIndex, so refreshCategoryBox reports
    // no change.
    connect(box, &QComboBox::activated, this, [this, box](int row) {
        // A negative row from the combo box is ignored.
        if (row < 0) return;
        sink(ContentChange{.category = WordCategory(box->itemData(row).toInt())});
    });
    categoryBox_ = box;
    section->addChild(box);
    column_->insertWidget(column_->count() - 1, section);
    refreshCategoryBox();
    refreshGlobalNikudButton();
}

void ContentPanel::refreshNikudSection() {
    if (!nikudSection_) return;
    auto* section = static_cast<TileEditSection*>(nikudSection_.data());
    const QString text = nikudSourceText();
    QPointer<ContentPanel> self(this);
    // The play action comes and goes with the text: a new tile gets it once its word is typed.
    std::function<void()> onPlay;
    if (services_.speak) {
        onPlay = [self] {
            if (!self) return;
            const QString spoken = self->nikudSourceText();
            if (!spoken.isEmpty()) self->services_.speak(vocalizedOrPlain(self->inputs_.nikudText, spoken));
        };
    }
    // Play is offered only for a non-empty source text when a speak service exists.
    const bool playable = !text.isEmpty() && services_.speak;
    const QString editorKind =
        effectiveVoiceMode() == VoiceMode::customTts ? QStringLiteral("custom") : QStringLiteral("word");
    // An injected editor factory is used when present; otherwise a plain line edit with a play
    // button is built.
    if (services_.nikudEditor) {
        // The editor starts afresh whenever it switches between the word and the custom text.
        if (!nikudEditor_.widget || nikudEditorText_ != editorKind) {
            if (nikudEditor_.widget) nikudEditor_.widget->deleteLater();
            nikudEditor_ = services_.nikudEditor(
                NikudEditorValues{.text = text, .pointed = inputs_.nikudText, .playable = playable},
                [self](std::optional<QString> pointed) {
                    if (!self) return;
                    ContentChange change;
                    // No value from the editor clears the stored points (a null patch); a value
                    // sets them.
                    change.nikudText = pointed ? Patch<QString>(*pointed) : Patch<QString>(nullptr);
                    self->sink(change);
                },
                onPlay, section);
            nikudEditorText_ = editorKind;
            if (nikudEditor_.widget) section->addChild(nikudEditor_.widget);
        } else if (nikudEditor_.update) {
            nikudEditor_.update(NikudEditorValues{.text = text, .pointed = inputs_.nikudText, .playable = playable});
        }
    } else {
        if (!nikudField_) {
            auto* row = new QWidget(section);
            auto* layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            auto* field = new QLineEdit(row);
            field->setObjectName(QStringLiteral("content-nikud-field"));
            field->setPlaceholderText(AppLocalizations::of(this).text(MessageId::teNikudHint));
            field->setLayoutDirection(Qt::RightToLeft);
            connect(field, &QLineEdit::textEdited, this, [this](const QString& edited) {
                ContentChange change;
                const QString trimmed = edited.trimmed();
                // Text that is empty after trimming clears the stored points instead of storing an
                // empty text.
                change.nikudText = trimmed.isEmpty() ? Patch<QString>(nullptr) : Patch<QString>(trimmed);
                sink(change);
            });
            layout->addWidget(field, 1);
            auto* play = new QPushButton(row);
            play->setObjectName(QStringLiteral("content-nikud-play"));
            play->setProperty("variant", QStringLiteral("text"));
            if (services_.icons)
                play->setIcon(
                    services_.icons->icon(QStringLiteral("volume_up"), AppPaletteContext::colors(this).primary));
            connect(play, &QPushButton::clicked, this, [this] {
                const QString spoken = nikudSourceText();
                if (!spoken.isEmpty() && services_.speak) services_.speak(vocalizedOrPlain(inputs_.nikudText, spoken));
            });
            layout->addWidget(play);
            section->addChild(row);
            nikudField_ = field;
        }
        const QString pointed = inputs_.nikudText.value_or(QString());
        // The field is written only when it differs, so the text the user is typing is not reset
        // on every change.
        if (nikudField_->text().trimmed() != pointed) nikudField_->setText(pointed);
        // The play button is found by its object name and shown only when there is text to speak.
        if (auto* play = nikudSection_->findChild<QPushButton*>(QStringLiteral("content-nikud-play")))
            play->setVisible(!text.isEmpty() && services_.speak);
    }
    refreshGlobalNikudButton();
}

bool ContentPanel::showsGlobalNikudButton() const {
    const QString word = word_.text().trimmed();
    // Every condition must hold: an isAdmin service that returns true, the tts mode, and a
    // non-empty trimmed word detected as Hebrew.
    return services_.isAdmin && services_.isAdmin() && effectiveVoiceMode() == VoiceMode::tts && !word.isEmpty() &&
           detectScript(word) == TextScript::hebrew;
}

std::optional<GlobalNikudMutation> ContentPanel::globalNikudMutation() const {
    const bool admin = services_.isAdmin && services_.isAdmin();
    // globalNikudMutationFor decides between setting and clearing the default; no value means
    // nothing to do.
    return globalNikudMutationFor(admin, effectiveVoiceMode() == VoiceMode::tts, inputs_.nikudText, word_.text());
}

void ContentPanel::refreshGlobalNikudButton() {
    if (!nikudSection_) return;
    if (!showsGlobalNikudButton()) {
        // The button is hidden rather than deleted and is reused when the conditions come back.
        if (globalNikudButton_) globalNikudButton_->hide();
        return;
    }
    if (!globalNikudButton_) {
        auto* button = new QPushButton(nikudSection_);
        button->setObjectName(QStringLiteral("content-global-nikud"));
        button->setProperty("variant", QStringLiteral("outlined"));
        connect(button, &QPushButton::clicked, this, [this] {
            // The task is started and not awaited. It resets the submitting flag itself when it
            // ends.
            auto submitting = confirmAndSubmitGlobalNikud();
            Q_UNUSED(submitting);
        });
        static_cast<TileEditSection*>(nikudSection_.data())->addChild(button);
        globalNikudButton_ = button;
    }
    const std::optional<GlobalNikudMutation> mutation = globalNikudMutation();
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const bool clearing = mutation == GlobalNikudMutation::clearDefault;
    globalNikudButton_->setText(l10n.text(clearing ? MessageId::teGlobalNikudClear : MessageId::teGlobalNikudSet));
    if (services_.icons) {
        // Icons: refresh while a submission runs, remove_circle for clearing and send for setting.
        const QString icon = submittingGlobalNikud_ ? QStringLiteral("refresh")
                             : clearing             ? QStringLiteral("remove_circle")
                                                    : QStringLiteral("send");
        globalNikudButton_->setIcon(
            directionalIcon(*services_.icons, icon, AppPaletteContext::colors(this).outlinedButton, layoutDirection()));
    }
    // The button is disabled during a submission, so a second tap cannot start another.
    globalNikudButton_->setEnabled(mutation.has_value() && !submittingGlobalNikud_);
    globalNikudButton_->show();
}

void ContentPanel::refreshCategoryBox() {
    if (!categoryBox_) return;
    const auto& categories = editableCategories();
    const auto found = std::find(categories.begin(), categories.end(), inputs_.category);
    // A colour or gradient category shows as a noun but keeps its own colours on the box.
    const int row = found == categories.end() ? 0 : int(found - categories.begin());
    categoryBox_->setCurrentIndex(row);
    const CategoryColorSet set = services_.categoryColors.forCategory(inputs_.category);
    // The arrow's room lies inside the frame, at the end of the reading line; the box paints the sign itself.
    categoryBox_->setStyleSheet(
        QStringLiteral("QComboBox { background-color: %1; border: 2px solid %2; color: %3; border-radius: 12px; "
                       "padding: 6px 12px; } "
                       "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; "
                       "width: %4px; border: none; background: transparent; } "
                       "QComboBox::down-arrow { image: none; width: 0px; height: 0px; }")
            .arg(set.background.name(), set.border.name(), set.text.name())
            .arg(CategoryBox::kArrowRoom));
    // The cast is valid because rebuildLowerSections always creates categoryBox_ as a CategoryBox.
    static_cast<CategoryBox*>(categoryBox_.data())->setInk(set.text);
}

void ContentPanel::commitText() {
    // The picture is auto-matched from the text only in fromText mode. Both tasks here are started
    // without awaiting them.
    if (picture_->effectiveMode() == ImageMode::fromText) {
        auto matching = picture_->autoMatchImageFromText();
        Q_UNUSED(matching);
    }
    auto looking = applyNikudOverride();
    Q_UNUSED(looking);
}

void ContentPanel::applySuggestion(const ImageSuggestion& suggestion, std::optional<WordCategory> category) {
    if (picture_->effectiveMode() == ImageMode::fromText) {
        // In fromText mode the suggestion's picture and ids come with arasaac as the source.
        // Otherwise only a known category is reported; with no category nothing is sent.
        sink(ContentChange{.category = category,
                           .imagePath = suggestion.imagePath,
                           .imageSource = ImageSource::arasaac,
                           .tovakaId = suggestion.tovakaId,
                           .arasaacId = suggestion.arasaacId});
    } else if (category) {
        sink(ContentChange{.category = category});
    }
    auto looking = applyNikudOverride();
    Q_UNUSED(looking);
}

QCoro::Task<> ContentPanel::applyNikudOverride() {
    // Each path that skips the lookup passes a null self, so lookUpNikud returns at once and the
    // function still has one task to return. The lookup runs only in tts mode with no stored
    // points, a trimmed word of at least two characters and a nikudFor service.
    if (effectiveVoiceMode() != VoiceMode::tts) return lookUpNikud(nullptr, {}, {});
    if (inputs_.nikudText && !inputs_.nikudText->isEmpty()) return lookUpNikud(nullptr, {}, {});
    const QString word = word_.text().trimmed();
    if (word.size() < 2 || !services_.nikudFor) return lookUpNikud(nullptr, {}, {});
    return lookUpNikud(QPointer<ContentPanel>(this), word, storedName(inputs_.category));
}

QCoro::Task<> ContentPanel::lookUpNikud(QPointer<ContentPanel> self, QString word, QString category) {
    if (!self) co_return;
    try {
        auto lookup = self->services_.nikudFor(word, category);
        const std::optional<QString> pointed = co_await lookup;
        // The panel may be gone after the await; a missing or empty result changes nothing.
        if (!self || !pointed || pointed->isEmpty()) co_return;
        ContentChange change;
        change.nikudText = *pointed;
        self->sink(change);
    } catch (...) {
        // Any failure is only logged; the user sees no message.
        qCWarning(lcCatalog) << "[TileEdit] vowel-point lookup failed:" << describeError(std::current_exception());
    }
}

QCoro::Task<> ContentPanel::confirmAndSubmitGlobalNikud() {
    // A running submission, or having nothing to set or clear, makes this a no-op through a null
    // self. Otherwise the flag is set and the button redrawn, disabled, before the confirmation
    // opens.
    if (submittingGlobalNikud_) return submitGlobalNikud(nullptr, GlobalNikudMutation::setDefault);
    const std::optional<GlobalNikudMutation> mutation = globalNikudMutation();
    if (!mutation) return submitGlobalNikud(nullptr, GlobalNikudMutation::setDefault);
    submittingGlobalNikud_ = true;
    refreshGlobalNikudButton();
    return submitGlobalNikud(QPointer<ContentPanel>(this), *mutation);
}

QCoro::Task<> ContentPanel::submitGlobalNikud(QPointer<ContentPanel> self, GlobalNikudMutation mutation) {
    if (!self) co_return;
    const bool clearing = mutation == GlobalNikudMutation::clearDefault;
    const AppLocalizations& l10n = AppLocalizations::of(self);
    // The services are copied, so the send, refresh and invalidate calls below still work after
    // their awaits even if the panel is gone.
    const ContentPanelServices services = self->services_;
    const QString title = l10n.text(clearing ? MessageId::teGlobalNikudClearTitle : MessageId::teGlobalNikudSetTitle);
    const QString text = l10n.text(clearing ? MessageId::teGlobalNikudClearText : MessageId::teGlobalNikudSetText);
    const QString confirm = l10n.text(clearing ? MessageId::teClearDefault : MessageId::teSetDefault);
    bool confirmed = false;
    if (services.confirm) {
        auto asking = services.confirm(self, title, text, confirm);
        confirmed = co_await asking;
    } else {
        auto asking = askInDialog(self, title, text, confirm);
        confirmed = co_await asking;
    }
    // The panel may have closed while the confirmation was open.
    if (!self) co_return;
    if (!confirmed) {
        // Cancelling only clears the flag and re-enables the button.
        self->submittingGlobalNikud_ = false;
        self->refreshGlobalNikudButton();
        co_return;
    }
    // The key is the word with its points stripped and trimmed, plus the category's stored name.
    // Setting sends the stored points trimmed; clearing, or having no points, sends none.
    const QString word = stripNikud(self->word_.text()).trimmed();
    const QString category = storedName(self->inputs_.category);
    std::optional<QString> pointed;
    if (!clearing && self->inputs_.nikudText) pointed = self->inputs_.nikudText->trimmed();
    QString message;
    try {
        // A missing setter is thrown and handled like any other failure, so the user sees the
        // failure message.
        if (!services.setGlobalNikud) throw std::runtime_error("no backend client");
        auto sending = services.setGlobalNikud(word, category, pointed);
        co_await sending;
        bool refreshed = false;
        if (services.refreshAppConfig) {
            auto refreshing = services.refreshAppConfig();
            refreshed = co_await refreshing;
        }
        if (services.invalidateOverrides) services.invalidateOverrides();
        // Without a refreshAppConfig service, or when it reports false, the user is told the
        // change is not yet in effect.
        message = !refreshed ? l10n.text(MessageId::teGlobalNikudStale)
                             : l10n.text(clearing ? MessageId::teGlobalNikudCleared : MessageId::teGlobalNikudUpdated);
    } catch (const OfflineException&) {
        message = l10n.text(MessageId::teGlobalNikudOffline);
    } catch (...) {
        qCWarning(lcCatalog).noquote() << "Global nikud mutation failed:" << describeError(std::current_exception());
        message = l10n.text(MessageId::teGlobalNikudFailed);
    }
    if (!self) co_return;
    if (services.showMessage)
        services.showMessage(self, message);
    else
        AppToast::show(self, message);
    // The flag is cleared after every outcome, so the button becomes usable again.
    self->submittingGlobalNikud_ = false;
    self->refreshGlobalNikudButton();
}

QStringList ContentPanel::sectionTitles() const {
    QStringList titles;
    // Titles come in column order. The vowel-point and category sections are skipped when they do
    // not exist.
    for (QWidget* section : {textSection_, imageSection_, voiceSection_, nikudSection_.data(), categorySection_.data()})
        if (section) titles.append(static_cast<TileEditSection*>(section)->title());
    return titles;
}

void ContentPanel::retranslate() {
    picture_->retranslate();
    refreshGlobalNikudButton();
}

void ContentPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A locale change updates the picture section and the global button's text.
    if (event->type() == QEvent::LocaleChange) retranslate();
}

}  // namespace tovaka
