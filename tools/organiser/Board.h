#pragma once

#include <QByteArray>

#include <filesystem>
#include <string>

#include "Hunt.h"

namespace httplib {
class Server;
}

// The organiser's board over a served event: which team sent which photo for which challenge,
// and when it arrived.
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
    QString challengeTitle(const std::string& photoStem) const;

    Hunt hunt;
    std::filesystem::path root;
};
