/*
 * Runs an httplib server on its own thread and lets handlers block until the test frees them. The
 * port is bound before the thread starts, so url() is usable once start() has returned true.
 */
#include "common/LoopbackHttpServer.h"

LoopbackHttpServer::~LoopbackHttpServer()
{
    stop();
}

bool LoopbackHttpServer::start()
{
    boundPort = server.bind_to_any_port("127.0.0.1");
    if (boundPort < 0)
        return false;
    thread = std::thread([this] { server.listen_after_bind(); });
    return true;
}

void LoopbackHttpServer::stop()
{
    // Handlers held in waitForRelease() must wake first, or join() would wait until their time ran
    // out.
    release();
    if (thread.joinable()) {
        server.stop();
        thread.join();
    }
}

QUrl LoopbackHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(boundPort).arg(path));
}

bool LoopbackHttpServer::waitForRelease(std::chrono::milliseconds longest)
{
    std::unique_lock lock(mutex);
    return released.wait_for(lock, longest, [this] { return isReleased; });
}

void LoopbackHttpServer::release()
{
    {
        const std::lock_guard lock(mutex);
        isReleased = true;
    }
    released.notify_all();
}
