/*
 * Turns the text of a scanned or downloaded code, a row of fields separated by '|', into a step of
 * the hunt. Scans enter at codesScanned() and go on to interpretScan(), which chooses by the timer
 * state whether to start a hunt, restart it, store the code or refuse it. Codes of the feed enter
 * at checkQuestCode(), which has its own table and does not look at the timer. Field counts are
 * checked before the fields are indexed, so a short code ends in an alert. Hunt codes leave their
 * time, event id and logo names in `pending` and hand over to `flow`.
 */
#include "hunt/CodeInterpreter.h"

#include "hunt/HuntNotices.h"

#include <QRandomGenerator>

#include <algorithm>
#include <iterator>

#include "app/FileLogger.h"
#include "app/PreferenceKeys.h"
#include "hunt/HuntFlow.h"
#include "hunt/PendingHunt.h"
#include "platform/Alerts.h"
#include "platform/Console.h"
#include "platform/LeadingInteger.h"
#include "platform/MainQueue.h"
#include "platform/Platform.h"
#include "platform/Preferences.h"
#include "platform/Translation.h"
#include "scan/CodeReader.h"
#include "store/HexRecord.h"
#include "store/QuestStore.h"

namespace {

// What the player is told. An empty title is a message-only alert.
constexpr Notice invalidCode{
    QT_TRANSLATE_NOOP("HuntNotices", "Invalid Hunt Code"),
    QT_TRANSLATE_NOOP("HuntNotices", "Invalid Hunt Code. Please try again.")};
constexpr Notice timesUp{
    QT_TRANSLATE_NOOP("HuntNotices", "Time's Up!"),
    QT_TRANSLATE_NOOP("HuntNotices", "Please return to the starting area to report your score "
                                     "and claim your prizes.")};
constexpr Notice noCheating{
    QT_TRANSLATE_NOOP("HuntNotices", "No cheating!"),
    QT_TRANSLATE_NOOP("HuntNotices",
                      "You have to scan a start code before you can begin playing.")};
constexpr Notice alreadyScanned{
    QT_TRANSLATE_NOOP("HuntNotices", "Nice Try!"),
    QT_TRANSLATE_NOOP("HuntNotices",
                      "This Quest Code has already been scanned. Please try again.")};
constexpr const char* pointsTitle = QT_TRANSLATE_NOOP("HuntNotices", "Points Code Scanned");

const QString startCategory = QStringLiteral("start");
const QString questCategory = QStringLiteral("quest");
const QString scanStyle = QStringLiteral("Scan");
const QString downloadStyle = QStringLiteral("Download");
const QString nullText = QStringLiteral("null");

// Least field counts of the two codes that start a hunt.
int huntCodeFields(const QString& category)
{
    // A start code is the category, hours and minutes. A quest code adds the event id as its
    // fourth field, and may go on with a logo flag and logo names.
    return category == startCategory ? 3 : 4;
}

// Scanned codes other than start and quest, accepted while a hunt runs.
enum class ScanRow { Points, Challenge, CheckIn, Prize };
struct ScanRule {
    const char* category;
    // Counts the category as a field and covers the highest index scanChallenge() reads: a photo
    // code is read up to field 6 and so needs 7. A new row has to keep to this, as nothing later
    // checks the size.
    int minFields;
    ScanRow row;
    const char* message; // the success alert's message; points build theirs from the value
};
constexpr ScanRule scanRules[] = {
    {"points", 5, ScanRow::Points, nullptr},
    {"photo", 7, ScanRow::Challenge,
     QT_TRANSLATE_NOOP("HuntNotices", "New photo challenge added to the challenge list.")},
    {"trivia", 7, ScanRow::Challenge,
     QT_TRANSLATE_NOOP("HuntNotices", "New trivia challenge added to the challenge list.")},
    {"draw", 7, ScanRow::Challenge,
     QT_TRANSLATE_NOOP("HuntNotices", "New draw challenge added to the challenge list.")},
    {"action", 7, ScanRow::Challenge,
     QT_TRANSLATE_NOOP("HuntNotices", "New action added to the challenge list.")},
    {"actpic", 7, ScanRow::Challenge,
     QT_TRANSLATE_NOOP("HuntNotices", "New picture action added to the challenge list.")},
    {"prize", 4, ScanRow::Prize,
     QT_TRANSLATE_NOOP("HuntNotices", "New prize added to challenge list.")},
    {"chkin", 9, ScanRow::CheckIn,
     QT_TRANSLATE_NOOP("HuntNotices", "New check-in added to the challenge list.")},
};

// Codes that come only from the feed; their rows take the feed element's id.
enum class FeedRow { Challenge, Prize, Text };
struct FeedRule {
    const char* category;
    int minFields;
    FeedRow row;
    int textField; // Text rows: the field that becomes the description
};
// The feed carries no id field, so a photo code needs 6 fields here against 7 when scanned. "inst"
// reads its text from field 1 and "rule" from field 2, hence their counts of 2 and 3.
constexpr FeedRule feedRules[] = {
    {"photo", 6, FeedRow::Challenge, 0},  {"trivia", 6, FeedRow::Challenge, 0},
    {"multi", 6, FeedRow::Challenge, 0},  {"draw", 6, FeedRow::Challenge, 0},
    {"actpic", 6, FeedRow::Challenge, 0}, {"chkin", 6, FeedRow::Challenge, 0},
    {"action", 6, FeedRow::Challenge, 0}, {"prize", 3, FeedRow::Prize, 0},
    {"inst", 2, FeedRow::Text, 1},        {"rule", 3, FeedRow::Text, 2},
};

// The match is exact and case-sensitive. The result is null for an unknown category, and also for
// the empty one that value(0) gives for an empty list.
template <typename Rule, size_t N>
const Rule* findRule(const Rule (&rules)[N], QStringView category)
{
    const auto found = std::find_if(std::begin(rules), std::end(rules), [&](const Rule& rule) {
        return category == QLatin1String(rule.category);
    });
    return found == std::end(rules) ? nullptr : found;
}

// The logo flag of a quest code says where the hosted-by logo and the photo watermark come from.
enum class LogoSource {
    Keep,        // unchanged
    Empty,       // none
    Cleared,     // none; but after time up the name from before is kept
    First,       // field 5
    Second,      // field 6
    NoWatermark, // "None": no watermark at all
};
struct LogoFlag {
    const char* flag;
    LogoSource logo;
    LogoSource picture;
};
// The columns are the flag, the source of the hosted-by logo and the source of the photo
// watermark. With "s", for instance, the logo comes from field 5 and the watermark is cleared.
constexpr LogoFlag logoFlags[] = {
    {"b", LogoSource::First, LogoSource::First},
    {"sp", LogoSource::First, LogoSource::Second},
    {"s", LogoSource::First, LogoSource::Cleared},
    {"p", LogoSource::Empty, LogoSource::First},
    {"sn", LogoSource::First, LogoSource::NoWatermark},
    {"n", LogoSource::Cleared, LogoSource::NoWatermark},
};

int fieldOf(LogoSource source)
{
    // -1 stands for a source that reads no field, so it never raises the field count that
    // applyLogoFlag() asks for.
    return source == LogoSource::First ? 5 : source == LogoSource::Second ? 6 : -1;
}

qint64 number(QStringView field)
{
    return leadingInteger(field);
}

// A notice holds source text that is only marked for translation; the lookup happens here, when it
// is shown.
void show(Alerts& alerts, const Notice& notice)
{
    alerts.show(translated("HuntNotices", notice.title), translated("HuntNotices", notice.message));
}

} // namespace

CodeInterpreter::CodeInterpreter(Platform& platform, QuestStore& store, FileLogger& logger,
                                 PendingHunt& pending, HuntFlow& flow, CodeReader& reader)
    : platform(platform), store(store), logger(logger), pending(pending), flow(flow), reader(reader)
{
}

void CodeInterpreter::codesScanned(const QStringList& symbolTexts)
{
    reader.dismissReader();
    // Only the first symbol is read. No symbol at all, or hex text that yields no string, travels
    // on as nullopt and ends in the invalid code alert.
    interpretScan(symbolTexts.isEmpty() ? std::nullopt : stringFromHexString(symbolTexts.first()));
    // The first request can reach a reader that is still on its way up; ask once more later.
    platform.queue.after(
        0.75, [&reader = reader] { reader.dismissReader(); }, &context);
}

void CodeInterpreter::interpretScan(const std::optional<QString>& record)
{
    if (record && !record->contains(u'|'))
        return show(platform.alerts, invalidCode);
    const QStringList fields = record ? record->split(u'|') : QStringList();
    const QString category = fields.value(0);
    const bool huntCode = category == startCategory || category == questCategory;
    // Also stops a nullopt record, which passes the test above but has an empty category. That is
    // why *record can be read at the end of this method.
    if (!huntCode && !findRule(scanRules, category))
        return show(platform.alerts, invalidCode);

    // A state that is neither expired nor none counts as a running hunt, the only one in which
    // scanned points, prizes and challenges are stored.
    const std::optional<QString> state = getTimerExpired();
    if (state == HuntState::expired) {
        if (!huntCode)
            return show(platform.alerts, timesUp);
        return restartAfterTimeUp(category, fields);
    }
    if (state == HuntState::none) {
        if (!huntCode)
            return show(platform.alerts, noCheating);
        return startBeforeHunt(category, fields);
    }
    if (huntCode)
        return restartDuringHunt(category, fields);
    scanChallenge(*record, fields);
}

void CodeInterpreter::startBeforeHunt(const QString& category, const QStringList& fields)
{
    if (fields.size() < 3)
        return show(platform.alerts, invalidCode);
    // The player was told at start that the old hunt data cannot be read: a new hunt replaces it.
    store.replaceUnreadable();
    setPendingTime(fields, true);
    flow.setScanButtonImage(ScanButton::inHunt);
    setQuestHoursMins(pending.hours, pending.minutes);
    // A start code is finished here and needs no network. A quest code goes on, because its logos
    // and event have still to be requested.
    if (category == startCategory)
        return flow.teamNamePrompt();

    if (!flow.connectedToInternet())
        return show(platform.alerts, noInternet);
    if (fields.size() < huntCodeFields(category))
        return show(platform.alerts, invalidCode);
    pending.eventID = fields[3];
    // The logo flag is optional: four fields make a complete quest code, and then no logo is
    // requested.
    if (fields.size() >= 5) {
        if (!applyLogoFlag(fields, false))
            return show(platform.alerts, invalidCode);
        pending.logoPending = true;
        flow.getQuestLogo(pending.logoName, pending.picLogoName);
    }
    flow.questCodeScanned(pending.eventID);
}

// Leaves more alone than restartDuringHunt(): blanks stay in the time fields, the pending logo
// names are not emptied first, and a start code does not touch the event id.
void CodeInterpreter::restartAfterTimeUp(const QString& category, const QStringList& fields)
{
    if (fields.size() < huntCodeFields(category))
        return show(platform.alerts, invalidCode);
    setPendingTime(fields, false);
    if (category == questCategory) {
        pending.eventID = fields[3];
        if (fields.size() >= 5 && !applyLogoFlag(fields, true))
            return show(platform.alerts, invalidCode);
    }
    flow.resetHunt();
}

void CodeInterpreter::restartDuringHunt(const QString& category, const QStringList& fields)
{
    if (fields.size() < huntCodeFields(category))
        return show(platform.alerts, invalidCode);
    setPendingTime(fields, true);
    pending.eventID = category == questCategory ? fields[3] : QString();
    // Emptied before the flag is applied, because an unknown or absent flag leaves the names as
    // they are and those of the running hunt would otherwise carry over. The stored copies are
    // emptied for the same reason.
    pending.logoName.clear();
    pending.picLogoName.clear();
    storeEmptyLogoNames();
    if (category == questCategory && fields.size() >= 5 && !applyLogoFlag(fields, false))
        return show(platform.alerts, invalidCode);
    flow.resetHunt();
}

void CodeInterpreter::scanChallenge(const QString& record, const QStringList& fields)
{
    // Never null here: interpretScan() has matched the category against scanRules and sent the
    // start and quest codes elsewhere.
    const ScanRule& rule = *findRule(scanRules, fields[0]);
    const QString category = QLatin1String(rule.category);
    if (store.checkQrScanned(record))
        return show(platform.alerts, alreadyScanned);
    if (fields.size() < rule.minFields)
        return show(platform.alerts, invalidCode);

    switch (rule.row) {
    case ScanRow::Points: {
        // Drawn once and kept, since a second call could give another number and the store, the
        // flow and the alert must agree.
        const qint64 points = calcPoints(number(fields[2]), number(fields[3]));
        if (!store.savePointsData(record, category, points, number(fields[4]), scanStyle))
            return;
        flow.codeStored(category, number(fields[4]), points, QString());
        reader.dismissReader();
        // A negative value brings its own sign, so -5 reads "-5 lost" and 5 reads "+5 gained".
        // Zero falls on the lost side, as "0 lost".
        const QString message =
            points < 1 ? QCoreApplication::translate("HuntNotices", "%1 lost").arg(points)
                       : QCoreApplication::translate("HuntNotices", "+%1 gained").arg(points);
        platform.alerts.show(translated("HuntNotices", pointsTitle), message);
        return;
    }
    case ScanRow::Prize:
        if (!store.savePrizeData(record, category, fields[2], number(fields[3]), scanStyle))
            return;
        flow.codeStored(category, number(fields[3]), std::nullopt, fields[2]);
        break;
    case ScanRow::Challenge:
    case ScanRow::CheckIn: {
        const qint64 points = calcPoints(number(fields[2]), number(fields[3]));
        // A check-in takes intNewCodeId, while the other challenges carry their id in field 6. The
        // store and codeStored() get the same id.
        const qint64 codeId = rule.row == ScanRow::CheckIn ? intNewCodeId : number(fields[6]);
        if (!store.saveChallengeData(record, category, points, fields[4], fields[5], codeId,
                                     scanStyle))
            return;
        flow.codeStored(category, codeId, points, QString());
        break;
    }
    }
    // Points never get here. Their branch has returned with its own alert, and their rule has a
    // null message.
    platform.alerts.show(QString(), translated("HuntNotices", rule.message));
}

// Makes its checks in the same order as a scan: separator, category, duplicate, field count. The
// timer state plays no part, so codes of the feed are taken in whether or not a hunt is running.
void CodeInterpreter::checkQuestCode(const std::optional<QString>& text)
{
    if (text && !text->contains(u'|'))
        return show(platform.alerts, invalidCode);
    // Views into the record: only the fields that are stored become texts of their own.
    const QList<QStringView> fields = text ? QStringView(*text).split(u'|') : QList<QStringView>();
    const FeedRule* rule = findRule(feedRules, fields.value(0));
    if (!rule)
        return show(platform.alerts, invalidCode);
    // The text is present at this point: a missing one has an empty category, which matched no
    // rule above.
    if (store.checkQrScanned(*text))
        return show(platform.alerts, alreadyScanned);
    if (fields.size() < rule->minFields)
        return show(platform.alerts, invalidCode);

    // Nothing to tell on success: the feed's codes simply appear in the challenge list.
    const QString category = QLatin1String(rule->category);
    switch (rule->row) {
    case FeedRow::Challenge:
        store.saveChallengeData(*text, category, calcPoints(number(fields[2]), number(fields[3])),
                                fields[4].toString(), fields[5].toString(), intNewCodeId,
                                downloadStyle);
        break;
    case FeedRow::Prize:
        // A prize of the feed is the team's from the start, as the Points tab shows it.
        if (store.savePrizeData(*text, category, fields[2].toString(), intNewCodeId, downloadStyle))
            flow.codeStored(category, intNewCodeId, std::nullopt, fields[2].toString());
        break;
    case FeedRow::Text:
        // These rows are stored like challenges worth 0 points. "inst|Bring water" is stored with
        // "Bring water" as its description.
        store.saveChallengeData(*text, category, 0, nullText, fields[rule->textField].toString(),
                                intNewCodeId, downloadStyle);
        break;
    }
}

// Needs at least three fields, which the callers check first. With removeBlanks, "1 5" is read as
// 15.
void CodeInterpreter::setPendingTime(const QStringList& fields, bool removeBlanks)
{
    // Takes its field by value because remove() edits in place, and the caller's list must stay as
    // it was scanned.
    auto read = [removeBlanks](QString field) {
        return number(removeBlanks ? field.remove(u' ') : field);
    };
    pending.hours = read(fields[1]);
    pending.minutes = read(fields[2]);
}

// Needs at least five fields, which the callers check. False means that the flag points at a field
// the code does not have, and the callers answer it with the invalid code alert.
bool CodeInterpreter::applyLogoFlag(const QStringList& fields, bool afterTimeUp)
{
    const LogoFlag* flag = nullptr;
    for (const LogoFlag& candidate : logoFlags)
        if (fields[4] == QLatin1String(candidate.flag))
            flag = &candidate;
    if (!flag)
        return true; // an unknown flag leaves the names as they are
    // Tested for both names before either is changed, so a refusal here leaves no half-applied
    // flag. "sp" needs more than max(5, 6) fields, that is 7, while "b" gets by with 6.
    if (fields.size() <= std::max(fieldOf(flag->logo), fieldOf(flag->picture)))
        return false;

    auto apply = [&](LogoSource source, QString& name) {
        switch (source) {
        case LogoSource::Keep:
            break;
        case LogoSource::Cleared:
            if (afterTimeUp)
                break;
            [[fallthrough]];
        case LogoSource::Empty:
            name.clear();
            break;
        case LogoSource::First:
        case LogoSource::Second:
            // Kept as written: the feed's logo-name check makes a refused name an unreachable
            // logo, the same wherever the name is used.
            name = fields[fieldOf(source)];
            break;
        case LogoSource::NoWatermark:
            name = noPicLogo;
            break;
        }
    };
    apply(flag->logo, pending.logoName);
    apply(flag->picture, pending.picLogoName);
    // Has to follow apply(), because setPicLogoName() stores what is in pending.picLogoName. The
    // other sources change only the pending names here, not the preferences.
    if (flag->picture == LogoSource::NoWatermark)
        setPicLogoName();
    return true;
}

// Touches only the preferences; the caller empties the pending names itself.
void CodeInterpreter::storeEmptyLogoNames()
{
    platform.preferences.setString(Key::logoName, QString());
    platform.preferences.setString(Key::picLogoName, QString());
    platform.preferences.synchronize();
}

// Only the random number is drawn here. The arithmetic is in pointsForDraw(), which gives the same
// points for the same draw.
qint64 CodeInterpreter::calcPoints(qint64 lowest, qint64 highest)
{
    return pointsForDraw(lowest, highest, QRandomGenerator::global()->generate());
}

// Picks a value from lowest to highest, both included, but never 0 from a range with other values.
// For -2 to 3 the span is 5 and the candidates are -2, -1, 1, 2 and 3; a draw of 7 gives 7 % 5 =
// 2, so -2 + 2 = 0, which is moved up to 1. For 5 to 10 there are 6 candidates, and the same draw
// gives 5 + 1 = 6.
qint64 CodeInterpreter::pointsForDraw(qint64 lowest, qint64 highest, quint32 draw)
{
    // A reversed range has no candidates and is worth 0; the unsigned subtraction below relies on
    // the order being right.
    if (lowest > highest)
        return 0;
    // highest - lowest, exact even for the widest range; the candidates are the span's values
    // without 0, counted without building them (a code may give any range).
    const quint64 span = quint64(highest) - quint64(lowest);
    const bool zeroInRange = lowest <= 0 && highest >= 0;
    const quint64 count = zeroInRange ? span : span + 1;
    // Happens only for the range 0 to 0 and keeps the modulo from dividing by zero. span + 1
    // cannot wrap, because a range without 0 lies wholly on one side of it.
    if (count == 0)
        return 0;
    // The remainder is below count, so the sum cannot pass highest, even after the step over 0
    // below.
    const qint64 value = lowest + qint64(draw % count);
    return zeroInRange && value >= 0 ? value + 1 : value;
}

// The leading :: in the body picks the free function; a plain name would find this method, which
// takes other arguments.
void CodeInterpreter::setQuestHoursMins(qint64 hours, qint64 minutes)
{
    ::setQuestHoursMins(platform.preferences, hours, minutes);
}

void CodeInterpreter::setPicLogoName()
{
    platform.preferences.setString(Key::picLogoName, pending.picLogoName);
    platform.preferences.synchronize();
    logger.log(QStringLiteral("Pic logo name set"));
}

std::optional<QString> CodeInterpreter::getTimerExpired() const
{
    return ::getTimerExpired(platform.preferences);
}
