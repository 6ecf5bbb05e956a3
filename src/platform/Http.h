#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

#include "platform/AppLimits.h"

class MainQueue;
class QNetworkReply;

// What a synchronous request brought back. A transfer that failed, timed out or ran over its
// size cap has no body.
struct HttpReply {
    bool completed = false; // a response arrived in full, whatever its status
    int status = 0;         // the HTTP status code; 0 when no response arrived
    QByteArray body;
    QString error; // why the transfer did not complete
};

// The connection callbacks of an asynchronous request, all made on the main thread. Either
// didFinishLoading or didFailWithError ends it; an error status still finishes normally.
struct HttpDelegate {
    std::function<void(int status)> didReceiveResponse;
    std::function<void(const QByteArray& data)> didReceiveData;
    std::function<void()> didFinishLoading;
    std::function<void(const QString& error)> didFailWithError;
};

// HTTP as the screens use it. The synchronous requests wait in a local event loop that holds
// back user input, so a wait prompt keeps painting while taps wait; main-queue work that falls
// due meanwhile waits too. Nothing waits longer than the time-out, nothing reads past its cap.
// A redirect is followed only to the same scheme, host and port; any other fails the request,
// since the configured server is the only peer.
class Http {
public:
    static constexpr qint64 feedMaxBytes = AppLimits::feedBytes;
    static constexpr qint64 logoMaxBytes = AppLimits::logoBytes;
    static constexpr qint64 replyMaxBytes = 1024 * 1024; // replies to uploads are only logged
    static constexpr std::chrono::milliseconds defaultTimeout{60'000};

    // `queue` is held during every synchronous wait; none means no queue to hold.
    explicit Http(MainQueue* queue = nullptr);
    ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    // A body longer than `maxBytes` counts as a failed transfer; the request ends at once.
    // `deadline` shortens the time-out for requests that share one limit; a request made after
    // it has passed fails as a time-out without being sent.
    HttpReply get(const QUrl& url, qint64 maxBytes, QDeadlineTimer deadline = noDeadline());
    HttpReply head(const QUrl& url, QDeadlineTimer deadline = noDeadline());

    static QDeadlineTimer noDeadline() { return QDeadlineTimer(QDeadlineTimer::Forever); }

    // Starts a HEAD and returns at once; `done` hears the reply on the main thread once it is in,
    // or as a time-out when `limitSeconds` have passed (on the main queue's clock when there is
    // one), unless `context` is destroyed first, which also ends the request.
    void headAsync(const QUrl& url, double limitSeconds, std::function<void(const HttpReply&)> done,
                   QObject* context);

    // Starts a GET and returns at once; `done` hears how it ended, on the main thread, unless
    // `context` is destroyed first. The time-out is the whole transfer's deadline, and a body
    // longer than `maxBytes` fails it as soon as that is known.
    void fetch(const QUrl& url, qint64 maxBytes, std::function<void(const HttpReply& reply)> done,
               QObject* context);

    // Starts a POST and returns at once; `delegate` hears of it on the main thread until
    // `context` is destroyed, which releases it (the transfer itself goes on). The time-out
    // counts from the last data that moved. A reply longer than replyMaxBytes fails.
    void post(const QUrl& url, const QByteArray& contentType, const QByteArray& body,
              HttpDelegate delegate, QObject* context);

    // Trusts the certificate authorities in the PEM file `path` beside the system's, for every
    // request from now on. Returns an empty text, or why it could not.
    static QString trustAuthorities(const QString& path);

    // The synchronous requests' limit from start to end, and the uploads' limit on silence.
    void setTimeout(std::chrono::milliseconds timeout) { this->timeout = timeout; }
    std::chrono::milliseconds timeoutLimit() const { return timeout; }

private:
    HttpReply send(QNetworkAccessManager::Operation operation, const QUrl& url, qint64 maxBytes,
                   QDeadlineTimer deadline);
    HttpReply wait(QNetworkReply* reply, qint64 maxBytes, std::chrono::milliseconds limit);

    QNetworkAccessManager manager;
    MainQueue* queue;
    std::chrono::milliseconds timeout = defaultTimeout;
};
