#pragma once

#include <QByteArray>

#include <filesystem>
#include <string>

#include "Hunt.h"

class QuestServer;

// The organiser's board over a served event: which team sent which photo for which challenge,
// and when it arrived. The app names a photo's challenge by its own row id and sends the title
// beside it ("chlgTitle"), which the quest server keeps next to the photo as C.title.
//   GET /board              the page; it asks for the state every two seconds and redraws
//                           when it changed, without reloading
//   GET /board/state        the state as JSON: event, teams, each team's photos
//   GET /board/zip/TEAM     every photo of one team (its folder name) as a ZIP
// Everything is read from the quest server's uploads folder at each request.
class Board {
public:
    Board(Hunt hunt, std::filesystem::path root);

    // The board's routes on `server`, each for the organiser alone.
    void addRoutes(QuestServer& server);
    QByteArray state() const;

private:
    std::filesystem::path eventFolder() const;
    QString challengeTitle(const std::filesystem::path& photo) const;

    Hunt hunt;
    std::filesystem::path root;
};
