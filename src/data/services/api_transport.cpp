#include "data/services/api_transport.h"

#include <QCoro/QCoroTimer>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>
#include <coroutine>
#include <stdexcept>

#include "data/services/api_json.h"
#include "data/services/reply_limits.h"

namespace tovaka {

using Json = ApiTransport::Json;
using std::chrono::milliseconds;

namespace detail {

// Owns a reply: abandons it (abort) when dropped before it finished. Safe when the network manager has
// already deleted the reply.
class ReplyHandle {
public:
    ReplyHandle() = default;
    explicit ReplyHandle(QNetworkReply* reply) : reply_(reply) {}
    ReplyHandle(ReplyHandle&& other) noexcept : reply_(std::exchange(other.reply_, nullptr)) {}
    ReplyHandle& operator=(ReplyHandle&& other) noexcept {
        if (this != &other) {
            reset();
            reply_ = std::exchange(other.reply_, nullptr);
        }
        return *this;
    }
    ReplyHandle(const ReplyHandle&) = delete;
    ReplyHandle& operator=(const ReplyHandle&) = delete;
    ~ReplyHandle() { reset(); }

    QNetworkReply* get() const { return reply_.data(); }
    void reset() {
        QPointer<QNetworkReply> reply = std::exchange(reply_, nullptr);
        if (!reply) {
            return;
        }
        if (!reply->isFinished()) {
            reply->abort();
        }
        if (reply) {
            reply->deleteLater();
        }
    }

private:
    QPointer<QNetworkReply> reply_;
};

}  // namespace detail

namespace {

using detail::ReplyHandle;

constexpr const char* kJsonContentType = "application/json";

enum class Until { Finished, Headers, Data };

bool hasReached(QNetworkReply* reply, Until until) {
    if (!reply || reply->isFinished()) {
        return true;
    }
    switch (until) {
        case Until::Finished:
            return false;
        case Until::Headers:
            return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        case Until::Data:
            return reply->bytesAvailable() > 0;
    }
    return true;
}

// Suspends until the reply reaches the point or the limit passes; co_await gives false when the limit passed
// first. The coroutine resumes from the event loop, never inside a signal of the reply, so it may drop the
// reply at once. Await it as a named variable: GCC 12 loses a temporary awaiter that QCoro passes through
// by reference, and resumes a frame that is gone.
class ReplyWait {
public:
    ReplyWait(QNetworkReply* reply, Until until, milliseconds limit) : reply_(reply), until_(until), limit_(limit) {}

    bool await_ready() const { return hasReached(reply_, until_); }

    void await_suspend(std::coroutine_handle<> handle) {
        auto* context = new QObject();
        const auto resume = [context, handle, shared = shared_](bool timedOut) {
            if (shared->fired) {
                return;
            }
            shared->fired = true;
            shared->timedOut = timedOut;
            context->deleteLater();
            handle.resume();
        };
        const auto onEvent = [resume, reply = reply_, until = until_] {
            if (hasReached(reply, until)) {
                resume(false);
            }
        };
        if (QNetworkReply* reply = reply_.data()) {
            QObject::connect(reply, &QNetworkReply::finished, context, onEvent, Qt::QueuedConnection);
            QObject::connect(
                reply, &QObject::destroyed, context, [resume] { resume(false); }, Qt::QueuedConnection);
            if (until_ == Until::Headers) {
                QObject::connect(reply, &QNetworkReply::metaDataChanged, context, onEvent, Qt::QueuedConnection);
            } else if (until_ == Until::Data) {
                QObject::connect(reply, &QIODevice::readyRead, context, onEvent, Qt::QueuedConnection);
            }
        }
        QTimer::singleShot(std::max(limit_, milliseconds(0)), context, [resume] { resume(true); });
    }

    bool await_resume() const { return !shared_->timedOut; }

private:
    struct Shared {
        bool fired = false;
        bool timedOut = false;
    };

    QPointer<QNetworkReply> reply_;
    Until until_;
    milliseconds limit_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

QString timeoutText(milliseconds limit) { return QStringLiteral("No reply within %1 ms").arg(limit.count()); }

// A reply that carries an HTTP status, as opposed to a transport failure (which may also carry one when the
// connection broke during the body).
bool isHttpAnswer(QNetworkReply* reply) {
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        return false;
    }
    const int error = reply->error();
    return error == QNetworkReply::NoError || (error >= 201 && error <= 299) ||
           error == QNetworkReply::ProtocolInvalidOperationError || (error >= 401 && error <= 499);
}

// Throws OfflineException when the reply ended without an HTTP answer.
void requireHttpAnswer(QNetworkReply* reply) {
    if (!reply) {
        throw OfflineException(QStringLiteral("The request was abandoned"));
    }
    if (reply->isFinished() && !isHttpAnswer(reply)) {
        throw OfflineException(reply->errorString());
    }
}

int statusOf(QNetworkReply* reply) { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

using api_json::decodeBody;
using api_json::fromStd;
using api_json::textMember;

enum class ErrorRule { Plain, Streamed };

ApiException apiError(int status, const QString& reason, const Json& decoded, ErrorRule rule) {
    const std::optional<QString> reasonPhrase = reason.isEmpty() ? std::nullopt : std::optional<QString>(reason);
    if (decoded.is_object()) {
        const auto it = decoded.find("detail");
        if (it != decoded.end() && !it->is_null()) {
            const Json& detail = *it;
            std::optional<QString> message;
            if (detail.is_string()) {
                message = fromStd(detail.get<std::string>());
            } else if (detail.is_object()) {
                message = textMember(detail, "code");
                if (!message && rule == ErrorRule::Streamed) {
                    message = textMember(detail, "msg");
                }
            } else if (rule == ErrorRule::Streamed && detail.is_array() && !detail.empty()) {
                message = textMember(detail.front(), "msg");
            }
            return ApiException(status, message ? message : reasonPhrase, detail);
        }
    }
    return ApiException(status, reasonPhrase, std::nullopt);
}

QString decodeUtf8Strict(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        throw ReplyFormatException(QStringLiteral("The streamed reply is not valid UTF-8"));
    }
    return text;
}

QByteArray verbOf(HttpMethod method) {
    switch (method) {
        case HttpMethod::Get:
            return "GET";
        case HttpMethod::Post:
            return "POST";
        case HttpMethod::Put:
            return "PUT";
        case HttpMethod::Delete:
            return "DELETE";
    }
    return "GET";
}

ReplyHandle startRequest(QNetworkAccessManager* network, const ApiRequest& outgoing) {
    if (!network) {
        throw OfflineException(QStringLiteral("No network access"));
    }
    QNetworkRequest request(outgoing.url);
    for (const auto& [name, value] : outgoing.headers) {
        if (name.compare("Content-Type", Qt::CaseInsensitive) == 0) {
            request.setHeader(QNetworkRequest::ContentTypeHeader, QString::fromLatin1(value));
        } else {
            request.setRawHeader(name, value);
        }
    }
    if (outgoing.file) {
        auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const auto& [name, value] : outgoing.formFields) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArray("form-data; name=\"" + name + "\""));
            part.setBody(value.toUtf8());
            form->append(part);
        }
        QHttpPart filePart;
        filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QByteArray("form-data; name=\"file\"; filename=\"" + outgoing.file->fileName + "\""));
        filePart.setHeader(QNetworkRequest::ContentTypeHeader, QString::fromLatin1(outgoing.file->contentType));
        filePart.setBody(outgoing.file->bytes);
        form->append(filePart);
        QNetworkReply* reply = network->post(request, form);
        form->setParent(reply);
        return ReplyHandle(reply);
    }
    if (outgoing.verb == "GET") {
        return ReplyHandle(network->get(request));
    }
    const QByteArray payload = outgoing.body.value_or(QByteArray());
    if (outgoing.verb == "POST") {
        return ReplyHandle(network->post(request, payload));
    }
    if (outgoing.verb == "PUT") {
        return ReplyHandle(network->put(request, payload));
    }
    if (outgoing.verb == "DELETE" && !outgoing.body) {
        return ReplyHandle(network->deleteResource(request));
    }
    return ReplyHandle(network->sendCustomRequest(request, outgoing.verb, payload));
}

// The answer of a finished reply; throws OfflineException when it has none.
ApiReply readFinished(QNetworkReply* reply) {
    requireHttpAnswer(reply);
    ApiReply answer;
    answer.status = statusOf(reply);
    answer.reason = QString::fromUtf8(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
    answer.body = reply->readAll();
    answer.contentType = reply->rawHeader("Content-Type");
    return answer;
}

// Starts the request and waits for the reply's status and headers; throws OfflineException when the limit
// passes first or the transport fails.
QCoro::Task<ReplyHandle> openReply(QNetworkAccessManager* network, ApiRequest request, milliseconds limit) {
    ReplyHandle reply = startRequest(network, request);
    ReplyWait wait(reply.get(), Until::Headers, limit);
    if (!co_await wait) {
        throw OfflineException(timeoutText(limit));
    }
    requireHttpAnswer(reply.get());
    co_return reply;
}

QCoro::Task<ApiReply> finishReply(ReplyHandle reply, milliseconds limit) {
    ReplyWait wait(reply.get(), Until::Finished, limit);
    if (!co_await wait) {
        throw OfflineException(timeoutText(limit));
    }
    ApiReply answer = readFinished(reply.get());
    co_return answer;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Transport

ApiTransport::ApiTransport(QNetworkAccessManager* network, QString origin, ApiClientLimits limits)
    : network_(network), origin_(std::move(origin)), limits_(limits) {
    while (origin_.endsWith(QLatin1Char('/'))) {
        origin_.chop(1);
    }
}

QString ApiTransport::apiBase() const { return origin_ + QStringLiteral("/api"); }

QUrl ApiTransport::urlFor(const QString& path) const { return QUrl::fromEncoded((apiBase() + path).toUtf8()); }

QString ApiTransport::encodeComponent(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QList<QPair<QByteArray, QByteArray>> ApiTransport::headers(bool authed) const {
    QList<QPair<QByteArray, QByteArray>> result{{"Content-Type", kJsonContentType}};
    if (authed && tokens_.accessToken && !tokens_.accessToken->isEmpty()) {
        result.append({"Authorization", "Bearer " + tokens_.accessToken->toUtf8()});
    }
    return result;
}

namespace {

// What a call still on the wire ends with when the transport went away meanwhile.
OfflineException transportClosed() { return OfflineException(QStringLiteral("The client was closed")); }

}  // namespace

QCoro::Task<bool> ApiTransport::tryRefresh() {
    if (refreshing_ || !refresh_) {
        co_return false;
    }
    const AliveFlag::Token alive = alive_.token();
    refreshing_ = true;
    const RefreshFunction refresh = refresh_;
    bool refreshed = false;
    try {
        auto refreshing = refresh();
        refreshed = co_await refreshing;
    } catch (...) {
        refreshed = false;
    }
    if (!*alive) {
        co_return false;
    }
    refreshing_ = false;
    co_return refreshed;
}

QCoro::Task<ApiReply> ApiTransport::perform(ApiRequest request, milliseconds limit) {
    ReplyHandle reply = startRequest(network_, request);
    ApiReply answer = co_await finishReply(std::move(reply), limit);
    co_return answer;
}

QCoro::Task<Json> ApiTransport::send(HttpMethod method, QString path, SendOptions options) {
    const AliveFlag::Token alive = alive_.token();
    const milliseconds limit = options.timeout.value_or(limits_.request);
    ApiRequest request;
    request.verb = verbOf(method);
    request.url = urlFor(path);
    request.headers = headers(options.authed);
    if (options.body && method != HttpMethod::Get) {
        request.body = QByteArray::fromStdString(options.body->dump());
    }
    ApiReply reply = co_await perform(request, limit);
    if (!*alive) {
        throw transportClosed();
    }
    if (reply.status == 401 && options.authed && !options.skipRefresh) {
        const bool refreshed = co_await tryRefresh();
        if (!*alive) {
            throw transportClosed();
        }
        if (refreshed) {
            request.headers = headers(options.authed);  // the repeat carries the new token
            reply = co_await perform(request, limit);
        }
    }
    Json decoded = decodeBody(reply.body);
    if (isSuccess(reply.status)) {
        co_return decoded;
    }
    throw apiError(reply.status, reply.reason, decoded, ErrorRule::Plain);
}

QCoro::Task<ApiReply> ApiTransport::performWithBearer(ApiRequest request, milliseconds limit) {
    const auto bearerOnly = [this] {
        QList<QPair<QByteArray, QByteArray>> result = headers(true);
        result.removeFirst();
        return result;
    };
    const AliveFlag::Token alive = alive_.token();
    request.headers = bearerOnly();
    ApiReply reply = co_await perform(request, limit);
    if (!*alive) {
        throw transportClosed();
    }
    if (reply.status == 401) {
        const bool refreshed = co_await tryRefresh();
        if (!*alive) {
            throw transportClosed();
        }
        if (refreshed) {
            request.headers = bearerOnly();
            reply = co_await perform(request, limit);
        }
    }
    co_return reply;
}

QCoro::Task<ApiReply> ApiTransport::uploadWithBearer(ApiRequest request, milliseconds limit) {
    const auto bearerOnly = [this] {
        QList<QPair<QByteArray, QByteArray>> result = headers(true);
        result.removeFirst();  // the multipart body brings its own content type
        return result;
    };
    const AliveFlag::Token alive = alive_.token();
    request.headers = bearerOnly();
    ReplyHandle reply = co_await openReply(network_, request, limit);
    if (!*alive) {
        throw transportClosed();
    }
    if (statusOf(reply.get()) == 401) {
        const bool refreshed = co_await tryRefresh();
        if (!*alive) {
            throw transportClosed();
        }
        if (refreshed) {
            reply.reset();
            request.headers = bearerOnly();
            reply = co_await openReply(network_, request, limit);
        }
    }
    ApiReply answer = co_await finishReply(std::move(reply), limit);
    co_return answer;
}

bool ApiTransport::isSuccess(int status) { return status >= 200 && status <= 299; }

ApiException ApiTransport::errorFor(int status, const QString& reason, const Json& decoded) {
    return apiError(status, reason, decoded, ErrorRule::Plain);
}

// ---------------------------------------------------------------------------------------------------------------
// Streamed lines

// How a streamed reply is read. The reply buffers at most kStreamReadBuffer bytes ahead of the reader, so a
// reply that is larger than it should be costs no more memory than that and one line. Lines that are already
// there are handed out without waiting, but after kLinesPerTurn lines or kTimePerTurn (whichever comes first)
// the reader goes back to the event loop once, so that folding a long reply never freezes the screen or its
// Cancel button.
constexpr qint64 kStreamReadBuffer = 1024 * 1024;
constexpr int kLinesPerTurn = 256;
constexpr milliseconds kTimePerTurn{8};

struct NdjsonStream::State {
    enum class Phase { NotStarted, Reading, Over };

    ApiTransport* client = nullptr;  // only while clientAlive holds
    AliveFlag::Token clientAlive;
    QUrl url;
    QByteArray body;
    Phase phase = Phase::NotStarted;
    ReplyHandle reply;
    // Bytes received and not yet handed out start at `start`; the first `scanned` of them hold no line end.
    // Neither the handing out of a line nor the arrival of a piece moves or searches what was already dealt
    // with, so reading is linear in the size of the reply.
    QByteArray buffer;
    qsizetype start = 0;
    qsizetype scanned = 0;
    bool skipLineFeed = false;  // the last line ended with CR; an LF right after it belongs to that end
    bool waiting = false;
    milliseconds idle{0};  // the client's limit between two lines, read when the stream opened
    int linesThisTurn = 0;
    QElapsedTimer turn;

    void end() {
        phase = Phase::Over;
        reply.reset();
        buffer.clear();
        start = 0;
        scanned = 0;
    }

    qsizetype pending() const { return buffer.size() - start; }

    // Appends what the reply has, at most `limit` bytes. What was handed out goes first: only the unfinished
    // line that is left (within the line limit) is moved.
    void receive(QNetworkReply* from, qint64 limit) {
        if (start > 0) {
            buffer.remove(0, start);
            start = 0;
        }
        buffer.append(from->read(limit));
    }

    // The next complete line in the buffer, without its end; nothing when no line end has arrived yet. Throws
    // ReplyLimitException when the line (finished or not) is longer than a line may be.
    std::optional<QString> takeLine() {
        if (skipLineFeed && pending() > 0) {
            if (buffer[start] == '\n') {
                ++start;
            }
            skipLineFeed = false;
        }
        const char* from = buffer.constData() + start;
        const qsizetype available = pending();
        qsizetype end = -1;
        for (qsizetype i = scanned; i < available; ++i) {
            if (from[i] == '\n' || from[i] == '\r') {
                end = i;
                break;
            }
        }
        if (end < 0) {
            scanned = available;
            if (available > reply_limits::kMaxLineBytes) {
                throw ReplyLimitException(ReplyLimit::lineLength);
            }
            return std::nullopt;
        }
        if (end > reply_limits::kMaxLineBytes) {
            throw ReplyLimitException(ReplyLimit::lineLength);
        }
        const QByteArray line(from, end);
        skipLineFeed = from[end] == '\r';
        start += end + 1;
        scanned = 0;
        return decodeUtf8Strict(line);
    }

    // The unended last line of a reply that has finished.
    std::optional<QString> takeRest() {
        if (pending() > reply_limits::kMaxLineBytes) {
            throw ReplyLimitException(ReplyLimit::lineLength);
        }
        std::optional<QString> last = decodeUtf8Strict(QByteArray(buffer.constData() + start, pending()));
        if (last->isEmpty()) {
            last.reset();
        }
        return last;
    }

    // True when the reader has handed out enough lines without going back to the event loop.
    bool turnIsOver() const { return linesThisTurn >= kLinesPerTurn || turn.elapsed() >= kTimePerTurn.count(); }
    void newTurn() {
        linesThisTurn = 0;
        turn.start();
    }

    static QCoro::Task<void> send(std::shared_ptr<State> self, ApiRequest request, milliseconds limit);
    static QCoro::Task<void> open(std::shared_ptr<State> self);
    static QCoro::Task<std::optional<QString>> next(std::shared_ptr<State> self);
};

// Sends the request and waits for the reply's headers. The reply is held in the state from the start, so a
// cancel() abandons it at once; the caller checks the phase afterwards.
QCoro::Task<void> NdjsonStream::State::send(std::shared_ptr<State> self, ApiRequest request, milliseconds limit) {
    self->reply = startRequest(self->client->network_, request);
    ReplyWait wait(self->reply.get(), Until::Headers, limit);
    if (!co_await wait) {
        throw OfflineException(timeoutText(limit));
    }
    if (self->phase == Phase::Reading) {
        requireHttpAnswer(self->reply.get());
    }
}

QCoro::Task<void> NdjsonStream::State::open(std::shared_ptr<State> self) {
    if (!*self->clientAlive) {
        throw transportClosed();
    }
    ApiTransport* client = self->client;
    const milliseconds limit = client->limits_.request;
    self->idle = client->limits_.streamIdle;
    ApiRequest request;
    request.verb = "POST";
    request.url = self->url;
    request.headers = client->headers(true);
    request.body = self->body;

    co_await send(self, request, limit);
    if (self->phase != Phase::Reading) {
        co_return;
    }
    if (statusOf(self->reply.get()) == 401) {
        if (!*self->clientAlive) {
            throw transportClosed();
        }
        const bool refreshed = co_await client->tryRefresh();
        if (self->phase != Phase::Reading) {
            co_return;
        }
        if (!*self->clientAlive) {
            throw transportClosed();
        }
        if (refreshed) {
            self->reply.reset();
            request.headers = client->headers(true);
            co_await send(self, request, limit);
            if (self->phase != Phase::Reading) {
                co_return;
            }
        }
    }
    const int status = statusOf(self->reply.get());
    if (!ApiTransport::isSuccess(status)) {
        ReplyWait wait(self->reply.get(), Until::Finished, limit);
        if (!co_await wait) {
            throw OfflineException(timeoutText(limit));
        }
        if (self->phase != Phase::Reading) {
            co_return;
        }
        const ApiReply answer = readFinished(self->reply.get());
        throw apiError(answer.status, answer.reason, decodeBody(answer.body), ErrorRule::Streamed);
    }
}

QCoro::Task<std::optional<QString>> NdjsonStream::State::next(std::shared_ptr<State> self) {
    if (self->waiting) {
        throw std::logic_error("NdjsonStream::next() called while another next() waits");
    }
    self->waiting = true;
    try {
        if (self->phase == Phase::NotStarted) {
            self->phase = Phase::Reading;
            co_await open(self);
            if (QNetworkReply* reply = self->reply.get()) {
                reply->setReadBufferSize(kStreamReadBuffer);
            }
            self->newTurn();
        }
        const milliseconds idle = self->idle;
        QDeadlineTimer deadline(idle);
        while (self->phase == Phase::Reading) {
            if (std::optional<QString> line = self->takeLine()) {
                deadline.setRemainingTime(idle);  // an empty line also shows the backend is alive
                if (line->isEmpty()) {
                    continue;
                }
                if (self->turnIsOver()) {
                    auto pause = QCoro::sleepFor(milliseconds(0));
                    co_await pause;
                    self->newTurn();
                    if (self->phase != Phase::Reading) {
                        break;  // cancelled meanwhile
                    }
                }
                ++self->linesThisTurn;
                self->waiting = false;
                co_return line;
            }
            QNetworkReply* reply = self->reply.get();
            if (!reply) {
                break;
            }
            if (reply->bytesAvailable() > 0) {
                self->receive(reply, kStreamReadBuffer);
                continue;
            }
            if (reply->isFinished()) {
                requireHttpAnswer(reply);
                std::optional<QString> last = self->takeRest();
                self->end();
                self->waiting = false;
                co_return last;
            }
            const milliseconds remaining = std::chrono::duration_cast<milliseconds>(deadline.remainingTimeAsDuration());
            ReplyWait wait(reply, Until::Data, remaining);
            if (!co_await wait) {
                throw OfflineException(QStringLiteral("No line within %1 ms").arg(idle.count()));
            }
            self->newTurn();
        }
    } catch (...) {
        self->end();
        self->waiting = false;
        throw;
    }
    self->end();
    self->waiting = false;
    co_return std::nullopt;
}

NdjsonStream::NdjsonStream(std::shared_ptr<State> state) : state_(std::move(state)) {}

NdjsonStream& NdjsonStream::operator=(NdjsonStream&& other) noexcept {
    if (this != &other) {
        cancel();
        state_ = std::move(other.state_);
    }
    return *this;
}

NdjsonStream::~NdjsonStream() { cancel(); }

QCoro::Task<std::optional<QString>> NdjsonStream::next() {
    if (!state_) {
        return []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }();
    }
    return State::next(state_);
}

void NdjsonStream::cancel() {
    if (state_) {
        state_->end();
    }
}

NdjsonStream ApiTransport::postNdjsonStream(QString path, Json body) {
    auto state = std::make_shared<NdjsonStream::State>();
    state->client = this;
    state->clientAlive = alive_.token();
    state->url = urlFor(path);
    state->body = QByteArray::fromStdString(body.dump());
    return NdjsonStream(std::move(state));
}

}  // namespace tovaka
