/*
 * Shows a plain-text QLabel inside the anchor's window, placed over the anchor, and returns an
 * action that dismisses it. Three routes end the bubble: the returned action, a single-shot timer
 * after autoHide_, and an application-wide event filter that reacts to the next mouse press or
 * touch begin. Each route reaches the label through a QPointer, so whichever runs after the label
 * is gone does nothing.
 */
#include "presentation/board/floating_help_bubble.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace tovaka {

namespace {

constexpr int kMaxWidth = 360;
constexpr int kGap = 8;

// Hides the bubble on the first pointer-down anywhere, before the pressed widget sees it.
class PointerDownCloser : public QObject {
public:
    // Parented to the bubble, so the filter is destroyed along with it and stops watching.
    explicit PointerDownCloser(QWidget* bubble) : QObject(bubble), bubble_(bubble) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if (bubble_ && (type == QEvent::MouseButtonPress || type == QEvent::TouchBegin)) {
            bubble_->hide();
            bubble_->deleteLater();
        }
        // Passes the event on, so the press that closes the bubble still reaches its target.
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> bubble_;
};

}  // namespace

std::function<void()> FloatingHelpBubble::show(QWidget* anchor, const QString& text) {
    if (!anchor || !anchor->window()) return [] {};
    QWidget* window = anchor->window();

    auto* bubble = new QLabel(window);
    bubble->setObjectName(QStringLiteral("helpBubble"));
    // For reading only: a press on it reaches what lies under it.
    bubble->setAttribute(Qt::WA_TransparentForMouseEvents);
    bubble->setTextFormat(Qt::PlainText);
    bubble->setText(text);
    bubble->setWordWrap(true);
    bubble->setMargin(10);
    bubble->setAutoFillBackground(true);
    bubble->setBackgroundRole(QPalette::ToolTipBase);
    bubble->setForegroundRole(QPalette::ToolTipText);
    bubble->setFrameShape(QFrame::Box);
    // At most 360 px, leaving 8 px on each side in a narrow window (200 wide gives 184), and never
    // below 1.
    bubble->setMaximumWidth(std::min(kMaxWidth, std::max(1, window->width() - 2 * kGap)));
    bubble->adjustSize();

    // Above the anchor when there is room, else below it; always inside the window.
    const QRect anchorRect(anchor->mapTo(window, QPoint(0, 0)), anchor->size());
    const QSize size = bubble->size();
    int x = anchorRect.center().x() - size.width() / 2;
    // Anchor top 10, bubble height 50: y = 10 − 8 − 50 = −48, too high, so the bubble goes 8 px
    // below the anchor instead.
    int y = anchorRect.top() - kGap - size.height();
    if (y < 0) y = anchorRect.bottom() + kGap;
    // The inner max pins a bubble wider or taller than the window to 0.
    x = std::clamp(x, 0, std::max(0, window->width() - size.width()));
    y = std::clamp(y, 0, std::max(0, window->height() - size.height()));
    bubble->move(x, y);
    bubble->raise();
    bubble->show();

    new PointerDownCloser(bubble);
    QPointer<QLabel> guard(bubble);
    // The bubble is the timer's context, so the timer is dropped if the bubble goes first.
    QTimer::singleShot(autoHide_, bubble, [guard] {
        if (guard) guard->deleteLater();
    });
    // Holds only the guard, so it may be called after the bubble has already been deleted.
    return [guard] {
        if (!guard) return;
        guard->hide();
        guard->deleteLater();
    };
}

}  // namespace tovaka
