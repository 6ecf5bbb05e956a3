#include "QuestServer.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool isPlainName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f;
    });
}

std::string lowerExtension(const fs::path& file)
{
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}

std::string imageType(const fs::path& file)
{
    const std::string extension = lowerExtension(file);
    if (extension == ".png")
        return "image/png";
    if (extension == ".jpg" || extension == ".jpeg")
        return "image/jpeg";
    if (extension == ".gif")
        return "image/gif";
    return "application/octet-stream";
}

// Request text as one printable log line.
std::string printable(const std::string& text)
{
    std::string line;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        line += (byte < 0x20 || byte == 0x7f) ? '?' : c;
    }
    return line;
}

void refuse(httplib::Response& response, int status, const std::string& why)
{
    response.status = status;
    response.set_content(why + "\n", "text/plain");
}

// Written beside its place and renamed, so a reader never sees half a photo.
bool writeAtomically(const fs::path& file, const std::string& content)
{
    static std::atomic<unsigned> serial{0};
    const fs::path temporary = file.string() + "." + std::to_string(++serial) + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(content.data(), std::streamsize(content.size()));
        if (!out)
            return false;
    }
    std::error_code error;
    fs::rename(temporary, file, error);
    if (error)
        fs::remove(temporary, error);
    return !error;
}

std::string htmlEscaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A file name as one path segment of a link.
std::string linkSegment(const std::string& name)
{
    std::string out;
    for (const char c : name)
        out += c == '%' ? std::string("%25") : std::string(1, c);
    return out;
}

std::vector<fs::path> sortedEntries(const fs::path& folder, bool folders)
{
    std::vector<fs::path> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (folders ? it->is_directory(error)
                    : (it->is_regular_file(error) && lowerExtension(it->path()) == ".jpg"))
            entries.push_back(it->path());
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

} // namespace

QuestServer::QuestServer(fs::path folder) : root(fs::weakly_canonical(fs::absolute(folder)))
{
    server.set_payload_max_length(maxUploadBytes);
    server.Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("Larkway quest server\n", "text/plain");
    });
    server.Get("/QuestFeed.php", [this](const httplib::Request& request,
                                        httplib::Response& response) { feed(request, response); });
    server.Get("/QuestLogos/(.+)",
               [this](const httplib::Request& request, httplib::Response& response) {
                   logo(request, response);
               });
    server.Post("/QuestPics/PicUpload.php",
                [this](const httplib::Request& request, httplib::Response& response) {
                    upload(request, response);
                });
    server.Get("/uploads", [this](const httplib::Request&, httplib::Response& response) {
        uploadsPage(response);
    });
    server.Get("/uploads/([^/]+)/([^/]+)/([^/]+)",
               [this](const httplib::Request& request, httplib::Response& response) {
                   const std::string event = request.matches[1];
                   const std::string team = request.matches[2];
                   const std::string photo = request.matches[3];
                   if (!isPlainName(event) || !isPlainName(team) || !isPlainName(photo)) {
                       refuse(response, 404, "No such photo");
                       return;
                   }
                   const fs::path file = root / "uploads" / event / team / photo;
                   serveFile(file, imageType(file), response);
               });
    server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
        std::printf("%s %s %d %zu\n", request.method.c_str(), printable(request.target).c_str(),
                    response.status, response.body.size());
        std::fflush(stdout);
    });
}

int QuestServer::bind(const std::string& host, int port)
{
    if (port == 0)
        return server.bind_to_any_port(host);
    return server.bind_to_port(host, port) ? port : -1;
}

bool QuestServer::listen()
{
    return server.listen_after_bind();
}

void QuestServer::stop()
{
    server.stop();
}

std::string QuestServer::safeName(const std::string& value)
{
    if (value.empty())
        return "-";
    static const char digits[] = "0123456789ABCDEF";
    std::string name;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '_') {
            name += c;
        } else {
            name += '%';
            name += digits[byte >> 4];
            name += digits[byte & 0x0f];
        }
    }
    return name;
}

std::string QuestServer::unsafeName(const std::string& name)
{
    if (name == "-")
        return "";
    std::string value;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '%' && i + 2 < name.size() &&
            std::isxdigit(static_cast<unsigned char>(name[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(name[i + 2]))) {
            value += char(std::stoi(name.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            value += name[i];
        }
    }
    return value;
}

bool QuestServer::inside(const fs::path& path) const
{
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(path, error);
    if (error)
        return false;
    const auto [rootEnd, pathAt] =
        std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
    return rootEnd == root.end() && pathAt != resolved.end();
}

bool QuestServer::serveFile(const fs::path& file, const std::string& contentType,
                            httplib::Response& response)
{
    std::error_code error;
    if (!inside(file) || !fs::is_regular_file(file, error)) {
        refuse(response, 404, "Not found");
        return false;
    }
    auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
    const auto size = fs::file_size(file, error);
    if (!*in || error) {
        refuse(response, 500, "Cannot read");
        return false;
    }
    if (size == 0) {
        response.set_content("", contentType.c_str());
        return true;
    }
    // Streamed as it is on disk: no copy in memory, and no compression on the fly.
    response.set_content_provider(
        size, contentType, [in](size_t offset, size_t length, httplib::DataSink& sink) {
            char buffer[64 * 1024];
            in->seekg(std::streamoff(offset));
            in->read(buffer, std::streamsize(std::min(length, sizeof buffer)));
            const std::streamsize got = in->gcount();
            return got > 0 && sink.write(buffer, size_t(got));
        });
    return true;
}

void QuestServer::feed(const httplib::Request& request, httplib::Response& response)
{
    const std::string event = request.get_param_value("eventID");
    if (!isPlainName(event)) {
        refuse(response, 404, "No such event");
        return;
    }
    serveFile(root / "events" / event / "feed.xml", "text/xml; charset=utf-8", response);
}

void QuestServer::logo(const httplib::Request& request, httplib::Response& response)
{
    const std::string name = request.matches[1];
    if (!isPlainName(name)) {
        refuse(response, 404, "No such logo");
        return;
    }
    const fs::path file = root / "logos" / name;
    serveFile(file, imageType(file), response);
}

void QuestServer::upload(const httplib::Request& request, httplib::Response& response)
{
    if (!request.has_file("userfile")) {
        refuse(response, 400, "No userfile");
        return;
    }
    const std::string event = safeName(request.get_param_value("eventID"));
    const std::string challenge = safeName(request.get_param_value("chlgID"));
    const std::string team = safeName(request.get_param_value("teamName"));
    if (std::max({event.size(), challenge.size(), team.size()}) > 200) {
        refuse(response, 400, "Name too long");
        return;
    }
    const fs::path folder = root / "uploads" / event / team;
    std::error_code error;
    fs::create_directories(folder, error);
    const fs::path file = folder / (challenge + ".jpg");
    if (error || !inside(file) ||
        !writeAtomically(file, request.get_file_value("userfile").content)) {
        refuse(response, 500, "Cannot store the photo");
        return;
    }
    response.set_content("Stored " + fs::relative(file, root).string() + "\n", "text/plain");
}

void QuestServer::uploadsPage(httplib::Response& response)
{
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                       "<meta http-equiv=\"refresh\" content=\"10\">"
                       "<title>Quest photos</title><style>"
                       "body{font-family:sans-serif;margin:2em;background:#faf6ec;color:#3b2a1a}"
                       "figure{display:inline-block;margin:0 1em 1em 0}"
                       "img{max-width:240px;max-height:240px;border:6px solid white;"
                       "box-shadow:0 1px 4px #0004}</style></head><body>\n<h1>Quest photos</h1>\n";
    int photos = 0;
    for (const fs::path& event : sortedEntries(root / "uploads", true)) {
        const std::string eventName = event.filename().string();
        page += "<h2>Event " + htmlEscaped(unsafeName(eventName)) + "</h2>\n";
        for (const fs::path& team : sortedEntries(event, true)) {
            const std::string teamName = team.filename().string();
            page += "<h3>Team " + htmlEscaped(unsafeName(teamName)) + "</h3>\n";
            for (const fs::path& photo : sortedEntries(team, false)) {
                const std::string photoName = photo.filename().string();
                const std::string link = "/uploads/" + linkSegment(eventName) + "/" +
                                         linkSegment(teamName) + "/" + linkSegment(photoName);
                page += "<figure><a href=\"" + link + "\"><img src=\"" + link +
                        "\" alt=\"\"></a>"
                        "<figcaption>Challenge " +
                        htmlEscaped(unsafeName(photo.stem().string())) + "</figcaption></figure>\n";
                ++photos;
            }
        }
    }
    if (photos == 0)
        page += "<p>No photos yet.</p>\n";
    page += "</body></html>\n";
    response.set_content(page, "text/html; charset=utf-8");
}
