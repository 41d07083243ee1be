/*
 * Draws an open folder as a tinted rounded box under a bridge strip one cell wide at the folder's
 * column, holding a header and the folder's boards. FolderBandHeader places its widgets by hand: a
 * collapse button reading "name · action" and the folder's action buttons, all on one line when
 * they fit, with the buttons wrapped below when they don't. It reports the height each width
 * needs. FolderBand rebuilds the header and content from BoardCollectionView on setFolder, keeping
 * existing widgets where it can. It also takes board drags: hovering animates the box colour, and
 * a drop moves the board into the folder.
 */
#include "presentation/home/folder_band.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "presentation/home/board_collection_view.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/board_grid_layout.h"

namespace tovaka {

namespace {

// Mixes the colour over an opaque surface as if it had the given alpha; the result is opaque, and
// the colour's own alpha is ignored. Alpha 128 puts pure red over white at about (1, 0.5, 0.5).
QColor overSurface(QColor color, int alpha, const QColor& surface) {
    const qreal a = alpha / 255.0;
    return QColor::fromRgbF(color.redF() * a + surface.redF() * (1 - a),
                            color.greenF() * a + surface.greenF() * (1 - a),
                            color.blueF() * a + surface.blueF() * (1 - a));
}

}  // namespace

// --- header ---

FolderBandHeader::FolderBandHeader(const AppIcons& icons, QWidget* parent) : QWidget(parent), icons_(icons) {
    setObjectName(QStringLiteral("folder-band-header"));
    // Height-for-width, because the buttons move to a second line when the width is short.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    collapse_ = new QPushButton(this);
    collapse_->setFlat(true);
    connect(collapse_, &QPushButton::clicked, this, &FolderBandHeader::collapseRequested);
    restyle();
}

void FolderBandHeader::setCollapseText(const QString& name, const QString& action) {
    const QString text = name + QStringLiteral(" · ") + action;
    if (text == text_) return;
    name_ = name;
    action_ = action;
    text_ = text;
    collapse_->setAccessibleName(text_);
    place();
    updateGeometry();
}

void FolderBandHeader::setActions(QList<Action> actions) {
    // Buttons are kept when the new actions have the same object names in the same order. Then
    // only their tooltips and enabled state change below, and a button held down keeps its press.
    bool same = actions.size() == actions_.size();
    for (qsizetype i = 0; same && i < actions.size(); ++i) same = actions[i].objectName == actions_[i].objectName;
    actions_ = std::move(actions);
    if (!same) {
        for (QAbstractButton* button : std::as_const(buttons_)) {
            // Never deleted under a press it may hold.
            button->hide();
            button->deleteLater();
        }
        buttons_.clear();
        for (qsizetype i = 0; i < actions_.size(); ++i) {
            auto* button = new QToolButton(this);
            button->setObjectName(actions_[i].objectName);
            button->setIconSize(QSize(iconSize, iconSize));
            button->setAutoRaise(true);
            // Captures the index, not the action, and looks it up at click time, so a kept button
            // runs whatever action now sits at that index.
            connect(button, &QToolButton::clicked, this, [this, i] {
                if (i < actions_.size() && actions_[i].run) actions_[i].run();
            });
            button->show();
            buttons_.append(button);
        }
        restyle();
    }
    for (qsizetype i = 0; i < actions_.size(); ++i) {
        buttons_[i]->setToolTip(actions_[i].tooltip);
        buttons_[i]->setAccessibleName(actions_[i].tooltip);
        buttons_[i]->setEnabled(actionsEnabled_);
    }
    place();
    updateGeometry();
}

void FolderBandHeader::setActionsEnabled(bool enabled) {
    actionsEnabled_ = enabled;
    for (QAbstractButton* button : std::as_const(buttons_)) button->setEnabled(enabled);
}

void FolderBandHeader::restyle() {
    const AppPalette& colors = AppPaletteContext::colors(this);
    QPixmap chevron = icons_.pixmap(QStringLiteral("expand_more"), colors.textPrimary, 24, devicePixelRatioF());
    // The expand chevron turned 180 degrees, drawn at the widget's device pixel ratio.
    collapse_->setIcon(QIcon(chevron.transformed(QTransform().rotate(180))));
    for (qsizetype i = 0; i < buttons_.size() && i < actions_.size(); ++i)
        buttons_[i]->setIcon(icons_.icon(actions_[i].icon, colors.textSecondary));
}

int FolderBandHeader::collapseWidth() const {
    // The button as wide as its whole text asks: its own padding and icon, and the whole text.
    const QFontMetrics metrics = collapse_->fontMetrics();
    // The button's hint is measured with the text it shows now, so subtracting that text leaves
    // the padding and icon. A hint of 200 with a shown text 150 wide gives chrome 50; with a full
    // text 260 wide, the result is 310.
    const int chrome = collapse_->sizeHint().width() - metrics.horizontalAdvance(shown_);
    return chrome + metrics.horizontalAdvance(text_);
}

int FolderBandHeader::actionsWidth() const {
    int width = 0;
    for (QAbstractButton* button : buttons_) width += button->sizeHint().width();
    if (!buttons_.isEmpty()) width += buttonGap * int(buttons_.size() - 1);
    return width;
}

bool FolderBandHeader::wrapsAt(int width) const {
    return !buttons_.isEmpty() && collapseWidth() + groupGap + actionsWidth() > width;
}

int FolderBandHeader::heightForWidth(int width) const {
    const int first = collapse_->sizeHint().height();
    int buttons = 0;
    for (QAbstractButton* button : buttons_) buttons = std::max(buttons, button->sizeHint().height());
    // Wrapped: the collapse line, the gap and the tallest button are stacked. Otherwise the result
    // is the taller of the two on one line.
    if (wrapsAt(width)) return first + lineGap + buttons;
    return std::max(first, buttons);
}

QSize FolderBandHeader::sizeHint() const {
    const int width = collapseWidth() + (buttons_.isEmpty() ? 0 : groupGap + actionsWidth());
    return {width, heightForWidth(width)};
}

QSize FolderBandHeader::minimumSizeHint() const {
    // Any width will do: the buttons wrap and the name is cut.
    return {0, heightForWidth(0)};
}

void FolderBandHeader::place() {
    const int w = width();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // x measured from the start side.
    const auto put = [&](QWidget* widget, int x, int y, int width, int height) {
        widget->setGeometry(rtl ? w - x - width : x, y, width, height);
    };
    wrapped_ = wrapsAt(w);
    const int natural = collapseWidth();
    // On one line, the collapse button gets what the buttons leave after the group gap; wrapped,
    // it gets the whole width.
    const int lineWidth = wrapped_ ? w : std::max(0, w - groupGap - actionsWidth());
    // Never wider than its natural width and never negative; without buttons it may use the whole
    // width.
    const int collapseWidth = std::min(natural, std::max(0, buttons_.isEmpty() ? w : lineWidth));
    const QFontMetrics metrics = collapse_->fontMetrics();
    const int chrome = natural - metrics.horizontalAdvance(text_);
    if (natural <= collapseWidth) {
        shown_ = text_;
    } else {
        // Only the name is cut, and the " · action" tail stays whole. With 200 pixels, chrome 50
        // and a tail 80 wide, the name gets 70 pixels and ends in an ellipsis.
        const QString tail = QStringLiteral(" · ") + action_;
        const int room = std::max(0, collapseWidth - chrome - metrics.horizontalAdvance(tail));
        shown_ = metrics.elidedText(name_, Qt::ElideRight, room) + tail;
    }
    // A name is the user's text: an ampersand in it is a character, not a shortcut mark.
    collapse_->setText(QString(shown_).replace(QLatin1Char('&'), QStringLiteral("&&")));
    const int first = collapse_->sizeHint().height();
    int buttonsHeight = 0;
    for (QAbstractButton* button : std::as_const(buttons_))
        buttonsHeight = std::max(buttonsHeight, button->sizeHint().height());
    // On one line, the shorter of the collapse button and the buttons is centred against the
    // taller; wrapped, the collapse button sits at the top.
    put(collapse_, 0, wrapped_ ? 0 : std::max(0, (buttonsHeight - first) / 2), collapseWidth, first);
    const int y = wrapped_ ? first + lineGap : std::max(0, (first - buttonsHeight) / 2);
    // The buttons end flush with the end side: the first one starts where their total width leaves
    // off.
    int x = w - actionsWidth();
    for (QAbstractButton* button : std::as_const(buttons_)) {
        const QSize hint = button->sizeHint();
        put(button, x, y, hint.width(), hint.height());
        x += hint.width() + buttonGap;
    }
}

void FolderBandHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void FolderBandHeader::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    switch (event->type()) {
        case QEvent::PaletteChange:
            restyle();
            break;
        case QEvent::FontChange:
        case QEvent::LayoutDirectionChange:
            // Font and direction change the measurements and the mirroring, so the text is cut
            // again and the positions are recomputed.
            place();
            updateGeometry();
            break;
        default:
            break;
    }
}

// --- band ---

FolderBand::FolderBand(BoardCollectionView& view, BoardPtr folder, int column, int columns, QWidget* parent)
    : QWidget(parent), view_(view), folder_(std::move(folder)), column_(column), columns_(std::max(1, columns)) {
    setObjectName(QStringLiteral("folder-band-") + folder_->id);
    // The box is painted under the contents: below the bridge, above the 16 pixels of space after the band.
    const int inset = BoardCollectionView::bandInset;
    boxLayout_ = new QVBoxLayout(this);
    // The top margin leaves the bridge strip free and the bottom one the spacing after the band,
    // the same strips paintEvent keeps out of the box.
    boxLayout_->setContentsMargins(inset, BoardCollectionView::bridgeHeight + inset, inset,
                                   inset + BoardCollectionView::bandSpacing);
    boxLayout_->setSpacing(8);

    bridge_ = new QWidget(this);
    bridge_->setObjectName(QStringLiteral("folder-bridge-") + folder_->id);
    bridge_->setAttribute(Qt::WA_TransparentForMouseEvents);

    header_ = new FolderBandHeader(view_.services_.previews.pictures.icons, this);
    connect(header_, &FolderBandHeader::collapseRequested, &view_, [this] { view_.setOpenFolder(std::nullopt); });
    boxLayout_->addWidget(header_);

    hoverAnimation_ = new QVariantAnimation(this);
    hoverAnimation_->setDuration(BoardCollectionView::bandAnimationMs);
    connect(hoverAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // The animation's value is the hover amount from 0 to 1 that paintEvent uses to
        // interpolate the box alpha.
        hoverAmount_ = value.toReal();
        update();
    });
}

void FolderBand::setFolder(BoardPtr folder, BoardList members, int column, int columns) {
    folder_ = std::move(folder);
    column_ = column;
    // Fewer than one column becomes one, since bridgeRect divides by it.
    columns_ = std::max(1, columns);
    rebuildContent(members);
    bridge_->setGeometry(bridgeRect());
    update();
}

void FolderBand::rebuildContent(const BoardList& members) {
    const AppLocalizations& l10n = AppLocalizations::of(&view_);
    const QString id = folder_->id;
    const bool editable = view_.inputs().editable;

    // The header and the grid stay: the grid's cards keep their state, a button keeps the press it may hold.
    header_->collapseButton()->setObjectName(QStringLiteral("folder-collapse-") + id);
    header_->setCollapseText(folder_->name, l10n.folderCollapse());
    QList<FolderBandHeader::Action> actions;
    // A read-only view gets no action buttons; the empty list removes any that exist.
    if (editable) {
        // By id: a button pressed after the folder changed acts on the folder as it is then.
        QPointer<BoardCollectionView> view(&view_);
        // Each action finds the folder again by id when it runs, and does nothing once the view
        // has gone or no board with that id remains.
        const auto run = [view, id](void (BoardCollectionView::*action)(const BoardPtr&)) {
            return [view, id, action] {
                if (!view) return;
                if (BoardPtr folder = view->boardById(id)) (view.data()->*action)(folder);
            };
        };
        actions = {
            {QStringLiteral("folder-band-add-") + id, QStringLiteral("add"), l10n.folderAddBoards(),
             run(&BoardCollectionView::addBoards)},
            {QStringLiteral("folder-band-edit-") + id, QStringLiteral("edit"), l10n.folderNameAndColor(),
             run(&BoardCollectionView::editFolder)},
            {QStringLiteral("folder-band-delete-") + id, QStringLiteral("delete"), l10n.deleteFolder(),
             run(&BoardCollectionView::deleteFolder)},
        };
    }
    header_->setActions(std::move(actions));
    header_->setActionsEnabled(!busy_);

    if (members.empty()) {
        if (grid_) {
            grid_->hide();
            grid_->deleteLater();
            grid_ = nullptr;
        }
        if (!empty_) {
            auto* label = new QLabel(this);
            label->setObjectName(QStringLiteral("folderEmptyText"));
            label->setWordWrap(true);
            label->setContentsMargins(24, 24, 24, 24);
            label->setAlignment(Qt::AlignCenter);
            empty_ = label;
            boxLayout_->addWidget(empty_);
        }
        static_cast<QLabel*>(empty_)->setText(editable ? l10n.folderEmptyEditable() : l10n.folderEmptyReadOnly());
    } else {
        if (empty_) {
            delete empty_;
            empty_ = nullptr;
        }
        if (!grid_) {
            grid_ = new ReorderableBoardGrid(this);
            grid_->setObjectName(QStringLiteral("children"));
            grid_->setColumns(view_.rootGrid()->columns());
            grid_->setAspectRatio(view_.rootGrid()->aspectRatio());
            view_.setupGrid(grid_, folder_->id);
            boxLayout_->addWidget(grid_);
        }
        // Columns and aspect ratio follow the root grid on every rebuild, so cards inside the
        // folder match those outside it.
        grid_->setColumns(view_.rootGrid()->columns());
        grid_->setAspectRatio(view_.rootGrid()->aspectRatio());
        // Reordering inside the folder needs both an editable view and a reorder handler.
        grid_->setDragEnabled(editable && static_cast<bool>(view_.inputs().onReorder));
        grid_->setBoards(members);
    }
}

void FolderBand::setBusy(bool busy) {
    busy_ = busy;
    header_->setActionsEnabled(!busy);
}

QColor FolderBand::blend(int alpha) const {
    return overSurface(BoardCollectionView::folderColor(*folder_, &view_), alpha,
                       AppPaletteContext::colors(&view_).surface);
}

QColor FolderBand::bandColor() const {
    // The hover state's target colour; paintEvent draws the animated alpha between the two
    // instead.
    return blend(hovered_ ? BoardCollectionView::bandHoverAlpha : BoardCollectionView::bandAlpha);
}

QColor FolderBand::bridgeColor() const { return blend(BoardCollectionView::bridgeAlpha); }

QRect FolderBand::bridgeRect() const {
    const int gap = BoardGridLayout::gap;
    // Cell width from the band's width, the column count and the grid gap. For a width of 1000, 4
    // columns and a gap of 16, cells are (1000 − 48) / 4 = 238, and column 2 starts at 2 × (16 +
    // 238) = 508.
    const qreal cell = std::max<qreal>(0, (width() - (columns_ - 1) * gap) / static_cast<qreal>(columns_));
    qreal x = column_ * (gap + cell);
    if (layoutDirection() == Qt::RightToLeft) x = width() - x - cell;
    return QRectF(x, 0, cell, BoardCollectionView::bridgeHeight).toRect();
}

bool FolderBand::acceptsBoardDrag(const BoardGridDrag& drag) const {
    // A board from the same collection that is not already in this folder; a board in no folder
    // compares unequal and is accepted.
    return view_.sameCollection(drag) && drag.board->folderId != std::optional<QString>(folder_->id);
}

void FolderBand::setBoardDragHover(const BoardGridDrag* drag) {
    const bool hovered = drag != nullptr;
    // Only a change of hover state restarts the animation, so further moves of the same drag do
    // not.
    if (hovered == hovered_) return;
    hovered_ = hovered;
    hoverAnimation_->stop();
    // Starting from the current amount lets a reversal midway run back smoothly instead of
    // jumping.
    hoverAnimation_->setStartValue(hoverAmount_);
    hoverAnimation_->setEndValue(hovered ? 1.0 : 0.0);
    hoverAnimation_->start();
}

void FolderBand::dropBoardDrag(BoardGridDrag& drag) { view_.dropMembership(drag, folder_->id); }

void FolderBand::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Interpolates between the resting and the hover alpha by the animated amount: halfway
    // through, it is their midpoint, rounded.
    const int a = BoardCollectionView::bandAlpha +
                  static_cast<int>(std::round((BoardCollectionView::bandHoverAlpha - BoardCollectionView::bandAlpha) *
                                              hoverAmount_));
    const QColor band = blend(a);
    const QColor bridge = bridgeColor();

    const QRect bridgeBox = bridgeRect();
    // Runs from the bridge colour at the top to the band colour where the bridge meets the box, so
    // the two read as one shape.
    QLinearGradient gradient(bridgeBox.topLeft(), bridgeBox.bottomLeft());
    gradient.setColorAt(0, bridge);
    gradient.setColorAt(1, band);
    // Reaches one pixel into the box so no seam shows.
    painter.fillRect(bridgeBox.adjusted(0, 0, 0, 1), gradient);

    // The box leaves out the bridge strip at the top and the spacing at the bottom.
    const QRectF box =
        QRectF(rect()).adjusted(0, BoardCollectionView::bridgeHeight, 0, -BoardCollectionView::bandSpacing);
    const qreal r = 16;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The corner flags speak of start and end; here they are mapped to left and right for the
    // painter.
    const bool squareLeft = rtl ? squareEndCorner() : squareStartCorner();
    const bool squareRight = rtl ? squareStartCorner() : squareEndCorner();
    QPainterPath path;
    path.moveTo(box.left() + (squareLeft ? 0 : r), box.top());
    path.lineTo(box.right() - (squareRight ? 0 : r), box.top());
    // Each rounded corner is a quadratic curve through the corner point with radius 16. Only the
    // top corners can be square; the bottom ones are always rounded.
    if (!squareRight) path.quadTo(box.topRight(), QPointF(box.right(), box.top() + r));
    path.lineTo(box.right(), box.bottom() - r);
    path.quadTo(box.bottomRight(), QPointF(box.right() - r, box.bottom()));
    path.lineTo(box.left() + r, box.bottom());
    path.quadTo(box.bottomLeft(), QPointF(box.left(), box.bottom() - r));
    path.lineTo(box.left(), box.top() + (squareLeft ? 0 : r));
    if (!squareLeft) path.quadTo(box.topLeft(), QPointF(box.left() + r, box.top()));
    path.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(band);
    painter.drawPath(path);
}

void FolderBand::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    bridge_->setGeometry(bridgeRect());
}

bool FolderBand::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // Its content changed size: the grid that holds the band lays it out again.
    if (event->type() == QEvent::LayoutRequest) updateGeometry();
    return handled;
}

}  // namespace tovaka
