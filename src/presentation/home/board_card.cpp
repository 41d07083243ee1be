/*
 * Draws the home screen's board cards and turns presses on them into taps and long presses.
 * BoardCardBase owns a surface widget holding a preview, a name label, a grid size label and an
 * optional sync badge, plus a mouse-transparent overlay child that paints above them. relayout
 * places these from the card size and the animated scale_, while paintEvent draws the press ring,
 * shadow, card body and border beneath them. A press shrinks the card, starts the long-press timer
 * and watches releases across the whole application, so a press taken by another widget still
 * ends. BoardCard adds the delete badge, the opening-board badge and selection marks, while
 * ReceivedBoardCard only opens its actions.
 */
#include "presentation/home/board_card.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTimer>
#include <QVariantAnimation>
#include <cmath>
#include <utility>

#include "core/responsive/responsive.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/app_theme.h"
#include "core/theme/board_card_colors.h"
#include "core/theme/collection_style.h"
#include "data/providers/home_lock_state.h"
#include "data/providers/home_ui_state.h"
#include "data/providers/user_settings_state.h"
#include "domain/services/tovaka_pack_seeder.h"
#include "presentation/home/board_card_menus.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/local_only/board_sync_badge.h"

namespace tovaka {

namespace {

// Returns a copy of the colour with only its alpha replaced.
QColor withAlpha(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}

// Dashes of `dash` every `dash + gap` along each contour of the path, starting again at each contour's start.
QPainterPath dashedOutline(const QPainterPath& outline, qreal dash, qreal gap) {
    QPainterPath dashes;
    for (const QPolygonF& contour : outline.toSubpathPolygons()) {
        QPainterPath path;
        path.addPolygon(contour);
        const qreal length = path.length();
        // Each dash runs from at to at + dash and is cut short at the contour's end. For a contour
        // 50 long with dash 6 and gap 4, dashes start at 0, 10, 20, 30 and 40, and the last one
        // ends at 46.
        for (qreal at = 0; at < length; at += dash + gap) {
            const qreal end = std::min(at + dash, length);
            // A dash is sampled at about one point per unit of length, with at least two points,
            // so it follows the rounded corners instead of cutting across them. For example, a
            // dash of 6 gives ceil(6) + 1 = 7 points.
            const int steps = std::max(2, static_cast<int>(std::ceil(end - at)) + 1);
            QPolygonF piece;
            for (int i = 0; i < steps; ++i)
                piece << path.pointAtPercent(path.percentAtLength(at + (end - at) * i / (steps - 1)));
            dashes.addPolygon(piece);
        }
    }
    return dashes;
}

// A tooltip that shows the text as it is: a tooltip that looks like markup is otherwise drawn as markup.
QString plainToolTip(const QString& text) {
    // An empty text gives an empty tooltip, so a board with an empty name shows none.
    if (text.isEmpty()) return {};
    // Escaped and wrapped in a paragraph, the text is drawn literally as rich text, and pre-wrap
    // keeps the user's spaces and line breaks.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void paintBadgeCircle(QPainter& painter, const QRectF& rect, const QColor& fill) {
    // A soft shadow 2 down, blurred over about 4.
    for (int i = 4; i >= 1; --i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(fill, board_card_colors::badgeShadowAlpha / (i + 1)));
        painter.drawEllipse(rect.translated(0, 2).adjusted(-i * 0.5, -i * 0.5, i * 0.5, i * 0.5));
    }
    painter.setBrush(fill);
    painter.drawEllipse(rect);
}

// The delete badge: a red circle with a cross that takes its own taps.
class DeleteBadge : public QAbstractButton {
public:
    DeleteBadge(const AppIcons& icons, QWidget* parent) : QAbstractButton(parent), icons_(icons) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    // Four taller than the circle, to leave room below it for the shadow shifted 2 down.
    QSize sizeHint() const override { return {BoardCard::badgeSize, BoardCard::badgeSize + 4}; }

protected:
    void paintEvent(QPaintEvent*) override {
        // Drawn once into a picture, which every lock toggle then only copies.
        const QColor ink = AppPaletteContext::colors(this).onPrimary;
        const qreal dpr = devicePixelRatioF();
        // The picture is redrawn only on the first paint, for a different ink colour or for a
        // different pixel density.
        if (drawn_.isNull() || ink != drawnInk_ || !qFuzzyCompare(drawn_.devicePixelRatio(), dpr)) {
            // The size is in device pixels; for example, a hint of w by w + 4 at ratio 2 gives a
            // picture of 2w by 2w + 8.
            QPixmap picture((QSizeF(sizeHint()) * dpr).toSize());
            picture.setDevicePixelRatio(dpr);
            picture.fill(Qt::transparent);
            QPainter draw(&picture);
            draw.setRenderHint(QPainter::Antialiasing);
            const QRectF circle(0, 0, BoardCard::badgeSize, BoardCard::badgeSize);
            paintBadgeCircle(draw, circle, QColor::fromRgba(board_card_colors::deleteAction));
            // Centres the 22-pixel icon on the circle by offsetting it by half its size.
            draw.drawPixmap(circle.center() - QPointF(11, 11), icons_.pixmap(QStringLiteral("close"), ink, 22, dpr));
            draw.end();
            drawn_ = picture;
            drawnInk_ = ink;
        }
        QPainter painter(this);
        painter.drawPixmap(0, 0, drawn_);
    }
    // Only presses inside the circle click the badge; the shadow strip below it and the square's
    // corners do not.
    bool hitButton(const QPoint& pos) const override {
        return QLineF(pos, QPointF(BoardCard::badgeSize / 2.0, BoardCard::badgeSize / 2.0)).length() <=
               BoardCard::badgeSize / 2.0;
    }

private:
    const AppIcons& icons_;
    QPixmap drawn_;
    QColor drawnInk_;
};

}  // namespace

// Draws the overlays over the surface and the children; takes no input.
class BoardCardBase::Overlay : public QWidget {
public:
    explicit Overlay(BoardCardBase& card) : QWidget(&card), card_(card) {
        // Mouse events pass through the overlay to the surface and the card beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("board-card-overlay"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Painted in the card's own coordinates, since relayout gives the overlay the card's whole
        // rect.
        card_.paintOverlays(painter, card_.drawnSurfaceRect());
    }

private:
    BoardCardBase& card_;
};

// --- base ---

BoardCardBase::BoardCardBase(const BoardCardServices& services, BoardPtr board, bool withSyncBadge, QWidget* parent)
    : QWidget(parent), services_(services), board_(std::move(board)) {
    setAttribute(Qt::WA_Hover);
    surface_ = new QWidget(this);
    surface_->setObjectName(QStringLiteral("board-card-surface"));
    surface_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    preview_ = new BoardPreview(services_.previews, surface_);
    preview_->setBoard(board_);
    name_ = new QLabel(surface_);
    name_->setObjectName(QStringLiteral("board-card-name"));
    // A board's name is the user's text: never read as markup.
    name_->setTextFormat(Qt::PlainText);
    name_->setWordWrap(true);
    name_->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    size_ = new QLabel(surface_);
    size_->setObjectName(QStringLiteral("board-card-size"));
    size_->setTextFormat(Qt::PlainText);
    size_->setFont(AppTheme::font(TextRole::bodySmall));
    // The badge exists only when the caller asks for it and the services provide one; received
    // cards never ask.
    if (withSyncBadge && services_.syncBadge)
        syncBadge_ = new BoardSyncBadge(*services_.syncBadge, *board_, true, surface_);
    // Over the surface and its content; the delete badge, made later, stands over it.
    overlay_ = new Overlay(*this);

    // Each animation frame goes through setScale, which lays out and repaints the card.
    scaleAnimation_ = new QVariantAnimation(this);
    scaleAnimation_->setDuration(scaleMs);
    scaleAnimation_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(scaleAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setScale(value.toReal()); });
    longPressTimer_ = new QTimer(this);
    longPressTimer_->setSingleShot(true);
    longPressTimer_->setInterval(longPressMs);
    // On timeout, a press that is still active and still allows a hold is ended as a press before
    // longPress runs. With pressActive_ now false, the later release does not count as a tap.
    connect(longPressTimer_, &QTimer::timeout, this, [this] {
        if (!pressActive_ || !longPressActive()) return;
        pressActive_ = false;
        endPress();
        longPress();
    });

    // Locking the home screen changes margins, badge visibility and compactness, all of which
    // refresh handles.
    connect(&services_.lock, &HomeLockState::changed, this, [this] { refresh(); });
    // Leaves room for the outer margin and the padding on both sides, plus 24 for content.
    setMinimumSize(2 * outerRoom + 2 * padding + 24, 2 * outerRoom + 2 * padding + 24);
    restyle();
}

// Removes the application-wide filter if a press is still being watched when the card is
// destroyed.
BoardCardBase::~BoardCardBase() { stopWatchingReleases(); }

// Compares only the fields the card shows or derives state from; a board that differs elsewhere
// needs no restyle.
bool BoardCardBase::showsAlike(const BoardEntity& a, const BoardEntity& b) {
    return a.id == b.id && a.name == b.name && a.gridColumns == b.gridColumns && a.gridRows == b.gridRows &&
           a.cardBorderColor == b.cardBorderColor && a.isLocked == b.isLocked && a.isTemplate == b.isTemplate &&
           a.remoteRole == b.remoteRole && a.description == b.description && a.syncMode == b.syncMode &&
           a.accountUserId == b.accountUserId;
}

void BoardCardBase::setBoard(BoardPtr board) {
    // A null board or the same shared pointer is ignored.
    if (!board || board == board_) return;
    const BoardPtr before = std::exchange(board_, std::move(board));
    // The preview and the badge decide themselves whether what they show changed.
    preview_->setBoard(board_);
    if (syncBadge_) syncBadge_->setBoard(*board_);
    // A new pointer to an entity that shows alike skips the restyle and the refresh.
    if (before && showsAlike(*before, *board_)) return;
    restyle();
    refresh();
}

void BoardCardBase::setLongPressDelay(int milliseconds) { longPressTimer_->setInterval(std::max(0, milliseconds)); }

// This is the home screen's lock state, not the board's own isLocked field.
bool BoardCardBase::isLocked() const { return services_.lock.isLocked(); }

bool BoardCardBase::isPhone() const {
    // A supplied isPhone function takes precedence over the responsive context.
    return services_.isPhone ? services_.isPhone() : ResponsiveContext(this).isPhone();
}

QRectF BoardCardBase::surfaceRect() const {
    // A locked card draws its surface raisedMargin further in on every side.
    const int margin = outerRoom + (isLocked() ? raisedMargin : 0);
    return QRectF(rect()).adjusted(margin, margin, -margin, -margin);
}

QRectF BoardCardBase::drawnSurfaceRect() const {
    const QRectF full = surfaceRect();
    const QSizeF size = full.size() * scale_;
    // Shrinks the surface around its centre by scale_; for example, a 100 by 80 surface at scale
    // 0.95 becomes 95 by 76 with the same centre.
    return QRectF(full.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

bool BoardCardBase::showsName() const { return !name_->isHidden(); }
bool BoardCardBase::showsGridSize() const { return !size_->isHidden(); }

// An unlocked card without a border colour gets the dashed outline in place of a solid border.
bool BoardCardBase::showsDashedOutline() const { return !isLocked() && !board_->cardBorderColor.has_value(); }

QString BoardCardBase::gridSizeText(const BoardEntity& board) {
    // The column count, a separator character, then the row count; for example, 4 columns and 3
    // rows give 4, the separator, 3.
    return QString::number(board.gridColumns) + QChar(0x00D7) + QString::number(board.gridRows);
}

QString BoardCardBase::elidedName(const QString& name, const QFont& font, int width, int maxLines) {
    // No width or no lines gives an empty string.
    if (width <= 0 || maxLines <= 0) return {};
    QTextLayout layout(name, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    int lastStart = 0;
    bool cut = false;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // On the last allowed line the loop records where that line starts and stops. If the line
        // reaches the end of the name it is kept as it is; otherwise the whole remainder is elided
        // below.
        if (lines.size() == maxLines - 1) {
            lastStart = line.textStart();
            cut = line.textStart() + line.textLength() < name.size();
            if (!cut) lines.append(name.mid(line.textStart(), line.textLength()).trimmed());
            break;
        }
        lines.append(name.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    if (cut) {
        const QString rest = name.mid(lastStart).simplified();
        lines.append(QFontMetrics(font).elidedText(rest, Qt::ElideRight, width));
    }
    return lines.join(QLatin1Char('\n'));
}

void BoardCardBase::restyle() {
    const bool phone = isPhone();
    styledForPhone_ = phone;
    name_->setFont(AppTheme::font(phone ? TextRole::titleMedium : TextRole::titleLarge));
    // -1 is never a real text width, so the next relayout cuts the name again.
    nameCutWidth_ = -1;  // the font may be another one
    QPalette muted = size_->palette();
    muted.setColor(QPalette::WindowText, AppPaletteContext::colors(this).textSecondary);
    size_->setPalette(muted);
    size_->setText(gridSizeText(*board_));
    name_->setToolTip(plainToolTip(board_->name));
    name_->setAccessibleName(board_->name);
    // The sync badge is compact on a phone or on a locked home screen.
    if (syncBadge_) syncBadge_->setCompact(phone || isLocked());
    relayout();
}

void BoardCardBase::refresh() {
    if (syncBadge_) syncBadge_->setCompact(isPhone() || isLocked());
    relayout();
    update();
    overlay_->update();
}

void BoardCardBase::relayout() {
    // The content stands where it stands on the flat card, raised or not: the raised card's margin is only
    // painted, and comes out of its padding. A lock toggle so moves and resizes nothing on the card.
    const QRectF flat = QRectF(rect()).adjusted(outerRoom, outerRoom, -outerRoom, -outerRoom);
    // The content is placed from the flat rect without the lock margin and scaled around its
    // centre.
    const QSizeF scaled = flat.size() * scale_;
    const QRectF content(flat.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
    surface_->setGeometry(content.toAlignedRect());
    overlay_->setGeometry(rect());

    const QRect inner = QRect(QPoint(0, 0), surface_->size()).adjusted(padding, padding, -padding, -padding);
    const int h = inner.height();
    const bool phone = isPhone();
    // On a phone the name always shows and the size never does. Otherwise each one needs its own
    // minimum inner height.
    const bool showName = phone || h >= nameMinHeight;
    const bool showSize = !phone && h >= sizeMinHeight;

    // bottom starts one past the inner rect's last row. The elements stack upward from it, the
    // size first and then the name, and the preview gets what is left above.
    int bottom = inner.bottom() + 1;
    if (showSize) {
        const int sizeHeight = size_->sizeHint().height();
        size_->setGeometry(inner.left(), bottom - sizeHeight, inner.width(), sizeHeight);
        bottom -= sizeHeight + 4;
    }
    size_->setVisible(showSize);
    if (showName) {
        const int maxLines = phone ? 4 : 2;
        int badgeWidth = 0;
        // Room for the sync badge beside the name, plus a gap of 4, is kept only while the badge
        // has something to show.
        if (syncBadge_ && syncBadge_->isShowing()) badgeWidth = syncBadge_->sizeHint().width() + 4;
        // At least 1, so elision always gets a positive width.
        const int textWidth = std::max(1, inner.width() - badgeWidth);
        // Cut again only when the name, the room or the line count changed.
        if (nameCutFor_ != board_->name || nameCutWidth_ != textWidth || nameCutLines_ != maxLines) {
            name_->setText(elidedName(board_->name, name_->font(), textWidth, maxLines));
            nameCutFor_ = board_->name;
            nameCutWidth_ = textWidth;
            nameCutLines_ = maxLines;
        }
        const QString text = name_->text();
        // The line count comes from the newlines in the elided text; for example, two lines give
        // twice the line spacing plus 2.
        const int lines = std::max(1, static_cast<int>(text.count(QLatin1Char('\n'))) + 1);
        const int nameHeight = QFontMetrics(name_->font()).lineSpacing() * lines + 2;
        const int top = bottom - nameHeight;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // In right-to-left layouts the badge sits at the left, and the text moves right by the
        // badge's width.
        const int textLeft = rtl ? inner.left() + badgeWidth : inner.left();
        name_->setGeometry(textLeft, top, textWidth, nameHeight);
        if (syncBadge_) {
            const QSize hint = syncBadge_->sizeHint();
            const int x = rtl ? inner.left() : inner.right() + 1 - hint.width();
            syncBadge_->setGeometry(x, top, hint.width(), std::min(hint.height(), nameHeight));
        }
        // A gap of 8 separates the name from the preview.
        bottom = top - 8;
    } else if (syncBadge_) {
        // With the name hidden, the badge is collapsed to an empty rect.
        syncBadge_->setGeometry(0, 0, 0, 0);
    }
    name_->setVisible(showName);
    // The badge hides itself when it has nothing to say; showing it then would draw an empty chip.
    if (syncBadge_) syncBadge_->setVisible(showName && syncBadge_->isShowing());
    // The preview fills from the inner top down to the remaining bottom, and its height is never
    // negative.
    preview_->setGeometry(inner.left(), inner.top(), inner.width(), std::max(0, bottom - inner.top()));
}

QRect BoardCardBase::badgeRect(bool startCorner) const {
    const QRectF surface = drawnSurfaceRect();
    const int size = BoardCard::badgeSize;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // startCorner means the leading corner: the left one in left-to-right layouts and the right
    // one in right-to-left layouts.
    const bool left = startCorner != rtl;
    // The badge square starts outerRoom outside the drawn surface's top corner, on the chosen
    // side.
    const qreal x = left ? surface.left() - outerRoom : surface.right() + outerRoom - size;
    return QRect(qRound(x), qRound(surface.top() - outerRoom), size, size);
}

void BoardCardBase::paintOverlays(QPainter& painter, const QRectF& surface) const {
    if (!showsDashedOutline()) return;
    // Walking the outline and stroking its dashes is dear: they are drawn once into a picture for the size,
    // colour and pixel density, which a repaint then only copies.
    const QColor color =
        withAlpha(AppPaletteContext::colors(this).textSecondary, board_card_colors::dashedOutlineAlpha);
    const qreal dpr = devicePixelRatioF();
    const QSizeF size = surface.size();
    // The picture is rebuilt when the drawn size changes, which includes each step of the scale
    // animation, or when the colour or the pixel density changes.
    if (size != dashedFor_.size() || color != dashColor_ || !qFuzzyCompare(dashes_.devicePixelRatio(), dpr)) {
        QPainterPath outline;
        outline.addRoundedRect(QRectF(QPointF(0, 0), size), cornerRadius, cornerRadius);
        // Room for half the stroke on every side.
        const qreal margin = dashWidth;
        QPixmap picture((QSizeF(size.width() + 2 * margin, size.height() + 2 * margin) * dpr).toSize());
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::transparent);
        QPainter draw(&picture);
        draw.setRenderHint(QPainter::Antialiasing);
        draw.translate(margin, margin);
        draw.setPen(QPen(color, dashWidth, Qt::SolidLine, Qt::FlatCap));
        draw.setBrush(Qt::NoBrush);
        draw.drawPath(dashedOutline(outline, dashLength, dashGap));
        draw.end();
        dashes_ = picture;
        dashedFor_ = QRectF(QPointF(0, 0), size);
        dashColor_ = color;
    }
    // The picture was drawn with a margin of dashWidth on every side, so it is placed that much up
    // and to the left.
    painter.drawPixmap(surface.topLeft() - QPointF(dashWidth, dashWidth), dashes_);
}

void BoardCardBase::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette& colors = AppPaletteContext::colors(this);
    // pressed_ stays true for a moment after a release, so the ring is still drawn then.
    if (pressed_) {
        // Around the full-size surface, filling the 5 just outside it.
        const QRectF ring =
            surfaceRect().adjusted(-pressRingWidth / 2, -pressRingWidth / 2, pressRingWidth / 2, pressRingWidth / 2);
        painter.setPen(QPen(QColor::fromRgba(board_card_colors::pressRing), pressRingWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(ring, pressRingRadius, pressRingRadius);
    }
    const QRectF surface = drawnSurfaceRect();
    if (isLocked()) {
        // The raised card's shadow.
        painter.setPen(Qt::NoPen);
        for (int i = 3; i >= 1; --i) {
            // Three layers shifted 0.7, 1.4 and 2.1 down, with the shadow's alpha divided by 3, 2
            // and 1 in turn.
            painter.setBrush(withAlpha(colors.shadow, colors.shadow.alpha() / i));
            painter.drawRoundedRect(surface.translated(0, i * 0.7), cornerRadius, cornerRadius);
        }
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.card);
    painter.drawRoundedRect(surface, cornerRadius, cornerRadius);
    // When CollectionStyle gives a spec for the border colour, the card gets a solid border inset
    // by half its width, so the stroke lies inside the surface.
    if (const std::optional<BorderSpec> border = CollectionStyle::boardBorder(board_->cardBorderColor)) {
        const qreal w = border->width;
        painter.setPen(QPen(border->color, w));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(surface.adjusted(w / 2, w / 2, -w / 2, -w / 2), cornerRadius - w / 2,
                                cornerRadius - w / 2);
    }
}

void BoardCardBase::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A card is made before it sits in its window, and the window may change its size class later: the type
    // sizes follow the window the card is in now.
    if (isPhone() != styledForPhone_)
        restyle();
    else
        relayout();
}

void BoardCardBase::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The size class is the window's, which can change while the card keeps its own size.
    if (watchedWindow_ != window()) {
        if (watchedWindow_) watchedWindow_->removeEventFilter(this);
        watchedWindow_ = window();
        // A card that is itself the window does not filter its own events.
        if (watchedWindow_ != this) watchedWindow_->installEventFilter(this);
    }
    if (isPhone() != styledForPhone_) restyle();
}

void BoardCardBase::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A layout direction change moves the badge and the text; a palette change recolours the size
    // label.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange) restyle();
}

void BoardCardBase::mousePressEvent(QMouseEvent* event) {
    // Other buttons get the default handling.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressActive_ = true;
    pressed_ = true;
    animateScale(pressedScale);
    update();
    // The filter is installed once per press and removed on the card's release or after a release
    // elsewhere.
    if (!watchingReleases_) {
        // A grid that lifts the card for dragging keeps the release to itself: any release ends this press.
        qApp->installEventFilter(this);
        watchingReleases_ = true;
    }
    // The long-press timer starts only when the subclass allows a hold at this moment.
    if (longPressActive()) longPressTimer_->start();
    event->accept();
}

void BoardCardBase::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    // A tap needs the press to be still active, not taken by a long press or a foreign release,
    // and the release to land inside the card.
    const bool tapped = pressActive_ && rect().contains(event->position().toPoint());
    pressActive_ = false;
    stopWatchingReleases();
    longPressTimer_->stop();
    animateScale(1.0);
    // The ring stays a moment after the release, unless the card is gone by then.
    QTimer::singleShot(pressedResetMs, this, [this] {
        // A new press that begins within the delay keeps its ring.
        if (pressActive_) return;
        pressed_ = false;
        update();
    });
    // A release outside the card drops the ring at once.
    if (!tapped) {
        pressed_ = false;
        update();
    }
    event->accept();
    // tap runs last, after the press state is reset, because it may navigate away or open a menu.
    if (tapped) tap();
}

bool BoardCardBase::eventFilter(QObject* watched, QEvent* event) {
    // A window resize only triggers a check of the size class and is passed on.
    if (watched == watchedWindow_ && watched != this && event->type() == QEvent::Resize) {
        if (isPhone() != styledForPhone_) restyle();
        return false;
    }
    // Every release in the application passes through here, including the one the card itself then
    // receives.
    if (event->type() == QEvent::MouseButtonRelease && pressActive_) {
        // Decide once this release has been delivered: if it never reached the card, the press was taken away.
        QTimer::singleShot(0, this, [this] {
            // If the card's own mouseReleaseEvent has run, pressActive_ is already false, and only
            // the filter removal remains.
            if (pressActive_) {
                pressActive_ = false;
                endPress();
            }
            stopWatchingReleases();
        });
    }
    return QWidget::eventFilter(watched, event);
}

void BoardCardBase::stopWatchingReleases() {
    if (!watchingReleases_) return;
    qApp->removeEventFilter(this);
    watchingReleases_ = false;
}

void BoardCardBase::endPress() {
    longPressTimer_->stop();
    animateScale(1.0);
    pressed_ = false;
    update();
}

void BoardCardBase::animateScale(qreal target) {
    scaleAnimation_->stop();
    // With animations off, the scale jumps straight to the target.
    if (!animationsEnabled_) return setScale(target);
    // The animation starts from the current scale, so a release partway through the shrink
    // reverses from where the card is.
    scaleAnimation_->setStartValue(scale_);
    scaleAnimation_->setEndValue(target);
    scaleAnimation_->start();
}

void BoardCardBase::setScale(qreal scale) {
    scale_ = scale;
    relayout();
    update();
}

// --- own boards ---

void BoardCard::setOptions(BoardCardOptions options) {
    // Only the template and pack flags change what the card draws; the other options take effect
    // at the next tap or hold.
    const bool looksAlike = options.isTemplate == options_.isTemplate && options.isPack == options_.isPack;
    options_ = std::move(options);
    // The actions and the grid's hold only change what a later tap or hold does.
    if (!looksAlike) refresh();
}

BoardCard::BoardCard(const BoardCardServices& services, BoardPtr board, BoardCardOptions options, QWidget* parent)
    : BoardCardBase(services, std::move(board), true, parent), options_(std::move(options)) {
    setObjectName(QStringLiteral("board-card-") + this->board()->id);
    // The badge is a child of the card rather than the surface, and it is made after the overlay,
    // so it stacks above it.
    auto* badge = new DeleteBadge(services.icons, this);
    badge->setObjectName(QStringLiteral("board-card-delete-") + this->board()->id);
    connect(badge, &QAbstractButton::clicked, this,
            [this] { BoardCardMenus::confirmDelete(QPointer<QWidget>(this), this->services(), this->board()); });
    deleteBadge_ = badge;

    // The selection mode, the selected set and the opening board each change the badges or marks.
    connect(&services.ui, &HomeUiState::selectionModeChanged, this, [this] { refresh(); });
    connect(&services.ui, &HomeUiState::selectedBoardIdsChanged, this, [this] { refresh(); });
    connect(&services.settings, &UserSettingsState::changed, this, [this] { refresh(); });
    refresh();
}

// A board counts as a pack board when the options say so or when it is recognised as a built-in
// pack board.
bool BoardCard::isPackBoard() const { return options_.isPack || isBuiltinPackBoard(*board()); }
bool BoardCard::isReadOnly() const { return isPackBoard() || board()->isLocked; }
bool BoardCard::isEditable() const { return !isLocked() && !isReadOnly(); }

bool BoardCard::isSelectable() const {
    // Selection needs an unlocked home screen, selection mode, and a board that is not read-only,
    // not a template and has no remote role.
    return !isLocked() && services().ui.selectionMode() && !isReadOnly() && !options_.isTemplate &&
           !board()->remoteRole.has_value();
}

bool BoardCard::isSelected() const { return isSelectable() && services().ui.selectedBoardIds().contains(board()->id); }

// In selection mode the selection circle takes the delete badge's corner.
bool BoardCard::showsDeleteBadge() const { return isEditable() && !isSelectable(); }

bool BoardCard::showsOpeningBadge() const {
    // Shown only on an unlocked home screen, and only for the board stored as the opening board.
    return !isLocked() && services().settings.defaultBoardId() == std::optional<QString>(board()->id);
}

void BoardCard::refresh() {
    BoardCardBase::refresh();
    // Nothing more is done while the delete badge does not exist yet.
    if (!deleteBadge_) return;
    if (!showsDeleteBadge()) {
        deleteBadge_->hide();
        return;
    }
    // The delete badge sits at the leading corner and uses its own size hint, which is taller to
    // hold its shadow.
    const QRect at = badgeRect(true);
    deleteBadge_->setGeometry(QRect(at.topLeft(), deleteBadge_->sizeHint()));
    deleteBadge_->show();
}

void BoardCard::resizeEvent(QResizeEvent* event) {
    BoardCardBase::resizeEvent(event);
    // A resize moves the drawn surface, so the badge is placed again.
    refresh();
}

void BoardCard::paintOverlays(QPainter& painter, const QRectF& surface) const {
    BoardCardBase::paintOverlays(painter, surface);
    const AppPalette& colors = AppPaletteContext::colors(this);
    const qreal dpr = devicePixelRatioF();
    if (showsOpeningBadge()) {
        // The opening badge takes the trailing corner, opposite the delete badge or the selection
        // mark.
        const QRectF badge = badgeRect(false);
        paintBadgeCircle(painter, badge, colors.primary);
        const QPixmap icon = services().icons.pixmap(QStringLiteral("rocket"), colors.onPrimary, 20, dpr);
        painter.drawPixmap(badge.center() - QPointF(10, 10), icon);
    }
    if (isSelected()) {
        painter.setPen(QPen(colors.primary, 3));
        painter.setBrush(withAlpha(colors.primary, board_card_colors::selectionTintAlpha));
        // Inset by 1.5, half the 3-wide pen, so the selection stroke lies within the surface.
        painter.drawRoundedRect(surface.adjusted(1.5, 1.5, -1.5, -1.5), cornerRadius, cornerRadius);
    }
    if (isSelectable()) {
        const QRectF circle = QRectF(badgeRect(true)).adjusted(1, 1, -1, -1);
        if (isSelected()) {
            painter.setPen(QPen(colors.primary, 2));
            painter.setBrush(colors.primary);
            painter.drawEllipse(circle);
            const QPixmap check = services().icons.pixmap(QStringLiteral("check"), colors.onPrimary, 22, dpr);
            painter.drawPixmap(circle.center() - QPointF(11, 11), check);
        } else {
            painter.setPen(QPen(colors.border, 2));
            painter.setBrush(colors.surface);
            painter.drawEllipse(circle);
        }
    }
}

void BoardCard::tap() {
    const QPointer<QWidget> self(this);
    // The order of precedence is: the selection toggle, then opening the board on a locked home
    // screen, then a menu chosen by the kind of board.
    if (isSelectable()) return toggleSelected();
    if (isLocked()) return services().navigate(QStringLiteral("/board/") + board()->id);
    if (board()->isLocked) {
        BoardCardMenus::showSpecialBoardMenu(self, services(), board());
    } else if (isPackBoard()) {
        BoardCardMenus::showPackMenu(self, services(), board());
    } else {
        BoardCardMenus::showContextMenu(self, services(), board(), options_);
    }
}

// A reorderable grid uses the hold for dragging, so there is no long press then.
bool BoardCard::longPressActive() const { return isEditable() && !options_.reorderable && !isSelectable(); }

// A hold opens the board's editor directly.
void BoardCard::longPress() { services().navigate(QStringLiteral("/board/") + board()->id + QStringLiteral("/edit")); }

void BoardCard::toggleSelected() {
    QSet<QString> ids = services().ui.selectedBoardIds();
    // remove returns false when the id was absent, and the id is then added, so each call toggles
    // it.
    if (!ids.remove(board()->id)) ids.insert(board()->id);
    services().ui.setSelectedBoardIds(ids);
}

// --- received boards ---

ReceivedBoardCard::ReceivedBoardCard(const BoardCardServices& services, BoardPtr board, QWidget* parent)
    : BoardCardBase(services, std::move(board), false, parent) {
    setObjectName(QStringLiteral("received-board-card-") + this->board()->id);
}

void ReceivedBoardCard::tap() {
    // On a locked home screen a received board opens directly; otherwise a tap shows its actions,
    // just as a hold does.
    if (isLocked()) return services().navigate(QStringLiteral("/board/") + board()->id);
    BoardCardMenus::showReceivedActions(QPointer<QWidget>(this), services(), board());
}

bool ReceivedBoardCard::longPressActive() const { return !isLocked(); }

void ReceivedBoardCard::longPress() {
    BoardCardMenus::showReceivedActions(QPointer<QWidget>(this), services(), board());
}

}  // namespace tovaka
