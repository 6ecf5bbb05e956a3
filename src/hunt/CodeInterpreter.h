#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

struct Platform;
class QuestStore;
class FileLogger;
struct PendingHunt;
class HuntFlow;
class CodeReader;

// Turns Quest Codes into what they do: start or restart a hunt, add points, a prize or a
// challenge. Scanned codes arrive hex-encoded from the reader; feed codes arrive decoded, one per
// feed element. What happens depends on the hunt state under "timerExpired".
class CodeInterpreter {
public:
    CodeInterpreter(Platform& platform, QuestStore& store, FileLogger& logger, PendingHunt& pending,
                    HuntFlow& flow, CodeReader& reader);

    // From the reader: the data texts of the decoded symbols, first symbol first; an empty list
    // when nothing was decoded. Only the first symbol counts.
    void codesScanned(const QStringList& symbolTexts);

    // From the feed: one decoded feed code (nothing when its content did not decode). Its row
    // takes intNewCodeId as code id.
    void checkQuestCode(const std::optional<QString>& text);

    // A uniformly drawn value of lowest..highest other than 0; 0 when there is none (both bounds
    // 0, or lowest above highest).
    static qint64 calcPoints(qint64 lowest, qint64 highest);
    // calcPoints for a given 32-bit draw: the candidate at position draw modulo their count.
    static qint64 pointsForDraw(qint64 lowest, qint64 highest, quint32 draw);

    // Store the hunt length under "questHours" / "questMins".
    void setQuestHoursMins(qint64 hours, qint64 minutes);
    // Stores the pending picture logo name under "picLogoName" and logs it.
    void setPicLogoName();
    std::optional<QString> getTimerExpired() const;

    // Id of the feed code being interpreted; the feed sets it before each checkQuestCode. A
    // scanned check-in takes it too.
    qint64 intNewCodeId = 0;

private:
    void interpretScan(const std::optional<QString>& record);
    void startBeforeHunt(const QString& category, const QStringList& fields);
    void restartAfterTimeUp(const QString& category, const QStringList& fields);
    void restartDuringHunt(const QString& category, const QStringList& fields);
    void scanChallenge(const QString& record, const QStringList& fields);
    void setPendingTime(const QStringList& fields, bool removeBlanks);
    bool applyLogoFlag(const QStringList& fields, bool afterTimeUp);
    void storeEmptyLogoNames();

    Platform& platform;
    QuestStore& store;
    FileLogger& logger;
    PendingHunt& pending;
    HuntFlow& flow;
    CodeReader& reader;
    QObject context; // work scheduled for the flow goes with the interpreter
};
