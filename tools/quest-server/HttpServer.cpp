/*
 * Serves HTTP or HTTPS through libmicrohttpd, matching requests to registered routes and handing
 * upload bodies piece by piece to a receiver. Routes and logger are set first, then bind() opens
 * the listening socket, start() gives it to the daemon, and stop() ends the daemon and wakes
 * wait(). The daemon may call access() several times for one request, so an Exchange hung on the
 * request's context pointer keeps the state between calls until completed() logs and frees it.
 * Plain routes run their handler at the second call, while upload routes feed an HttpUpload until
 * the body ends or passes its limit. Both fill an HttpResponse, which answer() usually turns into
 * the daemon's own response object.
 */
#include "HttpServer.h"

#include <microhttpd.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <thread>

namespace questserver {

// One registered route. A set uploadStart marks it as taking a body, and handler is then empty;
// access() tells the two kinds apart by that alone. With prefix set, path is the part before the
// '*'.
struct HttpServer::Route {
    std::string method;
    std::string path;
    bool prefix = false;
    Handler handler;
    UploadStart uploadStart;
    uint64_t maxBytes = 0;
    bool multipart = false;
};

// What one request carries from its first call to its end.
struct HttpServer::Exchange {
    HttpServer* server = nullptr;
    HttpRequest request;
    // Points into the server's routes vector, or is null when nothing matched. The vector must not
    // grow while requests run, or this would dangle.
    const Route* route = nullptr;
    // Present from a successful uploadStart until finish() has been called. If the request ends
    // earlier, it is destroyed with the exchange and never hears finish().
    std::unique_ptr<HttpUpload> upload;
    // Set for multipart routes only. It cuts the raw body into fields and passes them to
    // formField().
    MHD_PostProcessor* form = nullptr;
    bool tooLarge = false;
    // The receiver's receive() returned false. Kept apart from malformed, because a refusal also
    // makes the form parser report failure.
    bool refused = false;
    bool malformed = false;
    // An answer was queued or written by hand. Further body data is then dropped, and completed()
    // logs a status instead of a cut-off.
    bool answered = false;
    bool deferred = false; // answered at the next call: one queued at the first closes
    int status = 0;
    // Size of the answer's body for the log line; it stays 0 for a stream of unknown size.
    uint64_t bytes = 0;

    ~Exchange()
    {
        // finishUpload() clears form after destroying it, so this frees the parser of a request
        // that ended before that point.
        if (form)
            MHD_destroy_post_processor(form);
    }
};

std::string HttpRequest::param(const std::string& name) const
{
    // A missing parameter and an empty one both give an empty string; hasParam() tells them apart.
    const auto found = query.find(name);
    return found == query.end() ? std::string() : found->second;
}

std::string HttpRequest::header(const std::string& lowerName) const
{
    // The lookup is case-sensitive and collectValue() stores names in lower case, so
    // "Content-Length" would find nothing here.
    const auto found = headers.find(lowerName);
    return found == headers.end() ? std::string() : found->second;
}

std::string HttpRequest::cookie(const std::string& name) const
{
    const auto found = cookies.find(name);
    return found == cookies.end() ? std::string() : found->second;
}

void HttpResponse::setText(int code, const std::string& text)
{
    status = code;
    contentType = "text/plain; charset=utf-8";
    body = text + "\n";
    // answer() prefers a stream, then a file, then the text, so both others must be dropped for
    // this text to be sent. The descriptor belongs to the response and is closed here, or it would
    // leak.
    stream = nullptr;
    if (fileDescriptor >= 0)
        ::close(fileDescriptor);
    fileDescriptor = -1;
}

void HttpResponse::setHeader(const std::string& name, const std::string& value)
{
    // Header names compare without regard to case, so setting "connection" after "Connection"
    // replaces the value and keeps the first spelling.
    for (auto& header : headers)
        if (strcasecmp(header.first.c_str(), name.c_str()) == 0) {
            header.second = value;
            return;
        }
    headers.emplace_back(name, value);
}

bool HttpResponse::setFile(const std::string& path, const std::string& type)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    // Opening a directory read-only can succeed, so the type is checked on the open descriptor.
    // Checking the descriptor rather than the path also means the size belongs to the very file
    // that is sent.
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        setText(404, "Not found");
        return false;
    }
    // The old descriptor is closed only once the new file has proved usable; the failure path
    // above closes it through setText().
    if (fileDescriptor >= 0)
        ::close(fileDescriptor);
    fileDescriptor = fd;
    fileSize = uint64_t(info.st_size);
    contentType = type;
    return true;
}

namespace {

std::string lower(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes above 0x7f.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Keys in a query never reach the log.
bool secretParameter(const std::string& name)
{
    return name == "key" || name == "teamKey";
}

// Writes a byte outside the plain set as '%' and two hex digits, high half first: a space, 0x20,
// gives "%20". A '/' stays as it is in a path but becomes "%2F" in a query name or value.
std::string percentEncoded(const std::string& text, bool path)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || std::strchr("-._~", c) || (path && c == '/')) {
            out += c;
        } else {
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 0x0f];
        }
    }
    return out;
}

// Called by libmicrohttpd once per query argument, header and cookie, with cls being the
// HttpRequest to fill. Returning MHD_YES asks for the next one.
MHD_Result collectValue(void* cls, MHD_ValueKind kind, const char* key, size_t keySize,
                        const char* value, size_t valueSize)
{
    auto& request = *static_cast<HttpRequest*>(cls);
    std::string name(key, keySize);
    // An argument without '=' has a null value, which is stored as an empty string.
    std::string text = value ? std::string(value, valueSize) : std::string();
    if (kind == MHD_GET_ARGUMENT_KIND) {
        if (!secretParameter(name)) {
            // The separator depends on what target already holds, so a skipped secret leaves no
            // gap: "/f?key=x&team=3" is logged as "/f?team=3". A '?' within the path was already
            // encoded as "%3F" and cannot be mistaken for the separator.
            request.target += request.target.find('?') == std::string::npos ? '?' : '&';
            request.target += percentEncoded(name, false) + "=" + percentEncoded(text, false);
        }
        // The name and text are moved away here, so the log target has to be built first.
        request.query.emplace(std::move(name), std::move(text));
    } else if (kind == MHD_HEADER_KIND) {
        request.headers.emplace(lower(std::move(name)), std::move(text));
    } else if (kind == MHD_COOKIE_KIND) {
        // Cookies are a plain map and emplace keeps the existing entry, so the first of two
        // cookies with one name wins.
        request.cookies.emplace(std::move(name), std::move(text));
    }
    return MHD_YES;
}

// Gives the client's address as text without its port, or an empty string when the daemon has none
// or the family is neither IPv4 nor IPv6.
std::string peerOf(MHD_Connection* connection)
{
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr)
        return {};
    char text[INET6_ADDRSTRLEN] = {};
    const sockaddr* address = info->client_addr;
    if (address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text,
                  sizeof text);
    else if (address->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
                  sizeof text);
    return text;
}

// Holds a response's stream function on the heap, because the daemon keeps reading it after
// answer() has returned. freeStream() deletes it along with the daemon's response.
struct Stream {
    std::function<long(uint64_t, char*, size_t)> read;
};

// Translates the stream convention to the daemon's: negative ends with an error and cuts the
// connection, 0 ends the body normally, and a positive count is passed on.
ssize_t readStream(void* cls, uint64_t offset, char* buffer, size_t size)
{
    const long got = static_cast<Stream*>(cls)->read(offset, buffer, size);
    if (got < 0)
        return MHD_CONTENT_READER_END_WITH_ERROR;
    if (got == 0)
        return MHD_CONTENT_READER_END_OF_STREAM;
    return ssize_t(got);
}

void freeStream(void* cls)
{
    delete static_cast<Stream*>(cls);
}

// Judges by headers alone, before any body byte arrives. A length of "0" counts as no body, while
// a Transfer-Encoding header counts as one because a chunked body announces no length.
bool hasBody(const HttpRequest& request)
{
    const std::string length = request.header("content-length");
    return (!length.empty() && length != "0") || !request.header("transfer-encoding").empty();
}

} // namespace

// The C callbacks of the daemon, with access to the server's insides.
struct HttpServerCallbacks {
    // Turns the handler's response into a daemon response and queues it, recording status and size
    // for the log. It empties the response of its stream or descriptor, so a response can be
    // answered once.
    static MHD_Result answer(MHD_Connection* connection, HttpServer::Exchange& exchange,
                             HttpResponse& response)
    {
        MHD_Response* reply = nullptr;
        if (response.stream) {
            const uint64_t size = response.streamSize == HttpResponse::unknownSize
                                      ? MHD_SIZE_UNKNOWN
                                      : response.streamSize;
            reply = MHD_create_response_from_callback(
                size, 64 * 1024, readStream, new Stream{std::move(response.stream)}, freeStream);
            exchange.bytes = response.streamSize == HttpResponse::unknownSize ? 0 : size;
        } else if (response.fileDescriptor >= 0) {
            // On success the daemon's response owns the descriptor and closes it when freed. On
            // failure it is still ours and is closed here; either way the field is reset so that
            // it is not closed twice.
            reply = MHD_create_response_from_fd64(response.fileSize, response.fileDescriptor);
            if (!reply)
                ::close(response.fileDescriptor);
            response.fileDescriptor = -1;
            exchange.bytes = response.fileSize;
        } else {
            // The body is copied because the HttpResponse is a local of the caller and is gone
            // before the daemon has finished sending.
            reply = MHD_create_response_from_buffer(response.body.size(), response.body.data(),
                                                    MHD_RESPMEM_MUST_COPY);
            exchange.bytes = response.body.size();
        }
        if (!reply)
            return MHD_NO;
        MHD_add_response_header(reply, MHD_HTTP_HEADER_CONTENT_TYPE, response.contentType.c_str());
        for (const auto& [name, value] : response.headers)
            MHD_add_response_header(reply, name.c_str(), value.c_str());
        const MHD_Result queued = MHD_queue_response(connection, unsigned(response.status), reply);
        // Drops only our own reference; a queued response keeps the daemon's until it has been
        // sent.
        MHD_destroy_response(reply);
        exchange.status = response.status;
        exchange.answered = queued == MHD_YES;
        return queued;
    }

    // The form parser calls this for each piece of a field, so a long value reaches receive() in
    // several calls under the same name.
    static MHD_Result formField(void* cls, MHD_ValueKind, const char* key, const char*, const char*,
                                const char*, const char* data, uint64_t, size_t size)
    {
        auto& exchange = *static_cast<HttpServer::Exchange*>(cls);
        if (size == 0)
            return MHD_YES;
        if (!exchange.upload->receive(key ? key : "", data, size)) {
            exchange.refused = true;
            // Stops the parser, which makes MHD_post_process fail; refused is set beforehand so
            // that access() does not take this for a malformed body.
            return MHD_NO;
        }
        return MHD_YES;
    }

    // Runs when the whole body has arrived. It settles how the body ended, lets the receiver write
    // the answer and queues it.
    static MHD_Result finishUpload(MHD_Connection* connection, HttpServer::Exchange& exchange)
    {
        HttpBodyEnd end = HttpBodyEnd::complete;
        if (exchange.form) {
            // Destroying the parser is also the test for a complete form: it fails if the last
            // boundary was not seen.
            const bool whole = MHD_destroy_post_processor(exchange.form) == MHD_YES;
            exchange.form = nullptr;
            if (!whole)
                end = HttpBodyEnd::incomplete;
        }
        if (exchange.malformed)
            end = HttpBodyEnd::incomplete;
        // The later checks override the earlier ones. A refusal stops the parser midway, so the
        // form also looks incomplete, and the receiver should hear the real cause.
        if (exchange.refused)
            end = HttpBodyEnd::refused;
        if (exchange.tooLarge)
            end = HttpBodyEnd::tooLarge;
        HttpResponse response;
        exchange.upload->finish(end, exchange.request, response);
        exchange.upload.reset();
        if (end != HttpBodyEnd::complete)
            response.setHeader("Connection", "close");
        return answer(connection, exchange, response);
    }

    // A body past its limit. libmicrohttpd takes no answer while a body arrives: on plain HTTP
    // the answer is written to the socket before the connection is closed, so the client still
    // learns why.
    static MHD_Result finishEarly(MHD_Connection* connection, HttpServer::Exchange& exchange)
    {
        HttpResponse response;
        exchange.upload->finish(HttpBodyEnd::tooLarge, exchange.request, response);
        exchange.upload.reset();
        exchange.status = response.status;
        exchange.bytes = response.body.size();
        // Marked by hand since nothing is queued with the daemon; without it completed() would log
        // a cut-off instead of the status.
        exchange.answered = true;
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        // Under TLS, plain bytes on the socket would break the encrypted session, so there the
        // connection just closes.
        if (info && !exchange.server->secure()) {
            // The whole reply is built as one string with its own length and sent without waiting,
            // so a client that does not read cannot hold up this thread.
            const std::string reply =
                "HTTP/1.1 " + std::to_string(response.status) + " " +
                (MHD_get_reason_phrase_for(unsigned(response.status))) +
                "\r\nContent-Type: " + response.contentType +
                "\r\nContent-Length: " + std::to_string(response.body.size()) +
                "\r\nConnection: close\r\n\r\n" + response.body;
            (void)::send(info->connect_fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            ::shutdown(info->connect_fd, SHUT_WR);
        }
        // Tells the daemon to drop the connection, so the rest of the body is not read.
        return MHD_NO;
    }

    // The daemon's entry point for a request. The first call comes with the headers and no body,
    // the next ones carry body pieces, and a last one with size 0 marks the end. *context is null
    // at the first call and holds the Exchange from then on.
    static MHD_Result access(void* cls, MHD_Connection* connection, const char* url,
                             const char* method, const char*, const char* data, size_t* dataSize,
                             void** context)
    {
        auto& server = *static_cast<HttpServer*>(cls);
        auto* exchange = static_cast<HttpServer::Exchange*>(*context);
        if (!exchange) {
            exchange = new HttpServer::Exchange;
            *context = exchange;
            exchange->server = &server;
            HttpRequest& request = exchange->request;
            request.method = method;
            request.path = url;
            // Must come before the values are collected, since collectValue() appends the query to
            // it.
            request.target = percentEncoded(request.path, true);
            request.peer = peerOf(connection);
            request.secure = server.secure();
            MHD_get_connection_values_n(
                connection,
                MHD_ValueKind(MHD_GET_ARGUMENT_KIND | MHD_HEADER_KIND | MHD_COOKIE_KIND),
                collectValue, &request);
            exchange->route = server.find(request.method, request.path);
            HttpResponse response;
            if (!exchange->route || !exchange->route->uploadStart) {
                // Only an upload has a body; any other is refused unread. A path nothing serves
                // is a 404 with or without one, so a client can tell a missing route apart.
                if (hasBody(request)) {
                    if (exchange->route)
                        response.setText(413, "No body expected");
                    else
                        response.setText(404, "Not found");
                    response.setHeader("Connection", "close");
                    return answer(connection, *exchange, response);
                }
                // libmicrohttpd closes a connection whose answer came at the first call.
                exchange->deferred = true;
                return MHD_YES;
            }
            const std::string length = request.header("content-length");
            // Refuses an announced oversize before a receiver is made. A chunked body has no
            // length to check here and is counted as it arrives.
            if (!length.empty() &&
                std::strtoull(length.c_str(), nullptr, 10) > exchange->route->maxBytes) {
                response.setText(413, "Too large");
                response.setHeader("Connection", "close");
                return answer(connection, *exchange, response);
            }
            // The receiver is chosen from the headers alone. A null result means the route has
            // filled the response with its refusal, for example a 403, and the body stays unread.
            exchange->upload = exchange->route->uploadStart(request, response);
            if (!exchange->upload) {
                response.setHeader("Connection", "close");
                return answer(connection, *exchange, response);
            }
            if (exchange->route->multipart) {
                exchange->form =
                    MHD_create_post_processor(connection, 64 * 1024, formField, exchange);
                // No parser is made when the Content-Type is not a form. The receiver is dropped
                // without finish(), as no body has reached it.
                if (!exchange->form) {
                    exchange->upload.reset();
                    response.setText(400, "Expected a multipart/form-data body");
                    response.setHeader("Connection", "close");
                    return answer(connection, *exchange, response);
                }
            }
            return MHD_YES;
        }
        // Second call for a route without a body: the handler runs here, on the daemon's thread,
        // so a slow one delays the other connections that thread serves unless each has its own.
        if (exchange->deferred) {
            exchange->deferred = false;
            HttpResponse response;
            if (exchange->route)
                exchange->route->handler(exchange->request, response);
            else
                response.setText(404, "Not found");
            return answer(connection, *exchange, response);
        }
        if (exchange->answered) {
            // Refused before its body: what still arrives is passed over.
            *dataSize = 0;
            return MHD_YES;
        }
        if (*dataSize > 0) {
            const size_t size = *dataSize;
            *dataSize = 0;
            exchange->request.bodyBytes += size;
            // The new piece is counted before it is delivered, so a receiver never gets more than
            // the limit. With a limit of 100, pieces of 60 and 40 pass, while 60 and 50 make 110
            // and the second is not handed over.
            if (exchange->request.bodyBytes > exchange->route->maxBytes) {
                // Answered now, the rest unread; the connection closes after the answer.
                exchange->tooLarge = true;
                return finishEarly(connection, *exchange);
            }
            // After a refusal the rest (within the limit) is read and passed over, so the
            // answer reaches a client that is still sending.
            if (exchange->refused || exchange->malformed)
                return MHD_YES;
            // The parser may call formField() and set refused while it runs, so refused is read
            // after the parse has returned.
            if (exchange->form)
                exchange->malformed =
                    MHD_post_process(exchange->form, data, size) != MHD_YES && !exchange->refused;
            else if (!exchange->upload->receive({}, data, size))
                exchange->refused = true;
            return MHD_YES;
        }
        // Size 0 on a later call means that the body is complete.
        return finishUpload(connection, *exchange);
    }

    // The daemon calls this once a request is over, whether it was answered or the client left. It
    // is the one place where the exchange is deleted.
    static void completed(void* cls, MHD_Connection*, void** context,
                          MHD_RequestTerminationCode how)
    {
        auto& server = *static_cast<HttpServer*>(cls);
        auto* exchange = static_cast<HttpServer::Exchange*>(*context);
        *context = nullptr;
        if (!exchange)
            return;
        const HttpRequest& request = exchange->request;
        if (server.logger) {
            // Gives lines such as "GET /a 200 5", or "POST /u cut off after 70000 bytes" when body
            // data came but no answer was made.
            std::string line = request.method + " " + request.target + " ";
            if (!exchange->answered && exchange->request.bodyBytes > 0) {
                // The client went before its body's end.
                // The body stopped before its end: the client went, or sent too much.
                line += "cut off after ";
                line += std::to_string(request.bodyBytes) + " bytes";
            } else {
                line += std::to_string(exchange->status) + " " + std::to_string(exchange->bytes);
                if (how != MHD_REQUEST_TERMINATED_COMPLETED_OK)
                    line += " (not sent whole)";
            }
            server.logger(line);
        }
        // The request reference above points into the exchange, so this comes last.
        delete exchange;
    }

    static void connectionEvent(void*, MHD_Connection* connection, void**,
                                MHD_ConnectionNotificationCode code)
    {
        if (code != MHD_CONNECTION_NOTIFY_STARTED)
            return;
        // Small answers go out at once, not after the peer's delayed acknowledgement.
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        if (info) {
            const int on = 1;
            ::setsockopt(info->connect_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        }
    }

    static void log(void*, const char* format, va_list arguments)
    {
        char text[1024];
        // Longer messages are cut to fit the buffer. The two filtered messages are matched by
        // their opening words, 35 and 36 characters long.
        std::vsnprintf(text, sizeof text, format, arguments);
        // What finishEarly() causes on purpose, and clients that leave mid-request: both are
        // in the request log already.
        if (std::strncmp(text, "Application reported internal error", 35) != 0 &&
            std::strncmp(text, "Connection was closed by remote side", 36) != 0)
            std::fputs(text, stderr);
    }
};

HttpServer::HttpServer() : HttpServer(Options{}) {}

HttpServer::HttpServer(Options options) : options(std::move(options)) {}

HttpServer::~HttpServer()
{
    // The daemon's threads use this object's routes, options and logger, so they must have ended
    // before the members are destroyed. The listener is still ours only if start() never handed it
    // over.
    stop();
    if (listener >= 0)
        ::close(listener);
}

void HttpServer::get(const std::string& route, Handler handler)
{
    const bool prefix = !route.empty() && route.back() == '*';
    routes.push_back({"GET", prefix ? route.substr(0, route.size() - 1) : route, prefix,
                      std::move(handler), nullptr, 0, false});
}

void HttpServer::post(const std::string& route, Handler handler)
{
    const bool prefix = !route.empty() && route.back() == '*';
    routes.push_back({"POST", prefix ? route.substr(0, route.size() - 1) : route, prefix,
                      std::move(handler), nullptr, 0, false});
}

void HttpServer::upload(const std::string& route, UploadStart start, uint64_t maxBytes,
                        bool multipart)
{
    const bool prefix = !route.empty() && route.back() == '*';
    // Registered as POST with a null handler; the set start function is what makes access() treat
    // it as an upload.
    routes.push_back({"POST", prefix ? route.substr(0, route.size() - 1) : route, prefix, nullptr,
                      std::move(start), maxBytes, multipart});
}

void HttpServer::setLogger(Logger log)
{
    // Set it before start(): requests read it without a lock. Several daemon threads may call the
    // logger at once, so it has to cope with that.
    logger = std::move(log);
}

// An exact path wins at once wherever it was registered. Otherwise the longest matching prefix
// wins: for "/a/b/c", "/a/b/" beats "/a/". Between equals the first registered is kept. HEAD is
// looked up as GET.
const HttpServer::Route* HttpServer::find(const std::string& method, const std::string& path) const
{
    const std::string asked = method == "HEAD" ? "GET" : method;
    const Route* best = nullptr;
    for (const Route& route : routes) {
        if (route.method != asked)
            continue;
        if (!route.prefix && route.path == path)
            return &route;
        if (route.prefix && path.compare(0, route.path.size(), route.path) == 0 &&
            (!best || route.path.size() > best->path.size()))
            best = &route;
    }
    return best;
}

int HttpServer::bind(const std::string& host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int result = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
        result != 0) {
        failure = "cannot use the address " + host + ": " + ::gai_strerror(result);
        return -1;
    }
    int bound = -1;
    // A host name can resolve to several addresses; they are tried in turn until one listens. If
    // none does, failure holds the last reason recorded.
    for (addrinfo* at = found; at && bound < 0; at = at->ai_next) {
        const int fd = ::socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC, at->ai_protocol);
        if (fd < 0)
            continue;
        // Only so a restart need not wait out TIME_WAIT: two listeners on one port stay
        // impossible (no SO_REUSEPORT).
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(fd, at->ai_addr, at->ai_addrlen) != 0) {
            failure =
                errno == EADDRINUSE
                    ? "port " + service + " on " + host +
                          " is already in use (another server is running there?)"
                    : "cannot listen on " + host + ":" + service + ": " + std::strerror(errno);
            ::close(fd);
            continue;
        }
        if (::listen(fd, 4096) != 0) {
            failure = "cannot listen on " + host + ":" + service + ": " + std::strerror(errno);
            ::close(fd);
            continue;
        }
        // Port 0 lets the system choose, so the real port is read back from the socket, in network
        // byte order.
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        bound = address.ss_family == AF_INET6
                    ? ntohs(reinterpret_cast<sockaddr_in6&>(address).sin6_port)
                    : ntohs(reinterpret_cast<sockaddr_in&>(address).sin_port);
        listener = fd;
    }
    ::freeaddrinfo(found);
    return bound;
}

uint64_t HttpServer::raiseFileLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    // The soft limit can be raised up to the hard one without privileges. It is read again
    // afterwards, so the result is what holds even if raising failed.
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ::getrlimit(RLIMIT_NOFILE, &limit);
    }
    return limit.rlim_cur;
}

bool HttpServer::start()
{
    if (listener < 0) {
        // Keeps the reason bind() left, so error() names the real cause rather than "not bound".
        failure = failure.empty() ? "not bound" : failure;
        return false;
    }
    // A client that leaves mid-answer must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    const uint64_t files = raiseFileLimit();
    // Leaves 64 descriptors for files and the process's own use: a limit of 1024 allows 960
    // connections. The result stays between 16 and 1,000,000, and an unknown limit, 0, gives 16.
    const unsigned connections =
        unsigned(std::clamp<uint64_t>(files > 64 ? files - 64 : 16, 16, 1'000'000));
    unsigned flags = MHD_USE_ERROR_LOG | MHD_USE_INTERNAL_POLLING_THREAD;
    if (options.threadPerConnection)
        flags |= MHD_USE_THREAD_PER_CONNECTION | MHD_USE_POLL;
    else
        flags |= MHD_USE_EPOLL | MHD_USE_TURBO;
    std::vector<MHD_OptionItem> items{
        {MHD_OPTION_EXTERNAL_LOGGER, intptr_t(&HttpServerCallbacks::log), nullptr},
        {MHD_OPTION_LISTEN_SOCKET, intptr_t(listener), nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, intptr_t(connections), nullptr},
        {MHD_OPTION_PER_IP_CONNECTION_LIMIT, intptr_t(options.perAddress), nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, intptr_t(options.idleTimeout.count()), nullptr},
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, intptr_t(options.requestHeaderBytes), nullptr},
        {MHD_OPTION_NOTIFY_COMPLETED, intptr_t(&HttpServerCallbacks::completed), this},
        {MHD_OPTION_NOTIFY_CONNECTION, intptr_t(&HttpServerCallbacks::connectionEvent), nullptr},
    };
    if (!options.threadPerConnection) {
        // hardware_concurrency() may return 0 when unknown; the bounds then give 2 threads, while
        // 4 cores give 4 and 32 give 8.
        const unsigned cores = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
        items.push_back({MHD_OPTION_THREAD_POOL_SIZE, intptr_t(cores), nullptr});
    }
    if (secure()) {
        if (MHD_is_feature_supported(MHD_FEATURE_TLS) != MHD_YES) {
            failure = "this libmicrohttpd has no TLS";
            return false;
        }
        flags |= MHD_USE_TLS;
        // The option carries a pointer into the options member, which outlives the daemon because
        // the destructor stops it first.
        items.push_back(
            {MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(options.tlsCertificate.c_str())});
        items.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(options.tlsKey.c_str())});
    }
    items.push_back({MHD_OPTION_END, 0, nullptr});
    // The port argument is 0 because the daemon takes the socket that bind() opened, passed in the
    // option list.
    daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &HttpServerCallbacks::access, this,
                              MHD_OPTION_ARRAY, items.data(), MHD_OPTION_END);
    if (!daemon) {
        failure = secure() ? "cannot start the server: is the TLS certificate or key wrong?"
                           : "cannot start the server";
        return false;
    }
    listener = -1; // the daemon's now
    return true;
}

void HttpServer::wait()
{
    std::unique_lock<std::mutex> lock(mutex);
    // The condition is tested before sleeping and after each wake-up, so a stop() that came first
    // is not missed and a spurious wake-up does not end the wait.
    stopped.wait(lock, [this] { return stopping; });
}

void HttpServer::stop()
{
    MHD_Daemon* running = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        // Taking the pointer under the lock lets stop() be called more than once, as the
        // destructor does after an explicit stop(): the later call finds null. The daemon is
        // stopped outside the lock, since that waits for its threads to end.
        std::swap(running, daemon);
    }
    stopped.notify_all();
    if (running)
        MHD_stop_daemon(running);
}

} // namespace questserver
