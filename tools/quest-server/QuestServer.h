#pragma once

#include "GuardedServer.h"

#include <filesystem>
#include <string>
#include <vector>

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
// and huge clients are held off by GuardedServer.
class QuestServer {
public:
    static constexpr size_t maxUploadBytes = 32 * 1024 * 1024;

    explicit QuestServer(std::filesystem::path root);

    // Binds to host:port; port 0 picks a free one. Returns the port, or -1.
    int bind(const std::string& host, int port);
    // Serves until stop().
    bool listen();
    void stop();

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
    httplib::Server& http() { return server; }

private:
    void feed(const httplib::Request& request, httplib::Response& response);
    void logo(const httplib::Request& request, httplib::Response& response);
    void upload(const httplib::Request& request, httplib::Response& response,
                const httplib::ContentReader& reader);
    void uploadsPage(httplib::Response& response);
    bool serveFile(const std::filesystem::path& file, const std::string& contentType,
                   httplib::Response& response);
    bool inside(const std::filesystem::path& path) const;

    std::filesystem::path root;
    GuardedServer server;
};
