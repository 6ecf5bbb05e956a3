#include "Board.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <httplib.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>

#include "BoardPage.h"
#include "QuestServer.h"
#include "Zip.h"

namespace fs = std::filesystem;

namespace {

// A folder name as one path segment of a link: the safe names keep only '%' to escape.
std::string linkSegment(const std::string& name)
{
    std::string out;
    for (const char c : name)
        out += c == '%' ? std::string("%25") : std::string(1, c);
    return out;
}

QString fromBytes(const std::string& bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

struct Photo {
    fs::path file;
    std::string stem;
    qint64 arrived = 0; // ms since the epoch
};

std::vector<Photo> photosIn(const fs::path& team)
{
    std::vector<Photo> photos;
    std::error_code error;
    for (fs::directory_iterator it(team, error), end; !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        if (path.extension() != ".jpg" || !it->is_regular_file(error))
            continue;
        Photo photo{path, path.stem().string(), 0};
        const auto written = fs::last_write_time(path, error);
        if (error)
            continue;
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
    for (const QChar c : title)
        name += (c.category() == QChar::Other_Control || QStringLiteral("/\\:*?\"<>|").contains(c))
                    ? QChar(u'_')
                    : c;
    while (name.startsWith(u'.') || name.startsWith(u' '))
        name.remove(0, 1);
    name = name.left(80).trimmed();
    if (name.isEmpty())
        name = QStringLiteral("photo");
    std::string safeId = QuestServer::safeName(id);
    return name.toStdString() + " (" + safeId + ").jpg";
}

std::string zipFileName(const std::string& team)
{
    std::string name;
    for (const char c : team)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return (name.empty() ? std::string("team") : name.substr(0, 60)) + ".zip";
}

void refuse(httplib::Response& response, int status, const std::string& why)
{
    response.status = status;
    response.set_content(why + "\n", "text/plain");
}

} // namespace

Board::Board(Hunt hunt, fs::path root) : hunt(std::move(hunt)), root(std::move(root)) {}

fs::path Board::eventFolder() const
{
    return root / "uploads" / QuestServer::storedName(hunt.event.toStdString());
}

QString Board::challengeTitle(const std::string& photoStem) const
{
    const std::string id = QuestServer::unsafeName(photoStem);
    bool number = false;
    const qint64 codeId = fromBytes(id).toLongLong(&number);
    if (const HuntCode* code = number ? hunt.code(codeId) : nullptr)
        if (!code->title.isEmpty())
            return code->title;
    return QStringLiteral("Challenge ") + fromBytes(id);
}

QByteArray Board::state() const
{
    const std::string eventLink = "/uploads/" + linkSegment(eventFolder().filename().string());
    QJsonArray teams;
    // By the names the teams typed, as people look them up.
    std::vector<std::pair<QString, fs::path>> folders;
    for (const fs::path& folder : teamsIn(eventFolder()))
        folders.emplace_back(fromBytes(QuestServer::folderValue(folder)), folder);
    std::sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) {
        const int order = a.first.compare(b.first, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a.second < b.second;
    });
    for (const auto& [name, folder] : folders) {
        const std::string folderName = folder.filename().string();
        std::vector<Photo> photos = photosIn(folder);
        if (photos.empty())
            continue;
        // In the order of the hunt file's codes, challenges it does not know last.
        const auto rank = [this](const Photo& photo) {
            bool number = false;
            const qint64 id = fromBytes(QuestServer::unsafeName(photo.stem)).toLongLong(&number);
            for (qsizetype i = 0; number && i < hunt.codes.size(); ++i)
                if (hunt.codes[i].id == id)
                    return i;
            return hunt.codes.size();
        };
        std::sort(photos.begin(), photos.end(), [&](const Photo& a, const Photo& b) {
            const qsizetype ra = rank(a), rb = rank(b);
            return ra != rb ? ra < rb : a.stem < b.stem;
        });
        QJsonArray list;
        qint64 latest = 0;
        for (const Photo& photo : photos) {
            const std::string link = eventLink + "/" + linkSegment(folderName) + "/" +
                                     linkSegment(photo.file.filename().string()) +
                                     "?v=" + std::to_string(photo.arrived);
            list.append(QJsonObject{
                {"challenge", challengeTitle(photo.stem)},
                {"url", fromBytes(link)},
                {"arrived", photo.arrived},
                {"time", QDateTime::fromMSecsSinceEpoch(photo.arrived).toString("HH:mm:ss")},
            });
            latest = std::max(latest, photo.arrived);
        }
        teams.append(QJsonObject{
            {"name", name},
            {"zip", fromBytes("/board/zip/" + linkSegment(folderName))},
            {"latest", latest},
            {"photos", list},
        });
    }
    return QJsonDocument(QJsonObject{{"event", hunt.event}, {"teams", teams}})
        .toJson(QJsonDocument::Compact);
}

void Board::addRoutes(httplib::Server& server)
{
    server.Get("/board", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(boardPage, "text/html; charset=utf-8");
    });
    server.Get("/board/state", [this](const httplib::Request&, httplib::Response& response) {
        const QByteArray json = state();
        response.set_header("Cache-Control", "no-store");
        response.set_content(json.constData(), size_t(json.size()), "application/json");
    });
    server.Get("/board/zip/([^/]+)", [this](const httplib::Request& request,
                                            httplib::Response& response) {
        const std::string team = request.matches[1];
        // Only a team folder as the upload names them: one plain segment, never a dot file.
        const bool plain =
            !team.empty() && team[0] != '.' && std::none_of(team.begin(), team.end(), [](char c) {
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
        for (const Photo& photo : photosIn(folder))
            entries.push_back(
                {entryName(challengeTitle(photo.stem), QuestServer::unsafeName(photo.stem)),
                 photo.file, std::time_t(photo.arrived / 1000)});
        std::sort(entries.begin(), entries.end(),
                  [](const ZipEntry& a, const ZipEntry& b) { return a.name < b.name; });

        // Built on disk, not in memory: a team's photos may be large. The file is unlinked
        // at once and lives only as long as the answer reads it.
        std::string name = (fs::temp_directory_path() / "larkway-board-XXXXXX").string();
        const int descriptor = mkstemp(name.data());
        if (descriptor < 0) {
            refuse(response, 500, "Cannot make the archive");
            return;
        }
        close(descriptor);
        std::string failure;
        {
            std::ofstream out(name, std::ios::binary | std::ios::trunc);
            failure = writeZip(out, entries);
        }
        auto in = std::make_shared<std::ifstream>(name, std::ios::binary);
        const auto size = fs::file_size(name, error);
        fs::remove(name, error);
        if (!failure.empty() || !*in) {
            refuse(response, 500, "Cannot make the archive: " + failure);
            return;
        }
        response.set_header("Content-Disposition",
                            "attachment; filename=\"" +
                                zipFileName(QuestServer::folderValue(folder)) + "\"");
        response.set_content_provider(
            size, "application/zip", [in](size_t offset, size_t length, httplib::DataSink& sink) {
                char buffer[64 * 1024];
                in->seekg(std::streamoff(offset));
                in->read(buffer, std::streamsize(std::min(length, sizeof buffer)));
                const std::streamsize got = in->gcount();
                return got > 0 && sink.write(buffer, size_t(got));
            });
    });
}
