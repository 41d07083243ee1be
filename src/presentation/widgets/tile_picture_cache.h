#pragma once

#include <QByteArray>
#include <QCache>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <memory>
#include <optional>

namespace tovaka {

class AssetBundle;

// Where a picture's bytes come from.
enum class PictureOrigin {
    asset,  // a key of the built-in assets, read through the AssetBundle
    file,   // an absolute file path the caller has already confined (media root or installed pack)
};

// One decoded picture: which file, fitted whole (contain) into which box of device pixels. An empty box keeps
// the picture's own size.
struct PictureRequest {
    PictureOrigin origin = PictureOrigin::asset;
    QString path;
    QSize box;

    friend bool operator==(const PictureRequest&, const PictureRequest&) = default;
};

size_t qHash(const PictureRequest& request, size_t seed = 0) noexcept;

// Completes once with the decoded picture (null when it cannot be read or decoded); shared by every load of
// one request.
class PendingPictureDecode : public QObject {
    Q_OBJECT
signals:
    void finished(const QImage& picture);
};

// The decoded tile pictures of the program, keyed by file and box size, so every picture is decoded once per
// size however many views show it. Decoding runs on worker threads; built-in asset bytes are read on the UI
// thread (the bundle's rule), files only on the workers. Owned by the composition root; UI thread only.
class TilePictureCache : public QObject {
    Q_OBJECT
public:
    struct Limits {
        qsizetype cacheBytes = 96 * 1024 * 1024;  // decoded pixels kept
        qsizetype rawBytes = 16 * 1024 * 1024;    // animation files kept as bytes
        int threads = 2;
    };

    // The bundle must outlive the cache.
    explicit TilePictureCache(const AssetBundle& assets, QObject* parent = nullptr);
    TilePictureCache(const AssetBundle& assets, Limits limits, QObject* parent = nullptr);
    // Waits for running decodes; loads still waiting complete with a null picture.
    ~TilePictureCache() override;

    // The decoded picture when it is at hand, else a null image; never touches the disk for assets and only
    // asks a file's size and time (a picture whose file changed or vanished is not at hand).
    QImage cached(const PictureRequest& request) const;
    // True when the request is known to give no picture (assets only: they never change).
    bool knownMissing(const PictureRequest& request) const;

    // The decoded picture, or a null image when it cannot be read or decoded. Concurrent loads of one request
    // share one decode. Never throws.
    QCoro::Task<QImage> load(PictureRequest request);

    // A built-in asset's bytes (animations), read once and kept; nothing when missing.
    std::optional<QByteArray> assetBytes(const QString& key);

    // Drops every size of a file, for a writer that replaced it in place.
    void invalidate(const QString& path);
    void clear();

    // Decodes run so far (cache misses); for tests and diagnostics.
    int decodeCount() const { return decodeCount_; }

private:
    struct Entry {
        QImage picture;
        QDateTime modified;  // files only
        qint64 fileSize = -1;
    };
    struct Decoded {
        QImage picture;
        QDateTime modified;
        qint64 fileSize = -1;
    };

    static Decoded decode(PictureOrigin origin, const QString& path, const QByteArray& bytes, QSize box);
    static QCoro::Task<QImage> join(std::shared_ptr<PendingPictureDecode> pending);
    void deliver(const PictureRequest& request, const Decoded& decoded);

    const AssetBundle& assets_;
    Limits limits_;
    QThreadPool pool_;
    mutable QCache<PictureRequest, Entry> pictures_;  // cost in KiB
    QHash<PictureRequest, bool> missingAssets_;
    QCache<QString, QByteArray> raw_;  // cost in KiB
    QHash<QString, bool> missingRaw_;
    QHash<PictureRequest, std::shared_ptr<PendingPictureDecode>> pending_;
    int decodeCount_ = 0;
    bool closing_ = false;
};

}  // namespace tovaka
