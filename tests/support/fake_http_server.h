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

struct FakeHttpResponse {
    int status = 200;
    FakeHttpHeaders headers;
    QByteArray body;

    static FakeHttpResponse json(int status, const QByteArray& body);
    static FakeHttpResponse text(int status, const QByteArray& body);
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
