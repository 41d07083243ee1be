/*
 * Shows one picture fitted whole into the widget, asked from the shared TilePictureCache at the
 * widget's device-pixel size, and falls back to a lazily built child view when no picture can be
 * had. A generation counter is bumped by every state change and every request, so a finished load
 * can tell whether it is still wanted; only the latest load, arriving while a picture is still
 * wanted, reaches the screen. Resizes restart a short single-shot timer so a shown picture is
 * redecoded once the size settles. Each change of what is drawn goes through notifyShowing, which
 * emits showingChanged only on a real change.
 */
#include "presentation/widgets/tile_picture_view.h"

#include <QPainter>
#include <QResizeEvent>
#include <cmath>
#include <utility>

namespace tovaka {

namespace {

// Resizing a shown picture redecodes only once the size has settled; the old one is stretched meanwhile.
constexpr int kResizeSettleMs = 120;

// Scales the size to fit the box with its aspect ratio kept, then centres it; e.g. a 200x100 image
// in a 100x100 box at the origin becomes 100x50 at (0, 25).
QRectF containedIn(const QRect& box, QSizeF size) {
    const QSizeF fitted = size.scaled(QSizeF(box.size()), Qt::KeepAspectRatio);
    return QRectF(box.x() + (box.width() - fitted.width()) / 2.0, box.y() + (box.height() - fitted.height()) / 2.0,
                  fitted.width(), fitted.height());
}

}  // namespace

TilePictureView::TilePictureView(TilePictureCache& pictures, QWidget* parent) : QWidget(parent), pictures_(pictures) {
    setObjectName(QStringLiteral("tilePictureView"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    resizeReload_.setSingleShot(true);
    resizeReload_.setInterval(kResizeSettleMs);
    connect(&resizeReload_, &QTimer::timeout, this, [this] {
        // The timer fires only once resizes have paused for the settle interval; a view switched
        // to the fallback or to nothing meanwhile ignores it.
        if (want_ == Want::picture) requestPicture();
    });
}

TilePictureView::~TilePictureView() = default;

void TilePictureView::setFallbackBuilder(FallbackBuilder builder) { fallbackBuilder_ = std::move(builder); }

void TilePictureView::replaceFallbackBuilder(FallbackBuilder builder) {
    fallbackBuilder_ = std::move(builder);
    // Deleting the old fallback makes showFallback build a new one from the new builder; when the
    // fallback is what shows, that happens here at once.
    delete std::exchange(fallback_, nullptr);
    if (want_ == Want::fallback) showFallback();
}

void TilePictureView::dropPicture() {
    // A load under way then finds a newer generation and discards its result, so the last tile's
    // picture cannot land after this.
    ++generation_;
    resizeReload_.stop();
    picture_ = QImage();
    pictureBox_ = QSize();
    overlay_ = QImage();
    applyFallbackVisibility();
    update();
    notifyShowing();
    // A hidden or unsized view returns early from requestPicture; showEvent or resizeEvent asks
    // again later because picture_ is now null.
    if (want_ == Want::picture) requestPicture();
}

void TilePictureView::showPicture(PictureOrigin origin, const QString& path) {
    // The same picture already wanted keeps its load and the picture on screen instead of bumping
    // the generation.
    if (want_ == Want::picture && origin_ == origin && path_ == path) return;
    want_ = Want::picture;
    origin_ = origin;
    path_ = path;
    // Clearing the decoded box makes resize and show events treat the picture on screen as not
    // matching the current one.
    pictureBox_ = QSize();
    if (path.isEmpty()) {
        showFallback();
        return;
    }
    // The picture on screen stays until the new one is decoded.
    requestPicture();
}

void TilePictureView::showFallback() {
    ++generation_;
    resizeReload_.stop();
    want_ = Want::fallback;
    picture_ = QImage();
    // The fallback is built on first need only; a builder giving null leaves the view empty, and a
    // widget parented elsewhere is moved under this view and made to cover it.
    if (!fallback_ && fallbackBuilder_) {
        fallback_ = fallbackBuilder_(this);
        if (fallback_ && fallback_->parentWidget() != this) fallback_->setParent(this);
        if (fallback_) fallback_->setGeometry(rect());
    }
    applyFallbackVisibility();
    updateGeometry();
    update();
    notifyShowing();
}

void TilePictureView::showNothing() {
    ++generation_;
    resizeReload_.stop();
    want_ = Want::nothing;
    path_.clear();
    picture_ = QImage();
    applyFallbackVisibility();
    update();
    notifyShowing();
}

void TilePictureView::setOverlay(const QImage& frame) {
    // Fallback visibility depends on whether an overlay is set, so it is recomputed only when the
    // overlay appears or disappears.
    const bool had = !overlay_.isNull();
    overlay_ = frame;
    if (had != !overlay_.isNull()) applyFallbackVisibility();
    update();
    notifyShowing();
}

TilePictureView::Showing TilePictureView::showing() const {
    // An overlay outranks the fallback, and the fallback outranks a picture, which may still be
    // the previous one while a new one loads.
    if (!overlay_.isNull()) return Showing::overlay;
    if (want_ == Want::fallback) return Showing::fallback;
    if (!picture_.isNull()) return Showing::picture;
    return Showing::nothing;
}

std::optional<PictureRequest> TilePictureView::pictureRequest() const {
    if (want_ != Want::picture) return std::nullopt;
    return PictureRequest{origin_, path_, deviceBox()};
}

QSize TilePictureView::sizeHint() const {
    if (want_ == Want::fallback && fallback_) return fallback_->sizeHint();
    return QSize(48, 48);
}

QSize TilePictureView::deviceBox() const {
    const qreal ratio = devicePixelRatioF();
    const QSize logical = contentsRect().size();
    // Rounds the logical contents size times the pixel ratio; e.g. 33x20 at ratio 1.5 gives 50x30,
    // as 49.5 rounds to 50.
    return QSize(int(std::lround(logical.width() * ratio)), int(std::lround(logical.height() * ratio)));
}

void TilePictureView::requestPicture() {
    resizeReload_.stop();
    // Every request takes a fresh generation, so any earlier request still decoding is dropped
    // when it finishes.
    const quint64 generation = ++generation_;
    // Decoding waits for the real size: a view not on screen yet has a placeholder size.
    const QSize box = deviceBox();
    if (!isVisible() || box.isEmpty()) return;
    loadPicture(QPointer<TilePictureView>(this), PictureRequest{origin_, path_, box}, generation);
}

QCoro::Task<void> TilePictureView::loadPicture(QPointer<TilePictureView> self, PictureRequest request,
                                               quint64 generation) {
    // The cache is reached before the first suspension, while the caller still holds the view;
    // after the await only the QPointer tells whether it survived.
    auto loading = self->pictures_.load(request);
    const QImage picture = co_await loading;
    // A result is dropped when the view is gone, a newer request or state change bumped the
    // generation, or a picture is no longer wanted.
    if (!self || self->generation_ != generation || self->want_ != Want::picture) co_return;
    if (picture.isNull()) {
        self->showFallback();
        co_return;
    }
    // Recording the decoded box lets resize and show events tell whether this picture still
    // matches the view's size.
    self->pictureBox_ = request.box;
    self->takePicture(picture);
}

void TilePictureView::takePicture(const QImage& picture) {
    picture_ = picture;
    applyFallbackVisibility();
    updateGeometry();
    update();
    notifyShowing();
}

void TilePictureView::applyFallbackVisibility() {
    if (!fallback_) return;
    // The fallback shows only while it is wanted and no overlay frame is drawn over the view.
    fallback_->setVisible(want_ == Want::fallback && overlay_.isNull());
}

void TilePictureView::notifyShowing() {
    const Showing now = showing();
    if (now == lastShowing_) return;
    lastShowing_ = now;
    emit showingChanged(now);
}

void TilePictureView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (fallback_) fallback_->setGeometry(rect());
    // Only a wanted picture whose decoded box differs from the view's device box needs anything.
    if (want_ != Want::picture || deviceBox() == pictureBox_) return;
    // With no picture yet the request goes out at once; a picture on screen is stretched by
    // paintEvent until the timer redecodes it.
    if (picture_.isNull())
        requestPicture();
    else
        resizeReload_.start();
}

void TilePictureView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // requestPicture skips hidden views, so a view shown for the first time, or resized while
    // hidden, gets its picture here.
    if (want_ == Want::picture && (picture_.isNull() || deviceBox() != pictureBox_)) requestPicture();
}

void TilePictureView::paintEvent(QPaintEvent*) {
    const QImage& image = !overlay_.isNull() ? overlay_ : picture_;
    if (image.isNull()) return;
    QPainter painter(this);
    const QRectF target = containedIn(contentsRect(), QSizeF(image.size()));
    const qreal ratio = devicePixelRatioF();
    // Smooth filtering is turned on only when the drawn size differs from the image's pixels by
    // more than half a pixel; a picture decoded for the current box draws pixel for pixel.
    if (std::abs(target.width() * ratio - image.width()) > 0.5 ||
        std::abs(target.height() * ratio - image.height()) > 0.5)
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
}

}  // namespace tovaka
