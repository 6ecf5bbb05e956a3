/*
 * Runs a server program as a child process and follows its standard output. start() reads the port
 * from the first line, then probes it with a request before reporting success. Later output passes
 * through collect(), which turns raw bytes into the lines that lines() and waitForLine() look at.
 * A failed start goes through fail(), which keeps the reason and stops the child.
 */
#include "common/ServerProcess.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <csignal>
#include <sys/resource.h>

ServerProcess::~ServerProcess()
{
    stop();
}

bool ServerProcess::fail(const QString& why)
{
    failure = why;
    stop();
    return false;
}

void ServerProcess::limitFileSize(qint64 bytes)
{
    // Runs in the child before the program is loaded, so the test's own process keeps its limits.
    // An ignored signal stays ignored across exec.
    process.setChildProcessModifier([bytes] {
        const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
        setrlimit(RLIMIT_FSIZE, &limit);
        // A write past the limit fails with EFBIG instead of killing the program.
        std::signal(SIGXFSZ, SIG_IGN);
    });
}

bool ServerProcess::start(const QString& program, const QStringList& arguments)
{
    if (program.isEmpty())
        return fail(QStringLiteral("No server program was built"));
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    if (!process.waitForStarted(5000))
        return fail(process.errorString());

    const QDeadlineTimer deadline(10000);
    // Ends at the first whole line, after ten seconds, or when the program exits early.
    while (output.isEmpty() && !deadline.hasExpired() && isRunning()) {
        process.waitForReadyRead(100);
        collect();
    }
    static const QRegularExpression address(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)/"));
    const QRegularExpressionMatch match =
        output.isEmpty() ? QRegularExpressionMatch() : address.match(output.first());
    if (!match.hasMatch())
        return fail(QStringLiteral("%1 did not say where it listens").arg(program));
    serverPort = match.captured(1).toInt();
    // Drops the address, leaving request lines only. The probe below can add one: with
    // --trickle-headers, "HEAD / HTTP/1.0 trickled".
    output.removeFirst();

    // It answers once a plain HEAD request gets a status line back.
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(serverPort));
    bool answered = false;
    if (socket.waitForConnected(5000)) {
        socket.write("HEAD / HTTP/1.0\r\n\r\n");
        const QDeadlineTimer wait(5000);
        // Passing the remaining time keeps the wait to five seconds in all, however many pieces
        // the reply arrives in.
        while (!socket.canReadLine() && socket.waitForReadyRead(int(wait.remainingTime()))) {
        }
        answered = socket.canReadLine() && socket.readLine().startsWith("HTTP/1.");
    }
    if (!answered)
        return fail(QStringLiteral("%1 does not answer").arg(program));
    return true;
}

void ServerProcess::stop()
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

QUrl ServerProcess::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort).arg(path));
}

void ServerProcess::collect()
{
    pendingOutput += process.readAllStandardOutput();
    // A read may end in mid-line: "GET /a 20" stays pending until "0\n" arrives, then becomes one
    // line.
    for (qsizetype end; (end = pendingOutput.indexOf('\n')) >= 0;) {
        output << QString::fromUtf8(pendingOutput.left(end));
        pendingOutput.remove(0, end + 1);
    }
}

QStringList ServerProcess::lines()
{
    process.waitForReadyRead(0);
    collect();
    return output;
}

bool ServerProcess::waitForLine(const QString& fragment, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    for (;;) {
        collect();
        for (const QString& line : std::as_const(output))
            if (line.contains(fragment))
                return true;
        // Tested after the search, so output collected from a program that has just exited still
        // counts.
        if (deadline.hasExpired() || !isRunning())
            return false;
        process.waitForReadyRead(50);
    }
}

int ServerProcess::unusedPort()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port.
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}
