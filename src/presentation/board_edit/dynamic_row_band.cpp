/*
 * Draws and runs the band that holds a board's dynamic row in the editor. Its view is one of four,
 * chosen from the inputs and the local prompt flag: generating (spinner and progress), prompting
 * (topic field with generate and close), empty (a painted pill that opens the prompt when tapped)
 * or populated (empty cells, word tiles and a menu handle). setInputs decides whether the cell
 * widgets must be remade through rebuildCells, and it always repositions the parts through
 * rebuild. A pinned band puts its cells on a strip inside a MagnifiedViewport. Tiles are carried
 * by a long press, seen through an event filter, and every edit leaves through the actions
 * callbacks.
 */
#include "presentation/board_edit/dynamic_row_band.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "core/localization/app_localizations.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/app_theme.h"
#include "core/theme/dynamic_row_colors.h"
#include "presentation/board_edit/drawn_empty.h"
#include "presentation/board_edit/dynamic_row_band_parts.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/dialog_wait.h"
#include "presentation/widgets/empty_cell.h"
#include "presentation/widgets/magnified_viewport.h"
#include "presentation/widgets/word_tile.h"

namespace tovaka {

using namespace dynamic_row_band_parts;

// Builds the prompt row and the generating view, which rebuild stretches over the whole band;
// cells, tiles and the handle come from rebuildCells.
DynamicRowBand::DynamicRowBand(DynamicRowBandActions actions, const AppIcons* icons, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), icons_(icons) {
    setObjectName(QStringLiteral("dynamicRowEditBand"));

    promptRow_ = new QWidget(this);
    promptRow_->setObjectName(QStringLiteral("dynamicRowPrompt"));
    auto* row = new QHBoxLayout(promptRow_);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(0);
    topicField_ = new QLineEdit(promptRow_);
    topicField_->setObjectName(QStringLiteral("dynamicRowTopicField"));
    topicField_->setFrame(false);
    QFont topicFont = AppTheme::font(TextRole::bodyLarge);
    topicFont.setPixelSize(22);
    topicField_->setFont(topicFont);
    topicField_->setAttribute(Qt::WA_MacShowFocusRect, false);
    connect(topicField_, &QLineEdit::returnPressed, this, &DynamicRowBand::submitPrompt);
    // The sparkle button gets its action in rebuild, and only while the band is interactive.
    generateButton_ = new ActionButton(paintSparkle, promptRow_);
    generateButton_->setObjectName(QStringLiteral("dynamicRowGenerateButton"));
    closeButton_ = new ActionButton(
        [this](QPainter& painter, const QRectF& box, const QColor& color) {
            // Falls back to a drawn cross when there are no icons or no close icon.
            if (icons_ && icons_->has(QStringLiteral("close")))
                painter.drawPixmap(box.topLeft(), icons_->pixmap(QStringLiteral("close"), color, int(box.width()),
                                                                 devicePixelRatioF()));
            else
                paintCross(painter, box, color);
        },
        promptRow_);
    closeButton_->setObjectName(QStringLiteral("dynamicRowCloseButton"));
    closeButton_->setAction([this] { setPrompting(false); });
    row->addWidget(topicField_, 1);
    row->addSpacing(12);
    row->addWidget(generateButton_, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    row->addWidget(closeButton_, 0, Qt::AlignVCenter);

    generatingView_ = new QWidget(this);
    generatingView_->setObjectName(QStringLiteral("dynamicRowGenerating"));
    // The generating view ignores the mouse, so presses reach the band beneath it.
    generatingView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* generating = new QHBoxLayout(generatingView_);
    generating->setContentsMargins(0, 0, 0, 0);
    generating->setSpacing(16);
    generating->addStretch(1);
    spinner_ = new Spinner(generatingView_);
    progressLabel_ = new QLabel(generatingView_);
    progressLabel_->setObjectName(QStringLiteral("dynamicRowProgress"));
    progressLabel_->setTextFormat(Qt::PlainText);
    QFont progressFont = AppTheme::font(TextRole::bodyLarge);
    progressFont.setPixelSize(20);
    progressFont.setWeight(QFont::Medium);
    progressLabel_->setFont(progressFont);
    generating->addWidget(spinner_, 0, Qt::AlignVCenter);
    generating->addWidget(progressLabel_, 0, Qt::AlignVCenter);
    generating->addStretch(1);

    // A press held for longPressMs starts a tile carry through startTileDrag.
    longPress_ = new QTimer(this);
    longPress_->setSingleShot(true);
    longPress_->setInterval(longPressMs);
    connect(longPress_, &QTimer::timeout, this, &DynamicRowBand::startTileDrag);

    // Texts come first, then the first layout.
    updateTexts();
    rebuild();
}

// The carried image is a child of the window, not of the band, so the band deletes it itself.
DynamicRowBand::~DynamicRowBand() { delete dragImage_.data(); }

QWidget* DynamicRowBand::generateButton() const { return generateButton_; }
QWidget* DynamicRowBand::closeButton() const { return closeButton_; }
QWidget* DynamicRowBand::menuHandle() const { return handle_; }

QColor DynamicRowBand::defaultBandFill() {
    QColor fill = QColor::fromRgba(dynamic_row_colors::defaultFill);
    fill.setAlpha(dynamic_row_colors::defaultFillAlpha);
    return fill;
}

QColor DynamicRowBand::bandFill(const std::optional<QString>& hex) {
    if (!hex) return defaultBandFill();
    // colorFromHex is given the default fill as its fallback.
    return colorFromHex(*hex, defaultBandFill());
}

QColor DynamicRowBand::fill() const {
    // High contrast ignores the band's own colour.
    if (AppPaletteContext::colors(this).isHighContrast) return QColor::fromRgba(dynamic_row_colors::highContrastFill);
    return bandFill(inputs_.bandColorHex);
}

void DynamicRowBand::setAnimationsEnabled(bool enabled) {
    animationsEnabled_ = enabled;
    for (EmptyCell* cell : cells_) cell->setAnimationsEnabled(enabled);
    for (WordTile* tile : tiles_) tile->setAnimationsEnabled(enabled);
    // rebuild starts or stops the spinner for the new setting.
    rebuild();
}

void DynamicRowBand::setInputs(DynamicRowBandInputs inputs) {
    // Only a change of isGenerating from true to false counts as the end of a generation.
    const bool generationEnded = inputs_.isGenerating && !inputs.isGenerating;
    // Only changes to which cells exist or how they look remake the cell widgets; others, such as
    // new progress text or interactivity, only reposition and recolour.
    const bool cellsChanged = inputs.tiles != inputs_.tiles || inputs.columns != inputs_.columns ||
                              inputs.cellWidth != inputs_.cellWidth || inputs.cellHeight != inputs_.cellHeight ||
                              inputs.gap != inputs_.gap || inputs.topInset != inputs_.topInset ||
                              inputs.pinned != inputs_.pinned || inputs.tileStyle != inputs_.tileStyle ||
                              inputs.emptyCellColor != inputs_.emptyCellColor;
    inputs_ = std::move(inputs);
    if (generationEnded) {
        // With tiles the carer sees them; without, the prompt stays with the topic to try again.
        if (!inputs_.tiles.empty()) {
            prompting_ = false;
            topicField_->clear();
        } else {
            prompting_ = true;
        }
    }
    // A carried tile that goes away, or a band that stops showing its tiles, ends the carry where it is; a press
    // not yet held long enough is forgotten, as its tile is about to be replaced.
    if (draggingId_ && (cellsChanged || view() != View::populated)) endTileDrag(std::nullopt);
    if (cellsChanged) {
        // The timer and the pressed id are dropped so a late timeout cannot start a carry on a
        // tile about to be deleted.
        longPress_->stop();
        pressedId_.reset();
        rebuildCells();
    }
    rebuild();
}

DynamicRowBand::View DynamicRowBand::view() const {
    // Generating wins over prompting, and prompting over empty and populated, so a band with tiles
    // can still show the prompt after regenerate.
    if (inputs_.isGenerating) return View::generating;
    if (prompting_) return View::prompting;
    if (inputs_.tiles.empty()) return View::empty;
    return View::populated;
}

void DynamicRowBand::setPrompting(bool prompting) {
    prompting_ = prompting;
    rebuild();
}

void DynamicRowBand::startPrompting() {
    setPrompting(true);
    // Focus lets the carer type the topic at once.
    topicField_->setFocus(Qt::OtherFocusReason);
}

void DynamicRowBand::submitPrompt() {
    // A non-interactive band, a topic that is blank after trimming, or a missing generate action
    // sends nothing; the view changes only when the inputs report generating.
    if (!inputs_.interactive) return;
    const QString topic = topicField_->text().trimmed();
    if (topic.isEmpty() || !actions_.generate) return;
    actions_.generate(topic);
}

void DynamicRowBand::updateTexts() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    topicField_->setPlaceholderText(l10n.text(MessageId::dynamicRowTopicHint));
    generateButton_->setToolTip(l10n.text(MessageId::dynamicRowGenerate));
    generateButton_->setAccessibleName(l10n.text(MessageId::dynamicRowGenerate));
    closeButton_->setToolTip(l10n.text(MessageId::commonClose));
    closeButton_->setAccessibleName(l10n.text(MessageId::commonClose));
    setAccessibleName(l10n.dynamicRowEmpty());
    if (handle_) {
        handle_->setToolTip(l10n.text(MessageId::dynamicRowOptions));
        handle_->setAccessibleName(l10n.text(MessageId::dynamicRowOptions));
    }
}

// Cells and tiles sit on the strip while pinned, and on the band itself otherwise.
QWidget* DynamicRowBand::cellParent() const { return strip_ ? strip_ : const_cast<DynamicRowBand*>(this); }

QRectF DynamicRowBand::cellBox(int column) const {
    // Cell k starts k * (cellWidth + gap) from the start edge, measured from the right in
    // right-to-left. With cellWidth 100, gap 10 and a parent 600 wide, column 2 starts at x 220,
    // or at 600 - 220 - 100 = 280 in right-to-left.
    const double fromStart = column * (inputs_.cellWidth + inputs_.gap);
    const QWidget* parent = cellParent();
    const double x = isRightToLeft() ? parent->width() - fromStart - inputs_.cellWidth : fromStart;
    return {x, inputs_.topInset, inputs_.cellWidth, inputs_.cellHeight};
}

QRectF DynamicRowBand::cellRect(int column) const {
    const QWidget* parent = cellParent();
    if (parent == this) return cellBox(column);
    // cellRect is in band coordinates, so a strip cell is shifted by the strip's offset within the
    // band.
    return cellBox(column).translated(parent->mapTo(this, QPoint(0, 0)));
}

EmptyCell* DynamicRowBand::emptyCellAt(int column) const {
    // Searches by the stored column property, and returns null when that column holds a tile.
    for (EmptyCell* cell : cells_)
        if (cell->property("bandColumn").toInt() == column) return cell;
    return nullptr;
}

WordTile* DynamicRowBand::tileWidget(const QString& id) const {
    for (WordTile* tile : tiles_)
        if (tile->tile().id == id) return tile;
    return nullptr;
}

void DynamicRowBand::rebuildCells() {
    // Later: the tap of a cell or a tile may be what changed the inputs.
    for (EmptyCell* cell : cells_) {
        // Each widget is hidden at once so it leaves the screen now, although its deletion waits.
        cell->hide();
        cell->deleteLater();
    }
    cells_.clear();
    for (WordTile* tile : tiles_) {
        tile->hide();
        tile->deleteLater();
    }
    tiles_.clear();
    if (handle_) {
        handle_->hide();
        handle_->deleteLater();
        handle_ = nullptr;
    }
    if (highlight_) {
        highlight_->hide();
        highlight_->deleteLater();
        highlight_ = nullptr;
    }
    // The strip exists only while the band is pinned.
    if (!inputs_.pinned && stripView_) {
        stripView_->hide();
        stripView_->deleteLater();
        stripView_ = nullptr;
        strip_ = nullptr;
    }
    if (inputs_.pinned && !stripView_) {
        strip_ = new QWidget;
        strip_->setObjectName(QStringLiteral("dynamicRowStrip"));
        // strip_ and stripView_ are made together and cleared together, so one is null exactly
        // when the other is.
        stripView_ = new MagnifiedViewport(strip_, fill(), QSize(), this);
        stripView_->setObjectName(QStringLiteral("dynamicRowStripView"));
    }
    QWidget* parent = cellParent();
    // The content spans all columns without a trailing gap: 5 columns of 100 with a gap of 10 give
    // 5 * 110 - 10 = 540, and the strip adds pinnedEndSpace to that.
    const double contentWidth = inputs_.columns * (inputs_.cellWidth + inputs_.gap) - inputs_.gap;
    if (stripView_) {
        const QSize content(int(std::ceil(contentWidth + pinnedEndSpace)), height());
        stripView_->setGeometry(rect());
        stripView_->setContentSize(content);
        strip_->resize(content);
    }

    // A column that holds a tile gets no empty cell; a null tile slot takes no column.
    QSet<int> taken;
    for (const auto& tile : inputs_.tiles)
        if (tile) taken.insert(tile->gridColumn);
    const QString addName = AppLocalizations::of(this).text(MessageId::editGridAddTile);
    for (int k = 0; k < inputs_.columns; ++k) {
        if (taken.contains(k)) continue;
        auto* cell = new EmptyCell(inputs_.emptyCellColor, parent);
        cell->setObjectName(QStringLiteral("dynamicRowEmptyCell_%1").arg(k));
        cell->setProperty("bandColumn", k);
        cell->setAccessibleName(addName);
        cell->setAnimationsEnabled(animationsEnabled_);
        cell->setOnTap([this, k] {
            // The check runs at tap time, since editable() can change after the cell is made.
            if (editable() && actions_.createTile) actions_.createTile(k);
        });
        cells_.push_back(cell);
    }
    highlight_ = new Highlight(parent);
    highlight_->hide();
    // Without a tile style no tiles are made, yet the columns they hold still get no empty cells.
    if (inputs_.tileStyle) {
        for (const auto& entity : inputs_.tiles) {
            if (!entity) continue;
            auto* tile = new WordTile(*entity, inputs_.tileStyle, parent);
            tile->setObjectName(QStringLiteral("dynamicRowTile_") + entity->id);
            tile->setAnimationsEnabled(animationsEnabled_);
            // The band filters each tile's mouse events to run taps and long-press carries.
            tile->installEventFilter(this);
            tiles_.push_back(tile);
        }
    }
    // Pinned, the handle stands above the strip; otherwise it lies among the cells.
    handle_ = new MenuHandle(
        icons_, [this] { openMenu(); }, this);
    // The new handle needs its tooltip and accessible name.
    updateTexts();
}

void DynamicRowBand::rebuild() {
    // Sets the visibility, geometry and colours of every part for the current view without making
    // widgets; it runs after each change of inputs, state or size.
    const View v = view();
    const bool populated = v == View::populated;
    promptRow_->setVisible(v == View::prompting);
    generatingView_->setVisible(v == View::generating);
    spinner_->setRunning(v == View::generating && animationsEnabled_);
    if (v == View::generating) {
        progressLabel_->setText(inputs_.progress ? *inputs_.progress
                                                 : AppLocalizations::of(this).text(MessageId::dynamicRowGenerating));
    }
    topicField_->setEnabled(inputs_.interactive);
    if (inputs_.interactive)
        generateButton_->setAction([this] { submitPrompt(); });
    else
        generateButton_->setAction(nullptr);
    const AppPalette& colors = AppPaletteContext::colors(this);
    generateButton_->setColors(colors.primary, colors.onPrimary);
    closeButton_->setColors(colors.textSecondary, colors.surface);
    promptRow_->setGeometry(rect());
    generatingView_->setGeometry(rect());
    if (stripView_) {
        stripView_->setVisible(populated);
        stripView_->setGeometry(rect());
        // The fade follows the fill, so a switch to high contrast reaches the strip's edges.
        stripView_->setFadeColor(fill());
    }
    for (EmptyCell* cell : cells_) {
        cell->setGeometry(cellBox(cell->property("bandColumn").toInt()).toRect());
        cell->setVisible(populated);
    }
    for (WordTile* tile : tiles_) {
        // Each tile is placed by its own gridColumn.
        tile->setGeometry(cellBox(tile->tile().gridColumn).toRect());
        // The carried tile holds the press that carries it: it keeps its place and draws nothing.
        setDrawnEmpty(tile, draggingId_ == tile->tile().id);
        tile->setVisible(populated);
        // Tiles are raised above the empty cells.
        tile->raise();
    }
    if (highlight_) {
        // The drop highlight shows only while a carry is over a column.
        const bool show = populated && draggingId_ && hoverColumn_;
        if (show) {
            highlight_->setGeometry(cellBox(*hoverColumn_).toRect());
            highlight_->raise();
            // Raising the highlight puts it above the tiles, so the tiles are raised again to sit
            // on top of it.
            for (WordTile* tile : tiles_) tile->raise();
        }
        highlight_->setVisible(show);
    }
    if (handle_) {
        // The handle is handleWidth wide at the end edge (the left in right-to-left, the right
        // otherwise) and inset by 4 at the top and bottom.
        const double x = isRightToLeft() ? 0 : width() - handleWidth;
        handle_->setGeometry(QRectF(x, 4, handleWidth, std::max(0.0, height() - 8.0)).toRect());
        handle_->setVisible(populated);
        handle_->setEnabled(editable());
        handle_->setAttribute(Qt::WA_TransparentForMouseEvents, bool(draggingId_));
        handle_->raise();
    }
    update();
}

void DynamicRowBand::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Each resize remakes the cells, since the strip's size and the cell positions depend on the
    // band's size.
    rebuildCells();
    rebuild();
}

void DynamicRowBand::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A locale change remakes the cells because their accessible names are read only when they are
    // made.
    if (event->type() == QEvent::LocaleChange) {
        updateTexts();
        rebuildCells();
        rebuild();
    }
    // A change of direction or palette only moves or recolours parts, so the cells are kept.
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::PaletteChange) rebuild();
}

void DynamicRowBand::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette& colors = AppPaletteContext::colors(this);
    const QRectF box = QRectF(rect());
    // In high contrast, the band gets a thin border that is kept inside the rect by insetting it
    // by half the pen width.
    if (colors.isHighContrast) {
        const double half = thinBorder / 2;
        painter.setPen(QPen(colors.divider, thinBorder));
        painter.setBrush(fill());
        painter.drawRoundedRect(box.adjusted(half, half, -half, -half), cornerRadius - half, cornerRadius - half);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill());
        painter.drawRoundedRect(box, cornerRadius, cornerRadius);
    }
    // Only the empty view draws the pill; the other views sit on the plain fill.
    if (view() != View::empty) return;

    // The empty band: a pill with a sparkle, the band's name and an add sign.
    QFont font = AppTheme::font(TextRole::titleMedium);
    font.setPixelSize(24);
    font.setWeight(QFont::DemiBold);
    const QString name = AppLocalizations::of(this).dynamicRowEmpty();
    const double textWidth = QFontMetricsF(font).horizontalAdvance(name);
    // The pill content is a sparkle of 28, a gap of 12, the name, a gap of 12 and an add sign of
    // 26, with 24 of padding on each side. A name 100 wide gives 178 of content and a pill 226
    // wide.
    const double contentWidth = 28 + 12 + textWidth + 12 + 26;
    // The pill is 52 tall, but in a low band it shrinks to leave 2 above and below.
    const double pillHeight = std::min(box.height() - 4, 28.0 + 24);
    const QRectF pill(box.center().x() - contentWidth / 2 - 24, box.center().y() - pillHeight / 2, contentWidth + 48,
                      pillHeight);
    QColor surface = colors.surface;
    surface.setAlpha(pillSurfaceAlpha);
    QColor border = colors.primary;
    border.setAlpha(pillBorderAlpha);
    painter.setPen(QPen(border, thinBorder));
    painter.setBrush(surface);
    painter.drawRoundedRect(pill, 32, 32);
    const bool rtl = isRightToLeft();
    // Drawing walks from the start edge: the sparkle's box starts at left + 24 in left-to-right,
    // or at right - 52 in right-to-left.
    double x = rtl ? pill.right() - 24 - 28 : pill.left() + 24;
    const double step = rtl ? -1 : 1;
    paintSparkle(painter, QRectF(x, pill.center().y() - 14, 28, 28), colors.primary);
    x += step * (28 + 12);
    painter.setFont(font);
    painter.setPen(colors.textPrimary);
    // In right-to-left, x has moved 40 left of the sparkle's left edge, so adding 28 ends the text
    // box 12 before the sparkle.
    const QRectF textBox(rtl ? x - textWidth + 28 : x, pill.top(), textWidth, pill.height());
    painter.drawText(textBox, Qt::AlignCenter, name);
    // The add sign sits 12 beyond the text, on the far side of it for each direction.
    const double addX = rtl ? textBox.left() - 12 - 26 : textBox.right() + 12;
    paintAddCircle(painter, QRectF(addX, pill.center().y() - 13, 26, 26), colors.primary);
}

void DynamicRowBand::mousePressEvent(QMouseEvent* event) {
    // Only a left press in the empty view arms a tap; the press is accepted so the release comes
    // back here.
    emptyPressed_ = event->button() == Qt::LeftButton && view() == View::empty;
    event->accept();
}

void DynamicRowBand::mouseReleaseEvent(QMouseEvent* event) {
    const bool tap = emptyPressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    emptyPressed_ = false;
    // A tap needs the release inside the band, the view still empty and the band interactive.
    if (tap && view() == View::empty && inputs_.interactive) startPrompting();
}

// ---- The menu and the colour dialog ----

void DynamicRowBand::openMenu() {
    if (!editable()) return;
    // A menu that is still open is closed first; with WA_DeleteOnClose, each menu deletes itself
    // on closing.
    if (menu_) menu_->close();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("dynamicRowMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const QColor ink = AppPaletteContext::colors(this).textPrimary;
    QIcon clearIcon;
    if (icons_ && icons_->has(QStringLiteral("delete"))) clearIcon = icons_->icon(QStringLiteral("delete"), ink);
    const struct {
        QString value;
        QString label;
        QIcon icon;
    } items[] = {
        {QStringLiteral("regenerate"), l10n.text(MessageId::dynamicRowRegenerate), QIcon(glyph(paintSparkle, ink, 48))},
        {QStringLiteral("color"), l10n.text(MessageId::dynamicRowChangeColor), QIcon(glyph(paintPalette, ink, 48))},
        {QStringLiteral("clear"), l10n.text(MessageId::dynamicRowClear), clearIcon},
    };
    for (const auto& item : items) {
        // Each item's value is its action data, the suffix of its object name and the key that
        // runMenuItem matches.
        QAction* action = menu->addAction(item.icon, item.label);
        action->setData(item.value);
        action->setObjectName(QStringLiteral("dynamicRowMenu_") + item.value);
        const QString value = item.value;
        // The guarded pointer skips the item if the band is gone by the time the deferred call
        // runs.
        QPointer<DynamicRowBand> self(this);
        // The menu closes first, then the item runs.
        connect(action, &QAction::triggered, this, [self, value] {
            QTimer::singleShot(0, self, [self, value] {
                if (self) self->runMenuItem(value);
            });
        });
    }
    menu_ = menu;
    // The menu opens at the handle's bottom corner on the start side, or at the band's centre if
    // there is no handle.
    const QPoint at = handle_ ? handle_->mapToGlobal(QPoint(isRightToLeft() ? handle_->width() : 0, handle_->height()))
                              : mapToGlobal(rect().center());
    menu->popup(at);
}

void DynamicRowBand::runMenuItem(const QString& value) {
    if (value == QLatin1String("regenerate")) {
        // Regenerate only opens the prompt; the generation itself starts from submitPrompt.
        startPrompting();
    } else if (value == QLatin1String("color")) {
        showColorPicker();
    } else if (value == QLatin1String("clear")) {
        if (actions_.clear) actions_.clear();
    }
}

void DynamicRowBand::showColorPicker() {
    // Only one colour dialog is open at a time.
    if (colorPicker_) colorPicker_->close();
    QDialog* dialog = createScreenDialog(this, QStringLiteral("dynamicRowColorDialog"),
                                         AppLocalizations::of(this).text(MessageId::dynamicRowColorTitle));
    auto* outer = new QVBoxLayout(dialog);
    auto* title = new QLabel(dialog->windowTitle(), dialog);
    title->setTextFormat(Qt::PlainText);
    title->setFont(AppTheme::font(TextRole::titleMedium));
    outer->addWidget(title);
    auto* content = new QWidget(dialog);
    content->setFixedWidth(340);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    // Swatches per line is how many swatch-plus-gap widths fit in 340 plus one gap; with a swatch
    // of 60 that is 348 / 68 = 5.
    constexpr int perLine = (340 + 8) / (swatchSize + 8);
    int index = 0;
    // The shared optional carries the tapped hex from the swatch to the finished handler, and it
    // stays empty if the dialog closes without a tap.
    auto chosen = std::make_shared<std::optional<QString>>();
    for (const auto& swatch : dynamic_row_colors::swatches) {
        const QString hex = swatch.hex;
        const QString key = swatch.key;
        // The swatch matching the band's colour is marked as chosen; a band with the default
        // colour has none marked.
        const bool isChosen = inputs_.bandColorHex && *inputs_.bandColorHex == hex;
        auto* cell = new Swatch(colorFromHex(hex), isChosen, icons_, content);
        cell->setObjectName(QStringLiteral("dynamicRowSwatch_") + key);
        // Without a colorName callback, the hex serves as the swatch's name.
        const QString name = actions_.colorName ? actions_.colorName(key) : hex;
        cell->setToolTip(name);
        cell->setAccessibleName(name);
        cell->onTap = [dialog, chosen, hex] {
            *chosen = hex;
            dialog->accept();
        };
        grid->addWidget(cell, index / perLine, index % perLine);
        ++index;
    }
    outer->addWidget(content);
    QPointer<DynamicRowBand> self(this);
    connect(dialog, &QDialog::finished, this, [self, chosen](int result) {
        // Only an accepted dialog with a chosen hex reports a colour, and nothing is reported if
        // the band is gone.
        if (!self || result != QDialog::Accepted || !*chosen) return;
        if (self->actions_.colorChanged) self->actions_.colorChanged(*chosen);
    });
    colorPicker_ = dialog;
    dialog->open();
}

// ---- Carrying a band tile ----

std::optional<int> DynamicRowBand::columnAt(QPointF globalPos) const {
    // Tests each column's band rect in turn, so a point in a gap or off the row gives no column.
    for (int k = 0; k < inputs_.columns; ++k) {
        const QRectF cell = cellRect(k);
        if (cell.contains(mapFromGlobal(globalPos))) return k;
    }
    return std::nullopt;
}

bool DynamicRowBand::eventFilter(QObject* watched, QEvent* event) {
    auto* tile = qobject_cast<WordTile*>(watched);
    // Only tiles the band holds now are handled; anything else goes to QWidget.
    if (!tile || std::find(tiles_.begin(), tiles_.end(), tile) == tiles_.end())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Another tile is being carried, or the band does not respond now.
            if (mouse->button() != Qt::LeftButton || draggingId_) return true;
            if (!inputs_.interactive) return true;
            pressedId_ = tile->tile().id;
            // The global and tile-local press points are kept so the carried image can start with
            // the same grab point under the finger.
            pressGlobal_ = mouse->globalPosition();
            grabOffset_ = mouse->position();
            longPress_->start();
            // Returning false lets the tile see the press as well.
            return false;
        }
        case QEvent::MouseMove: {
            // Moves before a carry starts pass on to the tile, and moving does not stop the
            // long-press timer.
            if (!draggingId_) return false;
            moveTileDrag(static_cast<QMouseEvent*>(event)->globalPosition());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) return true;
            longPress_->stop();
            if (draggingId_) {
                endTileDrag(mouse->globalPosition());
                return true;
            }
            // A tap needs the same tile pressed and the release inside it; letting go off the tile
            // before the long press fires is not a tap.
            const bool tap = pressedId_ == tile->tile().id && tile->rect().contains(mouse->position().toPoint());
            pressedId_.reset();
            if (tap && editable() && actions_.editTile) {
                const TileEntity entity = tile->tile();
                QPointer<DynamicRowBand> self(this);
                // After the tile's own release: the editor may rebuild the band.
                QTimer::singleShot(0, this, [self, entity] {
                    if (self && self->actions_.editTile) self->actions_.editTile(entity);
                });
            }
            return false;
        }
        case QEvent::MouseButtonDblClick:
            // Double clicks are swallowed so the tiles never react to them.
            return true;
        default:
            return QWidget::eventFilter(watched, event);
    }
}

void DynamicRowBand::startTileDrag() {
    // The timer may fire after the press is forgotten, after the band stops being interactive, or
    // during a carry; each case does nothing.
    if (!pressedId_ || !inputs_.interactive || draggingId_) return;
    WordTile* tile = tileWidget(*pressedId_);
    // The pressed tile may have been remade away.
    if (!tile) return;
    draggingId_ = *pressedId_;
    hoverColumn_.reset();
    // The face is grabbed before rebuild stops the tile from drawing.
    const QPixmap face = tile->grab();
    QWidget* host = window();
    delete dragImage_.data();
    // The image lives in the top-level window so it can move over anything without being clipped
    // by the band or the strip.
    dragImage_ = new CarriedTile(face, host);
    dragImage_->resize((QSizeF(tile->size()) * 1.05).toSize());
    // The image is 5% larger, so the grab offset is scaled too to keep the pressed point under the
    // pointer: a press 40 from the tile's left puts the image's left edge 42 left of the pointer.
    const QPointF at = host->mapFromGlobal(pressGlobal_) - grabOffset_ * 1.05;
    dragImage_->move(at.toPoint());
    dragImage_->show();
    dragImage_->raise();
    rebuild();
}

void DynamicRowBand::moveTileDrag(QPointF globalPos) {
    if (dragImage_) {
        const QPointF at = window()->mapFromGlobal(globalPos) - grabOffset_ * 1.05;
        dragImage_->move(at.toPoint());
    }
    const std::optional<int> column = columnAt(globalPos);
    // Leaving the columns keeps the last hovered column highlighted; only a new column triggers a
    // rebuild.
    if (column && column != hoverColumn_) {
        hoverColumn_ = column;
        rebuild();
    }
}

void DynamicRowBand::endTileDrag(std::optional<QPointF> dropAt) {
    // The id is kept before the carry state is cleared.
    const std::optional<QString> carried = draggingId_;
    std::optional<int> column;
    // No drop point, as when setInputs ends the carry, means no column and so no reorder.
    if (dropAt) column = columnAt(*dropAt);
    draggingId_.reset();
    hoverColumn_.reset();
    pressedId_.reset();
    delete dragImage_.data();
    std::optional<TileEntity> dropped;
    if (carried)
        for (const auto& t : inputs_.tiles)
            if (t && t->id == *carried) dropped = *t;
    rebuild();
    // Reorder runs last, so the callback finds the carry already cleared and the band redrawn.
    if (dropped && column && actions_.reorder) actions_.reorder(*dropped, *column);
}

}  // namespace tovaka
