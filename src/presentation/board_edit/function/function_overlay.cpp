/*
 * Implements the card-over-scrim overlay that the pickers and the problem report derive from. The
 * constructor parents the overlay to the innermost enclosing FunctionOverlay, or else the window,
 * builds the card and its padded column, and stays hidden until run places and shows it. finish
 * passes a value on to the ended signal, which run awaits. place computes the card's rectangle for
 * both placements, and it runs again whenever the card's layout asks for it while the overlay is
 * visible.
 */
#include "presentation/board_edit/function/function_overlay.h"

#include <QCoro/QCoroSignal>
#include <QFrame>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "core/theme/app_borders.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/tile_function_colors.h"
#include "presentation/widgets/dialog_wait.h"

namespace tovaka {

namespace {

// kPadding is the card's inner margin; kMargin is the smallest gap kept between the card and each
// edge of the host.
constexpr int kPadding = 20;
constexpr int kMargin = 16;

// An overlay opened from inside another one lies over that one, not over the whole window.
QWidget* hostFor(QWidget* context) {
    // Starting at context itself means that a picker opened from a widget on an overlay's card
    // finds that overlay and becomes its child.
    for (QWidget* widget = context; widget; widget = widget->parentWidget())
        if (auto* overlay = qobject_cast<FunctionOverlay*>(widget)) return overlay;
    return context->window();
}

}  // namespace

FunctionOverlay::FunctionOverlay(QWidget* context, Placement placement, int maxWidth, int maxHeight)
    : WindowOverlay(hostFor(context)), placement_(placement), maxWidth_(maxWidth), maxHeight_(maxHeight) {
    setAttribute(Qt::WA_NoSystemBackground);
    setLocale(context->locale());
    setLayoutDirection(context->layoutDirection());
    card_ = new QFrame(this);
    card_->setObjectName(QStringLiteral("functionOverlayCard"));
    content_ = new QVBoxLayout(card_);
    content_->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    content_->setSpacing(12);
    card_->installEventFilter(this);
    hide();
}

QWidget* FunctionOverlay::panel() const { return card_; }

void FunctionOverlay::place() {
    const QRect area = parentWidget()->rect();
    setGeometry(area);
    // The width is the cap, or the host less both margins if that is smaller, and never below
    // zero. A 400-px host with a 640 cap gives 368, centred at x 16.
    const int width = std::min(maxWidth_, std::max(0, area.width() - 2 * kMargin));
    if (placement_ == Placement::bottomSheet) {
        // A sheet's height is a fixed percentage of the host, with no margin, and it is pinned to
        // the bottom: 80 of a 1000-px host gives 800, from y 200 down.
        const int height = area.height() * maxHeight_ / 100;
        card_->setGeometry((area.width() - width) / 2, area.height() - height, width, height);
        return;
    }
    // A centred card uses its full cap when fillsHeight_ is set, else the height its layout wants
    // for the chosen width, then is clamped to the cap and to the host less both margins.
    const int wanted = fillsHeight_                 ? maxHeight_
                       : card_->hasHeightForWidth() ? card_->heightForWidth(width)
                                                    : card_->sizeHint().height();
    const int height = std::min({wanted, maxHeight_, std::max(0, area.height() - 2 * kMargin)});
    card_->setGeometry((area.width() - width) / 2, (area.height() - height) / 2, width, height);
}

QCoro::Task<QVariant> FunctionOverlay::run(QPointer<FunctionOverlay> overlay) {
    if (!overlay) co_return QVariant();
    // Owned by this frame of the coroutine: an overlay deleted with its window never reports its end.
    auto gone = std::make_unique<DialogGone>();
    // The DialogGone is the context object of both connections, so they are cut when this frame is
    // destroyed. The result lives in a shared_ptr so the lambda's copy writes the same value the
    // frame reads after resuming.
    DialogGone* signal = gone.get();
    auto value = std::make_shared<QVariant>();
    QObject::connect(overlay.data(), &FunctionOverlay::ended, signal, [value, signal](const QVariant& result) {
        *value = result;
        emit signal->gone();
    });
    // Destruction without an ended signal, such as when the window closes, also wakes the await
    // and leaves the value invalid, which callers read as none.
    QObject::connect(overlay.data(), &QObject::destroyed, signal, &DialogGone::gone);
    auto closing = qCoro(signal, &DialogGone::gone);
    // Placing before show gives the overlay its geometry before it first paints; raise puts it
    // above an earlier overlay in the same host.
    overlay->place();
    overlay->show();
    overlay->raise();
    overlay->setFocus();
    co_await std::move(closing);
    co_return *value;
}

void FunctionOverlay::finish(const QVariant& value) {
    end([this, value] { emit ended(value); });
}

void FunctionOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The scrim covers the whole overlay to dim the editor. The card's shape is then drawn over it
    // in the palette's card colour, with a 2-px border only in high contrast.
    painter.fillRect(rect(), QColor::fromRgba(tile_function_colors::dialogScrim));
    const AppPalette& colors = AppPaletteContext::colors(this);
    painter.setBrush(colors.card);
    painter.setPen(colors.isHighContrast ? QPen(colors.border, 2) : QPen(Qt::NoPen));
    const QRectF box = QRectF(card_->geometry()).adjusted(1, 1, -1, -1);
    const qreal radius = AppBorders::borderRadiusXl;
    // Extending a sheet's rectangle downward by the radius pushes its lower rounded corners past
    // the overlay's bottom edge, so only the top corners show rounded.
    if (placement_ == Placement::bottomSheet)
        painter.drawRoundedRect(box.adjusted(0, 0, 0, radius), radius, radius);  // square lower corners
    else
        painter.drawRoundedRect(box, AppBorders::borderRadiusLg, AppBorders::borderRadiusLg);
}

bool FunctionOverlay::hasOverlayAbove() const {
    // Overlays opened from this one become its children through hostFor, so any of them that has
    // not finished is the one that Escape belongs to.
    const QList<FunctionOverlay*> inner = findChildren<FunctionOverlay*>();
    return std::any_of(inner.begin(), inner.end(), [](const FunctionOverlay* o) { return !o->isFinished(); });
}

bool FunctionOverlay::dismissesOnKeyElsewhere(int key) const { return key == Qt::Key_Escape && !hasOverlayAbove(); }

// The re-placement is queued rather than run inline, so it happens after the layout request has
// been handled and the card's size reflects the new content.
bool FunctionOverlay::eventFilter(QObject* watched, QEvent* event) {
    // The content changed (a list filled, a message shown): the card takes its new height.
    if (watched == card_ && event->type() == QEvent::LayoutRequest && isVisible())
        QMetaObject::invokeMethod(
            this, [this] { place(); }, Qt::QueuedConnection);
    // The event is still passed on to WindowOverlay, so its own filtering is unchanged.
    return WindowOverlay::eventFilter(watched, event);
}

}  // namespace tovaka
