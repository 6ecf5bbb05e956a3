#include "platform/Http.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>

#include "platform/MainQueue.h"

namespace {

// Errors Qt raises for a response with an error status.
bool isStatusError(QNetworkReply::NetworkError error)
{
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
    return send(QNetworkAccessManager::HeadOperation, url, 0, deadline);
}

HttpReply Http::send(QNetworkAccessManager::Operation operation, const QUrl& url, qint64 maxBytes,
                     QDeadlineTimer deadline)
{
    std::chrono::milliseconds limit = timeout;
    if (!deadline.isForever()) {
        const std::chrono::milliseconds left{deadline.remainingTime()};
        if (left <= std::chrono::milliseconds::zero()) {
            HttpReply result;
            result.error = QStringLiteral("Timed out before it was sent");
            return result;
        }
        limit = std::min(limit, left);
    }
    const QNetworkRequest request(url);
    QNetworkReply* reply = operation == QNetworkAccessManager::HeadOperation ? manager.head(request)
                                                                             : manager.get(request);
    return wait(reply, maxBytes, limit);
}

HttpReply Http::wait(QNetworkReply* reply, qint64 maxBytes, std::chrono::milliseconds limit)
{
    const std::unique_ptr<QNetworkReply> owner(reply);
    QByteArray body;
    bool tooLarge = false;
    bool timedOut = false;

    auto overCap = [&](qint64 size) {
        if (size <= maxBytes)
            return false;
        tooLarge = true;
        reply->abort();
        return true;
    };
    auto take = [&] {
        if (tooLarge || overCap(body.size() + reply->bytesAvailable()))
            return;
        body += reply->readAll();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        // A declared length over the cap ends the transfer before any of it is read.
        bool known = false;
        const qint64 length =
            reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && reply->operation() != QNetworkAccessManager::HeadOperation)
            overCap(length);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);

    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    // A coarse timer may fire early, and a request of a shared deadline would then start late.
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) {
        const QueueHold held(queue);
        deadline.start(limit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!tooLarge && !timedOut)
        take();
    QObject::disconnect(reply, nullptr, nullptr, nullptr);

    HttpReply result;
    result.status = statusOf(reply);
    if (tooLarge) {
        result.error = tooLargeText(maxBytes);
    } else if (timedOut) {
        result.error = timedOutText(limit);
    } else if (!responseArrived(reply)) {
        result.error = reply->errorString();
    } else {
        result.completed = true;
        result.body = std::move(body);
    }
    return result;
}

void Http::fetch(const QUrl& url, qint64 maxBytes, std::function<void(const HttpReply& reply)> done,
                 QObject* context)
{
    QNetworkReply* reply = manager.get(QNetworkRequest(url));
    struct State {
        QByteArray body;
        bool tooLarge = false;
        bool timedOut = false;
    };
    auto state = std::make_shared<State>();
    auto overCap = [reply, state, maxBytes](qint64 size) {
        if (size <= maxBytes)
            return false;
        state->tooLarge = true;
        reply->abort();
        return true;
    };
    auto take = [reply, state, overCap] {
        if (state->tooLarge || overCap(state->body.size() + reply->bytesAvailable()))
            return;
        state->body += reply->readAll();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, overCap] {
        bool known = false;
        const qint64 length =
            reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known)
            overCap(length);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply, state] {
        state->timedOut = true;
        reply->abort();
    });
    deadline->start(timeout);
    const std::chrono::milliseconds limit = timeout;
    QPointer<QObject> owner(context);
    const bool owned = context != nullptr;
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, state, take, limit, maxBytes, owner, owned, done = std::move(done)] {
                         reply->deleteLater();
                         if (!state->tooLarge && !state->timedOut)
                             take();
                         if (owned && !owner)
                             return;
                         HttpReply result;
                         result.status = statusOf(reply);
                         if (state->tooLarge) {
                             result.error = tooLargeText(maxBytes);
                         } else if (state->timedOut) {
                             result.error = timedOutText(limit);
                         } else if (!responseArrived(reply)) {
                             result.error = reply->errorString();
                         } else {
                             result.completed = true;
                             result.body = std::move(state->body);
                         }
                         done(result);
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
    auto state = std::make_shared<State>();
    state->delegate = std::move(delegate);
    if (context)
        QObject::connect(context, &QObject::destroyed, reply,
                         [state] { state->delegate = HttpDelegate{}; });

    // Each callback is copied before it runs: the context may go, and release it, meanwhile.
    auto respond = [reply, state] {
        if (state->responded || statusOf(reply) == 0)
            return;
        state->responded = true;
        if (const auto call = state->delegate.didReceiveResponse)
            call(statusOf(reply));
    };
    auto take = [reply, state, respond] {
        if (state->tooLarge)
            return;
        respond();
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
        if (!state->tooLarge && responseArrived(reply))
            take();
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
    auto timedOut = std::make_shared<bool>(false);
    const QPointer<QObject> heard(context);
    auto abort = [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    };
    if (queue) {
        queue->after(limitSeconds, abort, reply);
    } else {
        auto* limit = new QTimer(reply);
        limit->setSingleShot(true);
        limit->setTimerType(Qt::PreciseTimer);
        QObject::connect(limit, &QTimer::timeout, reply, abort);
        limit->start(std::chrono::milliseconds(qint64(limitSeconds * 1000)));
    }
    if (context)
        QObject::connect(context, &QObject::destroyed, reply, [reply] {
            reply->disconnect();
            reply->abort();
            reply->deleteLater();
        });
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, timedOut, heard, limitSeconds, done = std::move(done), context] {
                         reply->deleteLater();
                         HttpReply result;
                         result.status = statusOf(reply);
                         if (*timedOut)
                             result.error = timedOutText(
                                 std::chrono::milliseconds(qint64(limitSeconds * 1000)));
                         else if (!responseArrived(reply))
                             result.error = reply->errorString();
                         else
                             result.completed = true;
                         if (context && !heard)
                             return;
                         done(result);
                     });
}
