/*
 * Batch restyling of the selected grid tiles, and the panel and slot that show it.
 * BatchEditController keeps the pending values and the list of fields the user has touched. open()
 * seeds the values from the first selected grid tile. Each AppearancePanel callback sets one value
 * and marks its field edited; preview() shows the result on the selected tiles, and close(true)
 * writes it through save() as one repository action with one undo record. BatchEditPanel puts
 * Cancel/Save above an AppearancePanel and refreshes on the controller's changed() signal.
 * BatchEditSlot holds the panel beside or below the grid and animates the slot's extent between 0
 * and the panel's size.
 */
#include "presentation/board_edit/batch_edit_panel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

#include "core/localization/app_localizations.h"
#include "core/responsive/responsive.h"
#include "core/theme/app_palette.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/motion_curves.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/services/undo_redo_service.h"
#include "domain/repositories/tile_repository.h"
#include "presentation/board_edit/panels/tile_palettes.h"
#include "presentation/widgets/app_toast.h"

namespace tovaka {

// The names editedFieldNames() reports. A value outside the enum gives an empty string.
QString batchFieldName(BatchField field) {
    switch (field) {
        case BatchField::shape:
            return QStringLiteral("shape");
        case BatchField::backgroundColor:
            return QStringLiteral("backgroundColor");
        case BatchField::category:
            return QStringLiteral("category");
        case BatchField::textColor:
            return QStringLiteral("textColor");
        case BatchField::borderColor:
            return QStringLiteral("borderColor");
        case BatchField::borderWidth:
            return QStringLiteral("borderWidth");
        case BatchField::textScale:
            return QStringLiteral("textScale");
        case BatchField::imageScale:
            return QStringLiteral("imageScale");
        case BatchField::displayMode:
            return QStringLiteral("displayMode");
    }
    return {};
}

// Only the edited fields are copied, each exactly as it is, an unset value included. Example: with
// edited = {textColor} and an unset textColor, the tile loses its text colour and keeps every
// other field.
TileEntity applyBatchFields(const TileEntity& tile, const BatchValues& values, const QList<BatchField>& edited) {
    TileEntity out = tile;
    if (edited.contains(BatchField::shape)) out.tileShape = values.shape;
    if (edited.contains(BatchField::backgroundColor)) out.backgroundColor = values.backgroundColor;
    if (edited.contains(BatchField::category)) out.wordCategory = values.category;
    if (edited.contains(BatchField::textColor)) out.textColor = values.textColor;
    if (edited.contains(BatchField::borderColor)) out.borderColor = values.borderColor;
    if (edited.contains(BatchField::borderWidth)) out.borderWidth = values.borderWidth;
    if (edited.contains(BatchField::textScale)) out.textScale = values.textScale;
    if (edited.contains(BatchField::imageScale)) out.imageScale = values.imageScale;
    if (edited.contains(BatchField::displayMode)) out.displayMode = values.displayMode;
    return out;
}

// ---------------------------------------------------------------------------------------------------------------
// BatchEditController

BatchEditController::BatchEditController(BatchEditServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

QStringList BatchEditController::editedFieldNames() const {
    QStringList names;
    // In the order each field was first touched, since edit() appends a field only once.
    for (BatchField field : edited_) names << batchFieldName(field);
    return names;
}

void BatchEditController::open(double boardTextScale, double boardImageScale) {
    const std::vector<TileEntity> tiles = services_.gridTiles ? services_.gridTiles() : std::vector<TileEntity>{};
    const std::vector<QString> selection = services_.selectedIds ? services_.selectedIds() : std::vector<QString>{};
    // The first selected tile in grid order, not in selection order, supplies the starting values.
    const auto first = std::find_if(tiles.begin(), tiles.end(), [&](const TileEntity& tile) {
        return std::find(selection.begin(), selection.end(), tile.id) != selection.end();
    });
    // With no selected tile in the grid, every value starts unset.
    values_ = {};
    if (first != tiles.end()) {
        values_.shape = first->tileShape;
        values_.backgroundColor = first->backgroundColor;
        values_.textColor = first->textColor;
        values_.borderColor = first->borderColor;
        values_.borderWidth = first->borderWidth;
        values_.textScale = first->textScale;
        values_.imageScale = first->imageScale;
        values_.displayMode = first->displayMode;
        values_.category = first->wordCategory;
    }
    boardTextScale_ = boardTextScale;
    boardImageScale_ = boardImageScale;
    // Nothing is edited yet, so preview() and save() leave every tile as it is until a control
    // changes.
    edited_.clear();
    open_ = true;
    emit changed();
}

AppearanceValues BatchEditController::appearanceValues() const {
    // An unset shape is shown as rounded; only the display falls back, and `values_.shape` stays
    // unset.
    return {.shape = values_.shape.value_or(TileShape::rounded),
            .backgroundColor = values_.backgroundColor,
            .textColor = values_.textColor,
            .borderColor = values_.borderColor,
            .borderWidth = values_.borderWidth,
            .category = values_.category,
            .displayMode = values_.displayMode,
            .textScale = values_.textScale,
            .imageScale = values_.imageScale,
            .boardTextScale = boardTextScale_,
            .boardImageScale = boardImageScale_};
}

void BatchEditController::edit(std::initializer_list<BatchField> fields) {
    for (BatchField field : fields)
        if (!edited_.contains(field)) edited_.append(field);
    emit changed();
}

AppearanceCallbacks BatchEditController::appearanceCallbacks() {
    return {
        .onDisplayModeChanged =
            [this](std::optional<TileDisplayMode> mode) {
                values_.displayMode = mode;
                edit({BatchField::displayMode});
            },
        .onShapeChanged =
            [this](TileShape shape) {
                values_.shape = shape;
                edit({BatchField::shape});
            },
        .onBackgroundColorChanged =
            [this](std::optional<QString> color) {
                values_.backgroundColor = std::move(color);
                edit({BatchField::backgroundColor});
            },
        .onGradientSelected =
            [this](WordCategory category) {
                // A gradient brings a category and clears the background colour. Both fields are
                // marked, so saving also removes each tile's own background colour.
                values_.category = category;
                values_.backgroundColor.reset();
                edit({BatchField::backgroundColor, BatchField::category});
            },
        .onBackgroundDefault =
            [this] {
                values_.backgroundColor.reset();
                edit({BatchField::backgroundColor});
            },
        .onTextColorChanged =
            [this](std::optional<QString> color) {
                values_.textColor = std::move(color);
                edit({BatchField::textColor});
            },
        .onBorderColorChanged =
            [this](std::optional<QString> color) {
                values_.borderColor = std::move(color);
                edit({BatchField::borderColor});
            },
        .onBorderWidthChanged =
            [this](std::optional<double> width) {
                values_.borderWidth = width;
                edit({BatchField::borderWidth});
            },
        .onTextScaleChanged =
            [this](std::optional<double> scale) {
                values_.textScale = scale;
                edit({BatchField::textScale});
            },
        .onImageScaleChanged =
            [this](std::optional<double> scale) {
                values_.imageScale = scale;
                edit({BatchField::imageScale});
            },
    };
}

TileEntity BatchEditController::preview(const TileEntity& tile, const std::vector<QString>& selection) const {
    // Nothing is touched while the panel is closed or no field is edited, and tiles outside the
    // selection are left alone.
    if (!open_ || edited_.isEmpty()) return tile;
    if (std::find(selection.begin(), selection.end(), tile.id) == selection.end()) return tile;
    return applyBatchFields(tile, values_, edited_);
}

QCoro::Task<void> BatchEditController::close(bool save) {
    // Ignored when already closed or while a save is still writing.
    if (!open_ || saving_) co_return;
    QPointer<BatchEditController> self(this);
    if (save) {
        QCoro::Task<bool> saving = self->save();
        const bool saved = co_await saving;
        // A failed save, or a controller gone during the write, leaves the panel open with the
        // edits kept.
        if (!self || !saved) co_return;
    }
    self->open_ = false;
    self->edited_.clear();
    emit self->changed();
    // Only a save ends multi-selection; Cancel just closes. A save with nothing to write still
    // counts as success here.
    if (save) emit self->multiSelectEnded();
}

void BatchEditController::dismiss() {
    // Closes at once without saving and without ending multi-selection, unlike close().
    if (!open_) return;
    open_ = false;
    edited_.clear();
    emit changed();
}

QCoro::Task<bool> BatchEditController::save() {
    const std::vector<QString> selection = services_.selectedIds ? services_.selectedIds() : std::vector<QString>{};
    // No selection or no edited field means nothing to write, which counts as success.
    if (selection.empty() || edited_.isEmpty()) co_return true;
    const std::vector<TileEntity> tiles = services_.gridTiles ? services_.gridTiles() : std::vector<TileEntity>{};
    std::vector<TileEntity> before;
    std::vector<TileEntity> after;
    for (const QString& id : selection) {
        // A selected id without a grid tile (a dynamic-row tile, or one deleted meanwhile) is skipped.
        const auto found =
            std::find_if(tiles.begin(), tiles.end(), [&](const TileEntity& tile) { return tile.id == id; });
        if (found == tiles.end()) continue;
        before.push_back(*found);
        after.push_back(applyBatchFields(*found, values_, edited_));
    }
    // If none of the selected ids has a grid tile, nothing is written and the save still succeeds.
    if (after.empty()) co_return true;

    QPointer<BatchEditController> self(this);
    // While set, close() refuses to run, so a second Save cannot start an overlapping write.
    saving_ = true;
    TileRepository* repository = &services_.tiles;
    // One action: every tile and its undo entry land together, or none of it does.
    UndoRecord record = services_.undo.moveTilesRecord(services_.boardId, before, after);
    TileWrites writes{.created = {}, .updated = std::move(after), .deletedIds = {}};
    QString failure;
    try {
        QCoro::Task<void> writing = repository->applyTileWrites(std::move(writes), std::move(record));
        co_await writing;
    } catch (...) {
        // `failure` stays a null QString unless this catch ran; the isNull() test below depends on
        // that.
        failure = describeError(std::current_exception());
    }
    // The controller was destroyed during the write, so there is nothing left to update.
    if (!self) co_return false;
    self->saving_ = false;
    if (failure.isNull()) co_return true;
    qCWarning(lcBoard).noquote() << "[Edit] the batch edit could not be saved:" << failure;
    self->reportFailure(failure);
    // A failed write is reported first. Then reread runs, when set, and the batch stays open.
    if (self->services_.reread) self->services_.reread();
    co_return false;
}

void BatchEditController::reportFailure(const QString& text) {
    // The catalogue's general "Error: <text>".
    QWidget* anchor = qobject_cast<QWidget*>(parent());
    const AppLocalizations& texts = AppLocalizations::of(anchor);
    const QString message = texts.text(MessageId::homeError, {text});
    // The host's message callback wins; without it the error becomes a toast on the parent widget.
    // With neither, only the logged warning remains.
    if (services_.showMessage)
        services_.showMessage(message);
    else if (anchor)
        AppToast::show(anchor, message, ToastType::error);
}

// ---------------------------------------------------------------------------------------------------------------
// BatchEditPanel

BatchEditPanel::BatchEditPanel(BatchEditController& controller, QWidget* parent)
    : QFrame(parent), controller_(controller) {
    setObjectName(QStringLiteral("batch-edit-panel"));
    setAutoFillBackground(false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("batch-edit-header"));
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(16, 8, 12, 8);
    row->setSpacing(8);
    title_ = new QLabel(header_);
    title_->setObjectName(QStringLiteral("batch-edit-title"));
    QFont titleFont = title_->font();
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    title_->setFont(titleFont);
    cancel_ = new QPushButton(header_);
    cancel_->setObjectName(QStringLiteral("batch-edit-cancel"));
    cancel_->setProperty("variant", QStringLiteral("text"));
    save_ = new QPushButton(header_);
    save_->setObjectName(QStringLiteral("batch-edit-save"));
    save_->setProperty("variant", QStringLiteral("filled"));
    row->addWidget(title_, 1);
    row->addWidget(cancel_);
    row->addWidget(save_);
    column->addWidget(header_);

    // The appearance controls write straight into the controller through its callbacks.
    appearance_ = new AppearancePanel(controller_.appearanceCallbacks(), this);
    column->addWidget(appearance_, 1);

    // The close tasks are not awaited; their outcome shows through the controller's changed()
    // signal.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        auto task = controller_.close(false);
        Q_UNUSED(task);
    });
    connect(save_, &QPushButton::clicked, this, [this] {
        auto task = controller_.close(true);
        Q_UNUSED(task);
    });
    connect(&controller_, &BatchEditController::changed, this, &BatchEditPanel::refresh);
    retranslate();
    refresh();
}

int BatchEditPanel::panelWidth(const ResponsiveContext& responsive) {
    // Off phones the panel is always 320 wide. On a phone it is 45% of the window width, capped at
    // 320; a 600-px window gives 270.
    if (!responsive.isPhone()) return 320;
    return std::min(320, int(responsive.windowSize().width() * 0.45));
}

int BatchEditPanel::panelHeightBelow(const ResponsiveContext& responsive) {
    // Half the window height, capped at 360: an 800-px window gives 360, a 600-px one gives 300.
    return std::min(360, int(responsive.windowSize().height() * 0.5));
}

void BatchEditPanel::refresh() {
    appearance_->setValues(controller_.appearanceValues());
    // Save is disabled only as of the last changed() signal, since the flag is read at refresh
    // time.
    save_->setEnabled(!controller_.isSaving());
}

void BatchEditPanel::retranslate() {
    const AppLocalizations& texts = AppLocalizations::of(this);
    title_->setText(texts.text(MessageId::batchEditTitle));
    cancel_->setText(texts.text(MessageId::commonCancel));
    save_->setText(texts.text(MessageId::commonSave));
}

void BatchEditPanel::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) retranslate();
}

void BatchEditPanel::paintEvent(QPaintEvent*) {
    const AppPalette& colors = AppPaletteContext::colors(this);
    QPainter p(this);
    p.fillRect(rect(), colors.card);
    // The raised surface's edge toward the grid, and the header's bottom rule.
    p.setPen(QPen(colors.border, 1));
    // A rule under the header, drawn in the border colour.
    const int ruleY = header_->geometry().bottom();
    p.drawLine(0, ruleY, width(), ruleY);
    QColor shade = colors.shadow;
    p.setPen(QPen(shade, 2));
    // A 2-px shadow outline around the panel, inset by half a pixel on each side.
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

// ---------------------------------------------------------------------------------------------------------------
// BatchEditSlot

BatchEditSlot::BatchEditSlot(BatchEditPanel* panel, QWidget* parent)
    : QWidget(parent), panel_(panel), animation_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("batch-edit-slot"));
    // The slot takes over the panel and keeps it hidden until setOpen(true).
    panel_->setParent(this);
    panel_->hide();
    animation_->setDuration(kAnimationMs);
    animation_->setEasingCurve(cubicBezier(0.42, 0, 0.58, 1));
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setCurrent(value.toInt()); });
    // The slot starts closed at zero extent.
    setCurrent(0);
}

void BatchEditSlot::setPlacement(bool belowGrid, int extent) {
    belowGrid_ = belowGrid;
    // A negative extent is treated as 0. An open slot that is not animating jumps to the new
    // extent at once; a running animation keeps its old end value.
    extent_ = std::max(0, extent);
    if (open_ && animation_->state() != QAbstractAnimation::Running) setCurrent(extent_);
    placePanel();
    updateGeometry();
}

void BatchEditSlot::setOpen(bool open) {
    if (open_ == open) return;
    open_ = open;
    // Stopping and restarting from `current_` lets a reversal mid-way continue from the size shown
    // now, not from either end.
    animation_->stop();
    // Closing: the content goes at once, then the empty slot shrinks.
    panel_->setVisible(open_);
    placePanel();
    const int target = open_ ? extent_ : 0;
    // Without animation the slot takes its target size at once.
    if (!animate_) {
        setCurrent(target);
        return;
    }
    animation_->setStartValue(current_);
    animation_->setEndValue(target);
    animation_->start();
}

void BatchEditSlot::setCurrent(int extent) {
    current_ = extent;
    if (belowGrid_) {
        // Placement can switch between beside and below, so the other dimension's earlier fixed
        // size is lifted here before the new one is fixed.
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        setFixedHeight(current_);
    } else {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        setFixedWidth(current_);
    }
    updateGeometry();
}

// Only the animated dimension is hinted; the other is left to the layout.
QSize BatchEditSlot::sizeHint() const { return belowGrid_ ? QSize(0, current_) : QSize(current_, 0); }

void BatchEditSlot::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placePanel();
}

void BatchEditSlot::placePanel() {
    // Full size whatever the slot's size now: the slot clips it while it grows or shrinks. Beside the grid the
    // panel keeps to the slot's outer edge, below it to the top.
    if (belowGrid_) {
        panel_->setGeometry(0, 0, width(), extent_);
    } else {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // In a right-to-left layout the panel hangs off the slot's right edge. Example: a slot
        // grown to 100 with an extent of 320 puts the panel at x = −220, so its right-hand 100 px
        // show.
        panel_->setGeometry(rtl ? width() - extent_ : 0, 0, extent_, height());
    }
}

}  // namespace tovaka
