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
#include <httplib.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

// A suffix any route may carry, so the route can be a quest server's base address.
const std::string below = "(/.*)?";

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

    httplib::Server server;
    server.set_write_timeout(1); // a client that gave up frees its thread soon
    server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
        std::printf("%s %s %d\n", request.method.c_str(), request.path.c_str(), response.status);
        std::fflush(stdout);
    });
    server.Get(R"(/status/(\d+))" + below,
               [](const httplib::Request& request, httplib::Response& response) {
                   response.status = std::stoi(request.matches[1]);
                   response.set_content("status " + std::string(request.matches[1]), "text/plain");
               });
    server.Get("/bad-gzip" + below, [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Content-Encoding", "gzip");
        response.set_content("this is not gzip", "application/octet-stream");
    });
    const std::string bomb = gzipOfZeros(64 * 1024 * 1024);
    server.Get("/gzip-bomb" + below, [&bomb](const httplib::Request&, httplib::Response& response) {
        response.set_header("Content-Encoding", "gzip");
        // A type the server does not compress again on its own.
        response.set_content(bomb, "application/octet-stream");
    });
    server.Get(
        R"(/deep/(\d+))" + below, [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(deepFeed(std::stoull(request.matches[1])), "application/xml");
        });
    server.Get("/empty" + below, [](const httplib::Request&, httplib::Response& response) {
        response.set_content("", "text/plain");
    });
    server.Get(R"(/bytes/(\d+))" + below, [](const httplib::Request& request,
                                             httplib::Response& response) {
        const size_t length = std::stoull(request.matches[1]);
        // Made as it is sent, so a large declared body costs nothing unless it is read.
        response.set_content_provider(
            length, "application/octet-stream", [](size_t, size_t wanted, httplib::DataSink& sink) {
                const std::string chunk(std::min<size_t>(wanted, 64 * 1024), 'x');
                return sink.write(chunk.data(), chunk.size());
            });
    });
    server.Get(R"(/trickle/(\d+))" + below, [](const httplib::Request& request,
                                               httplib::Response& response) {
        response.set_content_provider(std::stoull(request.matches[1]), "application/octet-stream",
                                      [](size_t, size_t, httplib::DataSink& sink) {
                                          std::this_thread::sleep_for(std::chrono::seconds(1));
                                          return sink.write("x", 1);
                                      });
    });
    const auto endless = [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("application/octet-stream",
                                              [](size_t, httplib::DataSink& sink) {
                                                  const std::string chunk(64 * 1024, 'x');
                                                  return sink.write(chunk.data(), chunk.size());
                                              });
    };
    server.Get("/endless" + below, endless);
    server.Post("/endless" + below, endless);
    server.Get("/slow" + below, [](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::seconds(10));
        response.set_content("late", "text/plain");
    });
    server.Get(R"(/pause/(\d+))" + below, [](const httplib::Request& request,
                                             httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(request.matches[1])));
        response.set_content("paused", "text/plain");
    });
    // Redirects keep the rest of the address, query included.
    const auto rest = [](const httplib::Request& request, size_t prefixLength) {
        return request.target.substr(std::min(prefixLength, request.target.size()));
    };
    server.Get(R"(/redirect/(host|port)/(\d+))" + below, [rest](const httplib::Request& request,
                                                                httplib::Response& response) {
        const std::string kind = request.matches[1];
        const std::string port = request.matches[2];
        const std::string host = kind == "host" ? "localhost" : "127.0.0.1";
        const size_t prefix = std::string("/redirect//").size() + kind.size() + port.size();
        response.set_redirect("http://" + host + ":" + port + rest(request, prefix));
    });
    server.Get("/redirect/file" + below, [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("file:///etc/passwd");
    });
    server.Get("/redirect/same" + below, [rest](const httplib::Request& request,
                                                httplib::Response& response) {
        response.set_redirect("/status/200" + rest(request, std::string("/redirect/same").size()));
    });
    server.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
        if (request.has_param("status"))
            response.status = std::stoi(request.get_param_value("status"));
        response.set_content("got " + std::to_string(request.body.size()) + " " +
                                 request.get_header_value("Content-Type"),
                             "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port < 0)
        return 1;
    std::printf("odd http server on http://127.0.0.1:%d/\n", port);
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}
