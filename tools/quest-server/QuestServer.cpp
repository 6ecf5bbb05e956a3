#include "QuestServer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <system_error>

#include <unistd.h>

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

// Written beside its place and renamed, so a reader never sees half a file.
bool writeAtomically(const fs::path& file, const std::string& content)
{
    static std::atomic<unsigned> serial{0};
    const fs::path temporary = file.string() + "." + std::to_string(++serial) + ".part";
    bool written = false;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(content.data(), std::streamsize(content.size()));
        out.close();
        written = bool(out);
    }
    std::error_code error;
    if (written)
        fs::rename(temporary, file, error);
    if (!written || error)
        fs::remove(temporary, error);
    return written && !error;
}

// Where an upload is written while it arrives: beside the event folders (so a rename puts it
// in place) but never listed as one of them.
fs::path incomingFile(const fs::path& uploads)
{
    static std::atomic<unsigned> serial{0};
    return uploads /
           (".upload-" + std::to_string(::getpid()) + "-" + std::to_string(++serial) + ".part");
}

// What a killed server left half-written: uploads untouched for ten minutes (a live one is
// written to at least every few seconds, or dropped).
void removeStaleIncoming(const fs::path& uploads)
{
    std::error_code error;
    const auto before = fs::file_time_type::clock::now() - std::chrono::minutes(10);
    for (fs::directory_iterator it(uploads, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code timeError;
        if (name.rfind(".upload-", 0) == 0 && lowerExtension(it->path()) == ".part" &&
            fs::last_write_time(it->path(), timeError) < before && !timeError)
            fs::remove(it->path(), timeError);
    }
}

// The real name of an event or team folder whose name was shortened.
const char realNameFile[] = ".name";

// The value a safe name stands for.
std::string unsafeName(const std::string& name)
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

// The name a folder stands for: the one kept beside it when it had to be shortened.
std::string folderValue(const fs::path& folder)
{
    std::ifstream in(folder / realNameFile, std::ios::binary);
    std::string value;
    if (in) {
        char text[256];
        in.read(text, sizeof text);
        value.assign(text, size_t(in.gcount()));
        if (!value.empty())
            return value;
    }
    return unsafeName(folder.filename().string());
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
    removeStaleIncoming(root / "uploads");
    server.Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("Larkway quest server\n", "text/plain");
    });
    server.Get("/QuestFeed.php", [this](const httplib::Request& request,
                                        httplib::Response& response) { feed(request, response); });
    server.Get("/QuestLogos/(.+)",
               [this](const httplib::Request& request, httplib::Response& response) {
                   logo(request, response);
               });
    server.Post(
        "/QuestPics/PicUpload.php",
        [this](const httplib::Request& request, httplib::Response& response,
               const httplib::ContentReader& reader) { upload(request, response, reader); });
    // Only an upload has a body; any other is refused unread rather than held in memory.
    server.set_pre_routing_handler([](const httplib::Request& request,
                                      httplib::Response& response) {
        const bool upload = request.method == "POST" && request.path == "/QuestPics/PicUpload.php";
        const std::string length = request.get_header_value("Content-Length");
        const bool body =
            (!length.empty() && length != "0") || request.has_header("Transfer-Encoding");
        if (upload || !body)
            return httplib::Server::HandlerResponse::Unhandled;
        GuardedServer::closeAfterAnswer();
        refuse(response, 413, "No body expected");
        return httplib::Server::HandlerResponse::Handled;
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
    return server.bindTo(host, port);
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
    return ::unsafeName(name);
}

std::string QuestServer::folderValue(const fs::path& folder)
{
    return ::folderValue(folder);
}

std::string QuestServer::storedName(const std::string& value)
{
    std::string name = safeName(value);
    if (name.size() <= maxStoredName)
        return name;
    // FNV-1a over the whole value: 16 hex digits.
    uint64_t hash = 14695981039346656037ull;
    for (const char c : value) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char tail[18];
    std::snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(hash));
    size_t keep = maxStoredName - (sizeof tail - 1);
    // Never half of a %XX.
    for (size_t back = 1; back <= 2; ++back)
        if (name[keep - back] == '%')
            keep -= back;
    name.resize(keep);
    return name + tail;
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

void QuestServer::upload(const httplib::Request& request, httplib::Response& response,
                         const httplib::ContentReader& reader)
{
    // A stated length over the cap is refused before a byte of it is read.
    const std::string length = request.get_header_value("Content-Length");
    if (!length.empty() && std::strtoull(length.c_str(), nullptr, 10) > maxUploadBytes) {
        GuardedServer::closeAfterAnswer();
        refuse(response, 413, "Photo too large");
        return;
    }
    if (!request.is_multipart_form_data()) {
        GuardedServer::closeAfterAnswer();
        refuse(response, 400, "No userfile");
        return;
    }
    const fs::path uploads = root / "uploads";
    std::error_code error;
    fs::create_directories(uploads, error);
    const fs::path incoming = incomingFile(uploads);
    std::ofstream out(incoming, std::ios::binary | std::ios::trunc);
    bool inPhoto = false;
    bool hasPhoto = false;
    bool writeFailed = !out;
    // The photo goes straight to disk as it arrives; other parts are passed over.
    const bool received = !writeFailed && reader(
                                              [&](const httplib::MultipartFormData& part) {
                                                  inPhoto = part.name == "userfile" && !hasPhoto;
                                                  hasPhoto = hasPhoto || inPhoto;
                                                  return true;
                                              },
                                              [&](const char* data, size_t size) {
                                                  if (!inPhoto)
                                                      return true;
                                                  out.write(data, std::streamsize(size));
                                                  writeFailed = !out;
                                                  return !writeFailed;
                                              });
    out.close();
    writeFailed = writeFailed || !out;

    const std::string event = storedName(request.get_param_value("eventID"));
    const std::string challenge = storedName(request.get_param_value("chlgID"));
    const std::string team = storedName(request.get_param_value("teamName"));
    const fs::path eventFolder = uploads / event;
    const fs::path folder = eventFolder / team;
    const fs::path file = folder / (challenge + ".jpg");
    int status = 0;
    if (!received && GuardedServer::bodyWasCut())
        status = 413;
    else if (writeFailed)
        status = 500;
    else if (!received || !hasPhoto)
        status = 400;
    else if (!inside(file))
        status = 404;
    if (status == 0) {
        fs::create_directories(folder, error);
        if (!error && event != safeName(request.get_param_value("eventID")))
            writeAtomically(eventFolder / realNameFile, request.get_param_value("eventID"));
        if (!error && team != safeName(request.get_param_value("teamName")))
            writeAtomically(folder / realNameFile, request.get_param_value("teamName"));
        if (!error)
            fs::rename(incoming, file, error);
        if (error)
            status = 500;
    }
    if (status != 0) {
        fs::remove(incoming, error);
        if (!received)
            GuardedServer::closeAfterAnswer();
        refuse(response, status,
               status == 413   ? "Photo too large"
               : status == 400 ? "No userfile"
               : status == 404 ? "No such place"
                               : "Cannot store the photo");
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
        page += "<h2>Event " + htmlEscaped(folderValue(event)) + "</h2>\n";
        for (const fs::path& team : sortedEntries(event, true)) {
            const std::string teamName = team.filename().string();
            page += "<h3>Team " + htmlEscaped(folderValue(team)) + "</h3>\n";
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
