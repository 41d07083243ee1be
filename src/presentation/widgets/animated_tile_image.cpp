#include "presentation/widgets/animated_tile_image.h"

#include <QBuffer>
#include <QCoroTimer>
#include <QImageReader>
#include <QMovie>
#include <QResizeEvent>
#include <QTimer>

#include "data/repositories/tovaka_id.h"
#include "data/repositories/tovaka_id_map.h"
#include "data/services/animated_pictogram_set.h"
#include "presentation/widgets/catalog_tile_image.h"
#include "presentation/widgets/tile_picture_cache.h"
#include "presentation/widgets/tile_placeholder_icon.h"

namespace tovaka {

namespace {

// Frames without a duration of their own are held as long as browsers hold them.
constexpr int kDefaultFrameMs = 100;
// A decoder that cannot tell its frame count still ends.
constexpr int kMaxFrames = 2000;

QCoro::Task<void> sleepForFrame(std::chrono::milliseconds duration) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await qCoro(timer).waitForTimeout();
}

}  // namespace

// The decoder of one single playback: the file's bytes and a reader over them.
struct AnimatedTileImage::Decoder {
    explicit Decoder(const QByteArray& bytes) : data(bytes), buffer(&data) {
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
    }

    QByteArray data;
    QBuffer buffer;
    QImageReader reader;
};

AnimatedTileImage::AnimatedTileImage(TilePictureServices services, const TileEntity& tile,
                                     TileAnimationPlayback playback, TilePlayTrigger* playTrigger, QWidget* parent)
    : TilePictureView(services.pictures, parent), services_(std::move(services)), tile_(tile), playback_(playback) {
    setObjectName(QStringLiteral("animatedTileImage"));
    // A missing poster shows the tile's catalog picture, and a missing catalog picture the placeholder icon.
    setFallbackBuilder([this](QWidget* host) -> QWidget* {
        const AppIcons* icons = &services_.icons;
        const QColor color = TilePlaceholderIcon::colorFor(services_.categoryColors, tile_);
        return new CatalogTileImage(
            services_, tile_,
            [icons, color](QWidget* iconParent) {
                return new TilePlaceholderIcon(*icons, TilePlaceholderIcon::pictureIconName(), color, iconParent);
            },
            host);
    });
    setPlayTrigger(playTrigger);
    rebuild();
}

AnimatedTileImage::~AnimatedTileImage() {
    QObject::disconnect(triggerConnection_);
    ++generation_;
    decoder_.reset();
}

void AnimatedTileImage::setInputs(const TileEntity& tile, TileAnimationPlayback playback,
                                  TilePlayTrigger* playTrigger) {
    setPlayTrigger(playTrigger);
    const bool samePictogram = tile.tovakaId == tile_.tovakaId && tile.arasaacId == tile_.arasaacId;
    const bool keepsPlaying = samePictogram && (playback == playback_ || playback == TileAnimationPlayback::playOnce);
    if (!keepsPlaying) stopPlayback();
    tile_ = tile;
    playback_ = playback;
    rebuild();
}

void AnimatedTileImage::setTile(const TileEntity& tile) { setInputs(tile, playback_, trigger_); }

void AnimatedTileImage::setPlayback(TileAnimationPlayback playback) { setInputs(tile_, playback, trigger_); }

void AnimatedTileImage::setPlayTrigger(TilePlayTrigger* playTrigger) {
    if (playTrigger == trigger_ && (triggerConnection_ || !playTrigger)) return;
    QObject::disconnect(triggerConnection_);
    triggerConnection_ = {};
    trigger_ = playTrigger;
    if (playTrigger)
        triggerConnection_ = connect(playTrigger, &TilePlayTrigger::changed, this, [this] { onTrigger(); });
}

AnimatedTileImage::Mode AnimatedTileImage::mode() const {
    if (placeholder_) return Mode::placeholder;
    if (frameNumber_ >= 0) return Mode::playing;
    if (movie_) return Mode::looping;
    return Mode::poster;
}

void AnimatedTileImage::rebuild() {
    if (!services_.idMap.isLoaded()) {
        // The map reads its asset at the call, so this completes here.
        auto loading = services_.idMap.ensureLoaded();
    }
    clipId_ = effectiveTovakaId(services_.idMap, {.arasaacId = tile_.arasaacId, .tovakaId = tile_.tovakaId});
    effective_ = services_.animationsReduced() ? TileAnimationPlayback::still : playback_;
    if (effective_ != TileAnimationPlayback::playOnce) stopPlayback();
    if (auto* catalog = qobject_cast<CatalogTileImage*>(fallbackView())) catalog->setTile(tile_);

    placeholder_ = !clipId_.has_value();
    if (placeholder_) {
        stopPlayback();
        stopLoop();
        showNothing();
        const QColor color = TilePlaceholderIcon::colorFor(services_.categoryColors, tile_);
        if (!placeholderIcon_) {
            placeholderIcon_ =
                new TilePlaceholderIcon(services_.icons, TilePlaceholderIcon::pictureIconName(), color, this);
            placeholderIcon_->setGeometry(rect());
        }
        static_cast<TilePlaceholderIcon*>(placeholderIcon_)->setColor(color);
        placeholderIcon_->show();
        return;
    }
    if (placeholderIcon_) placeholderIcon_->hide();

    if (effective_ == TileAnimationPlayback::loop && startLoop()) {
        showNothing();
        return;
    }
    stopLoop();
    showPoster();
}

void AnimatedTileImage::showPoster() { showPicture(PictureOrigin::asset, animationPosterPath(*clipId_)); }

bool AnimatedTileImage::startLoop() {
    const QString key = animationAssetPath(*clipId_);
    if (movie_ && movie_->property("tovakaAsset").toString() == key) return true;
    stopLoop();
    const std::optional<QByteArray> bytes = services_.pictures.assetBytes(key);
    if (!bytes) return false;
    auto* movie = new QMovie(this);
    // The movie owns its bytes, so they go only after it.
    auto* device = new QBuffer(movie);
    device->setData(*bytes);
    device->open(QIODevice::ReadOnly);
    movie->setDevice(device);
    // Starting loads the first frame at once; a loop not on screen yet starts (from its first frame) when shown.
    if (movie->isValid() && isVisible()) movie->start();
    if (!movie->isValid() || (isVisible() && movie->currentImage().isNull())) {
        delete movie;
        return false;
    }
    movie->setProperty("tovakaAsset", key);
    movie_ = movie;
    movieDevice_ = device;
    connect(movie, &QMovie::frameChanged, this, [this] {
        if (movie_) setOverlay(movie_->currentImage());
    });
    // An asset with a finite loop count still keeps playing while shown.
    connect(movie, &QMovie::finished, this, [this] {
        if (movie_ && isVisible()) movie_->start();
    });
    setOverlay(movie->currentImage());
    return true;
}

void AnimatedTileImage::stopLoop() {
    if (!movie_) return;
    QMovie* movie = std::exchange(movie_, nullptr);
    movieDevice_ = nullptr;
    movie->disconnect(this);
    movie->stop();
    // Possibly inside one of the movie's own signals: it goes once control is back in the event loop.
    movie->deleteLater();
    if (frameNumber_ < 0) setOverlay(QImage());
}

void AnimatedTileImage::onTrigger() {
    if (effective_ != TileAnimationPlayback::playOnce) return;
    playOnce();
}

void AnimatedTileImage::playOnce() {
    if (!clipId_ || placeholder_ || effective_ != TileAnimationPlayback::playOnce) return;
    const quint64 generation = ++generation_;
    runPlayOnce(QPointer<AnimatedTileImage>(this), *clipId_, generation);
}

QCoro::Task<void> AnimatedTileImage::runPlayOnce(QPointer<AnimatedTileImage> self, int clipId, quint64 generation) {
    const std::optional<QByteArray> bytes = self->services_.pictures.assetBytes(animationAssetPath(clipId));
    if (!bytes) {
        self->endPlayback();
        co_return;
    }
    // An earlier playback's decoder goes; that run sees the new generation and never touches it again.
    self->decoder_ = std::make_unique<Decoder>(*bytes);
    Decoder* decoder = self->decoder_.get();
    const int count = decoder->reader.imageCount();
    const int last = count > 0 ? count : kMaxFrames;
    emit self->playbackStateChanged(true);
    for (int number = 0; number < last; ++number) {
        const QImage frame = decoder->reader.read();
        if (frame.isNull()) break;
        const int delay = decoder->reader.nextImageDelay();
        self->setFrame(frame, number);
        auto hold = sleepForFrame(std::chrono::milliseconds(delay > 0 ? delay : kDefaultFrameMs));
        co_await hold;
        if (!self || self->generation_ != generation) co_return;
    }
    self->endPlayback();
}

void AnimatedTileImage::setFrame(const QImage& frame, int number) {
    frameNumber_ = number;
    setOverlay(frame);
    emit frameShown(number);
}

void AnimatedTileImage::endPlayback() {
    decoder_.reset();
    if (frameNumber_ < 0) return;
    frameNumber_ = -1;
    setOverlay(movie_ ? movie_->currentImage() : QImage());
    emit playbackStateChanged(false);
}

void AnimatedTileImage::stopPlayback() {
    ++generation_;
    endPlayback();
}

void AnimatedTileImage::showEvent(QShowEvent* event) {
    TilePictureView::showEvent(event);
    if (!movie_ || movie_->state() == QMovie::Running) return;
    movie_->start();
    // A file whose header reads but whose frames do not. (The movie's error signal cannot tell: it also
    // fires at every loop's end.)
    if (movie_->currentImage().isNull()) {
        stopLoop();
        showPoster();
    }
}

void AnimatedTileImage::hideEvent(QHideEvent* event) {
    TilePictureView::hideEvent(event);
    // A loop nobody sees costs decoding time; it goes on when shown again.
    if (movie_) movie_->setPaused(true);
}

void AnimatedTileImage::resizeEvent(QResizeEvent* event) {
    TilePictureView::resizeEvent(event);
    if (placeholderIcon_) placeholderIcon_->setGeometry(rect());
}

}  // namespace tovaka
