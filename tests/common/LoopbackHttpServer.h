#pragma once

#include <httplib.h>

#include <QUrl>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// An HTTP server on a thread of the test itself, on a free 127.0.0.1 port, for answers the
// quest server never gives: slow ones, endless ones, odd statuses. Add routes to `server`, then
// start().
class LoopbackHttpServer {
public:
    LoopbackHttpServer() = default;
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool start();
    void stop();
    int port() const { return boundPort; }
    QUrl url(const QString& path) const;

    // For handlers that hold their answer back: waits until release() or `longest` has passed.
    // Returns true when released.
    bool waitForRelease(std::chrono::milliseconds longest);
    void release();

    httplib::Server server;

private:
    std::thread thread;
    int boundPort = -1;
    std::mutex mutex;
    std::condition_variable released;
    bool isReleased = false;
};
