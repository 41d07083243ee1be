#pragma once

#include <QCoro/QCoroTask>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

#include "presentation/widgets/tile_picture_cache.h"

namespace tovaka {

// A picture fitted whole into the view (contain: centred, aspect ratio kept), decoded through the shared
// cache at the view's device size. While a new picture loads the one on screen stays; when it cannot be read
// the fallback view (built on first need) fills the view. An overlay frame (an animation's) replaces both
// while set. The base of the tile picture views.
class TilePictureView : public QWidget {
    Q_OBJECT
public:
    // Builds the view shown when there is no picture, as a child of the given parent; may give null.
    using FallbackBuilder = std::function<QWidget*(QWidget* parent)>;

    enum class Showing { nothing, picture, fallback, overlay };

    explicit TilePictureView(TilePictureCache& pictures, QWidget* parent = nullptr);
    ~TilePictureView() override;

    void setFallbackBuilder(FallbackBuilder builder);
    // Replaces the builder and drops a fallback view built by the old one (rebuilt at once while it shows).
    void replaceFallbackBuilder(FallbackBuilder builder);

    // Shows the picture at that path (nothing changes for the same one); the fallback when it cannot be had.
    void showPicture(PictureOrigin origin, const QString& path);
    // Drops the picture and shows the fallback.
    void showFallback();
    // Drops the picture and the fallback: an empty view.
    void showNothing();
    // Drops the picture on screen, the overlay and any load under way, keeping what is wanted: a picture wanted is
    // loaded again once the view is on screen (a view handed from one tile to another must not show the last
    // tile's picture meanwhile).
    void dropPicture();

    // A frame drawn in place of the picture or the fallback; a null image removes it.
    void setOverlay(const QImage& frame);
    QImage overlay() const { return overlay_; }

    Showing showing() const;
    // The decoded picture on screen (kept while the next one loads); null when none.
    QImage picture() const { return picture_; }
    std::optional<PictureRequest> pictureRequest() const;
    QWidget* fallbackView() const { return fallback_; }

    QSize sizeHint() const override;

signals:
    void showingChanged(tovaka::TilePictureView::Showing showing);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The box of device pixels a picture is decoded for.
    QSize deviceBox() const;

private:
    enum class Want { nothing, picture, fallback };

    void requestPicture();
    void takePicture(const QImage& picture);
    void applyFallbackVisibility();
    void notifyShowing();
    static QCoro::Task<void> loadPicture(QPointer<TilePictureView> self, PictureRequest request, quint64 generation);

    TilePictureCache& pictures_;
    FallbackBuilder fallbackBuilder_;
    QWidget* fallback_ = nullptr;
    Want want_ = Want::nothing;
    PictureOrigin origin_ = PictureOrigin::asset;
    QString path_;
    QImage picture_;
    QSize pictureBox_;  // the box the picture on screen was decoded for
    QImage overlay_;
    quint64 generation_ = 0;
    QTimer resizeReload_;
    Showing lastShowing_ = Showing::nothing;
};

}  // namespace tovaka
