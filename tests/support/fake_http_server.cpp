/*
 * A small HTTP/1.x server on localhost for tests. The server wraps each accepted socket in a
 * Connection, which buffers bytes, parses complete requests one at a time and hands each to
 * dispatch(). dispatch records the request and picks an exact route, then the longest prefix
 * route, then the fallback, then a JSON 404. Plain responses are written with a Content-Length.
 * Streamed ones go out chunked through a FakeHttpStream, which holds writes until the connection
 * attaches and reports when it finishes or aborts. While a stream is open, the connection parses
 * no further requests.
 */
#include "support/fake_http_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <utility>

namespace tovaka {

namespace {

// A buffer longer than this without the blank line that ends the headers is answered 431 and
// closed.
constexpr qsizetype kMaxHeaderBytes = 64 * 1024;

// Runs the event loop until `holds()` or until `timeoutMs` have passed. The stand-in program has no Qt Test, so this
// is our own: it never spins when the condition already holds, and looks at it again after every pass of events.
template <typename Condition>
bool processEventsUntil(Condition holds, int timeoutMs) {
    if (holds()) return true;
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Deferred deletes, such as deleteLater on a disconnected socket, are carried out during
        // the wait as well.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (holds()) return true;
        const qint64 remaining = deadline.remainingTime();
        // Each pass sleeps at most 10 ms, or less near the deadline, so the loop does not
        // busy-spin.
        if (remaining > 0) QThread::msleep(static_cast<unsigned long>(qMin<qint64>(10, remaining)));
    } while (!deadline.hasExpired());
    // A final check after expiry lets a condition met in the last pass still count.
    return holds();
}

QByteArray reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 202:
            return "Accepted";
        case 204:
            return "No Content";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 409:
            return "Conflict";
        case 413:
            return "Payload Too Large";
        case 422:
            return "Unprocessable Entity";
        case 426:
            return "Upgrade Required";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        default:
            // Unlisted codes get a generic phrase, so the status line stays well-formed.
            return "Status";
    }
}

QByteArray findHeader(const FakeHttpHeaders& headers, const QByteArray& name) {
    for (const auto& [key, value] : headers) {
        // The first match wins, and an absent header gives an empty value, so an empty header and
        // a missing one look alike.
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

bool hasHeader(const FakeHttpHeaders& headers, const QByteArray& name) {
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

QString FakeHttpRequest::path() const {
    const qsizetype q = target.indexOf(QLatin1Char('?'));
    // For example, "/sync/builtin-boards?language=en" gives "/sync/builtin-boards".
    return q < 0 ? target : target.left(q);
}

QUrlQuery FakeHttpRequest::query() const {
    const qsizetype q = target.indexOf(QLatin1Char('?'));
    return q < 0 ? QUrlQuery() : QUrlQuery(target.mid(q + 1));
}

QByteArray FakeHttpRequest::header(const QByteArray& name) const { return findHeader(headers, name); }

FakeHttpResponse FakeHttpResponse::json(int status, const QByteArray& body) {
    return {status, {{"Content-Type", "application/json"}}, body};
}

FakeHttpResponse FakeHttpResponse::text(int status, const QByteArray& body) {
    return {status, {{"Content-Type", "text/plain; charset=utf-8"}}, body};
}

FakeHttpResponse FakeHttpResponse::streamed(int status, const QByteArray& contentType,
                                            std::shared_ptr<FakeHttpStream> stream) {
    return {status, {{"Content-Type", contentType}}, {}, std::move(stream)};
}

FakeHttpResponse FakeHttpResponse::dropped() {
    FakeHttpResponse response;
    response.dropConnection = true;
    return response;
}

void FakeHttpStream::write(const QByteArray& data) {
    // Writes after finish, abort or client loss are ignored. Empty data is dropped too, because an
    // empty chunk would be sent as the "0" chunk that ends the body.
    if (state_ != State::Open || data.isEmpty()) {
        return;
    }
    if (writeChunk_) {
        writeChunk_(data);
    } else {
        // Data written before the connection attaches waits here and is flushed in order by
        // attach().
        pending_.append(data);
    }
}

void FakeHttpStream::finish() {
    if (state_ != State::Open) {
        return;
    }
    state_ = State::Finished;
    if (close_) {
        // The call ends in endStream, which detaches the stream and clears close_; the copy keeps
        // the function alive while it runs.
        const auto close = close_;  // the connection detaches this stream while it runs
        close(true);
    }
}

void FakeHttpStream::abort() {
    if (state_ != State::Open) {
        return;
    }
    state_ = State::Aborted;
    if (close_) {
        const auto close = close_;
        close(false);
    }
}

void FakeHttpStream::attach(std::function<void(const QByteArray&)> writeChunk, std::function<void(bool)> close) {
    writeChunk_ = std::move(writeChunk);
    close_ = std::move(close);
    for (const QByteArray& chunk : std::exchange(pending_, {})) {
        writeChunk_(chunk);
    }
    // A stream that finished or aborted before attaching closes right after its buffered chunks
    // are flushed; only Finished counts as a clean end.
    if (state_ != State::Open) {
        const auto finish = close_;
        finish(state_ == State::Finished);
    }
}

void FakeHttpStream::detachClientGone() {
    writeChunk_ = nullptr;
    close_ = nullptr;
    // Only an open stream becomes ClientGone; a finished or aborted state is kept.
    if (state_ == State::Open) {
        state_ = State::ClientGone;
    }
}

// One accepted socket: parses requests as they arrive (several may be pipelined) and writes the answers.
// Plain responses are written by writeResponse(); streamed ones by startStream(), which holds back the
// following requests of the connection until the stream is closed.
class FakeHttpServer::Connection : public QObject {
public:
    // The connection is a child of the socket, so the deleteLater on disconnect deletes both.
    Connection(FakeHttpServer* owner, QTcpSocket* socket) : QObject(socket), owner_(owner), socket_(socket) {
        connect(socket_, &QTcpSocket::readyRead, this, &Connection::onReadyRead);
        connect(socket_, &QTcpSocket::disconnected, socket_, &QObject::deleteLater);
    }

    ~Connection() override {
        // The producer may still hold the stream, so its callbacks into this destroyed connection
        // are cut here.
        if (stream_) {
            stream_->detachClientGone();
        }
    }

private:
    void onReadyRead() {
        buffer_.append(socket_->readAll());
        parseBuffered();
    }

    void parseBuffered() {
        // The loop stops when the connection is closing, when a stream holds it, or when parseOne
        // needs more bytes.
        while (!closing_ && !stream_ && parseOne()) {
        }
    }

    // Handles one complete request from the buffer; false when more bytes are needed.
    bool parseOne() {
        const qsizetype headerEnd = buffer_.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            if (buffer_.size() > kMaxHeaderBytes) {
                fail(431);
            }
            return false;
        }
        // Lines are split on '\n' and trimmed, which removes the trailing '\r'.
        const QList<QByteArray> lines = buffer_.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        // "GET /x HTTP/1.1" splits into three parts; a target containing spaces, or a version
        // other than HTTP/1.x, gets 400 and the connection is closed.
        if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
            fail(400);
            return false;
        }
        FakeHttpRequest request;
        request.method = requestLine[0];
        request.target = QString::fromUtf8(requestLine[1]);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) {
                fail(400);
                return false;
            }
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        if (hasHeader(request.headers, "Transfer-Encoding")) {
            fail(501);  // chunked request bodies are not needed by any client under test
            return false;
        }
        bool ok = true;
        const QByteArray lengthText = request.header("Content-Length");
        // Without a Content-Length the body is empty; a non-number or a negative value gets 400.
        const qsizetype length = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&ok);
        if (!ok || length < 0) {
            fail(400);
            return false;
        }
        const qsizetype bodyStart = headerEnd + 4;
        // Nothing has been consumed yet, so the whole request is parsed again once more bytes
        // arrive.
        if (buffer_.size() < bodyStart + length) {
            return false;
        }
        request.body = buffer_.mid(bodyStart, length);
        // The consumed bytes are removed, so the next pipelined request starts at the front of the
        // buffer.
        buffer_.remove(0, bodyStart + length);

        const QByteArray connection = request.header("Connection").toLower();
        const bool http10 = requestLine[2] == "HTTP/1.0";
        // HTTP/1.0 closes unless keep-alive is asked for; HTTP/1.1 stays open unless close is
        // asked for. The value is lowercased, so "Keep-Alive" also counts.
        const bool keepAlive = http10 ? connection.contains("keep-alive") : !connection.contains("close");

        const FakeHttpResponse response = owner_->dispatch(request);
        if (response.dropConnection) {
            closing_ = true;
            // The socket is reset without any reply, and closing_ stops further parsing.
            socket_->abort();
            return false;
        }
        // HEAD never streams; it gets the plain headers without a body.
        if (response.stream && request.method != "HEAD") {
            startStream(response, !keepAlive);
        } else {
            writeResponse(response, request.method != "HEAD", !keepAlive);
        }
        // Returning true lets parseBuffered go on with the next pipelined request, unless a stream
        // or a close has just started.
        return true;
    }

    void startStream(const FakeHttpResponse& response, bool close) {
        QByteArray out =
            "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
        for (const auto& [name, value] : response.headers) {
            // Content-Length is left out because chunked framing replaces it.
            if (name.compare("Content-Length", Qt::CaseInsensitive) != 0) {
                out += name + ": " + value + "\r\n";
            }
        }
        out += "Transfer-Encoding: chunked\r\n";
        if (close) {
            out += "Connection: close\r\n";
        }
        out += "\r\n";
        socket_->write(out);
        socket_->flush();

        stream_ = response.stream;
        closeAfterStream_ = close;
        // attach() may flush pending chunks and even call endStream at once, so stream_ and
        // closeAfterStream_ must be set before it.
        stream_->attach(
            [this](const QByteArray& chunk) {
                // The size is in hex; a 26-byte chunk is framed as "1a\r\n", the data, then
                // "\r\n".
                socket_->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
                socket_->flush();
            },
            [this](bool finished) { endStream(finished); });
    }

    // Called by the stream (maybe from within attach()); later requests of this connection go on afterwards.
    void endStream(bool finished) {
        stream_->detachClientGone();
        stream_.reset();
        // An aborted stream resets the socket without the final chunk, so the client sees a
        // truncated body.
        if (!finished) {
            closing_ = true;
            socket_->abort();
            return;
        }
        socket_->write("0\r\n\r\n");
        socket_->flush();
        if (closeAfterStream_) {
            closing_ = true;
            socket_->disconnectFromHost();
            return;
        }
        // Requests that arrived meanwhile are handled once the current call stack has unwound.
        QMetaObject::invokeMethod(this, &Connection::parseBuffered, Qt::QueuedConnection);
    }

    void writeResponse(const FakeHttpResponse& response, bool withBody, bool close) {
        QByteArray out =
            "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
        for (const auto& [name, value] : response.headers) {
            out += name + ": " + value + "\r\n";
        }
        // A Content-Length set by the handler is kept; otherwise it comes from the body, even for
        // HEAD, where the body itself is left out.
        if (!hasHeader(response.headers, "Content-Length")) {
            out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        }
        if (close) {
            out += "Connection: close\r\n";
        }
        out += "\r\n";
        if (withBody) {
            out += response.body;
        }
        socket_->write(out);
        // disconnectFromHost lets pending bytes be written before the socket closes.
        if (close) {
            closing_ = true;
            socket_->disconnectFromHost();
        }
    }

    // Protocol errors always close the connection, since the rest of the buffer can no longer be
    // framed.
    void fail(int status) { writeResponse(FakeHttpResponse::text(status, reasonPhrase(status)), true, true); }

    FakeHttpServer* owner_;
    QTcpSocket* socket_;
    QByteArray buffer_;
    bool closing_ = false;
    std::shared_ptr<FakeHttpStream> stream_;
    bool closeAfterStream_ = false;
};

FakeHttpServer::FakeHttpServer(QObject* parent) : QObject(parent), server_(new QTcpServer(this)) {
    connect(server_, &QTcpServer::newConnection, this, &FakeHttpServer::onNewConnection);
    // The server starts listening at once on a free localhost port chosen by the system; listenOn
    // moves it to a fixed port.
    server_->listen(QHostAddress::LocalHost, 0);
}

FakeHttpServer::~FakeHttpServer() = default;

bool FakeHttpServer::listenOn(quint16 port) {
    // The server is closed first because QTcpServer refuses to listen while it is already
    // listening.
    server_->close();
    return server_->listen(QHostAddress::LocalHost, port);
}

bool FakeHttpServer::isListening() const { return server_->isListening(); }

quint16 FakeHttpServer::port() const { return server_->serverPort(); }

QUrl FakeHttpServer::baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port())); }

void FakeHttpServer::route(const QByteArray& method, const QString& path, FakeHttpHandler handler) {
    // Registering the same method and path again replaces the old handler; exact and prefix routes
    // are replaced separately.
    std::erase_if(routes_, [&](const Route& r) { return !r.prefix && r.method == method && r.path == path; });
    routes_.push_back({method, path, false, std::move(handler)});
}

void FakeHttpServer::routePrefix(const QByteArray& method, const QString& prefix, FakeHttpHandler handler) {
    std::erase_if(routes_, [&](const Route& r) { return r.prefix && r.method == method && r.path == prefix; });
    routes_.push_back({method, prefix, true, std::move(handler)});
}

void FakeHttpServer::setFallback(FakeHttpHandler handler) { fallback_ = std::move(handler); }

bool FakeHttpServer::waitForRequests(int count, int timeoutMs) {
    // All requests since the server started are counted, so after three requests
    // waitForRequests(3) returns at once.
    return processEventsUntil([&] { return requests_.size() >= count; }, timeoutMs);
}

void FakeHttpServer::onNewConnection() {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        new Connection(this, socket);
    }
}

FakeHttpResponse FakeHttpServer::dispatch(const FakeHttpRequest& request) {
    // Every request is recorded before routing, including those that no route handles.
    requests_.append(request);
    emit requestReceived(request);

    const QString path = request.path();
    // A route with method "*" matches any method.
    const auto methodMatches = [&](const Route& r) { return r.method == "*" || r.method == request.method; };
    const Route* best = nullptr;
    for (const Route& r : routes_) {
        if (!r.prefix && r.path == path && methodMatches(r)) {
            best = &r;
            break;
        }
    }
    if (!best) {
        for (const Route& r : routes_) {
            // The longest matching prefix wins: for "/sync/boards/7", "/sync/boards/" beats
            // "/sync/". On a tie, the earlier route stays.
            if (r.prefix && path.startsWith(r.path) && methodMatches(r) &&
                (!best || r.path.size() > best->path.size())) {
                best = &r;
            }
        }
    }
    if (best) {
        // The handler is copied because a handler may call route() and change routes_, which would
        // leave `best` dangling.
        const FakeHttpHandler handler = best->handler;  // a handler may register routes
        return handler(request);
    }
    if (fallback_) {
        return fallback_(request);
    }
    return FakeHttpResponse::json(404, R"({"error":"not_found"})");
}

}  // namespace tovaka
