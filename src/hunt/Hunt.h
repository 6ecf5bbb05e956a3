#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

#include "hunt/HuntFlow.h"
#include "hunt/PendingHunt.h"
#include "hunt/PhotoJob.h"
#include "scan/ScannerControl.h"
#include "store/FeedHost.h"
#include "store/JudgementLog.h"
#include "store/QuestStore.h"

class CodeInterpreter;
class CodeReader;
class HuntView;
class JudgementPoller;
class LiveReporter;
class QuestFeed;
struct Platform;

// The hunt: the quest store, the code interpreter, the feed, the scanner and the hunt reset,
// built once at start-up and handed to the screens that need it. What the scanner reads comes
// here directly; what the hunt shows goes to the attached view (the home screen); with no view
// attached, nothing is shown and the hunt goes on.
class Hunt : public QObject, public HuntFlow, public FeedHost {
    Q_OBJECT

public:
    // The interpreter closes `reader` after a scan; without one, the hunt's own scanner. Photos
    // are made with `composer`; without one, with the real composition.
    explicit Hunt(Platform& platform, CodeReader* reader = nullptr,
                  PhotoJob::Composer composer = {});
    ~Hunt() override;

    // The screen that shows the hunt; a later view replaces the earlier one. A view detaches
    // itself before it goes.
    void attach(HuntView* view);
    void detach(HuntView* view);

    // The reader's symbols, first symbol first; empty when nothing was decoded.
    void codesScanned(const QStringList& symbolTexts);
    // The team confirmed its name: the countdown starts and the scan button shows the hunt.
    void teamNameConfirmed(qint64 hours, qint64 minutes);
    // A photo taken for `challenge` goes into the hunt; the job runs to its end whatever
    // happens to the screen that took it.
    PhotoJob* startPhoto(const PhotoJob::Challenge& challenge, const QImage& photo);
    // The photo of `chlgId` that the players still wait on, if any.
    PhotoJob* runningPhoto(const QString& chlgId) const;

    // The decision on `codeId` last told by approvalRecorded: who made it and when (now for the
    // host's, the board's own moment for one of the board's); none when there was none. A
    // decision the phone reports goes with that time, so that telling the board its own
    // decision back cannot outrank a later one.
    std::optional<JudgementLog::Decision> decision(qint64 codeId) const;

    // The answer to "Reset Quest?": 0 keeps the hunt, 1 wipes it and starts again.
    void alertAnswered(int buttonIndex);

    // HuntFlow
    bool connectedToInternet() override;
    void questCodeScanned(const QString& eventId) override;
    void getQuestLogo(const QString& logoName, const QString& picLogoName) override;
    void teamNamePrompt() override;
    void resetHunt() override;
    void setScanButtonImage(const QString& imageName) override;
    void codeStored(const QString& category, qint64 codeId, std::optional<qint64> points,
                    const QString& prize) override;

    // FeedHost
    void showWaitPrompt() override;
    void removeWaitPrompt() override;
    void checkQuestCode(qint64 codeId, const std::optional<QString>& record) override;
    void saveAnswerData(qint64 answerId, qint64 codeId, const QString& answer) override;
    void feedWalkStarted() override;
    void feedWalkEnded() override;
    QSizeF showHostedByLogo(const QImage& image) override;

    Platform& platform;
    PendingHunt pending;
    // The app's one quest store: the screens and the photo jobs read and write through it.
    QuestStore store;
    ScannerControl scanner;
    std::unique_ptr<CodeInterpreter> interpreter;
    std::unique_ptr<QuestFeed> feed;
    // The organiser's decisions from the live event.
    std::unique_ptr<JudgementPoller> judgements;
    // Tells the organiser's server what the team does (the signals below, the team named).
    std::unique_ptr<LiveReporter> reporter;

signals:
    // An answer was written behind the screens (a photo stored after its screen closed).
    void answerWritten();
    // A challenge row's answer was stored (by a screen or behind them).
    void answerRecorded(qint64 rowId);
    // A decision on the challenge `codeId` was written on this phone: by the host on the
    // approval screen, or from the organiser's board.
    void approvalRecorded(qint64 codeId, bool accepted);

private:
    HuntView* view = nullptr;
    PhotoJob::Composer composer;
    QList<PhotoJob*> photoJobs; // each removed as it ends
    struct StoredCode {
        QString category;
        qint64 codeId;
        std::optional<qint64> points;
        QString prize;
    };
    std::optional<QList<StoredCode>> feedCodes; // while a feed is walked
};
