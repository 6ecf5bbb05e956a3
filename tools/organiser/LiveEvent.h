#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "Hunt.h"
#include "LiveStore.h"

namespace questserver {
class QuestServer;
struct HttpRequest;
struct HttpResponse;
} // namespace questserver

namespace organiser {

using questserver::HttpRequest;
using questserver::HttpResponse;
using questserver::QuestServer;

// The live event: what the teams' phones report and what the organiser decides on the board.
//   POST /live/events?eventID=E        a phone's batch of events, each kept once
//   GET  /live/leaderboard?eventID=E   the organiser's: teams best first
//   POST /live/judgements?eventID=E    the organiser's: accept or refuse a team's challenge
//   GET  /live/judgements?eventID=E&teamKey=K&since=N   a team's own decisions since N
// Everything is kept in a LiveStore and followed in memory from its cursor, so a board's poll
// reads what changed since its own cursor and never the disk.
class LiveEvent {
public:
    static constexpr uint64_t maxBatchBytes = 1024 * 1024;
    static constexpr int maxBatchEvents = 1000;
    static constexpr int maxTextLength = 10000; // an answer or a prize, in characters
    static constexpr int maxTeamLength = 200;
    static constexpr uint64_t maxJudgementBytes = 4096;

    LiveEvent(Hunt hunt, std::unique_ptr<LiveStore> store);
    ~LiveEvent();
    LiveEvent(const LiveEvent&) = delete;
    LiveEvent& operator=(const LiveEvent&) = delete;

    // Reads what the store holds; false with `failure` when it cannot be read.
    bool load(QString& failure);
    void addRoutes(QuestServer& server);

    // The board's view: every team changed after `since` (0: all), whole, and the cursor to
    // ask from next.
    QByteArray boardState(qint64 since) const;
    QByteArray leaderboard() const;
    QByteArray resultsCsv() const;
    // A photo in place under uploads/ for `team`, at its address on the server.
    void addPhoto(const QString& team, const QString& challengeId, const QString& title,
                  const QString& url, const QString& zip, qint64 arrived);

    struct Model;

private:
    void report(QuestServer& server, const QByteArray& body, const HttpRequest& request,
                HttpResponse& response);
    void judge(const QByteArray& body, const HttpRequest& request, HttpResponse& response);
    void judgements(const HttpRequest& request, HttpResponse& response) const;
    bool append(QList<LiveEntry>& entries, QString& failure);
    // Keeps `entries` together with whatever other requests are keeping at the same moment:
    // one transaction and one sync to disk for all of them.
    bool keep(const QList<LiveEntry>& entries, QString& failure);
    bool sameEvent(const HttpRequest& request, HttpResponse& response) const;

    const Hunt hunt;
    std::unique_ptr<LiveStore> store;
    std::mutex writing; // the store, and the order in which the model follows it
    struct Waiting;
    std::mutex queueing;
    std::condition_variable kept;
    std::vector<Waiting*> queue;
    bool leading = false;
    mutable std::shared_mutex reading;
    std::unique_ptr<Model> model;
};

} // namespace organiser
