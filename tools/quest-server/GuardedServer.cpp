/*
 * Runs an httplib server with bounds on connections, time and bytes. Each accepted socket gets a
 * thread, on which process_and_close_socket first asks admit for a place, then serves requests
 * through a ConnectionStream until the client, a limit or a handler ends it, and finally gives the
 * place back with release. The stream does the socket reading and writing itself, so deadlines and
 * size limits apply before httplib sees a byte. Handlers talk to that loop through two
 * thread-local flags, which works because a connection stays on one thread from start to end.
 */
#include "GuardedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <list>
#include <system_error>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

// Set by closeAfterAnswer inside a handler, and read by the connection's loop once the request is
// done.
thread_local bool closeRequested = false;
// Set when a read runs into the body limit and cleared by nextRequest, so it always speaks of this
// thread's current request.
thread_local bool bodyCut = false;

// Waits are cut into slices so a stopped server is noticed within one.
constexpr auto slice = std::chrono::milliseconds(200);

// One thread per connection; finished threads are joined as new ones start, all at shutdown.
class ThreadPerConnection : public httplib::TaskQueue {
public:
    // The lock is held while the thread starts, so a very short task cannot report itself finished
    // before its handle is in the list.
    void enqueue(std::function<void()> task) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        reap();
        try {
            threads.emplace_back([this, task] {
                task();
                std::lock_guard<std::mutex> done(mutex);
                finished.push_back(std::this_thread::get_id());
                idle.notify_all();
            });
        } catch (const std::system_error&) {
            // No thread to be had: the connection is served (and most likely refused) here.
            task();
        }
    }

    // Each reap takes a thread out of both lists, so equal sizes mean nothing is still running.
    // With 5 threads and 2 finished, it waits for 3 more.
    void shutdown() override
    {
        std::unique_lock<std::mutex> lock(mutex);
        idle.wait(lock, [this] { return finished.size() == threads.size(); });
        reap();
    }

private:
    // The caller must hold the mutex. Only threads that have already reported are joined, so a
    // join waits for no more than a thread's last steps.
    void reap()
    {
        for (const std::thread::id id : finished) {
            const auto it = std::find_if(threads.begin(), threads.end(),
                                         [id](const std::thread& t) { return t.get_id() == id; });
            if (it != threads.end()) {
                it->join();
                threads.erase(it);
            }
        }
        finished.clear();
    }

    std::mutex mutex;
    std::condition_variable idle;
    std::list<std::thread> threads;
    std::vector<std::thread::id> finished;
};

// Gives empty text for any family other than IPv4 and IPv6.
std::string addressText(const sockaddr_storage& address)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text,
                  sizeof text);
    else if (address.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text,
                  sizeof text);
    return text;
}

int portOf(const sockaddr_storage& address)
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return -1;
}

// `peer` picks the remote end, otherwise the local one. On failure ip and port keep what the
// caller put in them.
bool endpoint(int sock, bool peer, std::string& ip, int& port)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int result = peer ? getpeername(sock, reinterpret_cast<sockaddr*>(&address), &length)
                            : getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
    if (result != 0)
        return false;
    ip = addressText(address);
    port = portOf(address);
    return true;
}

// A connection's socket as httplib reads it, with the header deadline and the size limits.
class ConnectionStream : public httplib::Stream {
public:
    ConnectionStream(int sock, const GuardedServer::Limits& limits,
                     const std::atomic<socket_t>& listening)
        : sock(sock), limits(limits), listening(listening)
    {
    }

    // Waits for the next request's first byte, then starts its header deadline.
    bool nextRequest()
    {
        // Bytes left from the previous read already belong to the next request, so a pipelined
        // request starts without waiting.
        if (pos == length && !wait(POLLIN, Clock::now() + limits.keepAlive))
            return false;
        inHeaders = true;
        lineBytes = 0;
        headerBytes = 0;
        bodyBytes = 0;
        deadline = Clock::now() + limits.headerDeadline;
        bodyCut = false;
        return true;
    }

    // True once a size limit was passed or a write failed; the connection must not be used for
    // another request.
    bool failed() const { return broken; }

    bool is_readable() const override { return pos < length || wait(POLLIN, readDeadline()); }

    bool is_writable() const override { return wait(POLLOUT, Clock::now() + limits.writeTimeout); }

    ssize_t read(char* out, size_t size) override
    {
        if (size == 0)
            return 0;
        if (pos == length && !fill())
            return -1;
        size_t n = std::min(size, length - pos);
        if (inHeaders) {
            // A read that reaches the header's empty line stops there, even if body bytes are
            // already buffered. They wait for the next call, so they count against the body limit
            // and not the header's.
            n = takeHeaderBytes(n);
            if (n == 0)
                return fail();
        } else {
            // Cannot wrap below zero, as n is capped by it. With a limit of 10 and 8 bytes taken,
            // a read of 5 gets 2, and one more byte from the client marks the body as cut.
            const size_t allowed = limits.bodyBytes - bodyBytes;
            if (allowed == 0) {
                bodyCut = true;
                return fail();
            }
            n = std::min(n, allowed);
            bodyBytes += n;
        }
        std::memcpy(out, buffer + pos, n);
        pos += n;
        return ssize_t(n);
    }

    // Sends everything or fails, never a part. The timeout restarts with each wait, so it bounds a
    // stall and not the whole answer.
    ssize_t write(const char* data, size_t size) override
    {
        size_t sent = 0;
        while (sent < size) {
            if (!wait(POLLOUT, Clock::now() + limits.writeTimeout))
                return fail();
            // MSG_NOSIGNAL turns a closed peer into an error return; otherwise SIGPIPE could end
            // the whole process.
            const ssize_t n = ::send(sock, data + sent, size - sent, MSG_NOSIGNAL);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n <= 0)
                return fail();
            sent += size_t(n);
        }
        return ssize_t(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        endpoint(sock, true, ip, port);
    }

    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        endpoint(sock, false, ip, port);
    }

    socket_t socket() const override { return sock; }

private:
    Clock::time_point readDeadline() const
    {
        const auto quiet = Clock::now() + limits.readTimeout;
        // Within the header the earlier time wins: with 3 s left to the deadline and a 5 s read
        // timeout, the wait is 3 s. Bytes that trickle in cannot extend it.
        return inHeaders ? std::min(deadline, quiet) : quiet;
    }

    ssize_t fail()
    {
        broken = true;
        return -1;
    }

    // Overwrites the buffer, so it may run only when all of it has been handed out.
    bool fill()
    {
        for (;;) {
            if (!wait(POLLIN, readDeadline()))
                return false;
            const ssize_t n = ::recv(sock, buffer, sizeof buffer, 0);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n <= 0)
                return false;
            pos = 0;
            length = size_t(n);
            return true;
        }
    }

    // Hands out at most `n` buffered bytes of the header, stopping after its empty line; 0 when
    // the header is over its size limit.
    size_t takeHeaderBytes(size_t n)
    {
        // Finds the empty line by counting bytes per line without "\r". For "A: b\r\n\r\n" the
        // count reaches 4, the first newline resets it, and the second finds 0 and ends the
        // header.
        size_t taken = 0;
        while (taken < n && inHeaders) {
            if (++headerBytes > limits.headerBytes)
                return 0;
            const char c = buffer[pos + taken++];
            if (c == '\n') {
                if (lineBytes == 0)
                    inHeaders = false;
                lineBytes = 0;
            } else if (c != '\r') {
                ++lineBytes;
            }
        }
        return taken;
    }

    bool wait(short events, Clock::time_point until) const
    {
        for (;;) {
            // httplib sets its listening socket to invalid when stopped, which ends the waits of
            // open connections too.
            if (listening == INVALID_SOCKET)
                return false;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            if (left.count() <= 0)
                return false;
            pollfd fd{sock, events, 0};
            const int ready = ::poll(&fd, 1, int(std::min(left, slice).count()));
            // Hangups and errors count as ready, so the recv or send that follows reports them.
            if (ready > 0)
                return (fd.revents & (events | POLLHUP | POLLERR)) != 0;
            if (ready < 0 && errno != EINTR)
                return false;
        }
    }

    int sock;
    const GuardedServer::Limits& limits;
    const std::atomic<socket_t>& listening;
    char buffer[16 * 1024];
    size_t pos = 0;
    size_t length = 0;
    bool inHeaders = true;
    size_t lineBytes = 0;
    size_t headerBytes = 0;
    size_t bodyBytes = 0;
    Clock::time_point deadline;
    bool broken = false;
};

void refuseBusy(int sock)
{
    // Content-Length must match the text: 20 characters and the newline make 21. The send makes a
    // single attempt without blocking.
    static const char answer[] = "HTTP/1.1 503 Service Unavailable\r\n"
                                 "Content-Type: text/plain\r\nContent-Length: 21\r\n"
                                 "Retry-After: 5\r\nConnection: close\r\n\r\n"
                                 "Too many connections\n";
    (void)::send(sock, answer, sizeof answer - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Reads what the client still sends, briefly, so its answer is not lost to a reset.
void drain(int sock)
{
    ::shutdown(sock, SHUT_WR);
    char scrap[16 * 1024];
    const auto until = Clock::now() + std::chrono::milliseconds(500);
    size_t total = 0;
    // Bounded in time and in bytes, so a client that keeps sending cannot hold the thread. The 100
    // ms polls let the time limit be noticed during silence.
    while (Clock::now() < until && total < 4 * 1024 * 1024) {
        pollfd fd{sock, POLLIN, 0};
        if (::poll(&fd, 1, 100) <= 0)
            continue;
        const ssize_t n = ::recv(sock, scrap, sizeof scrap, 0);
        if (n <= 0)
            break;
        total += size_t(n);
    }
}

} // namespace

GuardedServer::GuardedServer(Limits limits) : limit(limits)
{
    new_task_queue = [] { return new ThreadPerConnection; };
    set_payload_max_length(limit.bodyBytes);
}

// Returns the bound port, which for port 0 is the one picked, or -1. Calling listen again on the
// bound socket replaces its queue length.
int GuardedServer::bindTo(const std::string& host, int port)
{
    const int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
    // httplib listens with a queue of 5: a burst of phones would wait out SYN retries.
    if (bound >= 0)
        ::listen(svr_sock_, int(std::min<size_t>(limit.connections, 4096)));
    return bound;
}

void GuardedServer::closeAfterAnswer()
{
    closeRequested = true;
}

bool GuardedServer::bodyWasCut()
{
    return bodyCut;
}

bool GuardedServer::admit(const std::string& address)
{
    std::lock_guard<std::mutex> lock(mutex);
    // The lookup creates a zero count for a new address. A refusal removes it again, so the map
    // holds only addresses with open connections.
    size_t& fromAddress = perAddress[address];
    if (open >= limit.connections || fromAddress >= limit.perAddress) {
        if (fromAddress == 0)
            perAddress.erase(address);
        return false;
    }
    ++open;
    ++fromAddress;
    return true;
}

// Call exactly once for each admit that returned true.
void GuardedServer::release(const std::string& address)
{
    std::lock_guard<std::mutex> lock(mutex);
    --open;
    if (--perAddress[address] == 0)
        perAddress.erase(address);
}

bool GuardedServer::process_and_close_socket(socket_t sock)
{
    std::string address;
    int port = 0;
    endpoint(sock, true, address, port);
    if (!admit(address)) {
        // At once: a flood of refused connections must not pile up threads.
        refuseBusy(sock);
        ::shutdown(sock, SHUT_WR);
        ::close(sock);
        return false;
    }
    ConnectionStream stream(sock, limit, svr_sock_);
    bool served = false;
    bool refusedBody = false;
    // With a maximum of 3, `left` runs 3, 2, 1, and the last round tells httplib to close the
    // connection after answering.
    for (size_t left = keep_alive_max_count_; left > 0 && stream.nextRequest(); --left) {
        closeRequested = false;
        bool closed = false;
        served = process_request(stream, left == 1, closed, nullptr);
        refusedBody = closeRequested;
        if (!served || closed || closeRequested || stream.failed())
            break;
    }
    // Only a handler's request to close leads here, where the client may still be sending a body
    // nobody will read.
    if (refusedBody)
        drain(sock);
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    // Comes after the close, so the count never falls while the socket is still open.
    release(address);
    return served;
}
