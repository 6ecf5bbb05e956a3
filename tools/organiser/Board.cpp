/*
 * Serves the organiser's board: its page and script, the changed state, the results, and a team's
 * photos as a ZIP. Photos reach the LiveEvent by two ways that build the same links: loadPhotos()
 * reads the stored ones from the constructor, and the listener set in addRoutes() passes on later
 * ones. The state and results handlers then just ask the LiveEvent, while the ZIP handler reads
 * the team's folder afresh. File names carry the stored spelling of an id or team, which
 * QuestServer turns back into the real text.
 */
#include "Board.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>

#include "BoardPage.h"
#include "HttpServer.h"
#include "QuestServer.h"
#include "Zip.h"

namespace organiser {

using questserver::HttpServer;

namespace fs = std::filesystem;

namespace {

// A folder name as one path segment of a link: the safe names keep only '%' to escape.
std::string linkSegment(const std::string& name)
{
    // A folder called "a%2Fb" becomes "a%252Fb", so that decoding the link once gives the folder's
    // own name and not "a/b".
    std::string out;
    for (const char c : name)
        out += c == '%' ? std::string("%25") : std::string(1, c);
    return out;
}

QString fromBytes(const std::string& bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

constexpr char titleExtension[] = ".title";
constexpr int maxTitleBytes = int(QuestServer::maxTitleBytes);

struct Photo {
    fs::path file;
    // The file name without ".jpg": the challenge id in its stored spelling, which unsafeName()
    // turns back.
    std::string stem;
    QString title;
    qint64 arrived = 0; // ms since the epoch
};

// Lists the .jpg files of one folder in whatever order the file system gives. A folder that is
// missing or cannot be read gives an empty list.
std::vector<Photo> photosIn(const fs::path& team)
{
    std::vector<Photo> photos;
    std::error_code error;
    // The calls in the loop share one error, and each sets it anew. A file that vanishes midway is
    // therefore passed over, and the next increment decides whether the walk goes on.
    for (fs::directory_iterator it(team, error), end; !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        if (path.extension() != ".jpg" || !it->is_regular_file(error))
            continue;
        Photo photo{path, path.stem().string(), {}, 0};
        const auto written = fs::last_write_time(path, error);
        if (error)
            continue;
        // The file clock may count from another start than the system clock, so the time is
        // converted before it is taken as milliseconds since the epoch.
        photo.arrived = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::file_clock::to_sys(written).time_since_epoch())
                            .count();
        photos.push_back(photo);
    }
    return photos;
}

std::vector<fs::path> teamsIn(const fs::path& event)
{
    std::vector<fs::path> teams;
    std::error_code error;
    for (fs::directory_iterator it(event, error), end; !error && it != end; it.increment(error))
        if (it->is_directory(error))
            teams.push_back(it->path());
    return teams;
}

// A name for a file inside the ZIP that every unpacker keeps in its folder.
std::string entryName(const QString& title, const std::string& id)
{
    QString name;
    // Control characters and the signs that paths or file systems treat specially become '_', so a
    // title cannot name a folder: "../Mill?" becomes ".._Mill_" here and "_Mill_" after the next
    // loop.
    for (const QChar c : title)
        name += (c.category() == QChar::Other_Control || QStringLiteral("/\\:*?\"<>|").contains(c))
                    ? QChar(u'_')
                    : c;
    // Leading dots would make a hidden file or a step up, so they go, and the blanks mixed with
    // them too. A title of dots alone ends empty and becomes "photo".
    while (name.startsWith(u'.') || name.startsWith(u' '))
        name.remove(0, 1);
    name = name.left(80).trimmed();
    if (name.isEmpty())
        name = QStringLiteral("photo");
    // The id in brackets keeps two photos with the same title apart.
    std::string safeId = QuestServer::safeName(id);
    return name.toStdString() + " (" + safeId + ").jpg";
}

std::string zipFileName(const std::string& team)
{
    // Works byte by byte and cuts at 60: "Owls 2" gives "Owls_2.zip", and an empty name gives
    // "team.zip". The cast is needed because isalnum is undefined for a negative char.
    std::string name;
    for (const char c : team)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return (name.empty() ? std::string("team") : name.substr(0, 60)) + ".zip";
}

// The ZIP's name for the download: ASCII for every browser, and the team's own letters in UTF-8
// for those that read filename*.
std::string contentDisposition(const std::string& team)
{
    static const char digits[] = "0123456789ABCDEF";
    // The name is cut to 60 before it is encoded, so the cut cannot fall inside a %XX.
    std::string name = QString::fromUtf8(team.data(), qsizetype(team.size()))
                           .left(60)
                           .replace(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f/\\\\]")),
                                    QStringLiteral("_"))
                           .trimmed()
                           .toStdString();
    if (name.empty())
        name = "team";
    std::string encoded;
    for (const char c : name + ".zip") {
        const auto byte = static_cast<unsigned char>(c);
        // Besides letters and digits these signs may stand unescaped in filename*. strchr would
        // also find a zero byte, but the replacement above has already turned control characters
        // into '_'.
        if (std::isalnum(byte) || std::strchr("!#$&+-.^_`|~", c)) {
            encoded += c;
        } else {
            encoded += '%';
            // The high half of the byte comes first: 0xC3 gives 12 and 3, written "%C3". A blank
            // gives "%20".
            encoded += digits[byte >> 4];
            encoded += digits[byte & 0x0f];
        }
    }
    return "attachment; filename=\"" + zipFileName(team) + "\"; filename*=UTF-8''" + encoded;
}

void refuse(HttpResponse& response, int status, const std::string& why)
{
    response.setText(status, why);
}

} // namespace

// Keeps its own hunt and root but refers to the caller's LiveEvent, which must outlive the board.
Board::Board(Hunt hunt, fs::path root, LiveEvent& live)
    : hunt(std::move(hunt)), root(std::move(root)), live(live)
{
    loadPhotos();
}

fs::path Board::eventFolder() const
{
    return root / "uploads" / QuestServer::storedName(hunt.event.toStdString());
}

QString Board::challengeTitle(const fs::path& photo) const
{
    fs::path note = photo;
    note.replace_extension(titleExtension);
    std::ifstream in(note, std::ios::binary);
    char text[maxTitleBytes];
    in.read(text, sizeof text);
    // Takes as many bytes as were read. A photo without a note leaves the stream failed and the
    // count at 0, so its title is empty. A longer note is cut at maxTitleBytes.
    return QString::fromUtf8(text, in.gcount()).trimmed();
}

namespace {

QString photoLink(const std::string& event, const std::string& team, const std::string& file,
                  qint64 arrived)
{
    // The arrival time makes a new address when a photo is replaced, so a browser does not show
    // its stored copy of the old one.
    return fromBytes("/uploads/" + linkSegment(event) + "/" + linkSegment(team) + "/" +
                     linkSegment(file) + "?v=" + std::to_string(arrived));
}

} // namespace

void Board::loadPhotos()
{
    const std::string event = eventFolder().filename().string();
    for (const fs::path& folder : teamsIn(eventFolder())) {
        // The folder's name as it is on disk goes into the links, while the team's real name from
        // folderValue() is what the LiveEvent is told.
        const std::string teamFolder = folder.filename().string();
        const QString team = fromBytes(QuestServer::folderValue(folder));
        for (const Photo& photo : photosIn(folder))
            live.addPhoto(
                team, fromBytes(QuestServer::unsafeName(photo.stem)), challengeTitle(photo.file),
                photoLink(event, teamFolder, photo.file.filename().string(), photo.arrived),
                fromBytes("/board/zip/" + linkSegment(teamFolder)), photo.arrived);
    }
}

void Board::addRoutes(QuestServer& quest)
{
    // The handlers keep references to this board and to quest, so both must live as long as
    // requests are served.
    HttpServer& server = quest.http();
    server.get("/board", [&quest](const HttpRequest& request, HttpResponse& response) {
        if (!quest.organiserOnly(request, response))
            return;
        response.contentType = "text/html; charset=utf-8";
        // Only the board's own script runs, whatever a team's text might hold.
        response.setHeader("Content-Security-Policy",
                           "default-src 'none'; script-src 'self'; connect-src 'self'; "
                           "img-src 'self'; style-src 'unsafe-inline'; base-uri 'none'; "
                           "form-action 'none'; frame-ancestors 'none'");
        response.body = boardPage;
    });
    server.get("/board/board.js", [&quest](const HttpRequest& request, HttpResponse& response) {
        if (!quest.organiserOnly(request, response))
            return;
        response.contentType = "text/javascript; charset=utf-8";
        response.setHeader("Cache-Control", "no-store");
        response.body = boardScript;
    });
    server.get("/board/state", [this, &quest](const HttpRequest& request, HttpResponse& response) {
        if (!quest.organiserOnly(request, response))
            return;
        // A value that is not a number reads as 0, which asks for all the teams.
        const qint64 since = QString::fromStdString(request.param("since")).toLongLong();
        const QByteArray json = live.boardState(since);
        response.setHeader("Cache-Control", "no-store");
        response.setHeader("X-Content-Type-Options", "nosniff");
        response.contentType = "application/json";
        response.body.assign(json.constData(), size_t(json.size()));
    });
    server.get(
        "/board/results.csv", [this, &quest](const HttpRequest& request, HttpResponse& response) {
            if (!quest.organiserOnly(request, response))
                return;
            const QByteArray csv = live.resultsCsv();
            response.setHeader("Cache-Control", "no-store");
            response.setHeader("Content-Disposition", "attachment; filename=\"results.csv\"");
            response.contentType = "text/csv; charset=utf-8";
            response.body.assign(csv.constData(), size_t(csv.size()));
        });
    // Copied into the listener, which runs long after this function has returned. Photos of
    // another event are dropped by comparing with it.
    const std::string served = hunt.event.toStdString();
    quest.setPhotoListener([this, served](const QuestServer::StoredPhoto& photo) {
        if (photo.eventId != served)
            return;
        live.addPhoto(fromBytes(photo.team), fromBytes(photo.challengeId), fromBytes(photo.title),
                      photoLink(photo.eventFolder, photo.teamFolder, photo.fileName, photo.arrived),
                      fromBytes("/board/zip/" + linkSegment(photo.teamFolder)), photo.arrived);
    });
    server.get("/board/zip/*", [this, &quest](const HttpRequest& request, HttpResponse& response) {
        if (!quest.organiserOnly(request, response))
            return;
        const std::string team = request.path.substr(std::string("/board/zip/").size());
        // Only a team folder as the upload names them: one plain segment, never a dot file.
        const bool plain =
            !team.empty() && team[0] != '.' && std::none_of(team.begin(), team.end(), [](char c) {
                // Compared as unsigned: where char is signed, the bytes of a letter such as é are
                // negative and would pass for control characters. The check for a leading dot also
                // turns away "..".
                const auto byte = static_cast<unsigned char>(c);
                return c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f;
            });
        if (!plain) {
            refuse(response, 404, "No such team");
            return;
        }
        const fs::path folder = eventFolder() / team;
        std::error_code error;
        if (!fs::is_directory(folder, error)) {
            refuse(response, 404, "No such team");
            return;
        }
        std::vector<ZipEntry> entries;
        // A photo without a title is called "Challenge" and its id. The ZIP wants whole seconds,
        // so 2500 ms become 2.
        for (const Photo& photo : photosIn(folder))
            entries.push_back({entryName(challengeTitle(photo.file).isEmpty()
                                             ? QStringLiteral("Challenge ") +
                                                   fromBytes(QuestServer::unsafeName(photo.stem))
                                             : challengeTitle(photo.file),
                                         QuestServer::unsafeName(photo.stem)),
                               photo.file, std::time_t(photo.arrived / 1000)});
        // The directory gives no fixed order; sorting by name makes the archive's order the same
        // each time.
        std::sort(entries.begin(), entries.end(),
                  [](const ZipEntry& a, const ZipEntry& b) { return a.name < b.name; });

        // Read from the photos as it is sent: a team's photos may be large.
        auto zip = std::make_shared<ZipStream>();
        // Returns the reason for a failure, empty when all went well. It has to come before the
        // size is asked for and the reading starts.
        const std::string failure = zip->open(entries);
        if (!failure.empty()) {
            refuse(response, 500, "Cannot make the archive: " + failure);
            return;
        }
        response.setHeader("Content-Disposition",
                           contentDisposition(QuestServer::folderValue(folder)));
        response.contentType = "application/zip";
        response.streamSize = zip->size();
        // The function holds a share of the ZIP, which therefore lives on after this handler
        // returns, for as long as the response can still be read.
        response.stream = [zip](uint64_t offset, char* buffer, size_t size) {
            return zip->read(offset, buffer, size);
        };
    });
}

} // namespace organiser
