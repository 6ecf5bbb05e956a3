// An HTTP server for the tests that answers the way a quest server never should: slowly,
// endlessly, with odd statuses, hostile bodies and redirects. Prints its address first, like the
// quest server, then one line per request ("GET /path STATUS").
// Every route also answers below itself (/status/404/QuestFeed.php), so any of them can stand in
// for a quest server's base address.
//   GET /status/N         status N            GET /bytes/N        N > 0 bytes, length declared
//   GET /empty            200, no body        GET /bad-gzip       a body that does not decode
//   GET, POST /endless    chunked, no end     GET /slow           answers after 10 s
//   GET /pause/MS         answers after MS    POST /echo          "got SIZE TYPE" (?status=N)
//   GET /gzip-bomb        64 MiB of zeros gzipped to a few dozen KiB, no length after decoding
//   GET /deep/N           an XML feed nested N elements deep, one Code at the bottom
//   GET /trickle/N        N bytes declared, one a second
//   GET /redirect/host/P  to http://localhost:P/ and the rest of the path
//   GET /redirect/port/P  to http://127.0.0.1:P/ and the rest of the path
//   GET /redirect/file    to file:///etc/passwd
//   GET /redirect/same    to /status/200 and the rest of the path, on this server
// With --trickle-headers it speaks raw HTTP instead and sends every response's status line and
// headers one byte a second (except for "/", so a client can see it is up).
#include <zlib.h>

#include "HttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

using questserver::HttpBodyEnd;
using questserver::HttpRequest;
using questserver::HttpResponse;
using questserver::HttpServer;
using questserver::HttpUpload;

namespace {

// The number that starts `text`, and what follows it.
std::pair<unsigned long long, std::string> leadingNumber(const std::string& text)
{
    size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])))
        ++digits;
    return {digits ? std::stoull(text.substr(0, digits)) : 0, text.substr(digits)};
}

// The path and query as sent, for redirects that keep the rest of the address.
std::string queryOf(const HttpRequest& request)
{
    const size_t at = request.target.find('?');
    return at == std::string::npos ? std::string() : request.target.substr(at);
}

// Takes any body and answers as `answer` says once it is in.
class Discard : public HttpUpload {
public:
    explicit Discard(HttpServer::Handler answer) : answer(std::move(answer)) {}
    bool receive(const std::string&, const char*, size_t size) override
    {
        received += size;
        return true;
    }
    void finish(HttpBodyEnd, const HttpRequest& request, HttpResponse& response) override
    {
        HttpRequest withBody = request;
        withBody.bodyBytes = received;
        answer(withBody, response);
    }

private:
    HttpServer::Handler answer;
    uint64_t received = 0;
};

std::string gzipOfZeros(size_t size)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    const std::string zeros(1024 * 1024, '\0');
    std::string out;
    char buffer[64 * 1024];
    for (size_t fed = 0; fed < size; fed += zeros.size()) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        stream.avail_in = unsigned(zeros.size());
        const int flush = fed + zeros.size() >= size ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.append(buffer, sizeof buffer - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

std::string deepFeed(size_t depth)
{
    std::string xml = "<?xml version=\"1.0\"?>\n";
    xml.reserve(depth * 7 + 200);
    for (size_t i = 0; i < depth; ++i)
        xml += "<a>";
    // inst|deep down
    xml += "<Code><ID>7</ID><Content>696e73747c6465657020646f776e</Content></Code>";
    for (size_t i = 0; i < depth; ++i)
        xml += "</a>";
    return xml;
}

bool sendAll(int socket, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= size_t(sent);
    }
    return true;
}

void trickleHeaders(int client)
{
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) {
            ::close(client);
            return;
        }
        request.append(buffer, size_t(got));
    }
    const std::string line = request.substr(0, request.find("\r\n"));
    std::printf("%s trickled\n", line.c_str());
    std::fflush(stdout);
    const std::string response = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    const bool root = line.rfind("HEAD / ", 0) == 0 || line.rfind("GET / ", 0) == 0;
    if (root) {
        sendAll(client, response.data(), response.size());
    } else {
        // Stops at the first byte the client no longer takes.
        for (const char byte : response) {
            if (!sendAll(client, &byte, 1))
                break;
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }
    ::close(client);
}

int runTrickleHeaders()
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 1;
    std::printf("odd http server on http://127.0.0.1:%d/\n", ntohs(address.sin_port));
    std::fflush(stdout);
    for (;;) {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client >= 0)
            std::thread(trickleHeaders, client).detach();
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--trickle-headers") == 0)
        return runTrickleHeaders();

    HttpServer::Options options;
    options.threadPerConnection = true; // answers that sleep hold only their own connection
    options.idleTimeout = std::chrono::seconds(30);
    HttpServer server(options);
    server.setLogger([](const std::string& line) {
        // "METHOD PATH STATUS": the query and size left out.
        const size_t method = line.find(' ');
        const size_t target = line.find(' ', method + 1);
        std::string path = line.substr(method + 1, target - method - 1);
        path = path.substr(0, path.find('?'));
        const std::string rest = line.substr(target + 1);
        std::printf("%s %s %s\n", line.substr(0, method).c_str(), path.c_str(),
                    rest.substr(0, rest.find(' ')).c_str());
        std::fflush(stdout);
    });
    server.get("/status/*", [](const HttpRequest& request, HttpResponse& response) {
        const auto [status, rest] = leadingNumber(request.path.substr(8));
        response.setText(int(status), "status " + std::to_string(status));
        response.body.pop_back();
    });
    server.get("/bad-gzip*", [](const HttpRequest&, HttpResponse& response) {
        response.setHeader("Content-Encoding", "gzip");
        response.contentType = "application/octet-stream";
        response.body = "this is not gzip";
    });
    const std::string bomb = gzipOfZeros(64 * 1024 * 1024);
    server.get("/gzip-bomb*", [&bomb](const HttpRequest&, HttpResponse& response) {
        response.setHeader("Content-Encoding", "gzip");
        response.contentType = "application/octet-stream";
        response.body = bomb;
    });
    server.get("/deep/*", [](const HttpRequest& request, HttpResponse& response) {
        response.contentType = "application/xml";
        response.body = deepFeed(leadingNumber(request.path.substr(6)).first);
    });
    server.get("/empty*",
               [](const HttpRequest&, HttpResponse& response) { response.body.clear(); });
    server.get("/bytes/*", [](const HttpRequest& request, HttpResponse& response) {
        // Made as it is sent, so a large declared body costs nothing unless it is read.
        response.contentType = "application/octet-stream";
        response.streamSize = leadingNumber(request.path.substr(7)).first;
        response.stream = [](uint64_t, char* buffer, size_t size) {
            const size_t n = std::min<size_t>(size, 64 * 1024);
            std::memset(buffer, 'x', n);
            return long(n);
        };
    });
    server.get("/trickle/*", [](const HttpRequest& request, HttpResponse& response) {
        response.contentType = "application/octet-stream";
        response.streamSize = leadingNumber(request.path.substr(9)).first;
        response.stream = [](uint64_t, char* buffer, size_t) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            buffer[0] = 'x';
            return long(1);
        };
    });
    const HttpServer::Handler endless = [](const HttpRequest&, HttpResponse& response) {
        response.contentType = "application/octet-stream";
        response.streamSize = HttpResponse::unknownSize;
        response.stream = [](uint64_t, char* buffer, size_t size) {
            const size_t n = std::min<size_t>(size, 64 * 1024);
            std::memset(buffer, 'x', n);
            return long(n);
        };
    };
    server.get("/endless*", endless);
    server.upload(
        "/endless*",
        [endless](const HttpRequest&, HttpResponse&) { return std::make_unique<Discard>(endless); },
        UINT64_MAX, false);
    server.get("/slow*", [](const HttpRequest&, HttpResponse& response) {
        std::this_thread::sleep_for(std::chrono::seconds(10));
        response.body = "late";
    });
    server.get("/pause/*", [](const HttpRequest& request, HttpResponse& response) {
        std::this_thread::sleep_for(
            std::chrono::milliseconds(leadingNumber(request.path.substr(7)).first));
        response.body = "paused";
    });
    // Redirects keep the rest of the address, query included.
    const auto redirect = [](HttpResponse& response, const std::string& to) {
        response.status = 302;
        response.setHeader("Location", to);
    };
    server.get("/redirect/host/*", [redirect](const HttpRequest& request, HttpResponse& response) {
        const auto [port, rest] = leadingNumber(request.path.substr(15));
        redirect(response, "http://localhost:" + std::to_string(port) + rest + queryOf(request));
    });
    server.get("/redirect/port/*", [redirect](const HttpRequest& request, HttpResponse& response) {
        const auto [port, rest] = leadingNumber(request.path.substr(15));
        redirect(response, "http://127.0.0.1:" + std::to_string(port) + rest + queryOf(request));
    });
    server.get("/redirect/file*", [redirect](const HttpRequest&, HttpResponse& response) {
        redirect(response, "file:///etc/passwd");
    });
    server.get("/redirect/same*", [redirect](const HttpRequest& request, HttpResponse& response) {
        redirect(response, "/status/200" + request.path.substr(14) + queryOf(request));
    });
    const auto echo = [](const HttpRequest& request, HttpResponse& response) {
        if (request.hasParam("status"))
            response.status = std::stoi(request.param("status"));
        response.body =
            "got " + std::to_string(request.bodyBytes) + " " + request.header("content-type");
    };
    server.upload(
        "/echo",
        [echo](const HttpRequest&, HttpResponse&) { return std::make_unique<Discard>(echo); },
        UINT64_MAX, false);
    const int port = server.bind("127.0.0.1", 0);
    if (port < 0 || !server.start())
        return 1;
    std::printf("odd http server on http://127.0.0.1:%d/\n", port);
    std::fflush(stdout);
    server.wait();
    return 0;
}
