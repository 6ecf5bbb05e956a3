#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

// What one server lets its clients have.
struct GuardLimits {
    size_t connections = 1024;
    // Phones behind one venue or carrier NAT share an address.
    size_t perAddress = 128;
    std::chrono::milliseconds headerDeadline{10000};
    size_t headerBytes = 64 * 1024;
    size_t bodyBytes = 32 * 1024 * 1024;
    std::chrono::milliseconds readTimeout{5000};
    std::chrono::milliseconds writeTimeout{5000};
    std::chrono::milliseconds keepAlive{5000};
};

// An httplib server that slow, many or huge clients cannot stop:
// - every connection has a thread of its own (up to `connections` at once, `perAddress` from one
//   address; a connection over either limit is answered 503 and closed), so a dribbling client
//   holds only its own thread and a feed request is answered at once;
// - a request's line and headers must arrive within `headerDeadline` and `headerBytes`;
// - a request body is cut off after `bodyBytes`, chunked or not, so nothing larger is read.
class GuardedServer : public httplib::Server {
public:
    using Limits = GuardLimits;

    explicit GuardedServer(Limits limits = {});

    // bind_to_port / bind_to_any_port (port 0), with a listen queue deep enough for a crowd
    // arriving at once. Returns the port, or -1.
    int bindTo(const std::string& host, int port);

    // From inside a handler: the connection closes after this answer (its body was left unread).
    static void closeAfterAnswer();
    // From inside a handler: whether this request's body ran past the body limit.
    static bool bodyWasCut();

    const Limits& limits() const { return limit; }

private:
    bool process_and_close_socket(socket_t sock) override;
    bool admit(const std::string& address);
    void release(const std::string& address);

    Limits limit;
    std::mutex mutex;
    size_t open = 0;
    std::map<std::string, size_t> perAddress;
};
