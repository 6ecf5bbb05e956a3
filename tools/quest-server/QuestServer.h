#pragma once

#include "HttpServer.h"

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace questserver {

// A quest server over one folder:
//   GET  /QuestFeed.php?eventID=E         <root>/events/E/feed.xml
//   GET  /QuestLogos/NAME                 <root>/logos/NAME
//   POST /QuestPics/PicUpload.php?eventID=E&chlgID=C&teamName=T, multipart part "userfile"
//                                         stored as <root>/uploads/E/T/C.jpg (names made safe),
//                                         at most maxUploadBytes, chunked or not (else 413)
//   GET  /uploads                         a page of every stored photo, by event and team
//   GET  /uploads/E/T/C.jpg               one stored photo
//   GET or HEAD /                         200, so it can serve as the reachability host
// Names that would leave the folder are refused; every request is logged to stdout. Slow, many
// and huge clients are held off by HttpServer.
class QuestServer {
public:
    static constexpr size_t maxUploadBytes = 32 * 1024 * 1024;
    static constexpr size_t maxTitleBytes = 400;

    explicit QuestServer(std::filesystem::path root, HttpServer::Options options = {});

    // Binds to host:port; port 0 picks a free one. Returns the port, or -1 (see error()).
    int bind(const std::string& host, int port);
    // Serves until stop().
    bool listen();
    void stop();
    std::string error() const { return server.error(); }

    // Any value as one file name that stays in its folder: letters, digits and '_' as they are,
    // every other byte as %XX, the empty text as "-".
    static std::string safeName(const std::string& value);
    // safeName where it fits in maxStoredName bytes; a longer one keeps its first part and ends
    // in '~' and a hash of the whole value, so distinct values stay distinct.
    static std::string storedName(const std::string& value);
    static constexpr size_t maxStoredName = 200;
    // The value a safe name stands for, and the value a stored folder stands for (kept beside
    // it when its name had to be shortened).
    static std::string unsafeName(const std::string& name);
    static std::string folderValue(const std::filesystem::path& folder);

    // For programs that serve more beside the quest (the organiser's board).
    HttpServer& http() { return server; }

    // A random key of 128 bits from the system's secure generator, in hex.
    static std::string newKey();
    // The organiser's key of the event served from `folder`, made and kept there the first
    // time; empty with `failure` set when it cannot be kept.
    static std::string organiserKeyIn(const std::filesystem::path& folder, std::string& failure);
    // With a key set, the photo pages (and the routes that ask organiserOnly) need it: in the
    // query as key= once, then in the HttpOnly cookie that answer sets.
    void setOrganiserKey(std::string key);
    // Whether the request is the organiser's; when not, fills in the answer (401 or 403).
    bool organiserOnly(const HttpRequest& request, HttpResponse& response) const;

    // Whether `path` lies inside the served folder.
    bool inside(const std::filesystem::path& path) const;

    // The team as one name whichever way its letters were typed (composed or not).
    static std::string teamOf(const std::string& typed);
    // A team key as it is kept: never the key itself.
    static std::string keyDigest(const std::string& key);
    // Binds the team name of an event to `key` when no key holds it yet, as its first photo
    // does; 0 when the key is the team's, else the status to answer with `why`.
    int bindTeam(const std::string& eventId, const std::string& team, const std::string& key,
                 std::string& why);

    // A photo stored and in place: its values as sent and where it is under uploads/.
    struct StoredPhoto {
        std::string eventId;
        std::string team;
        std::string challengeId;
        std::string title;
        std::string eventFolder;
        std::string teamFolder;
        std::string fileName;
        int64_t arrived = 0; // ms since the epoch, as the file's time says
    };
    // Told of each photo once stored, on the thread that stored it.
    void setPhotoListener(std::function<void(const StoredPhoto&)> listener);

private:
    class Upload;

    // Request lines to stdout from a thread of their own: the serving threads never wait on
    // the pipe, and a busy moment's lines go out in one write.
    class RequestLog {
    public:
        RequestLog();
        ~RequestLog();
        void add(const std::string& line);

    private:
        std::mutex mutex;
        std::condition_variable ready;
        std::string pending;
        bool closing = false;
        std::thread writer;
    };

    void feed(const HttpRequest& request, HttpResponse& response);
    void logo(const HttpRequest& request, HttpResponse& response);
    std::unique_ptr<HttpUpload> startUpload(const HttpRequest& request, HttpResponse& response);
    void uploadsPage(HttpResponse& response);
    bool serveFile(const std::filesystem::path& file, const std::string& contentType,
                   HttpResponse& response);

    RequestLog log; // outlives the server, whose threads write to it
    std::filesystem::path root;
    HttpServer server;
    std::mutex storing;
    std::string organiserKey;
    std::function<void(const StoredPhoto&)> photoListener;
};

} // namespace questserver
