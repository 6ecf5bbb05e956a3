#include "hunt/Hunt.h"

#include "app/PreferenceKeys.h"
#include "hunt/CodeInterpreter.h"
#include "hunt/HuntNotices.h"
#include "hunt/HuntView.h"
#include "hunt/JudgementPoller.h"
#include "hunt/LiveReporter.h"
#include "hunt/PhotoJob.h"
#include "platform/Alerts.h"
#include "platform/ApplicationDelegate.h"
#include "platform/Http.h"
#include "platform/Platform.h"
#include "platform/Preferences.h"
#include "platform/Reachability.h"
#include "platform/Settings.h"
#include "platform/Translation.h"
#include "store/QuestFeed.h"

Hunt::Hunt(Platform& platform, CodeReader* reader, PhotoJob::Composer composer)
    : platform(platform), store(platform.alerts, platform.documents),
      scanner(platform, [this](const QStringList& symbolTexts) { codesScanned(symbolTexts); }),
      interpreter(std::make_unique<CodeInterpreter>(platform, store, *platform.logger, pending,
                                                    *this, reader ? *reader : scanner)),
      feed(std::make_unique<QuestFeed>(platform, pending, *this)),
      judgements(std::make_unique<JudgementPoller>(platform, store)),
      reporter(std::make_unique<LiveReporter>(platform, store)), composer(std::move(composer))
{
    // The board's decisions are recorded as the host's are; the host's outrank older ones.
    connect(judgements.get(), &JudgementPoller::judgementApplied, this, &Hunt::approvalRecorded);
    connect(this, &Hunt::approvalRecorded, judgements.get(), &JudgementPoller::phoneDecided);
    connect(this, &Hunt::answerRecorded, reporter.get(), &LiveReporter::answerRecorded);
    // Told with the time it was decided, so the board's own decision told back never outranks a
    // later one (the poller has stamped a host's decision by now: it hears first).
    connect(this, &Hunt::approvalRecorded, reporter.get(), [this](qint64 codeId, bool accepted) {
        const auto decided = decision(codeId);
        reporter->approvalRecorded(codeId, accepted, decided ? decided->at : QDateTime());
    });
}

Hunt::~Hunt() = default;

std::optional<JudgementLog::Decision> Hunt::decision(qint64 codeId) const
{
    return judgements->decision(codeId);
}

void Hunt::attach(HuntView* newView)
{
    view = newView;
}

void Hunt::detach(HuntView* oldView)
{
    if (view == oldView)
        view = nullptr;
}

void Hunt::codesScanned(const QStringList& symbolTexts)
{
    interpreter->codesScanned(symbolTexts);
}

PhotoJob* Hunt::startPhoto(const PhotoJob::Challenge& challenge, const QImage& photo)
{
    auto* job = new PhotoJob(platform, store, challenge, photo, composer, this);
    photoJobs.append(job);
    connect(job, &QObject::destroyed, this, [this, job] { photoJobs.removeOne(job); });
    connect(job, &PhotoJob::answerWritten, this, &Hunt::answerWritten);
    connect(job, &PhotoJob::answerWritten, this,
            [this, rowId = challenge.chlgId.toLongLong()] { emit answerRecorded(rowId); });
    return job;
}

PhotoJob* Hunt::runningPhoto(const QString& chlgId) const
{
    for (PhotoJob* job : photoJobs)
        if (job->isWaiting() && job->challengeId() == chlgId)
            return job;
    return nullptr;
}

void Hunt::teamNameConfirmed(qint64 hours, qint64 minutes)
{
    if (platform.delegate)
        platform.delegate->startCodeScanned(hours, minutes);
    // A screen appearing while the prompt was up showed the state from before the hunt.
    setScanButtonImage(ScanButton::inHunt);
    judgements->poll();
    reporter->teamNamed();
}

bool Hunt::connectedToInternet()
{
    if (!platform.http)
        return false;
    // The probe opens a quest code's requests; its logos and feed share the same deadline.
    pending.requestsDeadline = QDeadlineTimer(platform.http->timeoutLimit());
    return ::connectedToInternet(*platform.http, platform.settings.reachabilityHost,
                                 pending.requestsDeadline);
}

void Hunt::questCodeScanned(const QString& eventId)
{
    feed->questCodeScanned(eventId);
}

void Hunt::getQuestLogo(const QString& logoName, const QString& picLogoName)
{
    feed->getQuestLogo(logoName, picLogoName);
}

void Hunt::teamNamePrompt()
{
    if (view)
        view->teamNamePrompt();
}

void Hunt::setScanButtonImage(const QString& imageName)
{
    if (view)
        view->setScanButtonImage(imageName);
}

void Hunt::codeStored(const QString& category, qint64 codeId, std::optional<qint64> points,
                      const QString& prize)
{
    // A feed's rows are the team's only once the feed is kept whole.
    if (feedCodes)
        feedCodes->append({category, codeId, points, prize});
    else
        reporter->codeScanned(category, codeId, points, prize);
}

void Hunt::showWaitPrompt()
{
    if (view)
        view->showWaitPrompt();
}

void Hunt::removeWaitPrompt()
{
    if (view)
        view->removeWaitPrompt();
}

QSizeF Hunt::showHostedByLogo(const QImage& image)
{
    return view ? view->showHostedByLogo(image) : QSizeF();
}

void Hunt::checkQuestCode(qint64 codeId, const std::optional<QString>& record)
{
    interpreter->intNewCodeId = codeId;
    interpreter->checkQuestCode(record);
}

void Hunt::saveAnswerData(qint64 answerId, qint64 codeId, const QString& answer)
{
    store.saveAnswerData(answerId, codeId, answer);
}

void Hunt::feedWalkStarted()
{
    feedCodes.emplace();
    store.beginFeed();
}

void Hunt::feedWalkEnded()
{
    const bool kept = store.endFeed();
    const QList<StoredCode> stored =
        std::exchange(feedCodes, std::nullopt).value_or(QList<StoredCode>());
    if (kept)
        for (const StoredCode& code : stored)
            reporter->codeScanned(code.category, code.codeId, code.points, code.prize);
}

void Hunt::resetHunt()
{
    platform.alerts.show(
        tr("Reset Quest?"), tr("Warning: Timer will be reset and all points will be lost!"),
        {tr("No"), tr("Yes")}, [this](int index) { alertAnswered(index); }, this);
}

void Hunt::alertAnswered(int buttonIndex)
{
    if (buttonIndex != 1)
        return;
    if (platform.delegate)
        platform.delegate->stopTimer();
    // A photo still on its way keeps only the player's album copy: its picture, answer and
    // upload would land in the new hunt.
    for (PhotoJob* job : std::as_const(photoJobs))
        job->huntWiped();
    reporter->huntWiped(); // its file goes with the folder
    store.delPictures();
    judgements->huntWiped();

    Preferences& preferences = platform.preferences;
    preferences.setString(Key::timerExpired, HuntState::none);
    // No end moment of the wiped hunt stays behind for a closed popup or a return to read.
    preferences.remove(Key::timerDate);
    preferences.remove(Key::logoName);
    if (pending.picLogoName != noPicLogo)
        preferences.remove(Key::picLogoName);
    preferences.synchronize();

    if (view)
        view->hideHostedBy();
    store.dropQuestTable();
    store.dropAnswerTable();
    store.createQuestTable();
    setScanButtonImage(ScanButton::inHunt);
    interpreter->setQuestHoursMins(pending.hours, pending.minutes);

    if (pending.eventID.isEmpty()) {
        teamNamePrompt();
    } else if (connectedToInternet()) {
        if (!pending.logoName.isEmpty() ||
            (!pending.picLogoName.isEmpty() && pending.picLogoName != noPicLogo)) {
            pending.logoPending = true;
            getQuestLogo(pending.logoName, pending.picLogoName);
        }
        questCodeScanned(pending.eventID);
    } else {
        platform.alerts.show(translated("HuntNotices", noInternet.title),
                             translated("HuntNotices", noInternet.message));
    }
}
