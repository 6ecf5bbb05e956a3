#include "common/QuestServerProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>

QuestServerProcess::QuestServerProcess(QString root)
    : rootPath(root.isEmpty() ? temporary.path() : std::move(root))
{
}

QuestServerProcess::~QuestServerProcess()
{
    stop();
}

QString QuestServerProcess::program()
{
#ifdef LARKWAY_QUEST_SERVER
    return QStringLiteral(LARKWAY_QUEST_SERVER);
#else
    return {};
#endif
}

bool QuestServerProcess::start()
{
    if (program().isEmpty()) {
        failure = QStringLiteral("The quest server was not built");
        return false;
    }
    process.setProgram(program());
    process.setArguments(
        {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--root"), rootPath});
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    if (!process.waitForStarted(5000)) {
        failure = process.errorString();
        return false;
    }
    // The first line names the port it bound.
    static const QRegularExpression address(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)/"));
    const QDeadlineTimer deadline(10000);
    while (lines.isEmpty() && !deadline.hasExpired() && isRunning()) {
        process.waitForReadyRead(100);
        collect();
    }
    const QRegularExpressionMatch match =
        lines.isEmpty() ? QRegularExpressionMatch() : address.match(lines.first());
    if (!match.hasMatch()) {
        failure = QStringLiteral("The quest server did not say where it listens");
        stop();
        return false;
    }
    serverPort = match.captured(1).toInt();
    lines.removeFirst();

    // It answers once a plain HEAD request gets a status line back.
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(serverPort));
    bool answered = false;
    if (socket.waitForConnected(5000)) {
        socket.write("HEAD / HTTP/1.0\r\n\r\n");
        const QDeadlineTimer wait(5000);
        while (!socket.canReadLine() && socket.waitForReadyRead(int(wait.remainingTime()))) {
        }
        answered = socket.canReadLine() && socket.readLine().startsWith("HTTP/1.");
    }
    if (!answered) {
        failure = QStringLiteral("The quest server does not answer");
        stop();
        return false;
    }
    return true;
}

void QuestServerProcess::stop()
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

QUrl QuestServerProcess::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(serverPort));
}

bool QuestServerProcess::writeFeed(const QString& eventId, const QByteArray& xml) const
{
    const QString folder = rootPath + QStringLiteral("/events/") + eventId;
    QFile file(folder + QStringLiteral("/feed.xml"));
    return QDir().mkpath(folder) && file.open(QIODevice::WriteOnly) &&
           file.write(xml) == xml.size();
}

bool QuestServerProcess::writeLogo(const QString& name, const QByteArray& bytes) const
{
    const QString folder = rootPath + QStringLiteral("/logos");
    QFile file(folder + QLatin1Char('/') + name);
    return QDir().mkpath(folder) && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size();
}

void QuestServerProcess::collect()
{
    pendingOutput += process.readAllStandardOutput();
    for (qsizetype end; (end = pendingOutput.indexOf('\n')) >= 0;) {
        lines << QString::fromUtf8(pendingOutput.left(end));
        pendingOutput.remove(0, end + 1);
    }
}

QStringList QuestServerProcess::requests()
{
    process.waitForReadyRead(0);
    collect();
    return lines;
}

bool QuestServerProcess::waitForRequest(const QString& fragment, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    for (;;) {
        collect();
        for (const QString& line : std::as_const(lines))
            if (line.contains(fragment))
                return true;
        if (deadline.hasExpired() || !isRunning())
            return false;
        process.waitForReadyRead(50);
    }
}
