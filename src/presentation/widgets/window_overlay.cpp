#include "presentation/widgets/window_overlay.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <utility>

namespace tovaka {

WindowOverlay::WindowOverlay(QWidget* parent) : QWidget(parent), order_(++openedSoFar_) {
    setFocusPolicy(Qt::StrongFocus);
    qApp->installEventFilter(this);
    parentWidget()->installEventFilter(this);
}

WindowOverlay::~WindowOverlay() { qApp->removeEventFilter(this); }

void WindowOverlay::end(const std::function<void()>& report) {
    if (finished_) return;
    finished_ = true;
    qApp->removeEventFilter(this);
    hide();
    report();
    deleteLater();
}

// A tap beside the panel dismisses when it ends: going at the press would hide the overlay while it holds that
// press, and the press's moves and release would then reach no widget.
void WindowOverlay::mousePressEvent(QMouseEvent* event) {
    pressedBeside_ = !panel()->geometry().contains(event->position().toPoint());
    event->accept();
}

void WindowOverlay::mouseReleaseEvent(QMouseEvent* event) {
    const bool beside = !panel()->geometry().contains(event->position().toPoint());
    if (std::exchange(pressedBeside_, false) && beside) dismiss();
    event->accept();
}

void WindowOverlay::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) return dismiss();
    QWidget::keyPressEvent(event);
}

bool WindowOverlay::dismissesOnKeyElsewhere(int) const { return false; }

bool WindowOverlay::isInLaterLayer(const QWidget* widget) const {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const auto* layer = qobject_cast<const WindowOverlay*>(w);
        if (layer && layer != this && !layer->finished_ && layer->order_ > order_) return true;
    }
    return false;
}

bool WindowOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    if (!finished_ && isVisible() && watched->isWidgetType() && watched != this) {
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::KeyRelease: {
                if (isAncestorOf(widget) || widget->window() != window() || isInLaterLayer(widget)) break;
                if (event->type() == QEvent::KeyPress && dismissesOnKeyElsewhere(static_cast<QKeyEvent*>(event)->key()))
                    dismiss();
                // The release of a press made before the overlay opened (a press that opened it, say) ends that
                // press where it began; swallowing it would leave the widget pressed.
                if (event->type() == QEvent::MouseButtonRelease) {
                    const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
                    if (!swallowed_.testFlag(button)) break;
                    swallowed_.setFlag(button, false);
                } else if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) {
                    swallowed_.setFlag(static_cast<QMouseEvent*>(event)->button());
                }
                return true;
            }
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tovaka
