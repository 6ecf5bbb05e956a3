#pragma once

#include <QProcess>
#include <QStringList>
#include <QUrl>

// A loopback server program run for a test. The program prints its address
// (http://127.0.0.1:PORT/ or https://...) on its first line, then one line per request, until
// stopped.
class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts `program` and waits until it answers; on failure error() says why.
    bool start(const QString& program, const QStringList& arguments);
    void stop();
    bool isRunning() const { return process.state() == QProcess::Running; }
    qint64 processId() const { return process.processId(); }
    // Files the program writes stop growing at `bytes` (as on a full disk); set before start().
    void limitFileSize(qint64 bytes);

    int port() const { return serverPort; }
    QUrl url(const QString& path = QStringLiteral("/")) const;
    QString error() const { return failure; }
    // A loopback port nothing listens on.
    static int unusedPort();

    // The lines printed after the address so far.
    QStringList lines();
    // Waits until a printed line contains `fragment`.
    bool waitForLine(const QString& fragment, int milliseconds = 5000);

private:
    void collect();
    bool fail(const QString& why);

    QProcess process;
    QByteArray pendingOutput;
    QStringList output;
    int serverPort = 0;
    QString scheme = QStringLiteral("http");
    QString failure;
};

// The test server that answers the way a quest server never should (tests/helpers).
class OddHttpServer : public ServerProcess {
public:
    // `--trickle-headers` makes it send every status line and header one byte a second.
    bool start([[maybe_unused]] const QStringList& arguments = {})
    {
#ifdef LARKWAY_ODD_HTTP_SERVER
        return ServerProcess::start(QStringLiteral(LARKWAY_ODD_HTTP_SERVER), arguments);
#else
        return false;
#endif
    }
};
