#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <pugixml.hpp>

#include "platform/MainQueue.h"

class FeedHost;
class QImage;
struct FeedRequests;
struct Platform;

// How many Code and Answer elements a walk handed over.
struct FeedWalk {
    int codes = 0;
    int answers = 0;
};

// What became of a feed body: read and walked, or why not (a missing root, malformed XML).
struct FeedParse {
    bool read = false;
    QString error;
    qint64 offset = -1; // where the XML went wrong, when it did
    FeedWalk walk;
};

// The quest feed and logo downloads. A quest code's downloads run on the main queue 0.75 s after
// they were asked for, so the wait prompt is on screen before the synchronous requests block;
// both end with the team name prompt. Failures are silent: nothing is stored, the prompt
// still follows.
class QuestFeed {
public:
    static constexpr double delay = 0.75;
    // Shown as the hosted-by logo when the quest's own did not arrive; the largest variant,
    // since it is fitted into a frame bigger than its 1x size.
    static inline const QString defaultLogoImage = QStringLiteral(":/images/lw_watermark@3x.png");

    QuestFeed(Platform& platform, FeedRequests& pending, FeedHost& host);
    ~QuestFeed(); // drops what is still scheduled
    QuestFeed(const QuestFeed&) = delete;
    QuestFeed& operator=(const QuestFeed&) = delete;

    // Schedules the feed download and, unless a logo download owns them, the wait prompt and the
    // closing step.
    void questCodeScanned(const QString& eventId);
    // Schedules the logo download and its closing step; the caller has set logoPending.
    void getQuestLogo(const QString& logoName, const QString& picLogoName);
    void setQuestName(const QString& eventId);
    // Walks `element` and its following siblings, each element's descendants before it.
    FeedWalk traverseElement(pugi::xml_node element);

    // The scheduled steps.
    void downloadFeed(const QString& eventId);
    void downloadLogos(const QString& logoName, const QString& picLogoName);
    FeedParse parseFeed(const QByteArray& body);

    QUrl feedAddress(const QString& eventId) const;
    QUrl logoAddress(const QString& name) const;

private:
    void schedule(MainQueue::Work work);
    void fetchLogo(const QString& name);
    QImage hostedByImage(const QString& name) const;
    void handleElement(pugi::xml_node element, FeedWalk& walk);

    Platform& platform;
    FeedRequests& pending;
    FeedHost& host;
    QObject context; // what is still scheduled goes with the feed
};
