/*
 * Turns backend replies for web picture search into value types and runs saves of chosen hits,
 * letting picture views wait on a save still under way. A save registers a completion under the
 * hit's id in a shared record, runs on the backend, removes its own entry, completes it and then
 * announces the id; pendingSaveFor waits on whatever completion is registered. Every running save
 * holds the shared record by shared_ptr, so saves finish after the service is gone. Backend errors
 * become ImageSearchException by kind; malformed replies raise ReplyFormatException.
 */
#include "data/services/image_search_service.h"

#include <cmath>
#include <exception>
#include <limits>

#include "data/services/api_exception.h"
#include "data/services/media_storage_service.h"
#include "data/services/tovaka_api_client.h"

namespace tovaka {

namespace {

using Json = nlohmann::ordered_json;

const QString kWebImageScheme = QStringLiteral("pixabay://");

// A value as text the way the backend's ids and references are read: texts as they are, anything else in
// its JSON form (so 7 gives "7").
QString textOf(const Json& value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

// Absent and JSON null members are both treated as absent.
const Json* memberOf(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

// Truncated towards zero and kept within int.
int truncatedInt(const Json& number) {
    // Examples: 3.9 gives 3, -3.9 gives -3, and 5e9 or any unsigned value above int's maximum
    // gives int's maximum.
    if (number.is_number_integer()) {
        if (number.is_number_unsigned()) {
            const auto value = number.get<std::uint64_t>();
            return value > std::uint64_t(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                          : int(value);
        }
        const auto value = number.get<std::int64_t>();
        if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
        if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
        return int(value);
    }
    const double value = std::trunc(number.get<double>());
    if (value >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return int(value);
}

std::optional<int> optionalNumber(const Json& object, const char* key) {
    const Json* value = memberOf(object, key);
    if (!value) return std::nullopt;
    // A present non-number fails the whole reply; an absent or null member gives nothing.
    if (!value->is_number()) {
        throw ReplyFormatException(QStringLiteral("Web image \"%1\" is not a number").arg(QLatin1String(key)));
    }
    return truncatedInt(*value);
}

std::optional<QString> optionalText(const Json& object, const char* key, const QString& what) {
    const Json* value = memberOf(object, key);
    if (!value) return std::nullopt;
    // Same rule as optionalNumber, with `what` naming the reply part in the message.
    if (!value->is_string()) {
        throw ReplyFormatException(QStringLiteral("%1 \"%2\" is not text").arg(what, QLatin1String(key)));
    }
    return QString::fromStdString(value->get<std::string>());
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Values

WebImageResult WebImageResult::fromJson(const Json& json) {
    if (!json.is_object()) throw ReplyFormatException(QStringLiteral("Web image hit is not an object"));
    WebImageResult result;
    const auto id = json.find("id");
    // An absent id and a null one both end as "null", the latter through textOf's JSON form.
    result.id = id == json.end() ? QStringLiteral("null") : textOf(*id);
    // Without a provider, the struct's default provider is kept.
    if (const Json* provider = memberOf(json, "provider")) result.provider = textOf(*provider);
    result.width = optionalNumber(json, "width");
    result.height = optionalNumber(json, "height");
    result.author = optionalText(json, "author", QStringLiteral("Web image"));
    return result;
}

std::optional<QUrl> WebImageResult::thumbnailUrl(const QString& apiBase) const {
    // The id comes from the backend's reply and becomes a path segment of an address that carries the bearer.
    return webImageThumbnailUrl(QUrl(apiBase), id);
}

ImageSearchPage ImageSearchPage::fromJson(const Json& json, int requestedPage) {
    if (!json.is_object()) throw ReplyFormatException(QStringLiteral("Image search reply is not an object"));
    ImageSearchPage page;
    // Absent or null hits give an empty page; one malformed hit fails the whole page.
    if (const Json* hits = memberOf(json, "hits")) {
        if (!hits->is_array()) throw ReplyFormatException(QStringLiteral("Image search \"hits\" is not a list"));
        for (const Json& hit : *hits) page.hits.append(WebImageResult::fromJson(hit));
    }
    // Example: a reply without "page" for requested page 3 gives page 3; a page of 2.7 gives 2.
    page.page = optionalNumber(json, "page").value_or(requestedPage);
    if (const Json* resolved = memberOf(json, "resolved_query")) page.resolvedQuery = textOf(*resolved);
    if (auto attribution = optionalText(json, "attribution", QStringLiteral("Image search"))) {
        page.attribution = *attribution;
    }
    return page;
}

ImageSearchException::ImageSearchException(ImageSearchFailure failure, std::optional<int> retryAfter)
    : std::runtime_error([failure] {
          switch (failure) {
              case ImageSearchFailure::offline:
                  return "ImageSearchException: offline";
              case ImageSearchFailure::rateLimited:
                  return "ImageSearchException: rateLimited";
              case ImageSearchFailure::blocked:
                  return "ImageSearchException: blocked";
              case ImageSearchFailure::unavailable:
                  break;
          }
          return "ImageSearchException: unavailable";
      }()),
      failure_(failure),
      retryAfter_(failure == ImageSearchFailure::rateLimited ? retryAfter : std::nullopt) {}

ImageSearchException ImageSearchException::fromApiException(const ApiException& error) {
    std::optional<QString> code;
    std::optional<int> retryAfter;
    if (error.detail() && error.detail()->is_object()) {
        const Json& detail = *error.detail();
        code = optionalText(detail, "code", QStringLiteral("Error detail"));
        const Json* retry = memberOf(detail, "retry_after");
        // A retry_after that is not a number is ignored, while a non-text code throws through
        // optionalText.
        if (retry && retry->is_number()) retryAfter = truncatedInt(*retry);
    }
    // Rate limiting is tested first, so a 429 whose code names a blocked term still counts as
    // rateLimited.
    if (error.statusCode() == 429 || code == QLatin1String("image_search_rate_limited")) {
        return ImageSearchException(ImageSearchFailure::rateLimited, retryAfter);
    }
    if (code == QLatin1String("image_search_blocked_term")) return ImageSearchException(ImageSearchFailure::blocked);
    return ImageSearchException(ImageSearchFailure::unavailable);
}

void WebImageSaveCompletion::complete() {
    // Repeated calls do nothing, so completed is emitted at most once.
    if (complete_) return;
    complete_ = true;
    emit completed();
}

// ---------------------------------------------------------------------------------------------------------------
// Service

ImageSearchService::ImageSearchService(TovakaApiClient& client, LanguageGetter language,
                                       WebImageDownloader downloadWebImage, Logger log)
    : client_(client), language_(std::move(language)), shared_(std::make_shared<Shared>()) {
    shared_->downloadWebImage = std::move(downloadWebImage);
    shared_->log = std::move(log);
}

QString ImageSearchService::apiBase() const { return client_.apiBase(); }

QCoro::Task<ImageSearchPage> ImageSearchService::search(QString imageType, int page, QString query) {
    // Everything the request needs is taken before the first wait; nothing of `this` is touched after it.
    QCoro::Task<Json> request = client_.searchImages(query, imageType, page, language_());
    Json reply;
    try {
        // Only offline and backend error answers are mapped; any other failure passes through as
        // it is.
        reply = co_await std::move(request);
    } catch (const OfflineException&) {
        throw ImageSearchException(ImageSearchFailure::offline);
    } catch (const ApiException& error) {
        throw ImageSearchException::fromApiException(error);
    }
    // Parsing may throw ReplyFormatException, which reaches the caller unmapped.
    co_return ImageSearchPage::fromJson(reply, page);
}

QCoro::Task<QString> ImageSearchService::save(WebImageResult result) {
    auto completion = std::make_shared<WebImageSaveCompletion>();
    // Registered before the request leaves, so a picture view shown right after the tap already waits.
    shared_->pendingSaves.insert(result.id, completion);
    // save is no coroutine, so the entry exists as soon as save returns. A second save of the same
    // id replaces the first one's entry. The statics below take the client and the shared record
    // rather than `this`.
    return runSave(&client_, shared_, result.id, std::move(completion));
}

QCoro::Task<QString> ImageSearchService::runSave(TovakaApiClient* client, std::shared_ptr<Shared> shared, QString id,
                                                 std::shared_ptr<WebImageSaveCompletion> completion) {
    // The outcome is held so the cleanup below runs after success and failure alike.
    std::exception_ptr failure;
    QString reference;
    try {
        reference = co_await saveOnBackend(client, shared, id);
    } catch (...) {
        failure = std::current_exception();
    }
    // A newer save of the same id keeps its own entry.
    const auto it = shared->pendingSaves.constFind(id);
    if (it != shared->pendingSaves.constEnd() && *it == completion) shared->pendingSaves.erase(it);
    // The entry is removed before waiters wake, so a view woken here finds no pending save;
    // waiters are released even when the save failed.
    completion->complete();
    // A failed save is rethrown before the announcement, so saved is emitted only for successes.
    if (failure) std::rethrow_exception(failure);
    // A view that asked for the picture after an earlier failed attempt gave up on it; now it is there.
    emit shared->saves.saved(id);
    co_return reference;
}

QCoro::Task<QString> ImageSearchService::saveOnBackend(TovakaApiClient* client, std::shared_ptr<Shared> shared,
                                                       QString id) {
    Json reply;
    try {
        reply = co_await client->saveWebImage(id);
    } catch (const OfflineException&) {
        throw ImageSearchException(ImageSearchFailure::offline);
    } catch (const ApiException& error) {
        throw ImageSearchException::fromApiException(error);
    }
    QString reference;
    // A reply that is not an object, lacks "ref" or has an empty one fails as unavailable; a
    // non-text ref is taken in its JSON form.
    if (reply.is_object()) {
        const auto ref = reply.find("ref");
        if (ref != reply.end()) reference = textOf(*ref);
    }
    if (reference.isEmpty()) throw ImageSearchException(ImageSearchFailure::unavailable);
    if (reference.startsWith(kWebImageScheme) && reference.size() > kWebImageScheme.size()) {
        // Not awaited: the download finishes on its own (the task frees itself when it ends).
        [[maybe_unused]] auto detached = prewarm(shared, reference.mid(kWebImageScheme.size()));
    }
    co_return reference;
}

QCoro::Task<void> ImageSearchService::prewarm(std::shared_ptr<Shared> shared, QString id) {
    // Without a downloader there is nothing to prewarm.
    if (!shared->downloadWebImage) co_return;
    try {
        co_await shared->downloadWebImage(id);
    } catch (const std::exception& error) {
        if (shared->log) {
            shared->log(QStringLiteral("[ImageSearch] prewarm %1 failed: %2").arg(id, QString::fromUtf8(error.what())));
        }
    }
}

QCoro::Task<void> ImageSearchService::pendingSaveFor(const QString& id) const {
    // An id with no entry gives an empty pointer, and the wait then ends at once.
    return waitFor(shared_->pendingSaves.value(id));
}

QCoro::Task<void> ImageSearchService::waitFor(std::shared_ptr<WebImageSaveCompletion> completion) {
    // This frame holds the completion, so it lives through the wait even after its save removed it
    // from the map. Checking isComplete first avoids waiting for a signal already sent.
    if (!completion || completion->isComplete()) co_return;
    co_await qCoro(completion.get(), &WebImageSaveCompletion::completed);
}

}  // namespace tovaka
