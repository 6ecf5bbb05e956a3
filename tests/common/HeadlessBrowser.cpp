/*
 * Runs Chromium without a window and talks to it in DevTools protocol messages over two pipes,
 * each message being JSON ended by a zero byte. start() has to come first, then open(), whose
 * session id call() puts into later messages so that they reach the page. evaluate(), waitFor()
 * and screenshot() go through call(), which blocks until the answer with its id arrives, the pipe
 * fails or time runs out.
 */
#include "common/HeadlessBrowser.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// The child's end of a pipe as descriptor `target`, without close-on-exec.
void place(int from, int target)
{
    // dup2() leaves close-on-exec off on the copy but does nothing at all when both numbers are
    // equal, so then the flag has to be cleared by hand.
    if (from == target)
        fcntl(target, F_SETFD, 0);
    else
        dup2(from, target);
}

} // namespace

HeadlessBrowser::~HeadlessBrowser()
{
    if (toBrowser >= 0)
        ::close(toBrowser);
    if (fromBrowser >= 0)
        ::close(fromBrowser);
    // A polite request gets three seconds before the kill, and the last wait collects the ended
    // process.
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
}

QString HeadlessBrowser::program()
{
    for (const char* name : {"chromium", "chromium-browser"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

bool HeadlessBrowser::fail(const QString& why)
{
    // Later errors do not replace the first, which is nearest the cause. The constant false lets
    // callers write `return fail(...)`.
    if (failure.isEmpty())
        failure = why;
    return false;
}

bool HeadlessBrowser::start()
{
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        return fail(QStringLiteral("no pipes"));
    // Far from 3 and 4, so placing one cannot overwrite the other.
    const int childIn = fcntl(in[0], F_DUPFD_CLOEXEC, 20);
    const int childOut = fcntl(out[1], F_DUPFD_CLOEXEC, 20);
    ::close(in[0]);
    ::close(out[1]);
    toBrowser = in[1];
    fromBrowser = out[0];
    // Runs in the child between fork and exec. Chromium reads commands from descriptor 3 and
    // writes answers to 4.
    process.setChildProcessModifier([childIn, childOut] {
        place(childIn, 3);
        place(childOut, 4);
    });
    // It talks of D-Bus and GPUs at length; only the pipe matters.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QStringList arguments{"--headless",
                          "--no-sandbox", // tests may run as root
                          "--disable-gpu",
                          "--no-first-run",
                          "--no-default-browser-check",
                          "--disable-extensions",
                          "--disable-background-networking",
                          "--remote-debugging-pipe",
                          "--user-data-dir=" + profile.path(),
                          "about:blank"};
    process.start(program(), arguments);
    // Once the child has its own copies, the parent drops these two. While it held the writing
    // end, read() would not report the end after the browser quits.
    const bool started = process.waitForStarted(10000);
    ::close(childIn);
    ::close(childOut);
    if (!started)
        return fail(process.errorString());
    return true;
}

QJsonObject HeadlessBrowser::call(const QString& method, const QJsonObject& params)
{
    const int id = ++nextId;
    QJsonObject message{{"id", id}, {"method", method}, {"params", params}};
    if (!session.isEmpty())
        message.insert("sessionId", session);
    QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact);
    bytes += '\0';
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t n =
            ::write(toBrowser, bytes.constData() + written, size_t(bytes.size() - written));
        if (n <= 0) {
            fail(QStringLiteral("the browser's pipe closed"));
            return {};
        }
        written += n;
    }
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        // One read may bring several messages or half of one; complete ones are taken off the
        // front, and a partial tail stays in `pending` for the next round or call.
        for (qsizetype end; (end = pending.indexOf('\0')) >= 0;) {
            const QJsonObject answer = QJsonDocument::fromJson(pending.left(end)).object();
            pending.remove(0, end + 1);
            if (answer.value("id").toInt() != id)
                continue; // an event, or an older answer
            // An error answer has no `result`, so the caller gets an empty object besides the
            // recorded failure.
            if (answer.contains("error"))
                fail(method + ": " + QJsonDocument(answer.value("error").toObject()).toJson());
            return answer.value("result").toObject();
        }
        pollfd wait{fromBrowser, POLLIN, 0};
        if (poll(&wait, 1, int(std::min<qint64>(deadline.remainingTime(), 500))) > 0) {
            char buffer[65536];
            const ssize_t n = ::read(fromBrowser, buffer, sizeof buffer);
            if (n <= 0) {
                fail(QStringLiteral("the browser ended"));
                return {};
            }
            pending.append(buffer, n);
        }
    }
    fail(method + QStringLiteral(": no answer"));
    return {};
}

bool HeadlessBrowser::open(const QUrl& url)
{
    const QString target =
        call("Target.createTarget", {{"url", url.toString()}}).value("targetId").toString();
    if (target.isEmpty())
        return fail(QStringLiteral("no page for ") + url.toString());
    // With `flatten` the session id travels at the top level of a message, which is where call()
    // puts it.
    session = call("Target.attachToTarget", {{"targetId", target}, {"flatten", true}})
                  .value("sessionId")
                  .toString();
    return !session.isEmpty() || fail(QStringLiteral("cannot attach to the page"));
}

QJsonValue HeadlessBrowser::evaluate(const QString& expression)
{
    const QJsonObject result =
        call("Runtime.evaluate",
             {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}});
    // The outer result wraps an object that carries the value; if the call failed, this is
    // undefined, which waitFor() takes as false.
    return result.value("result").toObject().value("value");
}

bool HeadlessBrowser::waitFor(const QString& expression, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        // toBool() is true only for a JSON true, so an expression yielding 1 or text never ends
        // the wait. A single evaluate() can outlast the deadline, as call() has its own 20
        // seconds.
        if (evaluate(expression).toBool())
            return true;
        QTest::qWait(100);
    }
    return fail(QStringLiteral("never true: ") + expression);
}

QByteArray HeadlessBrowser::screenshot(int width, int height)
{
    // A scale factor of 1 gives one picture pixel for each layout pixel.
    call("Emulation.setDeviceMetricsOverride",
         {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", false}});
    QTest::qWait(300); // the page lays itself out again
    const QString data =
        call("Page.captureScreenshot", {{"format", "png"}}).value("data").toString();
    return QByteArray::fromBase64(data.toLatin1());
}
