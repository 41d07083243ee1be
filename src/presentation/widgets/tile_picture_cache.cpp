/*
 * Loads tile pictures from bundled assets or files and decodes and scales them to a box on a
 * thread pool. The results are kept in a cost-limited cache keyed by origin, path and box. load()
 * answers from the cache, a set of known-missing assets or a decode already in flight before it
 * starts a new decode, so concurrent loads of one key share one PendingPictureDecode and await its
 * finished signal. Workers only decode; deliver() runs back on this object's thread to fill the
 * cache and wake every waiter. A separate raw-byte cache serves assetBytes().
 */
#include "presentation/widgets/tile_picture_cache.h"

#include <QBuffer>
#include <QCoro/QCoroSignal>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "platform/asset_bundle.h"

namespace tovaka {

namespace {

// A floor of 1 makes even tiny entries count against the limit; e.g. 1500 bytes and 300 bytes both
// cost 1.
qsizetype costInKiB(qsizetype bytes) { return qMax<qsizetype>(1, bytes / 1024); }

}  // namespace

size_t qHash(const PictureRequest& request, size_t seed) noexcept {
    // The box is part of the key, so one path at two sizes makes two entries.
    return qHashMulti(seed, int(request.origin), request.path, request.box.width(), request.box.height());
}

TilePictureCache::TilePictureCache(const AssetBundle& assets, QObject* parent)
    : TilePictureCache(assets, Limits{}, parent) {}

TilePictureCache::TilePictureCache(const AssetBundle& assets, Limits limits, QObject* parent)
    : QObject(parent), assets_(assets), limits_(limits) {
    // At least one thread, even for a zero or negative limit.
    pool_.setMaxThreadCount(qMax(1, limits_.threads));
    pictures_.setMaxCost(costInKiB(limits_.cacheBytes));
    raw_.setMaxCost(costInKiB(limits_.rawBytes));
}

TilePictureCache::~TilePictureCache() {
    // Set first so loads begun during teardown return at once; waitForDone() lets running decodes
    // end first.
    closing_ = true;
    pool_.waitForDone();
    // Waiting loads end with no picture instead of hanging; their views are gone or about to be.
    const auto pending = std::exchange(pending_, {});
    for (const std::shared_ptr<PendingPictureDecode>& decode : pending) emit decode->finished(QImage());
}

QImage TilePictureCache::cached(const PictureRequest& request) const {
    Entry* entry = pictures_.object(request);
    if (!entry) return QImage();
    if (request.origin == PictureOrigin::file) {
        // A file replaced or removed since it was decoded must be read again.
        const QFileInfo info(request.path);
        // Compared with the timestamp and size recorded at decode time; any change evicts the
        // entry.
        if (!info.exists() || info.lastModified() != entry->modified || info.size() != entry->fileSize) {
            pictures_.remove(request);
            return QImage();
        }
    }
    return entry->picture;
}

bool TilePictureCache::knownMissing(const PictureRequest& request) const {
    // Only asset misses are remembered; a missing file is tried again on every load.
    return request.origin == PictureOrigin::asset && missingAssets_.contains(request);
}

QCoro::Task<QImage> TilePictureCache::load(PictureRequest request) {
    if (closing_ || request.path.isEmpty()) co_return QImage();
    {
        QImage hit = cached(request);
        if (!hit.isNull()) co_return hit;
    }
    if (knownMissing(request)) co_return QImage();
    // A decode already running for this key is joined, not started twice.
    if (std::shared_ptr<PendingPictureDecode> pending = pending_.value(request)) {
        auto joined = join(pending);
        co_return co_await joined;
    }

    QByteArray bytes;
    // Asset bytes are read here on the calling thread; file bytes are read by the worker in
    // decode().
    if (request.origin == PictureOrigin::asset) {
        std::optional<QByteArray> read = assets_.readBytes(request.path);
        if (!read) {
            missingAssets_.insert(request, true);
            co_return QImage();
        }
        bytes = std::move(*read);
    }

    auto pending = std::make_shared<PendingPictureDecode>();
    // Registered before any await, so a second load() of the same key finds it.
    pending_.insert(request, pending);
    ++decodeCount_;
    // Listening before the work starts, so the answer cannot be missed.
    auto joined = join(pending);
    pool_.start([this, request, bytes] {
        const Decoded decoded = decode(request.origin, request.path, bytes, request.box);
        // A queued call brings the result back so deliver() touches the caches only on this
        // object's thread.
        QMetaObject::invokeMethod(
            this, [this, request, decoded] { deliver(request, decoded); }, Qt::QueuedConnection);
    });
    co_return co_await joined;
}

QCoro::Task<QImage> TilePictureCache::join(std::shared_ptr<PendingPictureDecode> pending) {
    auto finished = qCoro(pending.get(), &PendingPictureDecode::finished);
    const QImage picture = co_await finished;
    co_return picture;
}

void TilePictureCache::deliver(const PictureRequest& request, const Decoded& decoded) {
    const std::shared_ptr<PendingPictureDecode> pending = pending_.take(request);
    // With nothing pending for the key, no waiter remains to answer.
    if (!pending) return;
    if (decoded.picture.isNull()) {
        // Files may appear later (a download, a sync); assets never change.
        if (request.origin == PictureOrigin::asset) missingAssets_.insert(request, true);
    } else {
        // The timestamp and size let cached() notice a changed file; the cost is the decoded image
        // in KiB.
        pictures_.insert(request, new Entry{decoded.picture, decoded.modified, decoded.fileSize},
                         costInKiB(decoded.picture.sizeInBytes()));
    }
    // Emitted after the cache is filled, so a waiter that loads again hits it.
    emit pending->finished(decoded.picture);
}

TilePictureCache::Decoded TilePictureCache::decode(PictureOrigin origin, const QString& path, const QByteArray& bytes,
                                                   QSize box) {
    Decoded out;
    QByteArray data = bytes;
    if (origin == PictureOrigin::file) {
        const QFileInfo info(path);
        out.modified = info.lastModified();
        out.fileSize = info.size();
        QFile file(path);
        // A file that cannot be opened or fully read gives a null picture, which deliver() does
        // not cache.
        if (!file.open(QIODevice::ReadOnly)) return out;
        data = file.readAll();
        if (file.error() != QFileDevice::NoError) return out;
    }
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly)) return out;
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const bool boxed = box.isValid() && !box.isEmpty();
    const QSize natural = reader.size();
    if (boxed && natural.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        // Formats that can decode smaller (JPEG) save most of the work; never ask them to enlarge.
        const QSize fitted = natural.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        if (fitted.width() < natural.width()) reader.setScaledSize(fitted);
    }
    QImage picture = reader.read();
    if (picture.isNull()) return out;
    // The read image is fitted to the box either way; e.g. a 50×50 picture in a 200×100 box is
    // smoothly scaled up to 100×100.
    if (boxed) {
        const QSize fitted = picture.size().scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        if (fitted != picture.size()) picture = picture.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    out.picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return out;
}

std::optional<QByteArray> TilePictureCache::assetBytes(const QString& key) {
    // Raw bytes are keyed by path alone and have a miss set of their own, apart from the decoded
    // cache.
    if (const QByteArray* kept = raw_.object(key)) return *kept;
    if (missingRaw_.contains(key)) return std::nullopt;
    std::optional<QByteArray> bytes = assets_.readBytes(key);
    if (!bytes) {
        missingRaw_.insert(key, true);
        return std::nullopt;
    }
    // The cache keeps its own copy, and the caller gets the bytes read.
    raw_.insert(key, new QByteArray(*bytes), costInKiB(bytes->size()));
    return bytes;
}

void TilePictureCache::invalidate(const QString& path) {
    // Every box size of the path is dropped with its raw bytes and raw miss mark; missingAssets_
    // is left alone.
    const QList<PictureRequest> keys = pictures_.keys();
    for (const PictureRequest& key : keys)
        if (key.path == path) pictures_.remove(key);
    raw_.remove(path);
    missingRaw_.remove(path);
}

// Decodes still in flight complete afterwards and are cached.
void TilePictureCache::clear() {
    pictures_.clear();
    missingAssets_.clear();
    raw_.clear();
    missingRaw_.clear();
}

}  // namespace tovaka
