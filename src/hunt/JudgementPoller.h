#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>

#include <optional>

#include "platform/MainQueue.h"
#include "store/JudgementLog.h"

class QuestStore;
struct HttpReply;
struct Platform;

// The organiser's decisions on the team's answers, read from the live event while a hunt is on
// (running, or over and waiting for its judging): every ten seconds and whenever the app comes
// back to the front, never waiting on the answer. A judgement is written to its code's rows as
// the approval screen writes a decision, unless this phone decided on that code later, and is
// told through judgementApplied so it can be reported back. A server without the live routes
// (404) is not asked again in this hunt.
class JudgementPoller : public QObject {
    Q_OBJECT

public:
    static constexpr double interval = 10.0;
    // A backlog of thousands of judgements fits many times over.
    static constexpr qint64 maxReplyBytes = 4 * 1024 * 1024;

    struct Judgement {
        qint64 seq = 0;
        qint64 codeId = 0;
        bool accepted = false;
        QDateTime at;
        QString by;
    };
    struct Reply {
        QList<Judgement> judgements; // oldest first
        qint64 through = 0;
    };
    // The server's answer, read strictly: anything not of this form is no answer at all.
    static std::optional<Reply> parse(const QByteArray& body);

    JudgementPoller(Platform& platform, QuestStore& store, QObject* parent = nullptr);

    // Asks now, when a hunt is on, the server has not said it has no live routes and no
    // question is out yet; the ten-second tick runs from then on until the hunt is over.
    void poll();
    // The host decided on this phone: a judgement made before this does not undo it.
    void phoneDecided(qint64 codeId, bool accepted);
    // The hunt was wiped: an answer still on its way is dropped, and nothing stays remembered.
    void huntWiped();

    // The latest decision on `codeId` known here, by whichever side, when it was made.
    std::optional<JudgementLog::Decision> decision(qint64 codeId);

    bool isAsking() const { return asking; }

signals:
    // A judgement changed what the rows of `codeId` say.
    void judgementApplied(qint64 codeId, bool accepted);

private:
    void answered(const HttpReply& reply, quint64 huntGeneration);
    // False when the rows could not be read or written, so the judgement is asked for again.
    bool apply(const Judgement& judgement);
    JudgementLog& log();

    Platform& platform;
    QuestStore& store;
    JudgementLog judgements;
    bool loaded = false;
    bool asking = false;
    bool applying = false;
    quint64 generation = 0;
    std::optional<MainQueue::TaskId> tick;
};
