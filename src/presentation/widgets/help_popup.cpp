/*
 * Places, draws and dismisses the program's help popups. HelpPopupPlacement::compute works out the
 * popup's vertical direction and the side it hangs from, using the window size, the anchor
 * rectangle and, when there is one, the bar that holds the anchor. HelpPopup sizes itself by
 * laying its text out in a QTextDocument within that placement and animates its appearance. One
 * event-queue turn after opening, it installs an application-wide filter so that the next
 * pointer-down closes it. PopupHelpBubble puts each popup behind one dismiss closure, shared by
 * the popup's timer, its pointer watch and the caller. HelpButton opens and closes one popup per
 * tap, watching application events while its popup is open.
 */
#include "presentation/widgets/help_popup.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QEasingCurve>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "core/theme/app_palette_context.h"
#include "core/theme/board_edit_colors.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

namespace {

// Window-pixel distances used by compute(). kWantedRoom plus two kWindowMargin gives 272, the
// window width below which the popup keeps less than 240.
constexpr double kRoomBelow = 220;
constexpr double kOverlap = 10;
constexpr double kWindowMargin = 16;
constexpr double kBeyondAnchor = 20;
constexpr double kWantedRoom = 240;
constexpr double kMaxWidth = 720;
constexpr double kBorderWidth = 2;
constexpr double kLineHeightPercent = 150;

// Only press-like events count, from the mouse (including a double-click press), touch or tablet.
// Moves and releases are ignored, so finishing a gesture that started earlier closes nothing.
bool isPointerDown(const QEvent* event) {
    const QEvent::Type type = event->type();
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::TouchBegin ||
           type == QEvent::TabletPress;
}

}  // namespace

// --- HelpPopupPlacement ---

HelpPopupPlacement HelpPopupPlacement::compute(QSizeF window, QRectF anchor) {
    const double w = window.width();
    const double h = window.height();
    HelpPopupPlacement p;
    // Example: window height 800, anchor top 500, height 40 gives below = 260, which is more than
    // 220, so the popup grows downward from edgeY 490. With the anchor top at 650, below is 110,
    // less than 650, so it grows upward and its bottom sits at 680.
    const double below = h - anchor.top() - anchor.height();
    p.downward = below > kRoomBelow || below >= anchor.top();
    p.edgeY = p.downward ? anchor.top() - kOverlap : anchor.top() + anchor.height() - kOverlap;

    // Window 300 wide gives min(268, 240) = 240; window 200 wide gives only 168.
    const double wanted = std::min(w - 2 * kWindowMargin, kWantedRoom);
    const double centre = anchor.left() + anchor.width() / 2;
    // An anchor centred exactly on the middle of the window counts as the left half.
    p.fromRight = centre > w - centre;
    if (p.fromRight) {
        double r = std::max(kWindowMargin, w - anchor.left() - anchor.width() - kBeyondAnchor);
        if (w - r - kWindowMargin < wanted) r = w - kWindowMargin - wanted;
        p.inset = r;
    } else {
        double l = std::max(kWindowMargin, anchor.left() - kBeyondAnchor);
        // Pulls the popup back toward the window's edge when less than `wanted` is left. Example:
        // window 400, anchor left 190, width 10. The centre, 195, is in the left half. l is 170,
        // leaving 214, so l becomes 400 - 16 - 240 = 144.
        if (w - l - kWindowMargin < wanted) l = w - kWindowMargin - wanted;
        p.inset = l;
    }
    // A window narrower than its margins clamps the width to 0 instead of going negative.
    p.maxWidth = std::clamp(w - p.inset - kWindowMargin, 0.0, kMaxWidth);
    return p;
}

HelpPopupPlacement HelpPopupPlacement::compute(QSizeF window, QRectF anchor, QRectF bar) {
    HelpPopupPlacement p = compute(window, anchor);
    // With no bar, the anchor-only placement stands. Otherwise only the vertical part is redone,
    // and the horizontal side and inset stay those of the anchor.
    if (bar.isEmpty()) return p;
    const double below = window.height() - bar.bottom();
    p.downward = below > kRoomBelow || below >= bar.top();
    // Unlike the anchor case, which overlaps the anchor by 10, the edge here lies outside the bar.
    p.edgeY = p.downward ? bar.bottom() + kBarGap : bar.top() - kBarGap;
    return p;
}

// The bar or row that holds the anchor, in window coordinates: its largest ancestor below the window that is no
// higher than a quarter of the window and holds more than the anchor; empty when there is none.
static QRectF barHolding(const QWidget* anchor, const QWidget* window) {
    const QWidget* bar = nullptr;
    // Walks the ancestors up to, but not including, the window. It stops at the first one taller
    // than a quarter of the window, so the widest qualifying ancestor below that one wins.
    for (const QWidget* w = anchor->parentWidget(); w && w != window; w = w->parentWidget()) {
        if (w->height() > window->height() / 4) break;
        // A wrapper exactly the anchor's size holds nothing more, so it is not taken as a bar.
        if (w->width() > anchor->width() || w->height() > anchor->height()) bar = w;
    }
    if (!bar) return {};
    return QRectF(bar->mapTo(window, QPoint(0, 0)), bar->size());
}

// --- HelpPopup ---

HelpPopup::HelpPopup(QWidget* window, QRectF anchorInWindow, QString text, std::function<void()> onDismiss,
                     std::chrono::milliseconds autoHide, QRectF barInWindow)
    : QWidget(window), text_(std::move(text)), onDismiss_(std::move(onDismiss)) {
    setObjectName(QStringLiteral("helpPopup"));
    // Taps pass through to what lies beneath, and taking no focus leaves the keyboard focus where
    // it was.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleDescription(text_);
    // Must precede layoutText(), which sizes and positions the widget from placement_.
    placement_ = HelpPopupPlacement::compute(window->size(), anchorInWindow, barInWindow);

    document_ = new QTextDocument(this);
    layoutText();

    const AppPalette& palette = AppPaletteContext::colors(window);
    // High-contrast palettes get no shadow, only the border drawn in paintEvent.
    if (!palette.isHighContrast) {
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(16);
        shadow->setOffset(0, 4);
        shadow->setColor(QColor::fromRgba(board_edit_colors::helpPopupShadow));
        setGraphicsEffect(shadow);
    }

    appear_ = new QVariantAnimation(this);
    appear_->setDuration(appearMs);
    appear_->setStartValue(0.0);
    appear_->setEndValue(1.0);
    // paintEvent reads appearance_; each animation step repaints.
    connect(appear_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        appearance_ = value.toDouble();
        update();
    });
    raise();
    show();
    appear_->start();

    // The press that opened the popup is over by the time the queue reaches this.
    QTimer::singleShot(0, this, &HelpPopup::startWatching);
    // Both single-shot timers are bound to this popup, so they do not fire once it is deleted. A
    // timer that fires after a pointer-down has already closed the popup finds onDismiss_ empty.
    QTimer::singleShot(autoHide, this, &HelpPopup::dismiss);
}

HelpPopup::~HelpPopup() {
    // The filter is installed only once startWatching has run, so it is removed only then.
    if (watching_) qApp->removeEventFilter(this);
}

void HelpPopup::layoutText() {
    QFont font = this->font();
    font.setFamilies({QStringLiteral("Heebo"), QStringLiteral("NotoSansArabic")});
    font.setWeight(QFont::Normal);
    font.setPixelSize(static_cast<int>(std::lround(fontSize)));
    document_->setDefaultFont(font);
    document_->setDocumentMargin(0);
    QTextOption option = document_->defaultTextOption();
    // Text direction follows the widget, and AlignLeading starts each line on the reading side in
    // both directions.
    option.setTextDirection(layoutDirection());
    option.setAlignment(Qt::AlignLeading);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document_->setDefaultTextOption(option);
    document_->setPlainText(text_);
    // setPlainText makes one block per paragraph, so every block needs the 150% line height.
    for (QTextBlock block = document_->begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        QTextBlockFormat format = block.blockFormat();
        format.setLineHeight(kLineHeightPercent, QTextBlockFormat::ProportionalHeight);
        cursor.setBlockFormat(format);
    }

    const double room = std::max(0.0, placement_.maxWidth - 2 * padding);
    // Two passes: wrapping at the full room first lets idealWidth give the widest wrapped line,
    // then the document shrinks to it. Example: maxWidth 364 gives room 332; a text measuring
    // 150.3 gives textWidth 151 and a card 183 wide.
    document_->setTextWidth(room);
    const double textWidth = std::min(room, std::ceil(document_->idealWidth()));
    document_->setTextWidth(textWidth);
    const double w = std::min(placement_.maxWidth, textWidth + 2 * padding);
    const double h = std::ceil(document_->size().height()) + 2 * padding;

    const QWidget* window = parentWidget();
    // From the right, the popup's right edge sits `inset` from the window's right edge.
    const double x = placement_.fromRight ? window->width() - placement_.inset - w : placement_.inset;
    // Upward, edgeY is the bottom edge, so the top is found by subtracting the height.
    const double y = placement_.downward ? placement_.edgeY : placement_.edgeY - h;
    setGeometry(QRectF(x, y, w, h).toAlignedRect());
}

void HelpPopup::startWatching() {
    // Guards against installing the application filter twice.
    if (watching_) return;
    watching_ = true;
    qApp->installEventFilter(this);
}

bool HelpPopup::eventFilter(QObject* watched, QEvent* event) {
    // Closes at the first pointer-down but never consumes it: it still reaches what lies under it.
    if (watching_ && isPointerDown(event)) QTimer::singleShot(0, this, &HelpPopup::dismiss);
    return QWidget::eventFilter(watched, event);
}

void HelpPopup::dismiss() {
    // The action is moved out and cleared before it runs, so a re-entrant or later call finds
    // nothing to do.
    if (auto action = std::move(onDismiss_)) {
        onDismiss_ = nullptr;
        action();
    }
}

void HelpPopup::paintEvent(QPaintEvent*) {
    // Nothing is drawn before the animation's first value arrives.
    if (appearance_ <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Scales up with a slight overshoot (ease-out-back) and fades in (ease-out), from the middle of the side it
    // hangs from.
    const double scale = QEasingCurve(QEasingCurve::OutBack).valueForProgress(appearance_);
    const double opacity = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(appearance_);
    const QPointF origin(placement_.fromRight ? width() : 0, height() / 2.0);
    painter.translate(origin);
    painter.scale(scale, scale);
    painter.translate(-origin);
    painter.setOpacity(std::clamp(opacity, 0.0, 1.0));

    const AppPalette& palette = AppPaletteContext::colors(this);
    // Inset by half the border width so the whole stroke stays inside the widget.
    const QRectF panel =
        QRectF(rect()).adjusted(kBorderWidth / 2, kBorderWidth / 2, -kBorderWidth / 2, -kBorderWidth / 2);
    QPainterPath path;
    path.addRoundedRect(panel, cornerRadius, cornerRadius);
    painter.fillPath(path, palette.card);
    painter.setPen(QPen(palette.textPrimary, kBorderWidth));
    painter.drawPath(path);

    // Same padding offset that layoutText added around the text's size.
    painter.translate(padding, padding);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, palette.textPrimary);
    document_->documentLayout()->draw(&painter, context);
}

// --- PopupHelpBubble ---

std::function<void()> PopupHelpBubble::show(QWidget* anchor, const QString& text) {
    return showUntilClosed(anchor, text, {});
}

std::function<void()> PopupHelpBubble::showUntilClosed(QWidget* anchor, const QString& text,
                                                       std::function<void()> onClosed) {
    // Returns a do-nothing action, so callers can always call the result.
    if (!anchor || !anchor->window()) return [] {};
    QWidget* window = anchor->window();
    const QRectF anchorRect(anchor->mapTo(window, QPoint(0, 0)), anchor->size());
    // The popup's copy of dismiss and the caller's copy share this holder. Clearing it on the
    // first call turns every later call into a no-op, and QPointer also reads null if the popup
    // was deleted some other way.
    auto holder = std::make_shared<QPointer<HelpPopup>>();
    // Every way the popup goes runs through here: its own timer and pointer watch, and the caller's dismiss.
    auto dismiss = [holder, onClosed = std::move(onClosed)] {
        QPointer<HelpPopup> popup = *holder;
        *holder = nullptr;
        if (!popup) return;
        popup->hide();
        // Deletion is deferred, since dismiss may be running inside the popup's own timer
        // callback.
        popup->deleteLater();
        // onClosed runs only on the call that actually closed a popup.
        if (onClosed) onClosed();
    };
    *holder = new HelpPopup(window, anchorRect, text, dismiss, autoHide_, barHolding(anchor, window));
    return dismiss;
}

// --- HelpButton ---

HelpButton::HelpButton(HelpBubble& bubble, const AppIcons* icons, QString text, QColor color, double iconSize,
                       QWidget* parent)
    : QAbstractButton(parent),
      bubble_(bubble),
      icons_(icons),
      text_(std::move(text)),
      color_(std::move(color)),
      iconSize_(iconSize) {
    setObjectName(QStringLiteral("help-button"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Fixed at iconSize + 8 square, e.g. 28 × 28 for the default 20.
    setFixedSize(sizeHint());
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Swallows the click that follows the press which closed the popup in eventFilter.
        if (closingTap_) {
            closingTap_ = false;
            return;
        }
        if (dismiss_) {
            closePopup();
            return;
        }
        // The popup closes by itself after a while, on its own timer; the button then forgets that popup, and
        // only that one.
        const int popup = ++opened_;
        const QPointer<HelpButton> self(this);
        dismiss_ = bubble_.showUntilClosed(this, text_, [self, popup] {
            if (self && self->opened_ == popup) self->closePopup();
        });
        // A bubble may hand back an empty action. The application filter is installed only when
        // there is a popup to close.
        if (!dismiss_) return;
        qApp->installEventFilter(this);
    });
    // A closing press released off the button gives no click: the next tap must not be taken for it.
    connect(this, &QAbstractButton::released, this,
            [this] { QTimer::singleShot(0, this, [this] { closingTap_ = false; }); });
}

// Closes any open popup so that it never outlives the button.
HelpButton::~HelpButton() { closePopup(); }

void HelpButton::closePopup() {
    // Removed before the check, so the filter also goes when the popup already closed itself.
    qApp->removeEventFilter(this);
    if (!dismiss_) return;
    // dismiss calls onClosed, which calls closePopup again. Clearing dismiss_ first makes that
    // nested call only remove the filter.
    std::function<void()> dismiss = std::move(dismiss_);
    dismiss_ = nullptr;
    dismiss();
}

void HelpButton::setColor(const QColor& color) {
    color_ = color;
    update();
}

QColor HelpButton::color() const { return color_.isValid() ? color_ : AppPaletteContext::colors(this).info; }

QSize HelpButton::sizeHint() const {
    const int side = static_cast<int>(std::lround(iconSize_ + 8));
    return {side, side};
}

bool HelpButton::eventFilter(QObject* watched, QEvent* event) {
    // Any pointer-down closes the popup. Only a mouse press is checked for landing on the button,
    // so a touch or tablet press on it always counts as an outside press.
    if (dismiss_ && isPointerDown(event)) {
        bool onButton = false;
        if (event->type() == QEvent::MouseButtonPress) {
            const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            onButton = isVisible() && rect().contains(mapFromGlobal(global));
        }
        // The application filter sees the press before the button handles it, so the click that
        // this press produces is marked here.
        closingTap_ = onButton;
        closePopup();
    }
    return QAbstractButton::eventFilter(watched, event);
}

void HelpButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = color();
    QColor fill = ink;
    // A faint fill (alpha 20) and a stronger outline (alpha 80) in the same ink.
    fill.setAlpha(20);
    QColor outline = ink;
    outline.setAlpha(80);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(fill);
    // A half-pixel inset keeps the 1-pixel pen sharp and inside the widget.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    if (icons_) {
        // A question mark reads the same in both directions: never mirrored.
        const int size = static_cast<int>(std::lround(iconSize_));
        // Centres the icon on both axes using the width, since the button is square.
        const int offset = (width() - size) / 2;
        painter.drawPixmap(QRect(offset, offset, size, size),
                           icons_->pixmap(QStringLiteral("help"), ink, size, devicePixelRatioF()));
    }
}

}  // namespace tovaka
