#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace tovaka {

using FakeHttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct FakeHttpRequest {
    QByteArray method;
    QString target;  // path with query, as sent
    FakeHttpHeaders headers;
    QByteArray body;

    QString path() const;  // without the query
    QUrlQuery query() const;
    QByteArray header(const QByteArray& name) const;  // case-insensitive; empty when absent
};

class FakeHttpStream;

struct FakeHttpResponse {
    int status = 200;
    FakeHttpHeaders headers;
    QByteArray body;
    // When set, the body is sent with chunked transfer encoding as the stream is written, and `body` is unused.
    std::shared_ptr<FakeHttpStream> stream = nullptr;
    // When set, the connection is dropped without an answer (the client sees the backend as unreachable).
    bool dropConnection = false;

    static FakeHttpResponse json(int status, const QByteArray& body);
    static FakeHttpResponse text(int status, const QByteArray& body);
    static FakeHttpResponse streamed(int status, const QByteArray& contentType, std::shared_ptr<FakeHttpStream> stream);
    static FakeHttpResponse dropped();
};

// The body of a streamed response, written while the client is already reading. Chunks written before the
// response goes out wait and are sent with it. The status line and headers go out at once.
class FakeHttpStream {
public:
    FakeHttpStream() = default;
    FakeHttpStream(const FakeHttpStream&) = delete;
    FakeHttpStream& operator=(const FakeHttpStream&) = delete;

    static std::shared_ptr<FakeHttpStream> create() { return std::make_shared<FakeHttpStream>(); }

    // One chunk; ignored when empty or once the stream is closed.
    void write(const QByteArray& data);
    // Ends the body properly.
    void finish();
    // Drops the connection without ending the body.
    void abort();

    // False after finish(), abort() or when the client went away.
    bool isOpen() const { return state_ == State::Open; }
    bool clientGone() const { return state_ == State::ClientGone; }

private:
    friend class FakeHttpServer;
    enum class State { Open, Finished, Aborted, ClientGone };

    // Called by the connection that sends this stream.
    void attach(std::function<void(const QByteArray&)> writeChunk, std::function<void(bool finished)> close);
    void detachClientGone();

    State state_ = State::Open;
    QList<QByteArray> pending_;
    std::function<void(const QByteArray&)> writeChunk_;
    std::function<void(bool)> close_;
};

using FakeHttpHandler = std::function<FakeHttpResponse(const FakeHttpRequest&)>;

// A small HTTP/1.1 server on 127.0.0.1 (random port) for tests. Handlers are matched by method and path:
// exact paths first, then the longest registered prefix; unmatched requests get 404. Every request is
// recorded before its handler runs. Bodies are read by Content-Length; connections stay open unless the
// client asks to close.
class FakeHttpServer : public QObject {
    Q_OBJECT
public:
    explicit FakeHttpServer(QObject* parent = nullptr);
    ~FakeHttpServer() override;

    // Listens on 127.0.0.1 at `port` instead (0 = any free port). False when the port cannot be taken.
    bool listenOn(quint16 port);

    bool isListening() const;
    quint16 port() const;
    QUrl baseUrl() const;  // "http://127.0.0.1:<port>"

    // Registering the same method and path again replaces the handler. Method "*" matches any method.
    void route(const QByteArray& method, const QString& path, FakeHttpHandler handler);
    void routePrefix(const QByteArray& method, const QString& prefix, FakeHttpHandler handler);
    void setFallback(FakeHttpHandler handler);

    QList<FakeHttpRequest> requests() const { return requests_; }
    int requestCount() const { return requests_.size(); }
    void clearRequests() { requests_.clear(); }
    // Spins the event loop until at least `count` requests arrived; false on timeout.
    bool waitForRequests(int count, int timeoutMs = 5000);

signals:
    void requestReceived(const tovaka::FakeHttpRequest& request);

private:
    struct Route {
        QByteArray method;
        QString path;
        bool prefix;
        FakeHttpHandler handler;
    };
    class Connection;

    void onNewConnection();
    // Called by a connection for each complete request; the response is written back by the connection.
    FakeHttpResponse dispatch(const FakeHttpRequest& request);

    QTcpServer* server_;
    std::vector<Route> routes_;
    FakeHttpHandler fallback_;
    QList<FakeHttpRequest> requests_;
};

}  // namespace tovaka
