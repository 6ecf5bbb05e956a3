#pragma once

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

// Helpers shared by the fuzz targets. A broken invariant aborts, so libFuzzer keeps the input and
// a replay of it fails.

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

// The Qt application the store, preferences and images expect; made once per process.
inline void fuzzApplication()
{
    static int argc = 1;
    static char name[] = "larkway-fuzz";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        // The console lines of millions of inputs would only slow the run.
        qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false;*.warning=false");
        static QCoreApplication app(argc, argv);
    }
}

// A server on loopback, in this process, that answers every request with an empty 200: enough
// for the reachability probe, and the downloads that follow find nothing to store. It is served
// while a synchronous request waits, as that wait runs the event loop.
class LoopbackOk : public QObject {
public:
    LoopbackOk()
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    QByteArray request = socket->property("request").toByteArray();
                    request += socket->readAll();
                    socket->setProperty("request", request);
                    if (!request.contains("\r\n\r\n"))
                        return;
                    socket->write(
                        "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QUrl url() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()));
    }

private:
    QTcpServer server;
};
