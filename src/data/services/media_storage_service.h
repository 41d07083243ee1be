#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "data/services/media_path_resolver.h"

class QNetworkAccessManager;

namespace tovaka {

class AudioRecorder;
class FileSelector;
class UuidGenerator;
class PendingWebImageDownload;

// A media file operation failed in a way its caller has to handle.
class MediaStorageException : public std::runtime_error {
public:
    explicit MediaStorageException(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A reference or id was refused because it could lead outside the media root.
class MediaPathException : public MediaStorageException {
public:
    using MediaStorageException::MediaStorageException;
};

// A photo for AI board creation.
struct PickedImage {
    QString storedPath;  // relative to the media root
    QByteArray bytes;    // the picked (scaled) picture
    QString mimeType;
};

struct FinishedRecording {
    qint64 durationMs = 0;
    QString path;  // relative to the media root
};

// The id of a "pixabay://<id>" reference (trimmed); nothing without the prefix or with an empty id.
std::optional<QString> pixabayIdFromPath(const QString& reference);

// The extension of a picture file as it may appear in a stored name: plain ones only, anything else ".jpg".
QString pictureExtensionOf(const QString& path);

// "<apiBase>/images/<id>" and "<apiBase>/images/thumb/<id>"; nothing for an id that is not safe.
std::optional<QUrl> webImageUrl(const QUrl& apiBase, const QString& id);
std::optional<QUrl> webImageThumbnailUrl(const QUrl& apiBase, const QString& id);

// Every media file the program creates or downloads itself lives under the media root (the app data folder):
// photos and gallery pictures, recordings, saved web images, media of board sync and of inspected boards.
// Stored references are relative paths with "/" separators; every file operation on a reference is confined
// by MediaPathResolver to the media folders (mediaFolders()): the rest of the app data folder (the database,
// the stored session, the preferences) is never reached through a reference, whoever wrote it. Platform
// failures of pickers and recording become null or false with one console line; file operations on
// references throw MediaStorageException where their callers need to know, and treat a refused reference
// as a missing file.
class MediaStorageService : public QObject {
    Q_OBJECT
public:
    static constexpr int kAmplitudeIntervalMs = 80;
    static constexpr int kPictureMaxSide = 512;

    // apiBase: the backend client's API base ("<origin>/api"). The collaborators must outlive the service;
    // imagePicker and recorder may be null (picking or recording then fails and is logged).
    MediaStorageService(FileSelector* imagePicker, AudioRecorder* recorder, UuidGenerator* uuids,
                        QNetworkAccessManager* network, QUrl apiBase, QObject* parent = nullptr);
    ~MediaStorageService() override;

    // Answers the signed-in session's access token, or an empty text.
    void setAccessTokenGetter(std::function<QString()> getter);

    // Fixes the media root and creates media/images and media/audio. Throws MediaStorageException.
    void initialize(const QString& appDataFolder);
    bool isInitialized() const { return resolver_.has_value(); }
    // Every operation below that needs the root throws MediaStorageException before initialize().
    QString mediaRoot() const;

    // The folders below the root that references may name: pictures, recordings, saved web images, the photos
    // of camera tiles and the media of inspected boards.
    static const QStringList& mediaFolders();

    // A "remote-media://<id>" reference unchanged; otherwise mediaFilePath() or, when that gives nothing, an
    // empty text (logged). Web addresses and "blob:" references name no file of ours and give an empty text too.
    QString resolveMediaPath(const QString& reference) const;
    // The absolute path of the file a reference names: a saved web image ("pixabay://<id>") or a relative
    // path inside the media folders; nothing for anything else (remote references and web addresses included).
    // What callers that open a file use. Reads no file content; not logged.
    std::optional<QString> mediaFilePath(const QString& reference) const;
    static QString pixabayRelativePath(const QString& id);  // "media/pixabay/<id>.jpg"

    // Makes sure the saved web image is on disk; concurrent calls for one id share one request. Never throws.
    QCoro::Task<bool> ensurePixabayImage(QString id);

    // Pickers: the stored path relative to the root, or null when cancelled or failed.
    QCoro::Task<std::optional<QString>> takePhoto();
    QCoro::Task<std::optional<QString>> pickImageFromGallery();
    // onProgress(i, total) before copying picture i and (total, total) at the end; onFailed(count) once when
    // some copies failed. At most `limit` pictures; below 1, nothing is offered.
    QCoro::Task<QStringList> pickMultipleImagesFromGallery(int limit, std::function<void(int, int)> onProgress,
                                                           std::function<void(int)> onFailed);
    QCoro::Task<std::optional<PickedImage>> takePhotoForAi();
    QCoro::Task<std::optional<PickedImage>> pickImageForAiFromGallery();
    QCoro::Task<std::optional<QString>> takeLocalOnlyPhoto(QString tileId);

    // Replaces the photo of a camera tile (media/local_only/<tileId>/) by a copy of the file at the absolute
    // sourcePath and gives its relative path. Throws MediaStorageException (MediaPathException for a bad id).
    QString saveLocalOnlyPhoto(const QString& sourcePath, const QString& tileId);

    // Records media/audio/<uuid>.wav; amplitudeReading is emitted every 80 ms while it runs.
    QCoro::Task<bool> startRecording();
    // The trimmed recording, or null without a running recording or a finished file.
    QCoro::Task<std::optional<FinishedRecording>> stopRecording();
    // Stops the recording and deletes its file.
    QCoro::Task<> cancelRecording();
    bool isRecording() const { return recorderActive_; }

    // File operations on stored references. A refused reference counts as a missing file; other file
    // errors throw MediaStorageException.
    std::optional<QString> copyMediaFile(const QString& relativePath);  // null when there is no such file
    std::optional<QByteArray> readMediaBytes(const QString& relativePath) const;
    // Writes (replacing) and gives the stored form of the path; throws MediaPathException for a refused one.
    QString saveRemoteMediaBytes(const QString& relativePath, const QByteArray& bytes);
    bool remoteMediaFileExists(const QString& relativePath) const;
    // Deletes inspect_media with its content; failures are logged and swallowed.
    void purgeInspectMedia();

    // Releases the running recording, if any, without deleting its file.
    void dispose();

signals:
    void amplitudeReading(double levelDbfs);

private:
    const MediaPathResolver& resolver() const;
    // Throws MediaPathException for a refused reference.
    QString absolutePathOf(const QString& relativePath) const;
    // Logs the refusal once and gives nothing.
    std::optional<QString> absolutePathOrNothing(const QString& relativePath, const char* operation) const;
    QString copyPickedPicture(const QString& pickedPath, int maxSide);
    PickedImage pickedImageFor(const QString& pickedPath);
    QCoro::Task<std::optional<QString>> pickGalleryImage();
    QCoro::Task<QStringList> pickGalleryImages(int limit);
    QCoro::Task<bool> downloadWebImage(QString id);
    void stopAmplitude();

    FileSelector* imagePicker_;
    AudioRecorder* recorder_;
    UuidGenerator* uuids_;
    QPointer<QNetworkAccessManager> network_;
    QUrl apiBase_;
    std::function<QString()> accessToken_;
    std::optional<MediaPathResolver> resolver_;

    // By web image id. Every caller that waits for one holds it too: its result reaches the waiters queued, and
    // goes with the object, were that deleted first.
    QHash<QString, std::shared_ptr<PendingWebImageDownload>> downloads_;

    bool recorderActive_ = false;
    QString recordingPath_;
    QTimer amplitudeTimer_;
};

}  // namespace tovaka
