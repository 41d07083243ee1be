#pragma once

#include <QColor>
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

}  // namespace tovaka
