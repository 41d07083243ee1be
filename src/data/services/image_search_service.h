#pragma once

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

namespace tovaka {

class TovakaApiClient;
class ApiException;

// One hit of a web picture search.
struct WebImageResult {
    QString id;
    QString provider = QStringLiteral("pixabay");
    std::optional<int> width;
    std::optional<int> height;
    std::optional<QString> author;

    // Throws ReplyFormatException when "width" or "height" is present but not a number, or "author" is
    // present but not text.
    static WebImageResult fromJson(const nlohmann::ordered_json& json);

    // "<apiBase>/images/thumb/<id>", or nothing for an id that is not safe as an address segment (the check of
    // webImageUrl). Never carries a token: thumbnails are fetched with the bearer header, so no stored, shown or
    // logged address holds a secret.
    std::optional<QUrl> thumbnailUrl(const QString& apiBase) const;

    friend bool operator==(const WebImageResult&, const WebImageResult&) = default;
};

// One page of hits.
struct ImageSearchPage {
    QList<WebImageResult> hits;
    int page = 1;
    QString resolvedQuery;
    QString attribution = QStringLiteral("Pixabay");

    // `requestedPage` stands in for an absent "page". Throws ReplyFormatException for a malformed reply.
    static ImageSearchPage fromJson(const nlohmann::ordered_json& json, int requestedPage);
};

enum class ImageSearchFailure { offline, rateLimited, blocked, unavailable };

class ImageSearchException : public std::runtime_error {
public:
    explicit ImageSearchException(ImageSearchFailure failure, std::optional<int> retryAfter = std::nullopt);

    ImageSearchFailure failure() const { return failure_; }
    // Whole seconds; only ever set for rateLimited.
    std::optional<int> retryAfter() const { return retryAfter_; }

    // The failure kind of a backend error answer. Throws ReplyFormatException when the detail's "code" is
    // neither text nor absent.
    static ImageSearchException fromApiException(const ApiException& error);

private:
    ImageSearchFailure failure_;
    std::optional<int> retryAfter_;
};

// Completes once, when a save of a web picture is over (whatever its outcome).
class WebImageSaveCompletion : public QObject {
    Q_OBJECT
public:
    bool isComplete() const { return complete_; }
    void complete();

signals:
    void completed();

private:
    bool complete_ = false;
};

// Tells that the backend now keeps a web picture: a view that could not fetch it before may try again.
class WebImageSaves : public QObject {
    Q_OBJECT
signals:
    void saved(const QString& id);
};

// Web picture search and save through the backend, for the tile editor. Built once by the composition root;
// the client must outlive every operation started here.
class ImageSearchService {
public:
    // "he", "ar" or "en" for the current UI language.
    using LanguageGetter = std::function<QString()>;
    // Downloads a saved web picture into the media folder; MediaStorageService::ensurePixabayImage.
    using WebImageDownloader = std::function<QCoro::Task<bool>(QString id)>;
    // One line for the debug log.
    using Logger = std::function<void(const QString& message)>;

    ImageSearchService(TovakaApiClient& client, LanguageGetter language, WebImageDownloader downloadWebImage,
                       Logger log);

    // `imageType` "photo" or "illustration", `page` from 1, `query` already trimmed. Throws
    // ImageSearchException for offline and backend errors; malformed replies fail with their own error.
    QCoro::Task<ImageSearchPage> search(QString imageType, int page, QString query);

    // Saves the hit on the backend and gives its media reference ("pixabay://<id>"); starts the download of
    // the saved picture without waiting for it. Throws ImageSearchException (unavailable for an empty
    // reference).
    QCoro::Task<QString> save(WebImageResult result);

    // Completes when the save under way for that id is over, successful or not; at once when there is none.
    // Never throws.
    QCoro::Task<void> pendingSaveFor(const QString& id) const;

    // Announces every successful save, after its pending save has completed.
    WebImageSaves& saves() const { return shared_->saves; }

    QString apiBase() const;

private:
    // Outlives the service while a save still runs.
    struct Shared {
        QHash<QString, std::shared_ptr<WebImageSaveCompletion>> pendingSaves;
        WebImageSaves saves;
        WebImageDownloader downloadWebImage;
        Logger log;
    };

    static QCoro::Task<QString> runSave(TovakaApiClient* client, std::shared_ptr<Shared> shared, QString id,
                                        std::shared_ptr<WebImageSaveCompletion> completion);
    static QCoro::Task<QString> saveOnBackend(TovakaApiClient* client, std::shared_ptr<Shared> shared, QString id);
    static QCoro::Task<void> prewarm(std::shared_ptr<Shared> shared, QString id);
    static QCoro::Task<void> waitFor(std::shared_ptr<WebImageSaveCompletion> completion);

    TovakaApiClient& client_;
    LanguageGetter language_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace tovaka
