#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

// The built quest server (tools/quest-server), run for a test on a free 127.0.0.1 port over a
// folder of its own: events/E/feed.xml, logos/NAME, uploads/E/C/T.jpg.
class QuestServerProcess {
public:
    // Serves `root`; none means a fresh temp folder that lives as long as this object.
    explicit QuestServerProcess(QString root = {});
    ~QuestServerProcess();
    QuestServerProcess(const QuestServerProcess&) = delete;
    QuestServerProcess& operator=(const QuestServerProcess&) = delete;

    // Starts the server and waits until it answers; on failure error() says why.
    bool start();
    void stop();
    bool isRunning() const { return process.state() == QProcess::Running; }

    int port() const { return serverPort; }
    QUrl baseUrl() const; // http://127.0.0.1:PORT/
    QString root() const { return rootPath; }
    QString error() const { return failure; }

    // What the server answers with.
    bool writeFeed(const QString& eventId, const QByteArray& xml) const;
    bool writeLogo(const QString& name, const QByteArray& bytes) const;
    QString uploadsPath() const { return rootPath + QStringLiteral("/uploads"); }

    // The request lines logged so far, e.g. "GET /QuestLogos/a.png 200 1234".
    QStringList requests();
    // Waits until a logged request line contains `fragment`.
    bool waitForRequest(const QString& fragment, int milliseconds = 5000);

    static QString program();

private:
    void collect();

    QTemporaryDir temporary;
    QString rootPath;
    QProcess process;
    QByteArray pendingOutput;
    QStringList lines;
    int serverPort = 0;
    QString failure;
};
