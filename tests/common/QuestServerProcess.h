#pragma once

#include <QTemporaryDir>

#include "common/ServerProcess.h"

// The built quest server (tools/quest-server), run for a test on a free 127.0.0.1 port over a
// folder of its own: events/E/feed.xml, logos/NAME, uploads/E/T/C.jpg.
class QuestServerProcess {
public:
    // Serves `root`; none means a fresh temp folder that lives as long as this object.
    explicit QuestServerProcess(QString root = {});

    // Starts the server (with more `options`, e.g. --tls-cert) and waits until it answers; on
    // failure error() says why.
    bool start(const QStringList& options = {});
    void stop() { server.stop(); }
    bool isRunning() const { return server.isRunning(); }
    qint64 processId() const { return server.processId(); }
    void limitFileSize(qint64 bytes) { server.limitFileSize(bytes); }

    int port() const { return server.port(); }
    QUrl baseUrl() const { return server.url(); } // http://127.0.0.1:PORT/
    QString root() const { return rootPath; }
    QString error() const { return server.error(); }

    // What the server answers with.
    bool writeFeed(const QString& eventId, const QByteArray& xml) const;
    bool writeLogo(const QString& name, const QByteArray& bytes) const;
    QString uploadsPath() const { return rootPath + QStringLiteral("/uploads"); }

    // The request lines logged so far, e.g. "GET /QuestLogos/a.png 200 1234".
    QStringList requests() { return server.lines(); }
    ServerProcess& process() { return server; }
    // Waits until a logged request line contains `fragment`.
    bool waitForRequest(const QString& fragment, int milliseconds = 5000)
    {
        return server.waitForLine(fragment, milliseconds);
    }

    static QString program();

private:
    QTemporaryDir temporary;
    QString rootPath;
    ServerProcess server;
};
