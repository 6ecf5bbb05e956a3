// The Larkway quest server: feeds, logos and photo uploads from one folder, for local play and
// tests. Binds 127.0.0.1 unless told otherwise.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "QuestServer.h"

using questserver::HttpServer;
using questserver::QuestServer;

namespace {

const char usage[] = "usage: quest-server [--host ADDRESS] [--port N] [--root DIR]\n"
                     "                    [--tls-cert FILE --tls-key FILE]\n"
                     "  --host  address to listen on (default 127.0.0.1)\n"
                     "  --port  port to listen on; 0 picks a free one (default 8642)\n"
                     "  --root  folder with events/E/feed.xml, logos/NAME; uploads go to\n"
                     "          uploads/ (default: the current folder)\n"
                     "  --tls-cert, --tls-key  serve https with this certificate (PEM, its\n"
                     "          chain included) and its private key (PEM)\n";

// Returns false, after a message naming the path, when the file can't be opened or holds no PEM
// "BEGIN" marker, so an empty file fails too. The marker test doesn't tell a certificate from a
// key.
bool readPem(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    if (!in || text.find("-----BEGIN ") == std::string::npos) {
        std::fprintf(stderr, "quest-server: cannot read a PEM file from %s\n", path.c_str());
        return false;
    }
    return true;
}

// Accepts 0 to 65535 and leaves port untouched on failure.
bool parsePort(const std::string& text, int& port)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // strtol stops at the first character it can't use, so "80x" leaves end on the x and is
    // refused. Empty text needs its own test: it would otherwise pass as 0, which means any free
    // port. Numbers too big for a long are clamped and fail the range test.
    if (text.empty() || *end != '\0' || value < 0 || value > 65535)
        return false;
    port = int(value);
    return true;
}

} // namespace

// Options are parsed and checked first, then the PEM files are read, the port is bound, the
// address is printed and listen() runs. Exit code 2 means bad arguments, 1 a failure to read the
// PEM files, bind or listen.
int main(int argc, char* argv[])
{
    std::string host = "127.0.0.1";
    int port = 8642;
    std::filesystem::path root = ".";
    std::string certificate;
    std::string key;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        // Every option past this point takes a value, so help has to be handled before this test.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "quest-server: %s needs a value\n%s", option.c_str(), usage);
            return 2;
        }
        // Steps over the value, so the loop's own increment lands on the next option. A repeated
        // option overwrites the earlier value.
        const std::string value = argv[++i];
        if (option == "--host") {
            host = value;
        } else if (option == "--port") {
            if (!parsePort(value, port)) {
                std::fprintf(stderr, "quest-server: not a port: %s\n", value.c_str());
                return 2;
            }
        } else if (option == "--root") {
            root = value;
        } else if (option == "--tls-cert") {
            certificate = value;
        } else if (option == "--tls-key") {
            key = value;
        } else {
            std::fprintf(stderr, "quest-server: unknown option %s\n%s", option.c_str(), usage);
            return 2;
        }
    }
    std::error_code error;
    // The error_code overload reports a failed lookup as false instead of throwing.
    if (!std::filesystem::is_directory(root, error)) {
        std::fprintf(stderr, "quest-server: no such folder: %s\n", root.string().c_str());
        return 2;
    }

    // True when exactly one of the two was given.
    if (certificate.empty() != key.empty()) {
        std::fprintf(stderr, "quest-server: --tls-cert and --tls-key go together\n");
        return 2;
    }
    HttpServer::Options options;
    if (!certificate.empty() &&
        (!readPem(certificate, options.tlsCertificate) || !readPem(key, options.tlsKey)))
        return 1;
    QuestServer server(root, options);
    // Kept apart from port because the address line must show the port in use: with --port 0 the
    // requested number would be useless to a client.
    const int bound = server.bind(host, port);
    if (bound < 0) {
        std::fprintf(stderr, "quest-server: %s\n", server.error().c_str());
        return 1;
    }
    // Tests read the port from this line.
    std::printf("Larkway quest server on %s://%s:%d/ serving %s\n",
                certificate.empty() ? "http" : "https", host.c_str(), bound,
                std::filesystem::absolute(root).string().c_str());
    // Output to a pipe is usually held in a buffer, so without the flush a waiting reader might
    // not see the address while listen() runs.
    std::fflush(stdout);
    if (!server.listen()) {
        std::fprintf(stderr, "quest-server: %s\n", server.error().c_str());
        return 1;
    }
    return 0;
}
