/*
 * Sends GET, HEAD and POST requests through one network manager, either waiting in a local event
 * loop or reporting through callbacks. GET and HEAD requests record their progress in a Transfer,
 * which outcome() combines with the reply into an HttpReply. Uploads keep a state of their own and
 * hand data on as it arrives. A cap or time-out ends a request by aborting its reply, which then
 * finishes on the same path as any other. trustAuthorities() stands apart: it changes the
 * process-wide TLS defaults.
 */
#include "platform/Http.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

#include <algorithm>
#include <memory>

#include "platform/MainQueue.h"

namespace {

// Errors Qt raises for a response with an error status.
bool isStatusError(QNetworkReply::NetworkError error)
{
    // The ranges follow the order of Qt's error codes: a 404 falls in the first, a 503 in the
    // last, and a 400 is reported as ProtocolInvalidOperationError.
    return (error >= QNetworkReply::ContentAccessDenied &&
            error <= QNetworkReply::UnknownContentError) ||
           error == QNetworkReply::ProtocolInvalidOperationError ||
           (error >= QNetworkReply::InternalServerError &&
            error <= QNetworkReply::UnknownServerError);
}

int statusOf(const QNetworkReply* reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? status.toInt() : 0;
}

// A whole response, whatever its status. Qt reports an error status as an error too; the same
// error codes also stand for a body that could not be decoded, which is a failed transfer.
bool responseArrived(const QNetworkReply* reply)
{
    const int status = statusOf(reply);
    // A 404 with its page counts as arrived. A 200 with a body that could not be decoded does not:
    // its error may look like a status error, but 200 is below 400.
    return status != 0 && (reply->error() == QNetworkReply::NoError ||
                           (status >= 400 && isStatusError(reply->error())));
}

QString tooLargeText(qint64 maxBytes)
{
    return QStringLiteral("Response larger than %1 bytes").arg(maxBytes);
}

QString timedOutText(std::chrono::milliseconds limit)
{
    return QStringLiteral("Timed out after %1 ms").arg(limit.count());
}

// A body read as it arrives, ended at once when it runs over its cap, and how the transfer ended.
struct Transfer {
    QByteArray body;
    // Both flags are set before the abort() they explain, since abort() can run the finished
    // handler before it returns.
    bool tooLarge = false;
    bool timedOut = false;
};

void takeArrived(QNetworkReply* reply, qint64 maxBytes, Transfer& transfer)
{
    if (transfer.tooLarge)
        return;
    // Waiting bytes are counted before they are read, and a body of exactly the cap passes: with a
    // cap of 1000 and 900 bytes held, 100 more are taken and 101 abort the transfer.
    if (transfer.body.size() + reply->bytesAvailable() > maxBytes) {
        transfer.tooLarge = true;
        reply->abort();
        return;
    }
    transfer.body += reply->readAll();
}

// Reads `reply` into `transfer` as data arrives; a declared or read length over `maxBytes`
// aborts it before more is read.
void readCapped(QNetworkReply* reply, qint64 maxBytes, const std::shared_ptr<Transfer>& transfer)
{
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes, transfer] {
        bool known = false;
        const qint64 length =
            reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        // The reply to a HEAD declares the length a GET would bring but carries no body. With the
        // cap of 0 that send() passes, any declared length would otherwise fail it.
        if (known && length > maxBytes &&
            reply->operation() != QNetworkAccessManager::HeadOperation) {
            transfer->tooLarge = true;
            reply->abort();
        }
    });
    // Covers responses that declare no length, where the check above has nothing to compare.
    QObject::connect(reply, &QNetworkReply::readyRead, reply,
                     [reply, maxBytes, transfer] { takeArrived(reply, maxBytes, *transfer); });
}

// What the caller hears of a finished transfer.
HttpReply outcome(QNetworkReply* reply, qint64 maxBytes, Transfer& transfer,
                  std::chrono::milliseconds limit)
{
    // Bytes may still be waiting when the reply finishes. This last read can itself run over the
    // cap, so tooLarge is tested again below.
    if (!transfer.tooLarge && !transfer.timedOut)
        takeArrived(reply, maxBytes, transfer);
    HttpReply result;
    result.status = statusOf(reply);
    // The flags come before the reply's own error, which after an abort() would only say that the
    // operation was cancelled.
    if (transfer.tooLarge) {
        result.error = tooLargeText(maxBytes);
    } else if (transfer.timedOut) {
        result.error = timedOutText(limit);
    } else if (!responseArrived(reply)) {
        result.error = reply->errorString();
    } else {
        result.completed = true;
        result.body = std::move(transfer.body);
    }
    return result;
}

// Holds the main queue for the length of a synchronous wait.
class QueueHold {
public:
    explicit QueueHold(MainQueue* queue) : queue(queue)
    {
        if (queue)
            queue->hold();
    }
    ~QueueHold()
    {
        if (queue)
            queue->release();
    }
    // A copy would release the queue a second time.
    QueueHold(const QueueHold&) = delete;
    QueueHold& operator=(const QueueHold&) = delete;

private:
    MainQueue* queue;
};

} // namespace

Http::Http(MainQueue* queue) : queue(queue)
{
    manager.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

Http::~Http() = default;

HttpReply Http::get(const QUrl& url, qint64 maxBytes, QDeadlineTimer deadline)
{
    return send(QNetworkAccessManager::GetOperation, url, maxBytes, deadline);
}

HttpReply Http::head(const QUrl& url, QDeadlineTimer deadline)
{
    // The cap of 0 is never exceeded, as a HEAD reply brings no body.
    return send(QNetworkAccessManager::HeadOperation, url, 0, deadline);
}

HttpReply Http::send(QNetworkAccessManager::Operation operation, const QUrl& url, qint64 maxBytes,
                     QDeadlineTimer deadline)
{
    std::chrono::milliseconds limit = timeout;
    // Asked first because remainingTime() is -1 for a deadline that never ends, which would read
    // as already passed.
    if (!deadline.isForever()) {
        const std::chrono::milliseconds left{deadline.remainingTime()};
        if (left <= std::chrono::milliseconds::zero()) {
            HttpReply result;
            result.error = QStringLiteral("Timed out before it was sent");
            return result;
        }
        // The shorter limit wins: with a 60 s time-out, 12 s left gives 12 s, while 90 s left
        // still gives 60 s.
        limit = std::min(limit, left);
    }
    const QNetworkRequest request(url);
    QNetworkReply* reply = operation == QNetworkAccessManager::HeadOperation ? manager.head(request)
                                                                             : manager.get(request);
    return wait(reply, maxBytes, limit);
}

HttpReply Http::wait(QNetworkReply* reply, qint64 maxBytes, std::chrono::milliseconds limit)
{
    // Declared first, so the reply is deleted last, after the timer and the loop its signals are
    // connected to.
    const std::unique_ptr<QNetworkReply> owner(reply);
    const auto transfer = std::make_shared<Transfer>();
    readCapped(reply, maxBytes, transfer);

    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    // A coarse timer may fire early, and a request of a shared deadline would then start late.
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, reply, [&] {
        transfer->timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not signal again, and the loop would sit there until
    // the deadline.
    if (!reply->isFinished()) {
        // Held only for this block, so the queue is released before the result is put together.
        const QueueHold held(queue);
        deadline.start(limit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // outcome() may still read and abort; by then none of the handlers above may hear the reply.
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    return outcome(reply, maxBytes, *transfer, limit);
}

void Http::fetch(const QUrl& url, qint64 maxBytes, std::function<void(const HttpReply& reply)> done,
                 QObject* context)
{
    QNetworkReply* reply = manager.get(QNetworkRequest(url));
    const auto transfer = std::make_shared<Transfer>();
    readCapped(reply, maxBytes, transfer);
    // A child of the reply, so the timer goes when the reply is deleted.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply, transfer] {
        transfer->timedOut = true;
        reply->abort();
    });
    deadline->start(timeout);
    // Copied now, so a later setTimeout() does not change the limit named in the error text.
    const std::chrono::milliseconds limit = timeout;
    QPointer<QObject> owner(context);
    // A null pointer alone could mean that no context was given or that it has been destroyed;
    // only the second silences `done`.
    const bool owned = context != nullptr;
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, transfer, limit, maxBytes, owner, owned, done = std::move(done)] {
                         // Not deleted at once, because the reply is still emitting the signal
                         // that runs this handler.
                         reply->deleteLater();
                         if (owned && !owner)
                             return;
                         done(outcome(reply, maxBytes, *transfer, limit));
                     });
}

void Http::post(const QUrl& url, const QByteArray& contentType, const QByteArray& body,
                HttpDelegate delegate, QObject* context)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    request.setTransferTimeout(int(timeout.count()));
    QNetworkReply* reply = manager.post(request, body);

    struct State {
        HttpDelegate delegate;
        qint64 received = 0;
        bool responded = false;
        bool tooLarge = false;
    };
    // Shared by the handlers below, so it lives until the last of their connections is gone.
    auto state = std::make_shared<State>();
    state->delegate = std::move(delegate);
    if (context)
        QObject::connect(context, &QObject::destroyed, reply,
                         [state] { state->delegate = HttpDelegate{}; });

    // Each callback is copied before it runs: the context may go, and release it, meanwhile.
    auto respond = [reply, state] {
        // Both take() and the finished handler come through here, but the response is announced
        // once, and not before its status is known.
        if (state->responded || statusOf(reply) == 0)
            return;
        state->responded = true;
        if (const auto call = state->delegate.didReceiveResponse)
            call(statusOf(reply));
    };
    auto take = [reply, state, respond] {
        if (state->tooLarge)
            return;
        // Announces the response ahead of its first data.
        respond();
        // The data is passed on rather than kept, so `received` carries the size so far into the
        // next check.
        if (state->received + reply->bytesAvailable() > replyMaxBytes) {
            state->tooLarge = true;
            reply->abort();
            return;
        }
        const QByteArray data = reply->readAll();
        state->received += data.size();
        if (const auto call = state->delegate.didReceiveData; call && !data.isEmpty())
            call(data);
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, state, respond, take] {
        reply->deleteLater();
        // Delivers what is left before the end is reported. This may run over the cap, which turns
        // the ending into a failure below.
        if (!state->tooLarge && responseArrived(reply))
            take();
        // A failure can follow a response and data that the delegate has already been given.
        if (state->tooLarge || !responseArrived(reply)) {
            if (const auto call = state->delegate.didFailWithError)
                call(state->tooLarge ? tooLargeText(replyMaxBytes) : reply->errorString());
            return;
        }
        respond();
        if (const auto call = state->delegate.didFinishLoading)
            call();
    });
}

void Http::headAsync(const QUrl& url, double limitSeconds,
                     std::function<void(const HttpReply&)> done, QObject* context)
{
    QNetworkReply* reply = manager.head(QNetworkRequest(url));
    const auto transfer = std::make_shared<Transfer>();
    // Serves the fallback timer and the error text; 2.5 seconds becomes 2500 ms.
    const std::chrono::milliseconds limit(qint64(limitSeconds * 1000));
    const QPointer<QObject> heard(context);
    auto abort = [reply, transfer] {
        transfer->timedOut = true;
        reply->abort();
    };
    if (queue) {
        queue->after(limitSeconds, abort, reply);
    } else {
        auto* timer = new QTimer(reply);
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, reply, abort);
        timer->start(limit);
    }
    if (context)
        QObject::connect(context, &QObject::destroyed, reply, [reply] {
            reply->disconnect();
            reply->abort();
            // The finished handler normally does this, but it was disconnected above so that the
            // abort does not reach `done`.
            reply->deleteLater();
        });
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, transfer, heard, limit, done = std::move(done), context] {
                         reply->deleteLater();
                         // `context` is only compared with null here, never followed; `heard`
                         // tells whether the object still exists.
                         if (context && !heard)
                             return;
                         done(outcome(reply, 0, *transfer, limit));
                     });
}

QString Http::trustAuthorities(const QString& path)
{
    // fromPath() gives an empty list for a missing file as well; asking first gives that case its
    // own message.
    if (!QFileInfo(path).isFile())
        return QStringLiteral("No such certificate authority file: %1").arg(path);
    const QList<QSslCertificate> authorities = QSslCertificate::fromPath(path, QSsl::Pem);
    if (authorities.isEmpty())
        return QStringLiteral("No PEM certificate in %1").arg(path);
    // Setting the default replaces it whole, so the new one starts from the current one to keep
    // the authorities already trusted.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return {};
}
