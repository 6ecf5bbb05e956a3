#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct MHD_Daemon;

namespace questserver {

// One request as a handler sees it: the path and query already percent-decoded.
struct HttpRequest {
    std::string method;
    std::string path;
    std::string target; // path and query as logged (secrets blanked)
    std::multimap<std::string, std::string> query;
    std::multimap<std::string, std::string> headers; // names in lower case
    std::map<std::string, std::string> cookies;
    std::string peer; // the client's address
    bool secure = false;
    uint64_t bodyBytes = 0; // for a body route, how much of the body has arrived

    std::string param(const std::string& name) const;
    bool hasParam(const std::string& name) const { return query.count(name) > 0; }
    std::string header(const std::string& lowerName) const;
    std::string cookie(const std::string& name) const;
};

// What a handler answers. The body is text, an open file or made as it is sent.
struct HttpResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string contentType = "text/plain";
    std::string body;
    // A file to send instead of `body`; the descriptor belongs to the response from now on.
    int fileDescriptor = -1;
    uint64_t fileSize = 0;
    // A body made as it is sent, `size` bytes at most from offset on; returns the bytes written,
    // 0 at the end, or -1 on failure (the connection is then cut).
    std::function<long(uint64_t offset, char* buffer, size_t size)> stream;
    uint64_t streamSize = 0;
    static constexpr uint64_t unknownSize = UINT64_MAX; // sent chunked

    void setText(int status, const std::string& text);
    void setHeader(const std::string& name, const std::string& value);
    // Sends the file as it is on disk; false (and a 404) when it cannot be opened.
    bool setFile(const std::string& path, const std::string& type);
};

// How a request body ended, as an upload hears it.
enum class HttpBodyEnd {
    complete,
    incomplete, // the client finished before a multipart body's last boundary
    tooLarge,   // past the route's limit
    refused,    // the upload's own receive() said stop
};

// The receiver of one request's body, made for it by its route. It is destroyed without
// finish() when the client goes away first.
class HttpUpload {
public:
    virtual ~HttpUpload() = default;
    // One piece of the body: of the form field `field` for a multipart route, else field "".
    virtual bool receive(const std::string& field, const char* data, size_t size) = 0;
    virtual void finish(HttpBodyEnd end, const HttpRequest& request, HttpResponse& response) = 0;
};

// A small HTTP/1.1 server on libmicrohttpd: one thread per core over epoll, so an idle or slow
// connection costs a socket and a little memory, never a thread; per-address limits and an
// idle time-out; TLS through GnuTLS. Routes are exact paths, or prefixes when they end in '*'.
class HttpServer {
public:
    using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;
    // Returns the receiver of the body, or none after filling the response to refuse it unread.
    using UploadStart =
        std::function<std::unique_ptr<HttpUpload>(const HttpRequest&, HttpResponse&)>;
    using Logger = std::function<void(const std::string& line)>;

    struct Options {
        size_t perAddress = 128; // phones behind a venue's NAT share an address
        std::chrono::seconds idleTimeout{10};
        size_t requestHeaderBytes = 32 * 1024;
        // Threads for blocking handlers (the test server's slow answers): one per connection.
        bool threadPerConnection = false;
        std::string tlsCertificate; // PEM; both given: https
        std::string tlsKey;
    };

    HttpServer();
    explicit HttpServer(Options options);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    void get(const std::string& route, Handler handler); // HEAD too
    void post(const std::string& route, Handler handler);
    // A route with a body: raw, or as form fields (multipart/form-data), up to `maxBytes`.
    void upload(const std::string& route, UploadStart start, uint64_t maxBytes, bool multipart);
    // One line per finished request: "METHOD TARGET STATUS BYTES", or "... cut off ...".
    void setLogger(Logger logger);

    // Listens on host:port (port 0: a free one). A port in use is refused, never shared.
    // Returns the port, or -1 with error() saying why.
    int bind(const std::string& host, int port);
    // Starts answering; returns false with error() saying why.
    bool start();
    // Blocks until stop().
    void wait();
    void stop();
    bool secure() const { return !options.tlsCertificate.empty(); }
    std::string error() const { return failure; }

    // Raises this process's open-file limit to its hard limit; returns the new limit.
    static uint64_t raiseFileLimit();

    struct Route;
    struct Exchange;

private:
    const Route* find(const std::string& method, const std::string& path) const;

    Options options;
    std::vector<Route> routes;
    Logger logger;
    int listener = -1;
    MHD_Daemon* daemon = nullptr;
    std::string failure;
    std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;

    friend struct HttpServerCallbacks;
};

} // namespace questserver
