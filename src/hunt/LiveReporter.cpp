/*
 * Turns what happens in play into JSON fragments, stores each in the outbox and posts them to the
 * server in numbered batches, one request at a time. A stored event leads through sendSoon() to
 * send(); the reply reaches answered(), which removes what was confirmed and schedules the next
 * batch, while a failure goes to retryLater(). sendTask and request together keep a second batch
 * from being scheduled while one is waiting or under way. Requests and worker results hang from
 * huntWork, so replacing that object cuts off the old hunt.
 */
#include "hunt/LiveReporter.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

#include "app/PreferenceKeys.h"
#include "hunt/PhotoJob.h"
#include "media/PhotoUpload.h"
#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/Documents.h"
#include "platform/Http.h"
#include "platform/Platform.h"
#include "platform/Preferences.h"
#include "platform/ServerAddress.h"
#include "store/AnswerRow.h"
#include "store/QuestStore.h"

namespace {

const QString notAnswered = QStringLiteral("null");
const QString drawCategory = QStringLiteral("draw");

// A JSON string, quotes and escapes included.
QString jsonText(const QString& text)
{
    // The text is wrapped in an array to get Qt's escaping, then the two brackets are cut off:
    // ["a"] becomes "a" with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// The leading comma means a member can only follow another one. The value goes in as it stands, so
// text must pass through jsonText() first.
QString member(const char* name, const QString& jsonValue)
{
    return QStringLiteral(",\"") + QLatin1String(name) + QStringLiteral("\":") + jsonValue;
}

QString isoTime(const QDateTime& moment)
{
    return moment.toUTC().toString(Qt::ISODateWithMs);
}

// At most `limit` characters, never half a surrogate pair.
QString cut(QString text, qsizetype limit)
{
    // The limit counts UTF-16 units and must be at least 1. With a limit of 10 and a pair at
    // indexes 9 and 10, the text is cut to 9 units.
    if (text.size() <= limit)
        return text;
    qsizetype end = limit;
    if (text[end - 1].isHighSurrogate())
        --end;
    text.truncate(end);
    return text;
}

// The drawing as the board shows it: a JPEG of its own size, on white where it is clear.
QByteArray drawingJpeg(const QString& path)
{
    const QImage drawing(path);
    if (drawing.isNull())
        return {};
    // JPEG has no transparency, and a new QImage starts with undefined pixels, so the white fill
    // must come before the drawing is painted.
    QImage flat(drawing.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        // The inner scope ends the painter before the writer reads the image.
        QPainter painter(&flat);
        painter.drawImage(0, 0, drawing);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    return writer.write(flat) ? jpeg : QByteArray();
}

} // namespace

LiveReporter::LiveReporter(Platform& platform, QuestStore& store)
    : platform(platform), store(store), box(platform.documents.path()),
      huntWork(std::make_unique<QObject>())
{
    // What an earlier run left: the end of a hunt that ran out meanwhile, and the events still
    // waiting. Nothing is made on disk for a phone that has reported nothing.
    if (box.exists()) {
        watchForEnd();
        // Does nothing if watchForEnd() has just scheduled a send.
        sendSoon(gatherDelay);
    }
}

LiveReporter::~LiveReporter() = default;

// The event carries no name: send() reads the team's name from the preferences for each batch. The
// hunt's end must already be in the preferences here, or no end timer is set.
void LiveReporter::teamNamed()
{
    record(QStringLiteral("team"), QString());
    watchForEnd();
}

// An event has either points or a prize: with points the prize text is ignored, and 0 points still
// count as points.
void LiveReporter::codeScanned(const QString& category, qint64 codeId, std::optional<qint64> points,
                               const QString& prize)
{
    QString fields =
        member("codeId", QString::number(codeId)) + member("category", jsonText(category));
    fields +=
        points ? member("points", QString::number(*points)) : member("prize", jsonText(prize));
    record(QStringLiteral("scan"), fields);
}

void LiveReporter::answerRecorded(qint64 rowId)
{
    // The row is read off the main thread (opening the quest database costs more than the
    // event itself); the event keeps the moment of the answer.
    const QDateTime at = platform.clock.now();
    // Owned by huntWork, so a wipe deletes the watcher and the row of an old hunt never reaches
    // answerRead().
    auto* watcher = new QFutureWatcher<std::optional<AnswerRow>>(huntWork.get());
    connect(watcher, &QFutureWatcher<std::optional<AnswerRow>>::finished, this,
            [this, watcher, rowId, at] {
                watcher->deleteLater();
                if (const std::optional<AnswerRow> row = watcher->result())
                    answerRead(rowId, *row, at);
            });
    // The path is fetched here and copied, so the worker touches neither the store nor this
    // object.
    watcher->setFuture(QtConcurrent::run(
        [path = store.databasePath(), rowId] { return AnswerRow::read(path, rowId); }));
}

void LiveReporter::answerRead(qint64 rowId, const AnswerRow& row, const QDateTime& at)
{
    if (row.answer.isEmpty() || row.answer == notAnswered)
        return;
    // The whole answer is compared, not the cut one, so a change beyond the cut is still told. The
    // memory lasts only for this run of the app.
    const auto told = toldAnswers.constFind(rowId);
    if (told != toldAnswers.cend() && *told == row.answer)
        return;
    toldAnswers.insert(rowId, row.answer);
    record(QStringLiteral("answer"),
           member("codeId", QString::number(row.codeId)) +
               member("category", jsonText(row.category)) +
               member("points", QString::number(row.points)) +
               member("answer", jsonText(cut(row.answer, answerChars))),
           at);
    if (row.category == drawCategory)
        uploadDrawing(rowId, row.title);
}

void LiveReporter::approvalRecorded(qint64 codeId, bool accepted, const QDateTime& decidedAt)
{
    record(QStringLiteral("approval"),
           member("codeId", QString::number(codeId)) +
               member("accepted", accepted ? QStringLiteral("true") : QStringLiteral("false")),
           decidedAt.isValid() ? std::optional(decidedAt) : std::nullopt);
}

void LiveReporter::huntWiped()
{
    // Destroying the old object also clears request, a QPointer to one of its children, so the
    // next hunt is free to send.
    huntWork = std::make_unique<QObject>();
    // The timers belong to this object rather than huntWork and must be cancelled by hand.
    // Emptying the ids matters too: a leftover sendTask would make sendSoon() refuse for good.
    for (auto* task : {&sendTask, &endTask})
        if (*task)
            platform.queue.cancel(*std::exchange(*task, std::nullopt));
    retryDelay = firstRetry;
    toldAnswers.clear();
    box.close();
}

void LiveReporter::record(const QString& kind, QString fields, std::optional<QDateTime> at)
{
    // The fields are empty or begin with a comma, so they fit behind the kind. The result has no
    // braces, because send() adds them along with the sequence number.
    fields.prepend(QStringLiteral("\"at\":\"") + isoTime(at.value_or(platform.clock.now())) +
                   QStringLiteral("\",\"kind\":\"") + kind + QLatin1Char('"'));
    if (box.append(fields) == 0)
        return;
    sendSoon(gatherDelay);
}

void LiveReporter::watchForEnd()
{
    // Repeated calls leave a single timer, set from the end time as it is stored now.
    if (endTask)
        platform.queue.cancel(*std::exchange(endTask, std::nullopt));
    const std::optional<QDateTime> end = platform.preferences.date(Key::timerDate);
    if (!end || box.hasMark(endMark))
        return;
    const qint64 left = platform.clock.now().msecsTo(*end);
    if (left > 0) {
        // Looked at again at least hourly: a timer need not hold a hunt's whole length.
        const double seconds = std::min(double(left) / 1000.0, 3600.0);
        // With 90 minutes left this waits 3600 seconds, then 1800, and then reports the end.
        endTask = platform.queue.after(
            seconds,
            [this] {
                endTask.reset();
                watchForEnd();
            },
            this);
        return;
    }
    // The event carries the planned end, not the present moment, so an app started later still
    // reports the right time.
    const QString fields =
        QStringLiteral("\"at\":\"") + isoTime(*end) + QStringLiteral("\",\"kind\":\"end\"");
    if (box.append(fields) == 0)
        return;
    // Marked only after the event is stored: stopping in between could repeat the end but not lose
    // it.
    box.setMark(endMark);
    sendSoon(gatherDelay);
}

void LiveReporter::sendSoon(double seconds)
{
    // A waiting send keeps its time, so a new event does not shorten a retry's wait of 120 seconds
    // to half a second.
    if (sendTask || request)
        return; // the batch on its way, or the one waiting, takes these events along
    sendTask = platform.queue.after(
        seconds,
        [this] {
            // Reset before sending, or later calls to sendSoon() would take this finished task for
            // a waiting one.
            sendTask.reset();
            send();
        },
        this);
}

void LiveReporter::send()
{
    const QString eventId = platform.preferences.string(Key::questName).value_or(QString());
    if (request || !platform.http || eventId.isEmpty() || !box.exists() || stopped())
        return;
    const QList<Outbox::Event> events = box.oldest(batchEvents, batchChars);
    // An empty outbox ends the chain of batches that answered() keeps going.
    if (events.isEmpty())
        return;

    // Put together as text because the stored fields are already JSON; parsing them again would
    // gain nothing.
    QString body = QStringLiteral("{\"team\":") +
                   jsonText(platform.preferences.string(Key::teamName).value_or(QString())) +
                   member("teamKey", jsonText(teamKey(platform.preferences))) +
                   QStringLiteral(",\"events\":[");
    for (qsizetype i = 0; i < events.size(); ++i) {
        if (i)
            body += QLatin1Char(',');
        body += QStringLiteral("{\"seq\":") + QString::number(events[i].seq) + QLatin1Char(',') +
                events[i].fields + QLatin1Char('}');
    }
    body += QStringLiteral("]}");

    const QUrl address = questServerAddress(
        platform.settings, "live/events?eventID=" + QUrl::toPercentEncoding(eventId));
    auto* context = new QObject(huntWork.get());
    request = context;
    struct Reply {
        int status = 0;
        QByteArray body;
    };
    auto reply = std::make_shared<Reply>();
    const qint64 firstSeq = events.first().seq;
    const qint64 lastSeq = events.last().seq;
    // Each status starts the body afresh, so only what follows the last status is parsed.
    HttpDelegate delegate{[reply](int status) {
                              reply->status = status;
                              reply->body.clear();
                          },
                          [reply](const QByteArray& data) { reply->body += data; },
                          [this, reply, context, firstSeq, lastSeq] {
                              context->deleteLater();
                              // Cleared by hand because deleteLater() acts later, and sendSoon()
                              // refuses while request is set.
                              request.clear();
                              answered(reply->status, reply->body, firstSeq, lastSeq);
                          },
                          [this, context](const QString&) {
                              context->deleteLater();
                              request.clear();
                              retryLater();
                          }};
    platform.http->post(address, "application/json", body.toUtf8(), std::move(delegate), context);
}

void LiveReporter::answered(int status, const QByteArray& body, qint64 firstSeq, qint64 lastSeq)
{
    if (status == 404) {
        // A quest server without the live event, or not this event: play goes on as ever.
        Console::log(QStringLiteral("The quest server keeps no live event here: the team's "
                                    "progress is not reported in this hunt."));
        box.setMark(stoppedMark);
        return;
    }
    // A body that is not a JSON object, or has no number here, gives -1 and so confirms nothing.
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    const qint64 through = qint64(answer.value(QStringLiteral("through")).toDouble(-1));
    if (status != 200 || through < firstSeq) {
        // The answer is data, never a format.
        Console::log(QStringLiteral("Live events not taken (HTTP %1): ").arg(status) +
                     QString::fromUtf8(body.left(200)));
        retryLater();
        return;
    }
    // Never past what this batch held: only what the server confirmed leaves the outbox.
    box.removeThrough(std::min(through, lastSeq));
    retryDelay = firstRetry;
    sendSoon(0);
}

void LiveReporter::retryLater()
{
    // Successive failures wait 2, 4, 8, 16, 32, 64 and then 120 seconds, until a confirmed batch
    // starts again at 2.
    const double wait = retryDelay;
    retryDelay = std::min(retryDelay * 2, lastRetry);
    // A send already waiting would make sendSoon() ignore the longer wait.
    if (sendTask)
        platform.queue.cancel(*std::exchange(sendTask, std::nullopt));
    sendSoon(wait);
}

void LiveReporter::uploadDrawing(qint64 rowId, const QString& title)
{
    const QString chlgId = QString::number(rowId);
    const QString path = PhotoJob::imagePath(platform.documents.path(), chlgId);
    const QString eventId = platform.preferences.string(Key::questName).value_or(QString());
    if (!platform.http || path.isEmpty() || eventId.isEmpty() || stopped())
        return;
    // Event, team and title are taken now, so the picture goes out under the names that held when
    // the answer was told.
    const QString team = platform.preferences.string(Key::teamName).value_or(QString());
    // Read and encoded off the main thread; a wipe meanwhile drops it.
    auto* watcher = new QFutureWatcher<QByteArray>(huntWork.get());
    connect(watcher, &QFutureWatcher<QByteArray>::finished, this,
            [this, watcher, eventId, chlgId, team, title] {
                watcher->deleteLater();
                const QByteArray jpeg = watcher->result();
                // Empty when the drawing could not be read or encoded. The picture is sent apart
                // from the outbox and its batches.
                if (!jpeg.isEmpty())
                    PhotoUpload::send(platform, jpeg, eventId, chlgId, team, title);
            });
    watcher->setFuture(QtConcurrent::run([path] { return drawingJpeg(path); }));
}
