#pragma once

#include <QByteArray>

#include <filesystem>
#include <string>

#include "Hunt.h"

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// The organiser's board over a served event: which team sent which photo for which challenge,
// and when it arrived. The app names a photo's challenge by its own row id and sends the title
// beside it ("chlgTitle"), which is kept next to the photo as C.title.
//   GET /board              the page; it asks for the state every two seconds and redraws
//                           when it changed, without reloading
//   GET /board/state        the state as JSON: event, teams, each team's photos
//   GET /board/zip/TEAM     every photo of one team (its folder name) as a ZIP
// Everything is read from the quest server's uploads folder at each request.
class Board {
public:
    Board(Hunt hunt, std::filesystem::path root);

    void addRoutes(httplib::Server& server);
    QByteArray state() const;

private:
    std::filesystem::path eventFolder() const;
    QString challengeTitle(const std::filesystem::path& photo) const;
    void noteTitle(const httplib::Request& request, const httplib::Response& response) const;

    Hunt hunt;
    std::filesystem::path root;
};
