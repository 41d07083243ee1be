/*
 * Builds the import-from-photo form and paints a preview of the board read from the photo.
 * ImportDetail keeps only widgets: the photo, preview, error and busy flags all live in the
 * screen's BoardCreateState, and refresh() sets every widget's visibility, text and enabled state
 * from it, building a fresh ImportPreviewBox each time. Each of the three coroutines (pickPhoto,
 * readPreview, createFromPreview) sets a flag, refreshes, awaits a screen service, writes the
 * result into the state and refreshes again. They keep a QPointer to the screen and a raw pointer
 * to its state, so they stop once the screen is gone but still update the state when only this
 * widget was destroyed.
 */
#include "presentation/board_creation/import_detail.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "core/localization/app_localizations.h"
#include "core/localization/l10n.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/board_create_colors.h"
#include "core/theme/category_colors.h"
#include "core/theme/tile_color_resolver.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "core/utils/text_script.h"
#include "data/providers/user_settings_state.h"
#include "data/services/analytics_service.h"
#include "data/services/backend_board_importer.h"
#include "presentation/board_creation/board_create_screen.h"
#include "presentation/board_creation/board_settings_form.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/app_toast.h"

namespace tovaka {

namespace {

// kGap is the space between grid cells and kInset the margin inside the frame, both in pixels;
// tileRects() builds its cell sizes from them.
constexpr qreal kGap = 3;
constexpr qreal kInset = 4;
constexpr int kPreviewHeight = 200;

// The colour arrives by value, so the caller's colour keeps its own alpha.
QColor translucent(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}

// The import's own failures say what the user can do (wait for the allowance, go online, take a clearer
// picture); anything else is a plain error.
QString readingFailureText(const AppLocalizations& texts, const std::exception_ptr& failure) {
    // Rethrowing the stored exception lets the catch clauses pick the message by the exception's
    // type.
    try {
        std::rethrow_exception(failure);
    } catch (const BoardImportException& e) {
        // The reset time, when the exception carries one, is passed on as a date only.
        if (e.isQuotaExhausted())
            return aiQuotaExhaustedMessage(texts,
                                           e.quotaResetsAt() ? std::optional(e.quotaResetsAt()->date()) : std::nullopt);
        if (e.isTransient()) return texts.text(MessageId::bcImportNeedsInternet);
        return texts.text(MessageId::bcImportUnreadable);
    } catch (...) {
        // Only unexpected failures are logged; the import's own failures already say what
        // happened.
        qCWarning(lcBoard).noquote() << "[BoardCreate] reading the photo failed:" << describeError(failure);
        return texts.text(MessageId::bcImportError);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// ImportPreviewBox

ImportPreviewBox::ImportPreviewBox(ImportPreviewBoard board, QString backgroundColor,
                                   const NeutralTextLanguage& neutral, const CategoryColors* categoryColors,
                                   bool adultMode, QWidget* parent)
    : QWidget(parent),
      board_(std::move(board)),
      background_(std::move(backgroundColor)),
      neutral_(neutral),
      categoryColors_(categoryColors),
      adultMode_(adultMode) {
    setObjectName(QStringLiteral("import-preview"));
    setFixedHeight(kPreviewHeight);
}

void ImportPreviewBox::setAdultMode(bool adultMode) {
    if (adultMode == adultMode_) return;
    adultMode_ = adultMode;
    update();
}

QList<QPair<QString, QRectF>> ImportPreviewBox::tileRects() const {
    // Clamping keeps at least one cell on each axis, so the divisions below never divide by zero.
    // paintEvent repeats these same bounds and must stay in step with them.
    const int a = std::clamp(board_.gridColumns, 1, 16);
    const int b = std::clamp(board_.gridRows, 1, 8);
    const QRectF area = QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset);
    const qreal cellWidth = (area.width() - (a - 1) * kGap) / a;
    const qreal cellHeight = (area.height() - (b - 1) * kGap) / b;
    QStringList words;
    for (const ImportPreviewTile& tile : board_.tiles) words.append(tile.word);
    // The direction comes from all the words together, so the whole grid is mirrored as one for a
    // right-to-left board.
    const bool rtl = boardDirectionOf(words, neutral_) == Qt::RightToLeft;
    QList<QPair<QString, QRectF>> rects;
    for (const ImportPreviewTile& tile : board_.tiles) {
        // Negative cells count as outside the grid, like cells beyond it.
        if (tile.gridColumn < 0 || tile.gridRow < 0 || tile.gridColumn >= a || tile.gridRow >= b) continue;
        // Because the column is already below `a`, the upper bound is at least 1 and the clamp is
        // valid. A span running past the edge is cut there: column 3 of 4 with span 3 gives span
        // 1.
        const int columnSpan = std::clamp(tile.gridColumnSpan, 1, a - tile.gridColumn);
        const int rowSpan = std::clamp(tile.gridRowSpan, 1, b - tile.gridRow);
        const qreal width = columnSpan * cellWidth + (columnSpan - 1) * kGap;
        const qreal height = rowSpan * cellHeight + (rowSpan - 1) * kGap;
        const qreal fromStart = tile.gridColumn * (cellWidth + kGap);
        // Right to left, the offset is measured from the right edge and the tile extends leftward
        // from that point.
        const qreal x = rtl ? area.right() - fromStart - width : area.left() + fromStart;
        rects.append({tile.word, QRectF(x, area.top() + tile.gridRow * (cellHeight + kGap), width, height)});
    }
    return rects;
}

// Paints the frame, then each tile in its resolved colours, with the word shrunk to fit.
void ImportPreviewBox::paintEvent(QPaintEvent*) {
    const AppPalette& colors = AppPaletteContext::colors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    // The half-pixel inset keeps the 1-pixel border on pixel centres, inside the widget.
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(frame, colorFromHex(background_));
    painter.setPen(QPen(colors.border, 1));
    painter.drawPath(frame);
    // Clipping to the rounded frame keeps the tiles from painting over its corners.
    painter.setClipPath(frame);
    const QList<QPair<QString, QRectF>> rects = tileRects();
    // Without the user's category colours the defaults serve.
    std::unique_ptr<CategoryColors> defaults;
    if (!categoryColors_) defaults = std::make_unique<CategoryColors>();
    const TileColorResolver resolver(categoryColors_ ? *categoryColors_ : *defaults);
    int index = 0;
    for (const ImportPreviewTile& tile : board_.tiles) {
        // This filter must match the one in tileRects(): `index` walks `rects` in step only
        // because both skip the same tiles.
        if (tile.gridColumn < 0 || tile.gridRow < 0 || tile.gridColumn >= std::clamp(board_.gridColumns, 1, 16) ||
            tile.gridRow >= std::clamp(board_.gridRows, 1, 8))
            continue;
        // Each rectangle is shrunk by 2 pixels on every side, so neighbouring tiles show a gap.
        const QRectF box = rects.at(index++).second.adjusted(2, 2, -2, -2);
        // Only the word and category are filled in, as these are all the resolver reads here.
        TileEntity entity{};
        entity.wordHebrew = tile.word;
        entity.wordCategory = tile.category;
        // The tile as the board will show it: white with a frame of its colour in adult mode, dark in high contrast.
        const ResolvedTileColors tileColors = resolver.resolve(entity, adultMode_, colors.isHighContrast);
        QPainterPath path;
        path.addRoundedRect(box, 4, 4);
        painter.fillPath(path, tileColors.background);
        painter.setPen(QPen(tileColors.border, 1));
        painter.drawPath(path);
        QFont font = painter.font();
        font.setWeight(QFont::DemiBold);
        // The font starts at 40 % of the box height, at most 16 and at least 6 pixels (a 20-pixel
        // box gives 8). The loop then shrinks it one pixel at a time until the word fits with 4
        // pixels to spare. At 6 pixels it stops, even if the word is still too wide.
        font.setPixelSize(std::max(6, int(std::min(box.height() * 0.4, 16.0))));
        while (font.pixelSize() > 6 && QFontMetricsF(font).horizontalAdvance(tile.word) > box.width() - 4)
            font.setPixelSize(font.pixelSize() - 1);
        painter.setFont(font);
        painter.setPen(tileColors.text);
        // Each word is laid out in its own script's direction, whatever the board's direction is.
        painter.setLayoutDirection(scriptDirectionOf(tile.word, neutral_));
        painter.drawText(box, Qt::AlignCenter, tile.word);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// ImportDetail

ImportDetail::ImportDetail(BoardCreateScreen* screen, QWidget* parent)
    : QWidget(parent), screen_(screen), state_(screen->state()) {
    // All the widgets are created once here; refresh() at the end gives them their first state.
    setObjectName(QStringLiteral("import-detail"));
    const auto& texts = AppLocalizations::of(screen);
    const AppPalette& colors = AppPaletteContext::colors(screen);
    const AppIcons& icons = screen->services().icons;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* introRow = new QHBoxLayout;
    auto* intro = new QLabel(texts.text(MessageId::bcImportIntro), this);
    intro->setWordWrap(true);
    QPalette secondary = intro->palette();
    secondary.setColor(QPalette::WindowText, colors.textSecondary);
    intro->setPalette(secondary);
    introRow->addWidget(intro, 1);
    introRow->addWidget(makeHelpButton(
        screen->services().helpBubble, [texts = &texts] { return texts->text(MessageId::bcImportHelp); }, this));
    column->addLayout(introRow);

    auto* pickRow = new QHBoxLayout;
    gallery_ = new QPushButton(icons.icon(QStringLiteral("image"), colors.primaryDark),
                               texts.text(MessageId::bcFromGallery), this);
    gallery_->setObjectName(QStringLiteral("import-gallery"));
    camera_ = new QPushButton(icons.icon(QStringLiteral("photo_camera"), colors.primaryDark),
                              texts.text(MessageId::bcTakePhoto), this);
    camera_->setObjectName(QStringLiteral("import-camera"));
    // The click handlers pass a guarded pointer, so the coroutines can tell whether this widget
    // was destroyed while they waited.
    QPointer<ImportDetail> self = this;
    connect(gallery_, &QPushButton::clicked, this, [self] {
        // The returned task is not awaited; the coroutine goes on by itself.
        auto picking = pickPhoto(self, false);
        Q_UNUSED(picking);
    });
    connect(camera_, &QPushButton::clicked, this, [self] {
        auto picking = pickPhoto(self, true);
        Q_UNUSED(picking);
    });
    pickRow->addWidget(gallery_);
    pickRow->addWidget(camera_);
    column->addLayout(pickRow);

    photoRow_ = new QWidget(this);
    auto* photoLayout = new QHBoxLayout(photoRow_);
    photoLayout->setContentsMargins(0, 0, 0, 0);
    thumb_ = new QLabel(photoRow_);
    thumb_->setFixedSize(64, 64);
    thumb_->setScaledContents(true);
    selected_ = new QLabel(texts.text(MessageId::bcImageSelected), photoRow_);
    remove_ = new QToolButton(photoRow_);
    remove_->setObjectName(QStringLiteral("import-remove-photo"));
    remove_->setAutoRaise(true);
    remove_->setIcon(icons.icon(QStringLiteral("close"), colors.textSecondary));
    remove_->setToolTip(texts.text(MessageId::bcRemovePhoto));
    connect(remove_, &QToolButton::clicked, this, &ImportDetail::removePhoto);
    photoLayout->addWidget(thumb_);
    photoLayout->addWidget(selected_, 1);
    photoLayout->addWidget(remove_);
    column->addWidget(photoRow_);

    analyze_ = new QPushButton(this);
    analyze_->setObjectName(QStringLiteral("import-analyze"));
    analyze_->setProperty("variant", QStringLiteral("primary"));
    analyze_->setMinimumHeight(44);
    connect(analyze_, &QPushButton::clicked, this, [self] {
        auto reading = readPreview(self);
        Q_UNUSED(reading);
    });
    column->addWidget(analyze_);

    errorBox_ = new QWidget(this);
    errorBox_->setObjectName(QStringLiteral("import-error-box"));
    // The full error colour is used for the icon and the text, and a translucent copy of it for
    // the box background.
    const QColor red = QColor::fromRgba(board_create_colors::importError);
    errorBox_->setStyleSheet(QStringLiteral("#import-error-box { background: %1; border-radius: 12px; }")
                                 .arg(translucent(red, board_create_colors::errorBoxAlpha).name(QColor::HexArgb)));
    auto* errorRow = new QHBoxLayout(errorBox_);
    errorRow->setContentsMargins(12, 12, 12, 12);
    auto* errorIcon = new QLabel(errorBox_);
    errorIcon->setPixmap(icons.pixmap(QStringLiteral("error"), red, 20, devicePixelRatioF()));
    error_ = new QLabel(errorBox_);
    error_->setObjectName(QStringLiteral("import-error"));
    error_->setWordWrap(true);
    // Plain text keeps an error message from the service from being read as markup.
    error_->setTextFormat(Qt::PlainText);
    QPalette errorPalette = error_->palette();
    errorPalette.setColor(QPalette::WindowText, red);
    error_->setPalette(errorPalette);
    errorRow->addWidget(errorIcon, 0, Qt::AlignTop);
    errorRow->addWidget(error_, 1);
    column->addWidget(errorBox_);

    previewPart_ = new QWidget(this);
    auto* previewColumn = new QVBoxLayout(previewPart_);
    previewColumn->setContentsMargins(0, 0, 0, 0);
    auto* headingRow = new QHBoxLayout;
    previewHeading_ = new QLabel(texts.text(MessageId::bcPreview), previewPart_);
    previewHeading_->setProperty("textRole", QStringLiteral("titleMedium"));
    previewMeta_ = new QLabel(previewPart_);
    previewMeta_->setObjectName(QStringLiteral("import-preview-meta"));
    previewMeta_->setPalette(secondary);
    headingRow->addWidget(previewHeading_, 1);
    headingRow->addWidget(previewMeta_);
    previewName_ = new QLabel(previewPart_);
    // The board's name comes from the reading, so it is also shown as plain text.
    previewName_->setTextFormat(Qt::PlainText);
    previewHost_ = new QWidget(previewPart_);
    auto* hostLayout = new QVBoxLayout(previewHost_);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    create_ = new QPushButton(icons.icon(QStringLiteral("add"), colors.onPrimary),
                              texts.text(MessageId::bcCreateFromPreview), previewPart_);
    create_->setObjectName(QStringLiteral("import-create"));
    create_->setProperty("variant", QStringLiteral("primary"));
    create_->setMinimumHeight(44);
    connect(create_, &QPushButton::clicked, this, [self] {
        auto creating = createFromPreview(self);
        Q_UNUSED(creating);
    });
    // The preview shows the tiles as the board will: adult mode may change while it is up.
    const UserSettingsState* settings = &screen->services().settings;
    // Only an existing preview is updated; a preview built later reads adult mode at that moment.
    connect(settings, &UserSettingsState::changed, this, [this, settings] {
        if (preview_) preview_->setAdultMode(settings->adultMode());
    });
    previewColumn->addLayout(headingRow);
    previewColumn->addWidget(previewName_);
    previewColumn->addWidget(previewHost_);
    previewColumn->addWidget(create_);
    column->addWidget(previewPart_);
    column->addStretch(1);
    refresh();
}

// Called after every state change. Everything shown is derived from state_, so calling it twice in
// a row changes nothing.
void ImportDetail::refresh() {
    const auto& texts = AppLocalizations::of(screen_);
    const AppIcons& icons = screen_->services().icons;
    const bool hasPhoto = state_.importPhoto.has_value();
    const bool busy = state_.importBusy;
    // The pick buttons are hidden once there is a photo, and disabled while a picker is open, so a
    // second picker cannot open.
    gallery_->setVisible(!hasPhoto);
    camera_->setVisible(!hasPhoto);
    gallery_->setEnabled(!state_.pickingPhoto);
    camera_->setEnabled(!state_.pickingPhoto);
    photoRow_->setVisible(hasPhoto);
    if (hasPhoto) {
        QPixmap pixmap;
        pixmap.loadFromData(state_.importPhoto->bytes);
        thumb_->setPixmap(pixmap);
    }
    // Removing the photo or reading it again is blocked while a reading or a creation is running.
    remove_->setEnabled(!busy);
    analyze_->setVisible(hasPhoto);
    analyze_->setEnabled(!busy);
    // Label choice: busy gives "analyzing", an existing preview gives "reanalyze", and anything
    // else gives "generate preview".
    analyze_->setText(busy                   ? texts.text(MessageId::bcAnalyzing)
                      : state_.importPreview ? texts.text(MessageId::bcReanalyze)
                                             : texts.text(MessageId::bcGeneratePreview));
    analyze_->setIcon(busy ? QIcon()
                           : icons.icon(QStringLiteral("magic_wand"), AppPaletteContext::colors(screen_).onPrimary));
    errorBox_->setVisible(state_.importError.has_value());
    error_->setText(state_.importError.value_or(QString()));

    previewPart_->setVisible(state_.importPreview.has_value());
    // The old preview box is scheduled for deletion and replaced, so the box always matches the
    // current preview, background colour and adult mode.
    if (preview_) {
        preview_->deleteLater();
        preview_ = nullptr;
    }
    if (state_.importPreview) {
        const ImportPreviewBoard& board = *state_.importPreview;
        // The count includes the tiles that lie outside the grid.
        previewMeta_->setText(QStringLiteral("%1×%2 · ").arg(board.gridColumns).arg(board.gridRows) +
                              texts.text(MessageId::bcImportPreviewMeta, {QString::number(board.tiles.size())}));
        previewName_->setText(board.name);
        previewName_->setLayoutDirection(scriptDirectionOf(board.name, screen_->services().neutral));
        preview_ = new ImportPreviewBox(board, state_.backgroundColor, screen_->services().neutral,
                                        screen_->services().categoryColors, screen_->services().settings.adultMode(),
                                        previewHost_);
        previewHost_->layout()->addWidget(preview_);
    }
    create_->setEnabled(!busy);
}

QCoro::Task<void> ImportDetail::pickPhoto(QPointer<ImportDetail> self, bool camera) {
    // Nothing happens when the widget is gone, a picker is already open, or no picker service
    // exists.
    if (!self || self->state_.pickingPhoto || !self->screen_->services().pickPhoto) co_return;
    // The screen is tracked on its own because this widget may be destroyed during the await while
    // the screen lives on.
    QPointer<BoardCreateScreen> screen = self->screen_;
    BoardCreateState* state = &self->state_;
    state->pickingPhoto = true;
    self->refresh();
    std::optional<CreatePhoto> photo;
    try {
        auto picking = screen->services().pickPhoto(camera);
        photo = co_await picking;
    } catch (...) {
        qCWarning(lcMedia).noquote() << "[BoardCreate] picking a photo failed:"
                                     << describeError(std::current_exception());
    }
    // With the screen gone, its state is gone too, so nothing may be written.
    if (!screen) co_return;
    state->pickingPhoto = false;
    // A new photo drops the old preview and error. A cancelled or failed pick brings no photo and
    // keeps the one already there.
    if (photo) {
        state->importPhoto = std::move(photo);
        state->importPreview.reset();
        state->importError.reset();
    }
    if (self) self->refresh();
}

// The remove button is disabled while busy, so this never clears a photo that a running reading is
// using.
void ImportDetail::removePhoto() {
    state_.importPhoto.reset();
    state_.importPreview.reset();
    state_.importError.reset();
    refresh();
}

QCoro::Task<void> ImportDetail::readPreview(QPointer<ImportDetail> self) {
    // A reading starts only with a photo present and no other reading or creation running.
    if (!self || !self->state_.importPhoto || self->state_.importBusy) co_return;
    QPointer<BoardCreateScreen> screen = self->screen_;
    BoardCreateState* state = &self->state_;
    const auto& texts = AppLocalizations::of(screen.data());
    // Without a reading service, the error is shown at once and the form never becomes busy.
    if (!screen->services().readBoardPhoto) {
        state->importError = texts.text(MessageId::bcAiUnavailable);
        self->refresh();
        co_return;
    }
    state->importBusy = true;
    // The old error is cleared before the run, so the busy refresh shows no stale message.
    state->importError.reset();
    self->refresh();
    ImportReading reading;
    std::exception_ptr failure;
    try {
        auto asking = screen->services().readBoardPhoto(*state->importPhoto);
        reading = co_await asking;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!screen) co_return;
    state->importBusy = false;
    // Three outcomes: an exception is turned into a message, a board becomes the preview, and a
    // result with neither shows the service's error or a generic one.
    if (failure) {
        state->importError = readingFailureText(AppLocalizations::of(screen.data()), failure);
    } else if (reading.board) {
        state->importPreview = reading.board;
        // The grid size is copied into the form state, so the board created uses the preview's
        // grid.
        state->gridColumns = reading.board->gridColumns;
        state->gridRows = reading.board->gridRows;
    } else {
        state->importError = reading.error.isEmpty() ? texts.text(MessageId::bcImportError) : reading.error;
    }
    if (self) self->refresh();
}

QCoro::Task<void> ImportDetail::createFromPreview(QPointer<ImportDetail> self) {
    // Creation needs a preview and no other operation running, which also blocks a second click.
    if (!self || !self->state_.importPreview || self->state_.importBusy) co_return;
    QPointer<BoardCreateScreen> screen = self->screen_;
    BoardCreateState* state = &self->state_;
    // Without a creation service, a toast reports it and the form stays as it was.
    if (!screen->services().createFromImport) {
        AppToast::show(screen, AppLocalizations::of(screen.data()).text(MessageId::bcAiUnavailable), ToastType::error);
        co_return;
    }
    state->importBusy = true;
    self->refresh();
    // The form values come from the shared state at this moment, with the name trimmed.
    const ImportFormValues form{
        .name = state->name.trimmed(),
        .backgroundColor = state->backgroundColor,
        .showReadingLine = state->showReadingLine,
        .readingLinePosition = state->readingLinePosition,
        .readingLineDisplayMode = state->readingLineDisplayMode,
        .isTemplate = screen->args().isTemplate,
        .workspace = screen->workspace(),
    };
    ImportCreation created;
    try {
        auto creating = screen->services().createFromImport(*state->importPreview, form);
        created = co_await creating;
    } catch (...) {
        qCWarning(lcBoard).noquote() << "[BoardCreate] creating the imported board failed:"
                                     << describeError(std::current_exception());
    }
    if (!screen) co_return;
    // Without a board id, busy is cleared so the user can try again, and the service's message or
    // a generic one appears as a toast.
    if (!created.boardId) {
        state->importBusy = false;
        if (self) self->refresh();
        AppToast::show(screen,
                       created.error.isEmpty() ? AppLocalizations::of(screen.data()).text(MessageId::bcCreateFailed)
                                               : created.error,
                       ToastType::error);
        co_return;
    }
    // Busy stays: the screen goes on to the editor.
    screen->services().analytics.boardCreated(*created.boardId, QString::fromLatin1("import"),
                                              screen->args().isTemplate, state->importPreview->gridColumns,
                                              state->importPreview->gridRows);
    // Busy is never cleared on this path, which keeps the buttons disabled while the screen moves
    // on.
    screen->afterCreateNavigate(*created.boardId);
}

}  // namespace tovaka
