#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <memory>

class QPainter;
class QWidget;

namespace tovaka {

// A tile picture view kept off the screen and drawn by an effect wherever and however it likes: turned,
// scaled or faded, which child widgets cannot be. The view is shown (so it loads its picture) in a window that
// never appears; every repaint it asks for marks the copy stale and is reported through changed().
class OffscreenTilePicture : public QObject {
    Q_OBJECT
public:
    // Takes the view (may be null: nothing is drawn) and sizes it to side x side logical pixels.
    OffscreenTilePicture(QWidget* view, int side, QObject* parent = nullptr);
    ~OffscreenTilePicture() override;

    QWidget* view() const { return view_; }
    // Draws the picture into the square target.
    void paint(QPainter& painter, const QRectF& target);

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<QWidget> window_;
    QPointer<QWidget> view_;
    QImage copy_;
    bool stale_ = true;
};

}  // namespace tovaka
