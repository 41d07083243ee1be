#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>
#include <chrono>

class QGraphicsOpacityEffect;
class QLabel;

namespace tovaka {

class AppPalette;
class ToastHost;

enum class ToastType { success, error, info };

// One toast on a host's overlay. Made by ToastHost::show; deletes itself once its dismissal has finished.
class ToastView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 400;
    static constexpr int kRadius = 16;
    static constexpr int kStripeWidth = 4;
    static constexpr int kPaddingX = 16;
    static constexpr int kPaddingY = 12;
    static constexpr int kIconSize = 22;
    static constexpr int kIconGap = 8;

    static QColor accentFor(ToastType type, const AppPalette& palette);

    QString message() const { return message_; }
    ToastType type() const { return type_; }
    // The accent of the palette in effect for this toast.
    QColor accentColor() const;

    bool isDismissing() const { return dismissing_; }
    bool hasPendingTimer() const { return timer_.isActive(); }
    bool isAnimating() const { return animation_.state() == QAbstractAnimation::Running; }
    // Where the toast stands once it has slid in, in overlay coordinates.
    QRect restGeometry() const { return rest_; }

    // The toast's size for an overlay of the given width.
    QSize sizeFor(int overlayWidth) const;

    // Runs once: cancels the timer, plays the exit and then leaves the host. Later calls do nothing.
    void dismiss();

signals:
    // The exit has finished; the toast is about to be deleted.
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class ToastHost;
    ToastView(ToastHost& host, QWidget* overlay, QString message, ToastType type, std::chrono::milliseconds duration,
              std::chrono::milliseconds animation);

    void start();
    void setRestGeometry(const QRect& rest);
    void applyProgress();
    void restyleText();
    void paintIcon(QPainter& painter, const QRectF& box, const QColor& accent, const QColor& ink) const;

    ToastHost& host_;
    QString message_;
    ToastType type_;
    std::chrono::milliseconds duration_;
    QLabel* text_;
    QGraphicsOpacityEffect* fade_;
    QWidget* shadow_;  // a sibling under the toast, so the toast's own geometry is the card
    QVariantAnimation animation_;
    QTimer timer_;
    QRect rest_;
    bool dismissing_ = false;
};

// The active toasts of the program, shown on one overlay widget (the root window, which owns its host).
// Lays the toasts out in the bottom end corner, oldest lowest.
class ToastHost : public QObject {
    Q_OBJECT
public:
    static constexpr int kEdgeMargin = 24;
    static constexpr int kSpacing = 72;

    struct Timing {
        std::chrono::milliseconds animation{300};
    };

    // Becomes a child of the overlay.
    explicit ToastHost(QWidget* overlay);
    ToastHost(QWidget* overlay, Timing timing);

    // The host of the context's window, else of a window further up; else a new one on the context's window.
    static ToastHost* of(QWidget* context);

    QWidget* overlay() const { return overlay_; }
    ToastView* show(const QString& message, std::chrono::milliseconds duration, ToastType type);
    // Oldest first.
    QList<ToastView*> activeToasts() const;

    // The part of the overlay's bottom that the platform covers.
    void setBottomInset(int inset);
    int bottomInset() const { return bottomInset_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class ToastView;
    void relayout();
    void remove(ToastView* toast);

    QWidget* overlay_;
    Timing timing_;
    QList<QPointer<ToastView>> toasts_;
    int bottomInset_ = 0;
};

// Short confirmations and errors, shown over the current screen.
class AppToast {
public:
    AppToast() = delete;

    // Returns at once; the toast dismisses itself after `duration` or when tapped. Null without a context.
    static ToastView* show(QWidget* context, const QString& message,
                           std::chrono::milliseconds duration = std::chrono::seconds(4),
                           ToastType type = ToastType::info);
    static ToastView* show(QWidget* context, const QString& message, ToastType type);
};

}  // namespace tovaka
