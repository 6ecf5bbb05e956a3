#include "hunt/JudgementPoller.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include "app/PreferenceKeys.h"
#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/Http.h"
#include "platform/MainQueue.h"
#include "platform/Platform.h"
#include "platform/Preferences.h"
#include "platform/ServerAddress.h"
#include "store/QuestStore.h"

namespace {

const QString board = QStringLiteral("board");
const QString phone = QStringLiteral("phone");

} // namespace

JudgementPoller::JudgementPoller(Platform& platform, QuestStore& store, QObject* parent)
    : QObject(parent), platform(platform), store(store), judgements(platform.documents)
{
}

JudgementLog& JudgementPoller::log()
{
    if (!loaded) {
        judgements.load();
        loaded = true;
    }
    return judgements;
}

void JudgementPoller::poll()
{
    const Preferences& preferences = platform.preferences;
    const QString state = preferences.string(Key::timerExpired).value_or(QString());
    const QString eventId = preferences.string(Key::questName).value_or(QString());
    const QString teamKey = preferences.string(Key::teamKey).value_or(QString());
    // Judging goes on after time's up, while the teams come back; a reset ends it.
    const bool huntOn = (state == HuntState::running || state == HuntState::expired) &&
                        !eventId.isEmpty() && !teamKey.isEmpty() && platform.http;
    if (huntOn) {
        JudgementLog& known = log();
        if (!known.isFor(eventId, teamKey)) {
            known.startFor(eventId, teamKey);
            known.save();
        }
    }
    if (!huntOn || log().stopped) {
        if (tick)
            platform.queue.cancel(*tick);
        tick.reset();
        return;
    }
    if (!tick)
        tick = platform.queue.every(
            interval, [this] { poll(); }, this);
    if (asking)
        return;
    const JudgementLog& known = log();
    const QUrl address = questServerAddress(
        platform.settings, "live/judgements?eventID=" + QUrl::toPercentEncoding(eventId) +
                               "&teamKey=" + QUrl::toPercentEncoding(teamKey) +
                               "&since=" + QByteArray::number(known.through));
    if (!address.isValid())
        return;
    asking = true;
    const quint64 hunt = generation;
    platform.http->fetch(
        address, maxReplyBytes, [this, hunt](const HttpReply& reply) { answered(reply, hunt); },
        this);
}

void JudgementPoller::answered(const HttpReply& reply, quint64 huntGeneration)
{
    asking = false;
    if (huntGeneration != generation)
        return; // asked for a hunt that has since been wiped
    JudgementLog& known = log();
    if (reply.completed && reply.status == 404) {
        // A plain quest server: the hunt is played as written.
        known.stopped = true;
        known.save();
        if (tick)
            platform.queue.cancel(*tick);
        tick.reset();
        return;
    }
    if (!reply.completed || reply.status != 200)
        return; // unreachable for now: the next tick asks again
    const std::optional<Reply> read = parse(reply.body);
    if (!read) {
        Console::log(QStringLiteral("judgements: the server's answer is not of the live protocol"));
        return;
    }
    // A code's last judgement is its decision: a phone that was away writes and reports only
    // that one, not every change it missed.
    QList<Judgement> last;
    QHash<qint64, qsizetype> lastOf;
    for (const Judgement& judgement : read->judgements) {
        const auto seen = lastOf.constFind(judgement.codeId);
        if (seen != lastOf.cend()) {
            last[*seen] = judgement;
        } else {
            lastOf.insert(judgement.codeId, last.size());
            last.append(judgement);
        }
    }
    bool whole = true;
    for (const Judgement& judgement : std::as_const(last))
        whole = apply(judgement) && whole;
    // When a row could not be written, all of it is asked for again; what was written is then
    // no newer than what this phone has, and is not written twice.
    if (whole)
        known.through = read->through;
    known.save();
}

bool JudgementPoller::apply(const Judgement& judgement)
{
    const auto rows = store.decisionRows(judgement.codeId);
    using Status = QuestStore::Rows::Status;
    if (rows.status == Status::NotPrepared)
        return true; // no quest table: no code of this hunt either
    if (!rows.ok())
        return false;
    if (rows.rows.isEmpty())
        return true; // a code this phone does not have
    JudgementLog& known = log();
    const auto decided = known.decisions.constFind(judgement.codeId);
    // This phone decided later, or it is this phone's own decision coming back.
    if (decided != known.decisions.cend() && judgement.at <= decided->at)
        return true;
    const QString value = judgement.accepted ? yes : no;
    bool changed = false;
    for (const QuestStore::DecisionRow& row : rows.rows) {
        if (row.accepted == value)
            continue;
        const QuestStore::Write written = store.setAccepted(row.id, value);
        if (written == QuestStore::Write::NotOpened || written == QuestStore::Write::Failed)
            return false;
        changed = changed || written == QuestStore::Write::Written;
    }
    known.decisions.insert(judgement.codeId, {judgement.accepted, judgement.by, judgement.at});
    if (changed) {
        applying = true;
        emit judgementApplied(judgement.codeId, judgement.accepted);
        applying = false;
    }
    return true;
}

void JudgementPoller::phoneDecided(qint64 codeId, bool accepted)
{
    if (applying)
        return; // the judgement being applied, told back
    JudgementLog& known = log();
    known.decisions.insert(codeId, {accepted, phone, platform.clock.now().toUTC()});
    known.save();
}

std::optional<JudgementLog::Decision> JudgementPoller::decision(qint64 codeId)
{
    const JudgementLog& known = log();
    const auto decided = known.decisions.constFind(codeId);
    if (decided == known.decisions.cend())
        return std::nullopt;
    return *decided;
}

void JudgementPoller::huntWiped()
{
    // An answer still on its way clears `asking` when it comes, and is dropped.
    ++generation;
    // The file went with the documents; the next hunt starts from nothing.
    judgements.load();
    loaded = true;
}

std::optional<JudgementPoller::Reply> JudgementPoller::parse(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    Reply reply;
    if (!JudgementLog::wholeNumber(object.value("through"), reply.through) || reply.through < 0 ||
        !object.value("judgements").isArray())
        return std::nullopt;
    qint64 previous = 0;
    for (const QJsonValue& item : object.value("judgements").toArray()) {
        Judgement judgement;
        if (!item.isObject() || !JudgementLog::wholeNumber(item["seq"], judgement.seq) ||
            judgement.seq <= previous || judgement.seq > reply.through ||
            !JudgementLog::wholeNumber(item["codeId"], judgement.codeId) ||
            !item["accepted"].isBool() || !item["at"].isString() || !item["by"].isString())
            return std::nullopt;
        previous = judgement.seq;
        judgement.accepted = item["accepted"].toBool();
        judgement.by = item["by"].toString();
        if (judgement.by != board && judgement.by != phone)
            return std::nullopt;
        QDateTime at = QDateTime::fromString(item["at"].toString(), Qt::ISODateWithMs);
        if (!at.isValid())
            return std::nullopt;
        if (at.timeSpec() == Qt::LocalTime)
            at.setTimeSpec(Qt::UTC); // no zone given: UTC, as the server reads one
        judgement.at = at.toUTC();
        reply.judgements.append(judgement);
    }
    return reply;
}
