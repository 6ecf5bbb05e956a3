// An HTTP server for the tests that answers the way a quest server never should: slowly,
// endlessly, with odd statuses. Prints its address first, like the quest server.
//   GET /status/N         status N            GET /bytes/N[/...]  N > 0 bytes, length declared
//   GET /empty            200, no body        GET /bad-gzip       a body that does not decode
//   GET, POST /endless    chunked, no end     GET /slow[/...]     answers after 10 s
//   GET /pause/MS         answers after MS    POST /echo          "got SIZE TYPE" (?status=N)
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

int main()
{
    httplib::Server server;
    server.set_write_timeout(1); // a client that gave up frees its thread soon
    server.Get(R"(/status/(\d+))",
               [](const httplib::Request& request, httplib::Response& response) {
                   response.status = std::stoi(request.matches[1]);
                   response.set_content("status " + std::string(request.matches[1]), "text/plain");
               });
    server.Get("/bad-gzip", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Content-Encoding", "gzip");
        response.set_content("this is not gzip", "application/octet-stream");
    });
    server.Get("/empty", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("", "text/plain");
    });
    server.Get(R"(/bytes/(\d+)(/.*)?)", [](const httplib::Request& request,
                                           httplib::Response& response) {
        const size_t length = std::stoull(request.matches[1]);
        // Made as it is sent, so a large declared body costs nothing unless it is read.
        response.set_content_provider(
            length, "application/octet-stream", [](size_t, size_t wanted, httplib::DataSink& sink) {
                const std::string chunk(std::min<size_t>(wanted, 64 * 1024), 'x');
                return sink.write(chunk.data(), chunk.size());
            });
    });
    const auto endless = [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("application/octet-stream",
                                              [](size_t, httplib::DataSink& sink) {
                                                  const std::string chunk(64 * 1024, 'x');
                                                  return sink.write(chunk.data(), chunk.size());
                                              });
    };
    server.Get("/endless", endless);
    server.Post("/endless", endless);
    server.Get("/slow(/.*)?", [](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::seconds(10));
        response.set_content("late", "text/plain");
    });
    server.Get(R"(/pause/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(request.matches[1])));
        response.set_content("paused", "text/plain");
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
