/*
 * Shows a web image by its id: first a thumbnail (from the loader's cache or a download) or the
 * fallback view, then the stored local copy once media storage confirms it. start() bumps the
 * generation, clears the readiness answer, shows the placeholder and runs a copy check. The two
 * coroutines hold a QPointer and a counter, so results that arrive after the widget is destroyed,
 * after the id changes or after a newer check has started are dropped. ThumbHints is a bounded map
 * of thumbnail addresses, ordered by most recent registration, that the placeholder step reads.
 */
#include "presentation/widgets/pixabay_image.h"

#include <QImageReader>
#include <QPainter>

#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/services/authenticated_image_loader.h"
#include "data/services/image_search_service.h"
#include "data/services/media_storage_service.h"

namespace tovaka {

// ---- ThumbHints ----

void ThumbHints::registerThumbHint(const QString& id, const QUrl& address) {
    // Removing the id first moves a re-registered id to the newest end instead of listing it
    // twice, so the eviction loop counts each id once. For example, with 400 ids held, registering
    // a new one drops order_'s first id from both containers.
    order_.removeOne(id);
    order_.append(id);
    addresses_.insert(id, address);
    while (order_.size() > kCapacity) addresses_.remove(order_.takeFirst());
}

// Gives nothing for an unknown or evicted id; otherwise gives the address exactly as it was
// registered.
std::optional<QUrl> ThumbHints::hintFor(const QString& id) const {
    const auto it = addresses_.constFind(id);
    if (it == addresses_.constEnd()) return std::nullopt;
    return *it;
}

// ---- PixabayImage ----

PixabayImage::PixabayImage(Services services, QString id, FallbackBuilder fallbackBuilder, QWidget* parent)
    : QWidget(parent), services_(services), id_(std::move(id)), fallbackBuilder_(std::move(fallbackBuilder)) {
    setObjectName(QStringLiteral("pixabayImage"));
    // Every save is heard so that a copy found missing can be looked for again; onSaved keeps only
    // saves of the current id.
    connect(&services_.imageSearch.saves(), &WebImageSaves::saved, this, &PixabayImage::onSaved);
    start();
}

void PixabayImage::setId(const QString& id) {
    if (id == id_) return;
    id_ = id;
    start();
}

QSize PixabayImage::sizeHint() const {
    if (showing_ == Showing::fallback && fallback_) return fallback_->sizeHint();
    return image_.isNull() ? QSize(96, 96) : image_.size();
}

// The new generation makes thumbnail loads still running for the previous id drop their result.
// ready_ is cleared before the placeholder, so the old id's answer cannot block the new thumbnail.
void PixabayImage::start() {
    ++generation_;
    ready_.reset();
    showPlaceholder();
    checkCopy();
}

void PixabayImage::checkCopy() {
    // What is on screen (thumbnail or fallback) stays while the copy is looked for.
    savedDuringCheck_ = false;
    ready_.reset();
    // The incremented counter is passed by value. Only the coroutine whose number still equals
    // checks_ when it resumes applies its answer, so starting another check abandons any earlier
    // one.
    makeCopyReady(QPointer<PixabayImage>(this), id_, ++checks_);
}

void PixabayImage::onSaved(const QString& id) {
    // Once the copy is known to be ready, saves are ignored. An empty ready_ means a check is
    // still running, so the flag is set and makeCopyReady retries if that check answers false. A
    // false ready_ means the last check failed, so a fresh check starts.
    if (id != id_ || ready_.value_or(false)) return;
    if (!ready_) {
        savedDuringCheck_ = true;
        return;
    }
    checkCopy();
}

void PixabayImage::showPlaceholder() {
    const std::optional<QUrl> hint = services_.thumbHints.hintFor(id_);
    if (!hint) {
        showFallback();
        return;
    }
    // A thumbnail already in the loader's cache is shown at once, without a coroutine.
    const QImage cached = services_.imageLoader.cached(*hint);
    if (!cached.isNull()) {
        showImage(cached, Showing::thumbnail);
        return;
    }
    // Whatever is on screen stays until the thumbnail arrives.
    loadThumbnail(QPointer<PixabayImage>(this), *hint, generation_);
}

QCoro::Task<void> PixabayImage::loadThumbnail(QPointer<PixabayImage> self, QUrl address, quint64 generation) {
    auto loading = self->services_.imageLoader.load(address);
    const QImage image = co_await loading;
    // The result is dropped if the widget is gone, if the id changed after the load began, or if
    // the stored copy is already confirmed, so a late thumbnail never covers the full picture.
    if (!self || self->generation_ != generation || self->ready_.value_or(false)) co_return;
    if (image.isNull())
        self->showFallback();
    else
        self->showImage(image, Showing::thumbnail);
}

QCoro::Task<void> PixabayImage::makeCopyReady(QPointer<PixabayImage> self, QString id, quint64 check) {
    bool ready = false;
    try {
        // Any save of this id that is still in progress is awaited first, so storage is asked only
        // after it has finished.
        auto saving = self->services_.imageSearch.pendingSaveFor(id);
        co_await saving;
        if (!self || self->checks_ != check) co_return;
        auto ensuring = self->services_.mediaStorage.ensurePixabayImage(id);
        ready = co_await ensuring;
    } catch (const std::exception&) {
        ready = false;
    }
    if (!self || self->checks_ != check) co_return;
    // A save that succeeded during this check may have come too late for the ensure call, so the
    // check is repeated instead of storing false. checkCopy clears the flag, so another retry
    // happens only if another save lands meanwhile.
    if (!ready && self->savedDuringCheck_) {
        self->checkCopy();
        co_return;
    }
    // ready_ is set before the file is read, so a thumbnail finishing later is ignored.
    self->ready_ = ready;
    if (!ready) co_return;

    QString path;
    try {
        path = self->services_.mediaStorage.resolveMediaPath(MediaStorageService::pixabayRelativePath(id));
    } catch (const std::exception& e) {
        // Without a media folder there is no stored copy: the placeholder stays.
        qCWarning(lcMedia).noquote() << "[Media] No path for a stored picture:" << describeError(e);
    }
    // With an empty path nothing is read, the image stays null and the fallback is shown.
    // Auto-transform applies the orientation stored in the file.
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = path.isEmpty() ? QImage() : reader.read();
    if (image.isNull())
        self->showFallback();
    else
        self->showImage(image, Showing::file);
}

void PixabayImage::showImage(const QImage& image, Showing kind) {
    image_ = image;
    if (fallback_) fallback_->hide();
    setShowing(kind);
    updateGeometry();
    update();
}

// The fallback is built lazily and at most once. If the builder returns null, only the Showing
// state changes. It is reparented when the builder did not use this widget as its parent, and its
// geometry follows the widget here and in resizeEvent.
void PixabayImage::showFallback() {
    if (!fallback_ && fallbackBuilder_) {
        fallback_ = fallbackBuilder_(this);
        if (fallback_) {
            if (fallback_->parentWidget() != this) fallback_->setParent(this);
            fallback_->setGeometry(rect());
        }
    }
    if (fallback_) fallback_->show();
    setShowing(Showing::fallback);
    updateGeometry();
    update();
}

void PixabayImage::setShowing(Showing showing) {
    // showingChanged is emitted only on a real change.
    if (showing_ == showing) return;
    showing_ = showing;
    emit showingChanged(showing);
}

void PixabayImage::resizeEvent(QResizeEvent*) {
    if (fallback_) fallback_->setGeometry(rect());
}

void PixabayImage::paintEvent(QPaintEvent*) {
    if (image_.isNull() || (showing_ != Showing::thumbnail && showing_ != Showing::file)) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The image is scaled to fit with its aspect ratio kept and is centred. For example, a 200×100
    // image in a 100×100 widget is drawn at 100×50 from y = 25.
    const QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.drawImage(target, image_);
}

}  // namespace tovaka
