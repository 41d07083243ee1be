/*
 * Builds the picture section of the tile content panel, where the user chooses how a tile gets its
 * picture: matched from the word, picked from a symbol search, found on the web, uploaded from the
 * gallery, camera or earlier uploads, taken from an animated clip, or left out. Each chip sets
 * chosen_, which overrides the mode derived from the panel's inputs; refresh then shows only that
 * mode's controls and rebuilds the current-picture rows from panel_.inputs(). Every choice is
 * written back through panel_.sink as a ContentChange and is not kept in this section. The
 * asynchronous lookups are QCoro tasks that hold a QPointer to the section and stop after any
 * co_await that finds it gone, and symbol searches also compare a generation counter so that only
 * the latest search fills the results. PictureChoice draws one tappable candidate, and
 * CurrentPictureRow shows the tile's present picture beside a button that returns to the
 * word-matched picture.
 */
#include "presentation/board_edit/panels/picture_section.h"

#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/responsive/responsive.h"
#include "core/theme/app_palette_context.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "core/utils/text_script.h"
#include "data/services/media_storage_service.h"
#include "presentation/board_edit/directional_icons.h"
#include "presentation/board_edit/panels/content_panel.h"
#include "presentation/board_edit/panels/image_mode_chip.h"
#include "presentation/board_edit/widgets/word_autocomplete_field.h"
#include "presentation/home/folder_dialogs.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/dialog_wait.h"
#include "presentation/widgets/tile_image.h"

namespace tovaka {

namespace {

// Side of the square picture in a CurrentPictureRow, in pixels.
constexpr int kThumb = 56;
// Side of the square picture in a PictureChoice. It also fixes the results strip height, 64 + 48 =
// 112 px, and the word label width, 64 + 8 = 72 px.
constexpr int kChoice = 64;
// Grid width of the earlier-pictures sheet: with 4 columns, bank entry 5 lands at row 5 / 4 = 1,
// column 5 % 4 = 1.
constexpr int kBankColumns = 4;

// A catalog picture stands on a transient tile that exists only to be drawn.
TileEntity pictureTile(const QString& tileId, WordCategory category, ImageSource source, const QString& path,
                       std::optional<int> tovakaId, std::optional<int> arasaacId, bool pinned) {
    // The tile is never stored, so one fixed creation and update time is enough. The optional from
    // fromLocalFields is dereferenced without a check.
    const Timestamp epoch = *Timestamp::fromLocalFields(2000, 1, 1);
    // The board id and the word stay empty. Only the picture fields, the category and the tile id
    // are filled from the arguments.
    return TileEntity{
        .id = tileId,
        .boardId = QString(),
        .wordHebrew = QString(),
        .wordCategory = category,
        .imageSource = source,
        .imagePath = path,
        .tovakaId = tovakaId,
        .imagePinned = pinned,
        .arasaacId = arasaacId,
        .source = QStringLiteral("unknown"),
        .createdAt = epoch,
        .updatedAt = epoch,
    };
}

// Stands in for a picture when no picture service is available. It shows the named icon at 32 px
// in the palette's hint colour, or stays an empty label when there are no icons.
QWidget* placeholderPicture(const AppIcons* icons, const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("picture-placeholder"));
    label->setAlignment(Qt::AlignCenter);
    if (icons) label->setPixmap(icons->pixmap(name, AppPaletteContext::colors(parent).textHint, 32));
    return label;
}

}  // namespace

// The picture and the label ignore the mouse, so every click inside the frame reaches this
// widget's mouseReleaseEvent. The picture is reparented here, so a widget created without a parent
// ends up owned by the choice.
PictureChoice::PictureChoice(QWidget* picture, const QString& word, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("picture-choice"));
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(2);
    picture->setParent(this);
    picture->setFixedSize(kChoice, kChoice);
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(picture, 0, Qt::AlignHCenter);
    if (!word.isEmpty()) {
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        label->setText(word);
        label->setAlignment(Qt::AlignCenter);
        // A word in a Latin or other script reads left to right, and any other script reads right
        // to left, whatever the panel's own direction is.
        label->setLayoutDirection(detectScript(word) == TextScript::latinOrOther ? Qt::LeftToRight : Qt::RightToLeft);
        label->setFixedWidth(kChoice + 8);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(label);
    }
}

void PictureChoice::setSelected(bool selected) {
    selected_ = selected;
    update();
}

// The tap fires only if the release happens inside the widget, so pressing and then dragging off
// the choice cancels it.
void PictureChoice::mouseReleaseEvent(QMouseEvent* event) {
    if (rect().contains(event->position().toPoint())) tap();
}

void PictureChoice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette& palette = AppPaletteContext::colors(this);
    // A selected choice gets a 3 px frame in the primary colour, and any other choice a 1 px frame
    // in the border colour.
    painter.setPen(QPen(selected_ ? palette.primary : palette.border, selected_ ? 3 : 1));
    painter.setBrush(Qt::NoBrush);
    // The 1.5 px inset keeps half of the 3 px selected pen from being clipped at the widget's
    // edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 8, 8);
}

// The layout starts as the label (stretch 1) followed by the reset button. display puts the
// picture in front at index 0.
CurrentPictureRow::CurrentPictureRow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("current-picture-row"));
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 4, 0, 4);
    row_->setSpacing(8);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("current-picture-label"));
    // Beside the picture in a narrow column the words take a second line rather than widen the panel.
    label_->setWordWrap(true);
    reset_ = new QPushButton(this);
    reset_->setObjectName(QStringLiteral("current-picture-reset"));
    reset_->setProperty("variant", QStringLiteral("text"));
    // The row only forwards the click. The section that owns the row decides what going back
    // means.
    connect(reset_, &QPushButton::clicked, this, &CurrentPictureRow::resetRequested);
    row_->addWidget(label_, 1);
    row_->addWidget(reset_);
}

// Each call replaces the picture. The old widget is scheduled for deletion, and the new one is
// reparented, sized to 56 px and inserted first. The reset button is enabled only for a selected
// picture, so a picture that is merely current cannot be reset from here.
void CurrentPictureRow::display(QWidget* picture, const QString& label, const QString& resetTooltip, bool selected) {
    if (picture_) picture_->deleteLater();
    picture_ = picture;
    picture->setParent(this);
    picture->setFixedSize(kThumb, kThumb);
    row_->insertWidget(0, picture);
    label_->setText(label);
    reset_->setToolTip(resetTooltip);
    reset_->setEnabled(selected);
    // QWidget::show is called by its qualified name, so this row is shown by the base class
    // directly.
    QWidget::show();
}

// The build order matters. retranslate and refresh need every control that the build steps create,
// such as search_, gallery_, previous_ and the rows. The bank load runs on its own and only
// reveals the earlier-pictures button once paths arrive.
PictureSection::PictureSection(ContentPanel& panel, QWidget* parent) : QWidget(parent), panel_(panel) {
    setObjectName(QStringLiteral("picture-section"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);
    buildChips();
    buildSymbolControls();
    buildWebAndAnimation();
    buildUploadControls();
    retranslate();
    refresh();
    auto loading = loadImageBank(QPointer<PictureSection>(this));
    Q_UNUSED(loading);
}

PictureSection::~PictureSection() = default;

// Only a custom or AI-generated picture with a non-blank path counts as an upload. A path of
// spaces does not count.
bool PictureSection::hasUploadedTileImage(const ContentPanelInputs& in) {
    return (in.imageSource == ImageSource::custom || in.imageSource == ImageSource::aiGenerated) &&
           !in.imagePath.trimmed().isEmpty();
}

// The checks run in order, and the first match wins. A pinned tile with no path and no ids, which
// is exactly what the none chip writes, reads as none. Pixabay reads as web and animation as
// video. An upload reads as external. Any other pinned picture reads as a hand-picked symbol, and
// an unpinned one as matched from the text.
ImageMode PictureSection::initialModeFor(const ContentPanelInputs& in) {
    if (in.imagePinned && in.imagePath.isEmpty() && !in.tovakaId && !in.arasaacId) return ImageMode::none;
    if (in.imageSource == ImageSource::pixabay) return ImageMode::webSearch;
    if (in.imageSource == ImageSource::animation) return ImageMode::animation;
    if (hasUploadedTileImage(in)) return ImageMode::external;
    if (in.imagePinned) return ImageMode::search;
    return ImageMode::fromText;
}

// Both symbol modes share one chip, so the symbols chip is highlighted whether the picture was
// matched from the word or picked from the search.
ImageChip PictureSection::chipFor(ImageMode mode) {
    switch (mode) {
        case ImageMode::none:
            return ImageChip::none;
        case ImageMode::external:
            return ImageChip::external;
        case ImageMode::webSearch:
            return ImageChip::web;
        case ImageMode::animation:
            return ImageChip::video;
        case ImageMode::fromText:
        case ImageMode::search:
            return ImageChip::search;
    }
    return ImageChip::search;
}

// Until the user picks a chip, the mode follows the tile's stored picture fields.
ImageMode PictureSection::effectiveMode() const { return chosen_.value_or(initialModeFor(panel_.inputs())); }

// A fresh snapshot of the panel's inputs plus the word as typed, handed to the web search panel
// when it is built and on each refresh.
WebSearchValues PictureSection::webValues() const {
    const ContentPanelInputs& in = panel_.inputs();
    return WebSearchValues{.tileId = in.tileId,
                           .word = panel_.word().text(),
                           .imagePath = in.imagePath,
                           .imageSource = in.imageSource,
                           .tovakaId = in.tovakaId,
                           .arasaacId = in.arasaacId,
                           .imagePinned = in.imagePinned,
                           .animationPlayMode = in.animationPlayMode,
                           .animationLineMode = in.animationLineMode,
                           .animationShowBackground = in.animationShowBackground};
}

void PictureSection::buildChips() {
    // The chips wrap onto a second line where the panel is narrow: each one stays whole and in view.
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("picture-chips"));
    auto* wrap = new WrapLayout(row, 8);
    const bool phone = ResponsiveContext(this).isPhone();
    const std::array<const char*, 5> names{"picture-chip-symbols", "picture-chip-web", "picture-chip-upload",
                                           "picture-chip-video", "picture-chip-none"};
    for (std::size_t i = 0; i < chips_.size(); ++i) {
        // The loop index becomes the chip, so names, chips_ and the arrays in retranslate must all
        // follow the ImageChip order.
        const auto chip = ImageChip(i);
        // Without a web search service there is no web chip. Its chips_ slot stays null, and the
        // later loops skip it.
        if (chip == ImageChip::web && !panel_.services().webSearch) continue;
        // As wide as the label needs.
        auto* button = new ImageModeChip(phone, row);
        button->setObjectName(QString::fromLatin1(names[i]));
        // The lambda captures the chip value, not the loop index, so each button keeps its own
        // chip.
        connect(button, &QAbstractButton::clicked, this, [this, chip] { selectChip(chip); });
        wrap->addWidget(button);
        chips_[i] = button;
    }
    column_->addWidget(row);
}

// The search field feeds onImageSearchChanged. The strip below stays hidden until there are
// results, and then scrolls sideways only.
void PictureSection::buildSymbolControls() {
    symbolControls_ = new QWidget(this);
    symbolControls_->setObjectName(QStringLiteral("picture-symbols"));
    auto* column = new QVBoxLayout(symbolControls_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    search_ = new QLineEdit(symbolControls_);
    search_->setObjectName(QStringLiteral("picture-search"));
    connect(search_, &QLineEdit::textChanged, this, &PictureSection::onImageSearchChanged);
    column->addWidget(search_);
    auto* strip = new QScrollArea(symbolControls_);
    strip->setObjectName(QStringLiteral("picture-results"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setWidgetResizable(true);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // 112 px fits a 64 px picture plus the word label and the choice's margins.
    strip->setFixedHeight(kChoice + 48);
    resultsStrip_ = strip;
    auto* inner = new QWidget(strip);
    resultsRow_ = new QHBoxLayout(inner);
    resultsRow_->setContentsMargins(0, 0, 0, 0);
    resultsRow_->setSpacing(6);
    // This trailing stretch packs the choices to the start. showResults keeps it as the last item.
    resultsRow_->addStretch(1);
    strip->setWidget(inner);
    strip->hide();
    column->addWidget(strip);
    symbolRow_ = new CurrentPictureRow(symbolControls_);
    // Going back to the text clears any search. It forces a new match, so an edited tile whose
    // word is unchanged is still re-matched instead of keeping its picture.
    connect(symbolRow_, &CurrentPictureRow::resetRequested, this, [this] {
        chosen_ = ImageMode::fromText;
        clearSymbolSearch();
        refresh();
        auto matching = autoMatchImageFromText(true);
        Q_UNUSED(matching);
    });
    column->addWidget(symbolRow_);
    column_->addWidget(symbolControls_);
}

void PictureSection::buildWebAndAnimation() {
    const ContentPanelServices& services = panel_.services();
    // The callbacks handed to the web and animation panels may run later, so sink checks that the
    // panel still exists before forwarding a change.
    QPointer<ContentPanel> panel(&panel_);
    const auto sink = [panel](const ContentChange& change) {
        if (panel) panel->sink(change);
    };
    const auto resetToText = [this] {
        chosen_ = ImageMode::fromText;
        clearSymbolSearch();
        refresh();
        auto matching = autoMatchImageFromText(true);
        Q_UNUSED(matching);
    };
    if (services.webSearch) {
        // The service returns the web panel's widget plus optional chosen and update callbacks.
        // Each of these is checked before use.
        web_ = services.webSearch(webValues(), sink, this);
        if (web_.widget) column_->addWidget(web_.widget);
    }
    // The web row sits directly in the section's column, outside the web widget, so refreshRows
    // must hide it by mode itself.
    webRow_ = new CurrentPictureRow(this);
    connect(webRow_, &CurrentPictureRow::resetRequested, this, resetToText);
    column_->addWidget(webRow_);

    animationControls_ = new QWidget(this);
    animationControls_->setObjectName(QStringLiteral("picture-video"));
    auto* column = new QVBoxLayout(animationControls_);
    column->setContentsMargins(0, 0, 0, 0);
    // A picked clip goes through applyClip, which fills the picture fields. Play-mode and
    // line-mode changes are written straight to the panel as single-field changes.
    if (services.animationPanel) {
        QPointer<PictureSection> self(this);
        animation_ = services.animationPanel(
            AnimationPanelValues{},
            AnimationSeatCallbacks{
                .onClipSelected =
                    [self](const AnimatedPictogram& clip) {
                        if (self) self->applyClip(clip);
                    },
                .onPlayModeChanged = [sink](QString mode) { sink(ContentChange{.animationPlayMode = mode}); },
                .onLineModeChanged = [sink](QString mode) { sink(ContentChange{.animationLineMode = mode}); },
            },
            animationControls_);
        if (animation_.widget) column->addWidget(animation_.widget);
    }
    animationRow_ = new CurrentPictureRow(animationControls_);
    connect(animationRow_, &CurrentPictureRow::resetRequested, this, resetToText);
    column->addWidget(animationRow_);
    column_->addWidget(animationControls_);
}

void PictureSection::buildUploadControls() {
    uploadControls_ = new QWidget(this);
    uploadControls_->setObjectName(QStringLiteral("picture-upload"));
    auto* column = new QVBoxLayout(uploadControls_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* buttons = new QWidget(uploadControls_);
    const QSizeF window = ResponsiveContext(this).windowSize();
    // The buttons sit side by side when the window is wider than it is tall, and stacked
    // otherwise. An 800 by 600 window gives a row.
    QBoxLayout* row = window.width() > window.height() ? static_cast<QBoxLayout*>(new QHBoxLayout(buttons))
                                                       : static_cast<QBoxLayout*>(new QVBoxLayout(buttons));
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The icons are optional, and the buttons then show only their text.
    const AppIcons* icons = panel_.services().icons;
    const AppPalette& palette = AppPaletteContext::colors(this);
    gallery_ = new QPushButton(buttons);
    gallery_->setObjectName(QStringLiteral("picture-gallery"));
    gallery_->setProperty("variant", QStringLiteral("outlined"));
    if (icons) gallery_->setIcon(icons->icon(QStringLiteral("image"), palette.outlinedButton));
    connect(gallery_, &QPushButton::clicked, this, [this] {
        auto picking = pickFromGallery();
        Q_UNUSED(picking);
    });
    camera_ = new QPushButton(buttons);
    camera_->setObjectName(QStringLiteral("picture-camera"));
    camera_->setProperty("variant", QStringLiteral("outlined"));
    if (icons) camera_->setIcon(icons->icon(QStringLiteral("photo_camera"), palette.outlinedButton));
    connect(camera_, &QPushButton::clicked, this, [this] {
        auto taking = takePhoto();
        Q_UNUSED(taking);
    });
    row->addWidget(gallery_);
    row->addWidget(camera_);
    column->addWidget(buttons);
    uploadRow_ = new CurrentPictureRow(uploadControls_);
    // Same way back as the symbol row: clear the search, return to the text mode, and force a
    // fresh match.
    connect(uploadRow_, &CurrentPictureRow::resetRequested, this, [this] {
        chosen_ = ImageMode::fromText;
        clearSymbolSearch();
        refresh();
        auto matching = autoMatchImageFromText(true);
        Q_UNUSED(matching);
    });
    column->addWidget(uploadRow_);
    previous_ = new QPushButton(uploadControls_);
    previous_->setObjectName(QStringLiteral("picture-previous"));
    previous_->setProperty("variant", QStringLiteral("text"));
    // Hidden until loadImageBank finds at least one earlier picture.
    previous_->hide();
    connect(previous_, &QPushButton::clicked, this, [this] {
        auto showing = showImageBankSheet();
        Q_UNUSED(showing);
    });
    column->addWidget(previous_);
    column_->addWidget(uploadControls_);
}

// Every branch records the choice in chosen_ before refresh, so effectiveMode no longer follows
// the stored picture fields.
void PictureSection::selectChip(ImageChip chip) {
    switch (chip) {
        case ImageChip::search: {
            chosen_ = ImageMode::fromText;
            clearSymbolSearch();
            refresh();
            // Not forced: while editing a tile whose word is unchanged, picking the symbols chip
            // keeps the existing picture.
            auto matching = autoMatchImageFromText();
            Q_UNUSED(matching);
            return;
        }
        case ImageChip::web:
            chosen_ = ImageMode::webSearch;
            refresh();
            // The web panel receives the current word, for example to start a search with it.
            if (web_.chosen) web_.chosen(panel_.word().text());
            return;
        case ImageChip::external:
            chosen_ = ImageMode::external;
            refresh();
            return;
        case ImageChip::video: {
            chosen_ = ImageMode::animation;
            refresh();
            auto preselecting = preselectMatchingClip();
            Q_UNUSED(preselecting);
            return;
        }
        case ImageChip::none:
            chosen_ = ImageMode::none;
            // An empty path that is pinned is what initialModeFor reads back as none, so the
            // choice survives reopening the tile.
            panel_.sink(
                ContentChange{.imagePath = QString(), .imageSource = ImageSource::arasaac, .imagePinned = true});
            refresh();
            return;
    }
}

// The task gives up in none mode and, unless forced, while editing a tile whose word is unchanged.
// A word shorter than two characters clears the picture. Otherwise a stored per-word image from
// imageFor wins. Failing that, the first catalog hit is used, and no hits clear the picture. Any
// exception is logged and swallowed.
QCoro::Task<> PictureSection::autoMatchImageFromText(bool force) {
    QPointer<PictureSection> self(this);
    // self is checked after every co_await, because the section may be destroyed while a lookup is
    // pending.
    if (effectiveMode() == ImageMode::none) co_return;
    const QString word = panel_.word().text().trimmed();
    if (!force && panel_.inputs().isEditing && word == panel_.initialWord()) co_return;
    if (word.size() < 2) {
        panel_.sink(ContentChange{.imagePath = QString(), .imageSource = ImageSource::arasaac});
        co_return;
    }
    // A local copy, so the callbacks stay usable across suspensions.
    const ContentPanelServices services = panel_.services();
    const QString category = storedName(panel_.inputs().category);
    try {
        if (services.imageFor) {
            auto lookup = services.imageFor(word, category);
            const std::optional<WordOverrideImage> image = co_await lookup;
            if (!self) co_return;
            // A found image is written unpinned, so the tile keeps reading as matched from the
            // text.
            if (image) {
                self->panel_.sink(ContentChange{.imagePath = image->path,
                                                .imageSource = ImageSource::arasaac,
                                                .tovakaId = image->tovakaId,
                                                .arasaacId = image->arasaacId});
                co_return;
            }
        }
        AacImageProvider* catalog = &services.catalog;
        auto searching = catalog->searchImages(word);
        const QList<ImageSuggestion> hits = co_await searching;
        if (!self) co_return;
        if (hits.isEmpty()) {
            self->panel_.sink(ContentChange{.imagePath = QString(), .imageSource = ImageSource::arasaac});
        } else {
            const ImageSuggestion& first = hits.first();
            self->panel_.sink(ContentChange{.imagePath = first.imagePath,
                                            .imageSource = ImageSource::arasaac,
                                            .tovakaId = first.tovakaId,
                                            .arasaacId = first.arasaacId});
        }
    } catch (...) {
        qCWarning(lcCatalog) << "[TileEdit] picture match failed:" << describeError(std::current_exception());
    }
}

// Two or more trimmed characters start a search. Anything shorter bumps the generation, so a
// search still running is dropped, and it empties the strip if it shows anything.
void PictureSection::onImageSearchChanged(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.size() >= 2) {
        auto searching = doImageSearch(QPointer<PictureSection>(this), trimmed);
        Q_UNUSED(searching);
        return;
    }
    ++searchGeneration_;
    if (!results_.isEmpty()) {
        results_.clear();
        showResults();
    }
}

// The generation is taken when the search starts. If a newer search or a clear bumps it meanwhile,
// these results are discarded. Typing "ca" then "cat" starts generations n+1 and n+2, and if "ca"
// finishes last it is ignored.
QCoro::Task<> PictureSection::doImageSearch(QPointer<PictureSection> self, QString text) {
    const int generation = ++self->searchGeneration_;
    const ContentPanelServices services = self->panel_.services();
    try {
        std::optional<QSet<int>> allowed;
        // When the service exists, its set of ids is passed to the catalog search. Otherwise the
        // optional stays empty.
        if (services.ownArtworkIds) {
            auto reading = services.ownArtworkIds();
            allowed = co_await reading;
            if (!self) co_return;
        }
        AacImageProvider* catalog = &services.catalog;
        auto searching = catalog->searchImageChoices(text, allowed);
        QList<ImageSuggestion> hits = co_await searching;
        if (!self || self->searchGeneration_ != generation) co_return;
        self->results_ = std::move(hits);
        self->showResults();
    } catch (...) {
        qCWarning(lcCatalog) << "[TileEdit] symbol search failed:" << describeError(std::current_exception());
    }
}

// Signals are blocked so that clearing the text does not re-enter onImageSearchChanged. The
// generation bump drops any search in flight.
void PictureSection::clearSymbolSearch() {
    ++searchGeneration_;
    search_->blockSignals(true);
    search_->clear();
    search_->blockSignals(false);
    results_.clear();
    showResults();
}

void PictureSection::showResults() {
    // Everything except the trailing stretch is removed. Widgets are deleted later, because this
    // can run from a choice's own tap.
    while (resultsRow_->count() > 1) {
        QLayoutItem* item = resultsRow_->takeAt(0);
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    for (int i = 0; i < results_.size(); ++i) {
        const ImageSuggestion& hit = results_.at(i);
        // Each choice captures its index. chooseResult rechecks the range, because results_ may
        // have changed by the time of the tap.
        auto* choice = new PictureChoice(makeBundledPicture(hit.imagePath, hit.tovakaId, hit.arasaacId, nullptr),
                                         hit.word, [this, i] { chooseResult(i); });
        // Inserting at i keeps the choices in result order, ahead of the stretch.
        resultsRow_->insertWidget(i, choice);
    }
    resultsStrip_->setVisible(!results_.isEmpty());
}

void PictureSection::chooseResult(int index) {
    if (index < 0 || index >= results_.size()) return;
    // A copy, because results_ is cleared before the values are sent.
    const ImageSuggestion hit = results_.at(index);
    // The pinned write below makes initialModeFor read search later as well, and bumping the
    // generation keeps a late search from reopening the strip.
    chosen_ = ImageMode::search;
    ++searchGeneration_;
    results_.clear();
    showResults();
    panel_.sink(ContentChange{.imagePath = hit.imagePath,
                              .imageSource = ImageSource::arasaac,
                              .imagePinned = true,
                              .tovakaId = hit.tovakaId,
                              .arasaacId = hit.arasaacId});
    refresh();
}

// A missing service or a cancelled pick, which yields no path, changes nothing. A picked path is
// stored as a custom picture, which hasUploadedTileImage then counts as an upload, and the source
// "gallery" is reported with the tile id.
QCoro::Task<> PictureSection::pickFromGallery() {
    QPointer<PictureSection> self(this);
    const ContentPanelServices services = panel_.services();
    if (!services.pickFromGallery) co_return;
    try {
        auto picking = services.pickFromGallery();
        const std::optional<QString> path = co_await picking;
        if (!self || !path) co_return;
        self->panel_.sink(ContentChange{.imagePath = *path, .imageSource = ImageSource::custom});
        if (services.photoAdded) services.photoAdded(QString::fromLatin1("gallery"), self->panel_.inputs().tileId);
    } catch (...) {
        qCWarning(lcMedia) << "Image pick error:" << describeError(std::current_exception());
    }
}

// Same flow as pickFromGallery, except that the photo comes from the camera service and is
// reported as "camera".
QCoro::Task<> PictureSection::takePhoto() {
    QPointer<PictureSection> self(this);
    const ContentPanelServices services = panel_.services();
    if (!services.takePhoto) co_return;
    try {
        auto taking = services.takePhoto();
        const std::optional<QString> path = co_await taking;
        if (!self || !path) co_return;
        self->panel_.sink(ContentChange{.imagePath = *path, .imageSource = ImageSource::custom});
        if (services.photoAdded) services.photoAdded(QString::fromLatin1("camera"), self->panel_.inputs().tileId);
    } catch (...) {
        qCWarning(lcMedia) << "Camera error:" << describeError(std::current_exception());
    }
}

// Reads the paths of earlier custom pictures once, when the section is built. The earlier-pictures
// button appears only if there is at least one.
QCoro::Task<> PictureSection::loadImageBank(QPointer<PictureSection> self) {
    const ContentPanelServices services = self->panel_.services();
    if (!services.customImages) co_return;
    try {
        auto reading = services.customImages();
        QStringList paths = co_await reading;
        if (!self) co_return;
        self->bank_ = std::move(paths);
        self->previous_->setVisible(!self->bank_.isEmpty());
    } catch (...) {
        qCWarning(lcMedia) << "[TileEdit] earlier pictures unavailable:" << describeError(std::current_exception());
    }
}

QCoro::Task<> PictureSection::showImageBankSheet() {
    // Only one sheet at a time, and none when there is nothing to show.
    if (bankSheet_ || bank_.isEmpty()) co_return;
    const AppLocalizations& l10n = AppLocalizations::of(this);
    QDialog* sheet =
        createScreenDialog(this, QString::fromLatin1("picture-bank-sheet"), l10n.text(MessageId::tePreviousImages));
    auto* column = new QVBoxLayout(sheet);
    auto* title = new QLabel(l10n.text(MessageId::tePreviousImages), sheet);
    title->setProperty("role", QString::fromLatin1("dialogTitle"));
    column->addWidget(title);
    auto* area = new QScrollArea(sheet);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget(area);
    auto* grid = new QGridLayout(inner);
    grid->setSpacing(8);
    const QString current = panel_.inputs().imagePath;
    // Each earlier picture becomes a choice in a 4-column grid, and the picture the tile uses now
    // is framed as selected.
    for (int i = 0; i < bank_.size(); ++i) {
        const QString path = bank_.at(i);
        const ContentPanelInputs& in = panel_.inputs();
        QWidget* picture = nullptr;
        // The tile picture is created without a parent, and PictureChoice reparents it.
        if (panel_.services().pictures)
            picture = new TileImage(*panel_.services().pictures,
                                    pictureTile(in.tileId, in.category, ImageSource::custom, path, {}, {}, true),
                                    TileAnimationContext::still);
        else
            picture = placeholderPicture(panel_.services().icons, QString::fromLatin1("error"), inner);
        auto* choice = new PictureChoice(
            picture, QString(), [this, path] { chooseFromBank(path); }, inner);
        choice->setSelected(path == current);
        grid->addWidget(choice, i / kBankColumns, i % kBankColumns);
    }
    area->setWidget(inner);
    column->addWidget(area);
    bankSheet_ = sheet;
    // The task waits until the sheet is gone. The sheet is closed by chooseFromBank or by the
    // user.
    auto waiting = openUntilGone(sheet);
    co_await waiting;
}

void PictureSection::chooseFromBank(const QString& path) {
    // Picking an earlier picture stores it as a custom upload and closes the sheet.
    panel_.sink(ContentChange{.imagePath = path, .imageSource = ImageSource::custom});
    if (bankSheet_) bankSheet_->reject();
}

// The picture path comes from the clip id. The arasaac id is looked up only when that service
// exists, and is empty otherwise.
void PictureSection::applyClip(const AnimatedPictogram& clip) {
    const ContentPanelServices& services = panel_.services();
    panel_.sink(ContentChange{
        .imagePath = animationAssetPath(clip.id),
        .imageSource = ImageSource::animation,
        .tovakaId = clip.id,
        .arasaacId = services.arasaacForTovaka ? services.arasaacForTovaka(clip.id) : std::nullopt,
    });
}

// Runs when the video chip is picked and the tile is not yet an animation. It looks for a clip
// matching the tile's effective id first, then one whose word equals the trimmed word exactly, and
// applies the first match. No match leaves the picture as it is.
QCoro::Task<> PictureSection::preselectMatchingClip() {
    QPointer<PictureSection> self(this);
    const ContentPanelServices services = panel_.services();
    if (panel_.inputs().imageSource == ImageSource::animation || !services.animatedPictograms) co_return;
    const QString word = panel_.word().text().trimmed();
    try {
        auto loading = services.animatedPictograms();
        const QList<AnimatedPictogram> clips = co_await loading;
        // If the user left video mode while the clips were loading, no clip is forced on the tile.
        if (!self || self->chosen_ != ImageMode::animation) co_return;
        const ContentPanelInputs& in = self->panel_.inputs();
        const std::optional<int> own =
            services.effectiveTovakaId ? services.effectiveTovakaId(in.tovakaId, in.arasaacId) : in.tovakaId;
        const AnimatedPictogram* match = nullptr;
        if (own) {
            for (const AnimatedPictogram& clip : clips)
                if (clip.id == *own) {
                    match = &clip;
                    break;
                }
        }
        if (!match && !word.isEmpty()) {
            for (const AnimatedPictogram& clip : clips)
                if (clip.word == word) {
                    match = &clip;
                    break;
                }
        }
        if (match) self->applyClip(*match);
    } catch (...) {
        qCWarning(lcMedia) << "[TileEdit] animations unavailable:" << describeError(std::current_exception());
    }
}

// A still picture of a search hit, drawn as a pinned catalog symbol. It falls back to the image
// placeholder without a picture service.
QWidget* PictureSection::makeBundledPicture(const QString& path, std::optional<int> tovakaId,
                                            std::optional<int> arasaacId, QWidget* parent) const {
    const ContentPanelInputs& in = panel_.inputs();
    if (!panel_.services().pictures)
        return placeholderPicture(panel_.services().icons, QString::fromLatin1("image"), parent);
    return new TileImage(*panel_.services().pictures,
                         pictureTile(in.tileId, in.category, ImageSource::arasaac, path, tovakaId, arasaacId, true),
                         TileAnimationContext::still, nullptr, parent);
}

// The tile's present picture. With no path it shows the image placeholder. Without a picture
// service it shows a play icon for an animation, or the image icon otherwise.
QWidget* PictureSection::makeTilePicture(QWidget* parent) const {
    const ContentPanelInputs& in = panel_.inputs();
    const AppIcons* icons = panel_.services().icons;
    if (in.imagePath.isEmpty()) return placeholderPicture(icons, QString::fromLatin1("image"), parent);
    if (!panel_.services().pictures)
        return placeholderPicture(
            icons,
            in.imageSource == ImageSource::animation ? QString::fromLatin1("play") : QString::fromLatin1("image"),
            parent);
    // The tile's own picture fields, drawn still: a web picture, an animation's poster, a file or a pictogram.
    return new TileImage(
        *panel_.services().pictures,
        pictureTile(in.tileId, in.category, in.imageSource, in.imagePath, in.tovakaId, in.arasaacId, in.imagePinned),
        TileAnimationContext::still, nullptr, parent);
}

// Returns the first of the four rows that is visible both itself and through its container,
// relative to this section, checked in the order symbol, upload, web, animation. It returns null
// when none is.
CurrentPictureRow* PictureSection::currentRow() const {
    for (CurrentPictureRow* row : {symbolRow_, uploadRow_, webRow_, animationRow_})
        if (row && row->isVisibleTo(const_cast<PictureSection*>(this)) &&
            row->parentWidget()->isVisibleTo(const_cast<PictureSection*>(this)))
            return row;
    return nullptr;
}

// Syncs the chips, the visible mode controls and the embedded web and animation panels with the
// current mode and inputs, then rebuilds the rows.
void PictureSection::refresh() {
    const ImageMode mode = effectiveMode();
    const ImageChip selected = chipFor(mode);
    for (std::size_t i = 0; i < chips_.size(); ++i)
        if (chips_[i]) chips_[i]->setSelected(ImageChip(i) == selected);
    symbolControls_->setVisible(mode == ImageMode::fromText || mode == ImageMode::search);
    uploadControls_->setVisible(mode == ImageMode::external);
    if (web_.widget) web_.widget->setVisible(mode == ImageMode::webSearch);
    animationControls_->setVisible(mode == ImageMode::animation);
    const ContentPanelInputs& in = panel_.inputs();
    if (web_.update) web_.update(webValues());
    if (animation_.update) {
        // A clip id is passed only while the tile really is an animation. Otherwise the animation
        // panel gets no selection.
        std::optional<int> clip;
        if (in.imageSource == ImageSource::animation)
            clip = panel_.services().effectiveTovakaId ? panel_.services().effectiveTovakaId(in.tovakaId, in.arasaacId)
                                                       : in.tovakaId;
        animation_.update(AnimationPanelValues{
            .selectedClipId = clip, .playMode = in.animationPlayMode, .lineMode = in.animationLineMode});
    }
    refreshRows();
}

// Each visible row gets a new picture and a label, selected or current. The symbol and upload rows
// also depend on their mode containers being shown. The symbol row appears for any picture but
// counts as selected only in search mode, so its reset button works only for a hand-picked symbol.
void PictureSection::refreshRows() {
    const ImageMode mode = effectiveMode();
    const ContentPanelInputs& in = panel_.inputs();
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const QString tooltip = l10n.text(MessageId::teImageBackToText);
    // The lambda captures by reference, which is fine because it is called only within this
    // function.
    const auto show = [&](CurrentPictureRow* row, bool visible, bool selected) {
        if (!visible) {
            row->hide();
            return;
        }
        row->display(makeTilePicture(row), l10n.text(selected ? MessageId::teImageSelected : MessageId::teImageCurrent),
                     tooltip, selected);
        // The way back is a button with a sign of its own, named for those who cannot see it.
        row->resetButton()->setAccessibleName(tooltip);
        if (const AppIcons* icons = panel_.services().icons)
            row->resetButton()->setIcon(directionalIcon(
                *icons, QStringLiteral("undo"), AppPaletteContext::colors(this).outlinedButton, layoutDirection()));
    };
    show(symbolRow_, !in.imagePath.isEmpty(), mode == ImageMode::search);
    show(uploadRow_, hasUploadedTileImage(in), true);
    // In the web mode only a web picture is the selected one: a symbol or a file has its own mode's row.
    show(webRow_, mode == ImageMode::webSearch && in.imageSource == ImageSource::pixabay && !in.imagePath.isEmpty(),
         true);
    // The animation row shows whenever the tile is an animation. Its container hides it outside
    // video mode.
    show(animationRow_, in.imageSource == ImageSource::animation, true);
}

void PictureSection::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    // Labels and icons follow the chip order. The null web slot is skipped, and the web tooltip is
    // set only when that chip exists.
    const std::array<MessageId, 5> labels{MessageId::teImageSymbols, MessageId::teImageWeb, MessageId::teImageUpload,
                                          MessageId::teImageVideo, MessageId::teImageNone};
    const std::array<const char*, 5> icons{"search", "language", "photo_camera", "play", "visibility_off"};
    const AppPalette& palette = AppPaletteContext::colors(this);
    for (std::size_t i = 0; i < chips_.size(); ++i) {
        if (!chips_[i]) continue;
        chips_[i]->setText(l10n.text(labels[i]));
        if (panel_.services().icons)
            chips_[i]->setIcon(panel_.services().icons->icon(QString::fromLatin1(icons[i]), palette.outlinedButton));
    }
    if (ImageModeChip* web = chips_[std::size_t(ImageChip::web)])
        web->setToolTip(l10n.text(MessageId::teImageWebTooltip));
    search_->setPlaceholderText(l10n.text(MessageId::teImageSearchHint));
    gallery_->setText(l10n.text(MessageId::teGallery));
    camera_->setText(l10n.text(MessageId::teCamera));
    previous_->setText(l10n.text(MessageId::tePreviousImages));
    // The row labels are localized too, so they are rebuilt here.
    refreshRows();
}

// A locale change relabels every control and row.
void PictureSection::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) retranslate();
}

}  // namespace tovaka
