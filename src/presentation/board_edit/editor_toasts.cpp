#include "presentation/board_edit/editor_toasts.h"

#include <QEvent>
#include <QRegion>
#include <QWidget>
#include <algorithm>

#include "presentation/widgets/toast_host.h"

namespace tovaka {

PlacedToasts::PlacedToasts(QWidget* screen, Placement placement)
    : QObject(screen), screen_(screen), placement_(std::move(placement)) {
    screen_->installEventFilter(this);
}

PlacedToasts::~PlacedToasts() {
    // The screen is going. A toast that is still leaving would, if its band went first, report its end to the
    // band's host after the host had gone: each toast goes before its band.
    for (const Band& band : std::as_const(bands_)) {
        if (band.toast) {
            disconnect(band.toast, nullptr, this, nullptr);
            delete band.toast.data();
        }
        delete band.band.data();
    }
}

ToastView* PlacedToasts::show(const QString& message, std::chrono::milliseconds duration, ToastType type) {
    // The toasts before it make way: they play their exit as after a tap.
    for (const Band& shown : std::as_const(bands_))
        if (shown.toast && !shown.toast->isDismissing()) shown.toast->dismiss();

    auto* band = new QWidget(screen_);
    band->setObjectName(QStringLiteral("placedToastBand"));
    band->setAttribute(Qt::WA_NoSystemBackground);
    // The band's own host lays its one toast out in the band's bottom end corner, ToastHost::kEdgeMargin from
    // its edges: the band is the toast's place with that margin around it.
    band->setGeometry(screen_->rect());
    auto* host = new ToastHost(band);
    ToastView* toast = host->show(message, duration, type);
    const Band entry{.band = band, .toast = toast};
    bands_.append(entry);
    // Through this object: a screen that goes takes it first, and a band that goes with the screen tells nobody.
    connect(toast, &ToastView::dismissed, this, [this, band] {
        const auto found =
            std::find_if(bands_.begin(), bands_.end(), [band](const Band& b) { return b.band.data() == band; });
        if (found == bands_.end()) return;
        bands_.erase(found);
        band->deleteLater();
    });
    place(entry);
    band->show();
    band->raise();
    return toast;
}

void PlacedToasts::replace() {
    for (const Band& band : std::as_const(bands_)) place(band);
}

void PlacedToasts::place(const Band& band) {
    if (!band.band || !band.toast) return;
    ToastView* toast = band.toast;
    constexpr int margin = ToastHost::kEdgeMargin;
    const QRect rest = placement_([toast](int width) { return toast->sizeFor(width + 2 * margin); });
    band.band->setGeometry(rest.adjusted(-margin, -margin, margin, margin));
    // Only the toast takes input; beside it a tap goes to the screen under the band.
    band.band->setMask(QRegion(QRect(QPoint(margin, margin), rest.size())));
}

bool PlacedToasts::eventFilter(QObject* watched, QEvent* event) {
    if (watched == screen_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange))
        replace();
    return QObject::eventFilter(watched, event);
}

}  // namespace tovaka
