#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

#include "platform/MainQueue.h"
#include "store/Outbox.h"

class QuestStore;
struct AnswerRow;
struct Platform;

// Tells the organiser's server what the team does, for the event's board: the team named, each
// code scanned, each answer and host decision, time's up. Each event goes into the outbox at
// once and costs play nothing more; batches go out oldest first, in the background, to
// "live/events" on the quest server, and only what the server confirms leaves the outbox. Not
// reached, it tries again later, waiting longer each time; a server without the live event (404)
// ends the reporting for the hunt. Drawings go up as photos do, so the board can show them.
class LiveReporter : public QObject {
    Q_OBJECT

public:
    // Events per batch, and about how many characters of events.
    static constexpr int batchEvents = 200;
    static constexpr qint64 batchChars = 300'000;
    // The protocol's longest answer.
    static constexpr qsizetype answerChars = 10'000;
    // Seconds: new events are gathered this long; a failed batch waits from first to last,
    // doubling in between.
    static constexpr double gatherDelay = 0.5;
    static constexpr double firstRetry = 2;
    static constexpr double lastRetry = 120;

    LiveReporter(Platform& platform, QuestStore& store);
    ~LiveReporter() override;

    void teamNamed();
    void codeScanned(const QString& category, qint64 codeId, std::optional<qint64> points,
                     const QString& prize);
    // The row's answer as it now stands; an unchanged or empty one is not told again.
    void answerRecorded(qint64 rowId);
    // `decidedAt` is when the decision was made (a board judgement's own time); invalid for now.
    void approvalRecorded(qint64 codeId, bool accepted, const QDateTime& decidedAt);
    // Before the documents folder is emptied: the outbox goes, and what was on its way to the
    // server for the old hunt is forgotten.
    void huntWiped();

    Outbox& outbox() { return box; }
    // The server said it has no live event: nothing more is sent in this hunt.
    bool stopped() { return box.hasMark(stoppedMark); }
    bool sending() const { return !request.isNull(); }

private:
    static inline const QString stoppedMark = QStringLiteral("stopped");
    static inline const QString endMark = QStringLiteral("end");

    void answerRead(qint64 rowId, const AnswerRow& row, const QDateTime& at);
    void record(const QString& kind, QString fields, std::optional<QDateTime> at = std::nullopt);
    void watchForEnd();
    void sendSoon(double seconds);
    void send();
    void answered(int status, const QByteArray& body, qint64 firstSeq, qint64 lastSeq);
    void retryLater();
    void uploadDrawing(qint64 rowId, const QString& title);

    Platform& platform;
    QuestStore& store;
    Outbox box;
    std::optional<MainQueue::TaskId> sendTask;
    std::optional<MainQueue::TaskId> endTask;
    double retryDelay = firstRetry;
    QHash<qint64, QString> toldAnswers; // by row, what the server was last told
    // Everything on its way for the current hunt (the request, the drawings being encoded); a
    // wipe replaces it, which drops their replies.
    std::unique_ptr<QObject> huntWork;
    QPointer<QObject> request;
};
