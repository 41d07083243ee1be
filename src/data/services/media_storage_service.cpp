/*
 * Keeps the program's media files under the app data folder and gives callers relative references
 * to them. initialize() must run first: it builds a MediaPathResolver confined to mediaFolders(),
 * and every method that touches a reference goes through resolver(), which throws until then.
 * Gallery pictures are copied to media/images under a fresh uuid, scaled down when large.
 * Recordings go to media/audio and are trimmed when stopped. Saved web images are fetched from the
 * backend into media/pixabay, with one request per id shared through downloads_. Other operations
 * read, copy or write files named by stored references; a refused reference becomes a logged miss
 * or a thrown MediaPathException.
 */
#include "data/services/media_storage_service.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QtDebug>
#include <filesystem>
#include <memory>
#include <system_error>

#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/services/local_only_media.h"
#include "data/services/recording_audio.h"
#include "platform/audio_recorder.h"
#include "platform/file_selector.h"
#include "platform/uuid_generator.h"

namespace tovaka {

// One download of a saved web image; later callers for the same id wait for its result.
class PendingWebImageDownload : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // Emitted once, after the entry has left downloads_, with the result every waiter receives.
    void finished(bool ok);
};

namespace {

// Prefix of a saved web image reference; the rest, trimmed, is the image id.
const QString kPixabayPrefix = QStringLiteral("pixabay://");
// References with this prefix name media held elsewhere; resolveMediaPath hands them back
// unchanged once the id checks out.
const QString kRemoteMediaPrefix = QStringLiteral("remote-media://");
const QString kImagesFolder = QStringLiteral("media/images");
const QString kAudioFolder = QStringLiteral("media/audio");
const QString kWebImagesFolder = QStringLiteral("media/pixabay");
const QString kLocalOnlyFolder = QStringLiteral("media/local_only");
// Not in mediaFolders(): only purgeInspectMedia names the folder itself, while references may name
// only its images and audio subfolders.
const QString kInspectFolder = QStringLiteral("inspect_media");
const QString kInspectImagesFolder = QStringLiteral("inspect_media/images");
const QString kInspectAudioFolder = QStringLiteral("inspect_media/audio");
const QString kNoCamera = QStringLiteral("no camera is available on this device");

// Without a limit of its own a stalled download would keep its id busy; this bounds a stall, not a slow transfer.
constexpr int kDownloadStallTimeoutMs = 60000;
// JPEG/WebP quality used only when a large picture is re-encoded; smaller pictures keep their
// bytes.
constexpr int kPictureQuality = 85;
// Characters of outside text kept in a log line; longer text is cut and marked with "...".
constexpr int kMaxLoggedLength = 120;

// noquote prints the text as it is, without the quotes and escapes the debug stream would add.
void consoleLine(const QString& line) { qCWarning(lcMedia).noquote() << line; }

// Log lines carry references and ids from outside; keep them on one short line.
QString printable(const QString& text) {
    QString out;
    // Control characters (below 0x20, and DEL) become '?', so a reference with a newline cannot
    // split or forge a log line.
    for (QChar c : text.left(kMaxLoggedLength)) out += (c.unicode() < 0x20 || c.unicode() == 0x7f) ? u'?' : c;
    if (text.size() > kMaxLoggedLength) out += QStringLiteral("...");
    return out;
}

// The extension with its dot as a path library would give it: nothing for "name" or ".hidden".
QString extensionOf(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // Example: "a.tar.gz" gives ".gz"; ".hidden" has its dot at 0 and "photo." ends with the dot,
    // so both give nothing.
    if (dot <= 0 || dot == name.size() - 1) return QString();
    return name.mid(dot);
}

QString mimeTypeOf(const QString& path) {
    // Only the last extension counts, case-insensitively; anything else, and no extension at all,
    // is taken for JPEG.
    const QString extension = extensionOf(path).toLower();
    if (extension == QLatin1String(".png")) return QStringLiteral("image/png");
    if (extension == QLatin1String(".webp")) return QStringLiteral("image/webp");
    if (extension == QLatin1String(".gif")) return QStringLiteral("image/gif");
    return QStringLiteral("image/jpeg");
}

void makeParentFolder(const QString& absolutePath) {
    const QString folder = QFileInfo(absolutePath).absolutePath();
    // mkpath also succeeds when the folder already exists, so this throws only when it cannot be
    // created.
    if (!QDir().mkpath(folder)) throw MediaStorageException(QStringLiteral("cannot create a media folder"));
}

void copyFile(const QString& from, const QString& to) {
    QFile source(from);
    // QFile::copy does not overwrite, so the target must be a new name; callers use fresh uuids.
    if (!source.copy(to)) throw MediaStorageException(QStringLiteral("cannot copy the file: ") + source.errorString());
}

// What a platform picker does: a picture larger than maxSide × maxSide is scaled down to fit, keeping its aspect ratio.
// Anything that cannot be decoded or re-encoded is copied as it is.
void copyPictureFitting(const QString& from, const QString& to, int maxSide) {
    QImageReader reader(from);
    reader.setAutoTransform(true);
    // size() reads only the header, so a small picture is never decoded and goes straight to the
    // plain copy below.
    const QSize size = reader.size();
    // Example with maxSide 512: a 2000×1000 picture is scaled to 512×256, while a 500×300 one is
    // copied unchanged.
    if (reader.canRead() && size.isValid() && std::max(size.width(), size.height()) > maxSide) {
        const QByteArray format = reader.format();
        const QImage image = reader.read();
        if (!image.isNull()) {
            // Writes the same format the reader found, so the copy keeps its extension and kind.
            QImageWriter writer(to, format);
            writer.setQuality(kPictureQuality);
            if (writer.write(image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation))) return;
            // A failed write may leave a partial file, and QFile::copy would not overwrite it, so
            // it is removed before the fallback copy.
            QFile::remove(to);
        }
    }
    copyFile(from, to);
}

bool replaceFile(const QString& from, const QString& to) {
    std::error_code error;
    // std::filesystem::rename replaces an existing target file; errors arrive through error_code,
    // not an exception, and become false.
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()),
                            error);
    return !error;
}

std::optional<QUrl> webImageUrlWith(const QUrl& apiBase, const QString& id, const QString& folder) {
    // The id goes into the URL path, so only the safe character set is accepted; an invalid base
    // gives nothing as well.
    if (!apiBase.isValid() || !MediaPathResolver::isSafeId(id)) return std::nullopt;
    QUrl url = apiBase;
    QString path = url.path(QUrl::FullyEncoded);
    while (path.endsWith(u'/')) path.chop(1);
    // Safe ids are made only of unreserved characters, so percent-encoding leaves them as they
    // are.
    path += folder + QString::fromLatin1(QUrl::toPercentEncoding(id));
    url.setPath(path, QUrl::TolerantMode);
    // Any query or fragment of the base would otherwise follow the image path.
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

}  // namespace

QString pictureExtensionOf(const QString& path) {
    const QString extension = extensionOf(path);
    // The length limit counts the dot, so extensions of up to 15 characters are kept with their
    // case; "x.jp g" or "x.été" get ".jpg".
    if (extension.isEmpty() || extension.size() > 16 || !MediaPathResolver::isSafeId(extension.mid(1))) {
        return QStringLiteral(".jpg");
    }
    return extension;
}

std::optional<QString> pixabayIdFromPath(const QString& reference) {
    if (!reference.startsWith(kPixabayPrefix)) return std::nullopt;
    // The id is only trimmed here; callers check it with isSafeId before it becomes a file name.
    const QString id = reference.mid(kPixabayPrefix.size()).trimmed();
    if (id.isEmpty()) return std::nullopt;
    return id;
}

std::optional<QUrl> webImageUrl(const QUrl& apiBase, const QString& id) {
    return webImageUrlWith(apiBase, id, QStringLiteral("/images/"));
}

std::optional<QUrl> webImageThumbnailUrl(const QUrl& apiBase, const QString& id) {
    return webImageUrlWith(apiBase, id, QStringLiteral("/images/thumb/"));
}

MediaStorageService::MediaStorageService(FileSelector* imagePicker, AudioRecorder* recorder, UuidGenerator* uuids,
                                         QNetworkAccessManager* network, QUrl apiBase, QObject* parent)
    : QObject(parent),
      imagePicker_(imagePicker),
      recorder_(recorder),
      uuids_(uuids),
      network_(network),
      apiBase_(std::move(apiBase)) {
    // The timer only starts in startRecording; stopAmplitude stops it when the recording ends, is
    // cancelled or the service is disposed.
    amplitudeTimer_.setInterval(kAmplitudeIntervalMs);
    connect(&amplitudeTimer_, &QTimer::timeout, this, [this] {
        // Checked on each tick because the recorder may be null; without one no reading is
        // emitted.
        if (recorder_ != nullptr) emit amplitudeReading(recorder_->currentLevelDbfs());
    });
}

// A recording still running is stopped here but its file is kept.
MediaStorageService::~MediaStorageService() { dispose(); }

void MediaStorageService::setAccessTokenGetter(std::function<QString()> getter) { accessToken_ = std::move(getter); }

const QStringList& MediaStorageService::mediaFolders() {
    // initialize creates only the images and audio folders; the others are made when a file is
    // first written there.
    static const QStringList folders{kImagesFolder,    kAudioFolder,         kWebImagesFolder,
                                     kLocalOnlyFolder, kInspectImagesFolder, kInspectAudioFolder};
    return folders;
}

void MediaStorageService::initialize(const QString& appDataFolder) {
    if (appDataFolder.trimmed().isEmpty()) throw MediaStorageException(QStringLiteral("no app data folder"));
    // An unconfined resolver is needed because the confined one accepts only paths below a folder,
    // never the folder itself; it still checks links on the way.
    const MediaPathResolver wholeFolder(appDataFolder);
    for (const QString& folder : {kImagesFolder, kAudioFolder}) {
        QString reason;
        const std::optional<QString> path = wholeFolder.resolve(folder, &reason);
        if (!path || !QDir().mkpath(*path)) {
            throw MediaStorageException(QStringLiteral("cannot create the media folder %1%2")
                                            .arg(folder, reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
        }
    }
    // Set only after both folders exist, so a failed initialize leaves the service uninitialized
    // and later calls keep throwing.
    resolver_ = MediaPathResolver(appDataFolder, mediaFolders());
}

const MediaPathResolver& MediaStorageService::resolver() const {
    if (!resolver_) throw MediaStorageException(QStringLiteral("the media root is not set; initialize() first"));
    return *resolver_;
}

QString MediaStorageService::mediaRoot() const { return resolver().root(); }

QString MediaStorageService::absolutePathOf(const QString& relativePath) const {
    QString reason;
    const std::optional<QString> path = resolver().resolve(relativePath, &reason);
    // The reason comes from the resolver, which never echoes the reference, so the message stays
    // free of outside text.
    if (!path) throw MediaPathException(QStringLiteral("refused media reference: ") + reason);
    return *path;
}

std::optional<QString> MediaStorageService::absolutePathOrNothing(const QString& relativePath,
                                                                  const char* operation) const {
    QString reason;
    const std::optional<QString> path = resolver().resolve(relativePath, &reason);
    if (!path) {
        // The reference is cut and stripped of control characters by printable before it reaches
        // the log.
        consoleLine(QStringLiteral("[Media] %1 refused reference \"%2\": %3")
                        .arg(QLatin1String(operation), printable(relativePath), reason));
    }
    return path;
}

QString MediaStorageService::resolveMediaPath(const QString& reference) const {
    resolver();  // fails at once without a root, whatever the reference
    if (const std::optional<QString> id = pixabayIdFromPath(reference)) {
        if (!MediaPathResolver::isSafeId(*id)) {
            consoleLine(QStringLiteral("[Media] resolveMediaPath refused web image id \"%1\"").arg(printable(*id)));
            return QString();
        }
        return absolutePathOrNothing(pixabayRelativePath(*id), "resolveMediaPath").value_or(QString());
    }
    if (reference.startsWith(kRemoteMediaPrefix)) {
        // Only the id is checked; the reference itself is returned, not a path.
        if (!MediaPathResolver::isSafeId(reference.mid(kRemoteMediaPrefix.size()))) {
            consoleLine(QStringLiteral("[Media] resolveMediaPath refused remote media id \"%1\"")
                            .arg(printable(reference.mid(kRemoteMediaPrefix.size()))));
            return QString();
        }
        return reference;
    }
    // A web address or a "blob:" reference is no file of ours, and nothing fetches one for a tile; handed back
    // unchanged it was opened as a file relative to the working folder ("http/../../x" climbs out of it).
    return absolutePathOrNothing(reference, "resolveMediaPath").value_or(QString());
}

// Same mapping as resolveMediaPath, but nothing is logged and remote references are left to the
// resolver.
std::optional<QString> MediaStorageService::mediaFilePath(const QString& reference) const {
    const MediaPathResolver& paths = resolver();
    if (const std::optional<QString> id = pixabayIdFromPath(reference)) {
        if (!MediaPathResolver::isSafeId(*id)) return std::nullopt;
        return paths.resolve(pixabayRelativePath(*id));
    }
    return paths.resolve(reference);
}

QString MediaStorageService::pixabayRelativePath(const QString& id) {
    // Does not check the id; every caller checks it with isSafeId first.
    return QStringLiteral("media/pixabay/%1.jpg").arg(id);
}

QCoro::Task<bool> MediaStorageService::ensurePixabayImage(QString id) {
    // The waiter keeps its own copy of the shared pointer, so the object outlives removal from
    // downloads_ until its signal is delivered.
    if (std::shared_ptr<PendingWebImageDownload> pending = downloads_.value(id)) {
        co_return co_await qCoro(pending.get(), &PendingWebImageDownload::finished);
    }
    auto pending = std::make_shared<PendingWebImageDownload>();
    // Registered before the first suspension, so any call for this id made while the request runs
    // joins it instead of starting another.
    downloads_.insert(id, pending);
    QPointer<MediaStorageService> self(this);
    const bool ok = co_await downloadWebImage(id);
    // The service may have been destroyed during the await; then downloads_ is gone and only the
    // local pointer is used. The entry is removed only while it still belongs to this download.
    if (self && downloads_.value(id) == pending) downloads_.remove(id);
    // Emitted after removal, so a later call starts afresh and finds the file on disk when the
    // download succeeded.
    emit pending->finished(ok);
    co_return ok;
}

QCoro::Task<bool> MediaStorageService::downloadWebImage(QString id) {
    const QString loggedId = printable(id);
    QString target;
    QString part;
    try {
        // Paths are resolved before any network use, so a refused id or folder costs no request.
        if (!MediaPathResolver::isSafeId(id)) throw MediaPathException(QStringLiteral("refused web image id"));
        target = absolutePathOf(pixabayRelativePath(id));
        part = absolutePathOf(pixabayRelativePath(id) + QStringLiteral(".part"));
    } catch (const std::exception& error) {
        consoleLine(QStringLiteral("[Pixabay] fetch %1 error: %2").arg(loggedId, describeError(error)));
        co_return false;
    }
    // A file under the final name is always complete, because it is only ever written under the
    // ".part" name and renamed.
    if (QFileInfo::exists(target)) co_return true;

    const std::optional<QUrl> url = webImageUrl(apiBase_, id);
    // network_ is a QPointer, so a manager destroyed elsewhere reads as null here rather than
    // dangling.
    if (!url || network_.isNull()) {
        consoleLine(QStringLiteral("[Pixabay] fetch %1 error: no backend address").arg(loggedId));
        co_return false;
    }
    QNetworkRequest request(*url);
    // The bearer token must not follow a redirect to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(kDownloadStallTimeoutMs);
    const QString token = accessToken_ ? accessToken_() : QString();
    if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toUtf8());

    QPointer<MediaStorageService> self(this);
    // The deleter uses deleteLater, so the reply is released on every exit path, the early returns
    // included, without being deleted inside its own signal handling.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(network_->get(request),
                                                                   [](QNetworkReply* r) { r->deleteLater(); });
    // Resumes when the reply has finished, successfully or not.
    co_await reply.get();
    // The service may have been destroyed meanwhile; no member may be touched then.
    if (!self) co_return false;

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.toInt();
    const QByteArray body = reply->readAll();
    // A 200 that broke off midway carries a transport error and a partial body.
    if (reply->error() != QNetworkReply::NoError && (!statusAttribute.isValid() || status == 200)) {
        consoleLine(QStringLiteral("[Pixabay] fetch %1 error: %2").arg(loggedId, reply->errorString()));
        co_return false;
    }
    if (status != 200 || body.isEmpty()) {
        consoleLine(QStringLiteral("[Pixabay] fetch %1 failed: %2").arg(loggedId).arg(status));
        co_return false;
    }
    try {
        // Checked again: the folders may have changed while the request ran.
        target = absolutePathOf(pixabayRelativePath(id));
        part = absolutePathOf(pixabayRelativePath(id) + QStringLiteral(".part"));
        // Creates media/pixabay on first use, since initialize does not.
        makeParentFolder(target);
        QFile file(part);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(body) != body.size() ||
            !file.flush()) {
            const QString message = file.errorString();
            file.close();
            throw MediaStorageException(message);
        }
        file.close();
        // The rename is the last step: until it succeeds, readers see no file under the final
        // name.
        if (!replaceFile(part, target)) throw MediaStorageException(QStringLiteral("cannot move the file into place"));
    } catch (const std::exception& error) {
        // part may still be empty if the first absolutePathOf threw, so nothing is removed then.
        if (!part.isEmpty()) QFile::remove(part);
        consoleLine(QStringLiteral("[Pixabay] fetch %1 error: %2").arg(loggedId, describeError(error)));
        co_return false;
    }
    co_return true;
}

QString MediaStorageService::copyPickedPicture(const QString& pickedPath, int maxSide) {
    // Checked first so a missing or non-regular file fails before a uuid is drawn or a folder
    // created.
    if (!QFileInfo(pickedPath).isFile()) throw MediaStorageException(QStringLiteral("the picked file does not exist"));
    // Example: "/home/u/cat.PNG" becomes "media/images/<uuid>.PNG"; a file with no plain extension
    // gets ".jpg".
    const QString relative = kImagesFolder + u'/' + uuids_->newUuid() + pictureExtensionOf(pickedPath);
    const QString target = absolutePathOf(relative);
    makeParentFolder(target);
    copyPictureFitting(pickedPath, target, maxSide);
    // absolutePathOf has already accepted the same text, so normalize gives a value here.
    return *MediaPathResolver::normalize(relative);
}

PickedImage MediaStorageService::pickedImageFor(const QString& pickedPath) {
    PickedImage picked;
    picked.storedPath = copyPickedPicture(pickedPath, kPictureMaxSide);
    // Reads back the stored copy, so the bytes are the scaled picture, not the original.
    QFile stored(absolutePathOf(picked.storedPath));
    if (!stored.open(QIODevice::ReadOnly)) {
        throw MediaStorageException(QStringLiteral("cannot read the picture: ") + stored.errorString());
    }
    picked.bytes = stored.readAll();
    // The type comes from the picked file's extension; a scaled copy keeps that format.
    picked.mimeType = mimeTypeOf(pickedPath);
    return picked;
}

QCoro::Task<std::optional<QString>> MediaStorageService::pickGalleryImage() {
    // Fails before a dialog opens when there is no media root yet.
    resolver();
    if (imagePicker_ == nullptr) throw MediaStorageException(QStringLiteral("no image picker"));
    co_return co_await imagePicker_->pickImage();
}

// The picker may hand back more than it was asked for; the first ones chosen are kept.
QCoro::Task<QStringList> MediaStorageService::pickGalleryImages(int limit) {
    resolver();
    if (imagePicker_ == nullptr) throw MediaStorageException(QStringLiteral("no image picker"));
    auto picking = imagePicker_->pickImages(limit);
    const QStringList paths = co_await picking;
    // Example: limit 3 and five picked paths keep the first three.
    co_return paths.mid(0, limit);
}

QCoro::Task<std::optional<QString>> MediaStorageService::takePhoto() {
    // This build has no camera path: the call always logs and gives null.
    consoleLine(QStringLiteral("takePhoto error: ") + kNoCamera);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> MediaStorageService::pickImageFromGallery() {
    QPointer<MediaStorageService> self(this);
    try {
        const std::optional<QString> picked = co_await pickGalleryImage();
        // A destroyed service or a cancelled picker gives null without copying.
        if (!self || !picked) co_return std::nullopt;
        co_return copyPickedPicture(*picked, kPictureMaxSide);
    } catch (const std::exception& error) {
        consoleLine(QStringLiteral("pickImageFromGallery error: ") + describeError(error));
    }
    co_return std::nullopt;
}

QCoro::Task<QStringList> MediaStorageService::pickMultipleImagesFromGallery(int limit,
                                                                            std::function<void(int, int)> onProgress,
                                                                            std::function<void(int)> onFailed) {
    QPointer<MediaStorageService> self(this);
    QStringList picked;
    try {
        // Room for no picture: nothing to choose, so no dialog.
        if (limit < 1) co_return QStringList();
        picked = co_await pickGalleryImages(limit);
    } catch (const std::exception& error) {
        consoleLine(QStringLiteral("pickMultipleImagesFromGallery error: ") + describeError(error));
        co_return QStringList();
    }
    if (!self) co_return QStringList();

    const int total = int(picked.size());
    QStringList stored;
    int failed = 0;
    // Each picture is copied on its own; a failed copy is logged and skipped, so stored may be
    // shorter than picked.
    for (int i = 0; i < total; ++i) {
        // Example with three pictures: (0,3), (1,3) and (2,3) before each copy, then (3,3) after
        // the loop.
        if (onProgress) onProgress(i, total);
        try {
            stored.append(copyPickedPicture(picked[i], kPictureMaxSide));
        } catch (const std::exception& error) {
            consoleLine(QStringLiteral("pickMultipleImagesFromGallery save error: ") + describeError(error));
            ++failed;
        }
    }
    if (onProgress) onProgress(total, total);
    // Called once with the count, and only when something failed.
    if (failed > 0 && onFailed) onFailed(failed);
    co_return stored;
}

QCoro::Task<std::optional<PickedImage>> MediaStorageService::takePhotoForAi() {
    consoleLine(QStringLiteral("pickImageForAi error: ") + kNoCamera);
    co_return std::nullopt;
}

QCoro::Task<std::optional<PickedImage>> MediaStorageService::pickImageForAiFromGallery() {
    QPointer<MediaStorageService> self(this);
    try {
        const std::optional<QString> picked = co_await pickGalleryImage();
        if (!self || !picked) co_return std::nullopt;
        co_return pickedImageFor(*picked);
    } catch (const std::exception& error) {
        consoleLine(QStringLiteral("pickImageForAi error: ") + describeError(error));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> MediaStorageService::takeLocalOnlyPhoto(QString tileId) {
    // The id is unused because no camera is available to take the photo.
    Q_UNUSED(tileId);
    consoleLine(QStringLiteral("takeLocalOnlyPhoto error: ") + kNoCamera);
    co_return std::nullopt;
}

QString MediaStorageService::saveLocalOnlyPhoto(const QString& sourcePath, const QString& tileId) {
    // Works below the root directly, not through resolver_; mediaRoot() still throws before
    // initialize.
    return tovaka::saveLocalOnlyPhoto(mediaRoot(), *uuids_, sourcePath, tileId);
}

QCoro::Task<bool> MediaStorageService::startRecording() {
    try {
        // Every failure in this block, the missing root included, is logged and reported as false.
        if (recorder_ == nullptr) throw MediaStorageException(QStringLiteral("no audio recorder"));
        // A running recording stays as it is.
        if (recorderActive_) throw MediaStorageException(QStringLiteral("a recording is already running"));
        // Desktop systems ask no permission; a missing microphone is the refusal.
        if (!recorder_->hasInputDevice()) co_return false;
        // A fresh uuid per recording, so an earlier file is never overwritten.
        const QString path = absolutePathOf(kAudioFolder + u'/' + uuids_->newUuid() + QStringLiteral(".wav"));
        makeParentFolder(path);
        if (!recorder_->start(path)) throw MediaStorageException(QStringLiteral("the recording could not start"));
        // Only a recording that really started counts as one: stop and cancel then have something to end.
        recorderActive_ = true;
        recordingPath_ = path;
        amplitudeTimer_.start();
        co_return true;
    } catch (const std::exception& error) {
        consoleLine(QStringLiteral("startRecording error: ") + describeError(error));
    }
    co_return false;
}

void MediaStorageService::stopAmplitude() { amplitudeTimer_.stop(); }

QCoro::Task<std::optional<FinishedRecording>> MediaStorageService::stopRecording() {
    // Without a running recording there is nothing to stop; recording again is possible
    // afterwards.
    if (!recorderActive_ || recorder_ == nullptr) co_return std::nullopt;
    // State is cleared before the await, so a second stop or cancel arriving meanwhile sees no
    // recording and returns at once.
    recorderActive_ = false;
    stopAmplitude();
    recordingPath_.clear();
    // The resolver is copied before the await, so the stored form is worked out against the root
    // that was in use when the recording ran.
    const std::optional<MediaPathResolver> paths = resolver_;
    const std::optional<QString> path = co_await recorder_->stop();
    // Null when the recorder produced no file.
    if (!path) co_return std::nullopt;
    try {
        trimRecordingSilence(*path);
    } catch (const std::exception&) {
        // An untrimmed recording is still a recording.
        qCWarning(lcMedia).noquote() << "[Media] Trimming silence failed:" << describeError(std::current_exception());
    }
    FinishedRecording finished;
    // Measured after trimming, so the duration matches the stored file.
    finished.durationMs = wavDurationMs(*path);
    const std::optional<QString> relative = paths ? paths->relativePath(*path) : std::nullopt;
    // A path the resolver does not accept as under the root is handed back absolute rather than
    // dropped.
    finished.path = relative.value_or(*path);
    co_return finished;
}

QCoro::Task<> MediaStorageService::cancelRecording() {
    if (!recorderActive_ || recorder_ == nullptr) co_return;
    recorderActive_ = false;
    stopAmplitude();
    // Kept before clearing, because after the await the file is deleted by this saved path.
    const QString path = recordingPath_;
    recordingPath_.clear();
    co_await recorder_->stop();
    // Deleted only after stop has finished, when the recorder has let go of the file.
    if (!path.isEmpty() && QFileInfo::exists(path)) QFile::remove(path);
}

void MediaStorageService::dispose() {
    // Always stops the timer, even when no recording runs.
    stopAmplitude();
    if (!recorderActive_ || recorder_ == nullptr) return;
    recorderActive_ = false;
    recordingPath_.clear();
    // The returned task is not awaited, so the file may still be finishing when dispose returns.
    recorder_->stop();  // finishes without waiting; the result is not needed
}

std::optional<QString> MediaStorageService::copyMediaFile(const QString& relativePath) {
    const std::optional<QString> source = absolutePathOrNothing(relativePath, "copyMediaFile");
    // A refused reference and a missing or non-regular file both give nothing.
    if (!source || !QFileInfo(*source).isFile()) return std::nullopt;
    const QString normalized = *MediaPathResolver::normalize(relativePath);
    const qsizetype slash = normalized.lastIndexOf(u'/');
    // The copy goes beside the source: "media/images/a.png" gives "media/images/<uuid>.png";
    // without a slash the folder part is empty.
    const QString folder = slash < 0 ? QString() : normalized.left(slash + 1);
    const QString relative = folder + uuids_->newUuid() + extensionOf(normalized);
    // The folder already holds the source, so none is created; the new path is still checked and
    // throws if refused.
    copyFile(*source, absolutePathOf(relative));
    return relative;
}

std::optional<QByteArray> MediaStorageService::readMediaBytes(const QString& relativePath) const {
    const std::optional<QString> path = absolutePathOrNothing(relativePath, "readMediaBytes");
    // A refused or missing file gives nothing, while a file that exists but cannot be opened
    // throws.
    if (!path || !QFileInfo(*path).isFile()) return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw MediaStorageException(QStringLiteral("cannot read the media file: ") + file.errorString());
    }
    return file.readAll();
}

QString MediaStorageService::saveRemoteMediaBytes(const QString& relativePath, const QByteArray& bytes) {
    // A refused reference throws MediaPathException here, before any folder is created.
    const QString path = absolutePathOf(relativePath);
    makeParentFolder(path);
    // A file under this name counts as downloaded from then on, so it appears only once it is whole: a program
    // that dies while writing must not leave a cut-off file that the next pull takes for the complete one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw MediaStorageException(QStringLiteral("cannot write the media file: ") + file.errorString());
    }
    // Gives the stored form, so callers keep "/" separators whatever separator the reference used.
    return *MediaPathResolver::normalize(relativePath);
}

bool MediaStorageService::remoteMediaFileExists(const QString& relativePath) const {
    const std::optional<QString> path = absolutePathOrNothing(relativePath, "remoteMediaFileExists");
    // A folder under the name does not count as the file.
    return path && QFileInfo(*path).isFile();
}

void MediaStorageService::purgeInspectMedia() {
    try {
        // The folder itself is no reference anyone stores: only this service names it.
        const std::optional<QString> inspectFolder = MediaPathResolver(resolver().root()).resolve(kInspectFolder);
        if (!inspectFolder) throw MediaPathException(QStringLiteral("refused inspection folder"));
        const QString folder = *inspectFolder;
        const QFileInfo info(folder);
        if (info.isSymLink()) {
            // A link is removed itself; the folder it points to is not ours to empty.
            if (!QFile::remove(folder)) throw MediaStorageException(QStringLiteral("cannot delete the link"));
            return;
        }
        // Nothing to delete is not an error.
        if (!info.exists()) return;
        // removeRecursively deletes links inside without following them.
        if (!QDir(folder).removeRecursively()) throw MediaStorageException(QStringLiteral("cannot delete everything"));
    } catch (const std::exception& error) {
        consoleLine(QStringLiteral("purgeInspectMedia error: ") + describeError(error));
    }
}

}  // namespace tovaka

#include "media_storage_service.moc"
