#pragma once

#include <QByteArray>

#include <filesystem>
#include <string>

#include "Hunt.h"
#include "LiveEvent.h"

namespace questserver {
class QuestServer;
} // namespace questserver

namespace organiser {

using questserver::QuestServer;

// The organiser's board over a served event, the event's room: the teams ranked, each team's
// timeline and photos, Accept and Refuse on each answer. The app names a photo's challenge by its
// own row id and sends the title beside it ("chlgTitle"), kept next to the photo as C.title.
//   GET /board                 the page; it asks for what changed every two seconds and redraws
//                              it without reloading
//   GET /board/board.js        its script
//   GET /board/state?since=V   the teams changed after version V (0: all) as JSON
//   GET /board/zip/TEAM        every photo of one team (its folder name) as a ZIP
//   GET /board/results.csv     the results, one team a line, best first
// The photos already stored are read once at the start; later ones arrive as they are stored.
class Board {
public:
    Board(Hunt hunt, std::filesystem::path root, LiveEvent& live);

    // The board's routes on `server`, each for the organiser alone.
    void addRoutes(QuestServer& server);

private:
    void loadPhotos();
    std::filesystem::path eventFolder() const;
    QString challengeTitle(const std::filesystem::path& photo) const;

    Hunt hunt;
    std::filesystem::path root;
    LiveEvent& live;
};

} // namespace organiser
