/*
 * Folds what phones report and the organiser decides into a live picture of one event. Requests
 * are checked, written to the store and read back from it through Model::apply, while photos go
 * straight into the Model. Changes are stamped with the next version, and settle must follow: it
 * raises the version, recounts the changed teams and writes their JSON, so a poll gets only what
 * is newer than it has seen. The mutex `writing` puts store writers in order and is taken before
 * `reading`, which is exclusive while the model changes and shared while answers are built.
 */
#include "LiveEvent.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "HttpServer.h"
#include "QuestServer.h"

namespace organiser {

using questserver::HttpBodyEnd;
using questserver::HttpServer;
using questserver::HttpUpload;

namespace {

bool isChallenge(const QString& category)
{
    // Categories outside this list, such as points and prize, still get a row in the model, but
    // render and write leave them out of the challenges sent to the board.
    static const QStringList challenges = {"trivia", "photo", "draw", "action",
                                           "actpic", "chkin", "multi"};
    return challenges.contains(category);
}

// What the host's approval screen lists, so what the board judges: a check-in is accepted by
// the phone when the team stands there, and an action worth nothing is never listed.
bool isJudged(const QString& category, std::optional<qint64> points)
{
    // An action whose points are not known yet counts as judged; only a known 0 takes it off the
    // list.
    if (category == QLatin1String("action"))
        return !points || *points != 0;
    return isChallenge(category) && category != QLatin1String("chkin");
}

bool isPicture(const QString& category)
{
    // These categories get a photo looked up in challengeJson, and their rows are written again
    // when a photo arrives.
    return category == QLatin1String("photo") || category == QLatin1String("draw") ||
           category == QLatin1String("actpic");
}

QString isoTime(qint64 ms)
{
    // Always UTC with milliseconds, so 1500 gives 1970-01-01T00:00:01.500Z whatever the machine's
    // time zone.
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The digest is what entries carry and what teamsByKey and highestSeq are keyed by. The judgements
// route must derive it the same way, or a phone would not find its own team.
QByteArray digestOf(const QString& key)
{
    return QByteArray::fromStdString(QuestServer::keyDigest(key.toStdString()));
}

// A JSON number that is a whole number JavaScript holds exactly.
std::optional<qint64> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The round trip through qint64 drops any fraction: 12.5 becomes 12, differs from 12.5 and is
    // refused. The bounds are 2^53 - 1 either way, beyond which neighbouring whole numbers share
    // one double.
    if (number != double(qint64(number)) || number > 9007199254740991.0 ||
        number < -9007199254740991.0)
        return std::nullopt;
    return qint64(number);
}

void json(HttpResponse& response, const QByteArray& body)
{
    response.status = 200;
    response.contentType = "application/json";
    // The answers change with every report and decision, so a cached copy would show an old state.
    response.setHeader("Cache-Control", "no-store");
    response.setHeader("X-Content-Type-Options", "nosniff");
    response.body.assign(body.constData(), size_t(body.size()));
}

// A request body read whole (within the route's limit), then handed on.
class Body : public HttpUpload {
public:
    using Done = std::function<void(const QByteArray&, const HttpRequest&, HttpResponse&)>;
    // The limit is only quoted in the 413 answer. The server does the counting and reports an
    // excess to finish as HttpBodyEnd::tooLarge.
    Body(uint64_t limit, Done done) : limit(limit), done(std::move(done)) {}

    bool receive(const std::string&, const char* data, size_t size) override
    {
        bytes.append(data, qsizetype(size));
        return true;
    }

    // The handler runs only for a complete body, which is what lets both failure answers say that
    // nothing was stored.
    void finish(HttpBodyEnd end, const HttpRequest& request, HttpResponse& response) override
    {
        if (end == HttpBodyEnd::tooLarge)
            return response.setText(413, "Body too large: at most " + std::to_string(limit) +
                                             " bytes; nothing was stored");
        if (end != HttpBodyEnd::complete)
            return response.setText(400, "Body cut off; nothing was stored");
        done(bytes, request, response);
    }

private:
    uint64_t limit;
    Done done;
    QByteArray bytes;
};

// The JSON object of a body, or none with the 400 answered.
std::optional<QJsonObject> objectOf(const QByteArray& body, HttpResponse& response)
{
    // On none the response is already filled in, so callers just return. The offset in the message
    // is the byte where the parser stopped.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        response.setText(400, "Bad JSON at byte " + std::to_string(error.offset) + ": " +
                                  error.errorString().toStdString() + "; nothing was stored");
        return std::nullopt;
    }
    // Valid JSON can still be an array, such as [1], and that is refused here.
    if (!document.isObject()) {
        response.setText(400, "Expected a JSON object; nothing was stored");
        return std::nullopt;
    }
    return document.object();
}

// A CSV cell. Text that a spreadsheet would run as a formula starts with an apostrophe.
QString csvCell(const QString& text)
{
    QString cell = text;
    // The apostrophe goes in before the quoting, so it lands inside the quotes: =A,B becomes
    // "'=A,B" with the quotes in the file. Added afterwards, it would stand in front of the
    // opening quote and break the cell.
    if (!cell.isEmpty() && QStringLiteral("=+-@\t\r").contains(cell.front()))
        cell.prepend(u'\'');
    // Inner quotes are doubled and the whole cell is wrapped, so a"b is written as "a""b".
    if (cell.contains(u'"') || cell.contains(u',') || cell.contains(u'\n') || cell.contains(u'\r'))
        return u'"' + QString(cell).replace(u'"', QStringLiteral("\"\"")) + u'"';
    return cell;
}

} // namespace

// The in-memory view of the store plus the photos. It takes no locks itself: the LiveEvent methods
// hold `reading`, exclusively to change it and shared to read it. Pointers into it, such as those
// from ranked, are good only while that lock is held.
struct LiveEvent::Model {
    struct Photo {
        QString challengeId;
        QString title;
        QString url;
        qint64 arrived = 0;
    };
    // One line of a team's timeline. It is never altered once added, so its JSON is written once,
    // at the first render after it came in.
    struct Item {
        qint64 at = 0;
        qint64 cursor = 0;
        QString kind;
        std::optional<qint64> codeId;
        QString title;
        QString category;
        QString text;
        std::optional<qint64> points;
        std::optional<bool> accepted;
        QString by;
        qint64 version = 0;
        QByteArray json;
    };
    // What a team has done with one code, merged from all entries about that code. The flags tell
    // whether the fields beside them mean anything: answeredAt counts only with answered, and by
    // and decidedAt only with decided.
    struct Row {
        QString category;
        QString title;
        std::optional<qint64> points;
        qint64 firstSeen = 0;
        bool scanned = false;
        bool answered = false;
        QString answer;
        qint64 answeredAt = 0;
        bool decided = false;
        bool accepted = false;
        QString by;
        qint64 decidedAt = 0;
        qint64 latestAt = 0; // of the latest decision, whatever it said
        // The board version in which the row last changed; the JSON below is written again when
        // render runs for that same version.
        qint64 version = 0;
        QByteArray json;
    };
    // A decision as phones fetch it. The seq is the store's cursor of the entry that caused it,
    // not the number the phone gave its own event.
    struct Judgement {
        qint64 seq = 0;
        qint64 codeId = 0;
        bool accepted = false;
        qint64 at = 0;
        QString by;
    };
    struct Team {
        QString name;
        QString zip;
        std::map<qint64, Row> rows;
        std::vector<Item> timeline;
        std::map<QString, Photo> photos; // by the app's challenge id
        std::vector<Judgement> judgements;
        // For both started and ended, 0 means not reported yet; the summary and the CSV then leave
        // the time out.
        qint64 started = 0;
        qint64 ended = 0;
        qint64 points = 0;
        int pending = 0;
        QStringList prizes;
        qint64 version = 0;
        QByteArray summary; // the team's JSON object without its challenges and timeline
    };

    // A reference to the LiveEvent's own member, which must be in place before the Model is built
    // and outlive it.
    const Hunt& hunt;
    std::map<QString, Team> teams;
    std::map<QByteArray, std::set<QString>> teamsByKey;
    // The highest event number stored under each phone key, from which report tells a phone how
    // far it has been heard.
    std::map<QByteArray, qint64> highestSeq;
    // Names of teams touched since the last settle. Only these are counted and rendered again, so
    // a change that skips team() has to add the name itself.
    std::set<QString> changed;
    qint64 cursor = 0;  // the store's, followed
    qint64 version = 0; // of the board's view
    // Versions start again at 0 with each new Model, so a version means something only together
    // with this value, which boardState sends along with it.
    const QString run = QString::fromStdString(QuestServer::newKey()).left(12);

    explicit Model(const Hunt& hunt) : hunt(hunt) {}

    // Finds or creates the team and marks it as changed, so this is for writers only; reading code
    // looks in `teams` directly.
    Team& team(const QString& name)
    {
        Team& found = teams[name];
        if (found.name.isNull()) {
            found.name = name;
            // The stored name can hold percent signs of its own. Each is written as %25 so that
            // decoding the URL gives the name back as it was: a%20b goes out as a%2520b.
            found.zip = QStringLiteral("/board/zip/") +
                        QString::fromStdString(QuestServer::storedName(name.toStdString()))
                            .replace(u'%', QStringLiteral("%25"));
        }
        changed.insert(name);
        return found;
    }

    // The latest decision wins, by when it was made; one that says what the row already says
    // keeps who decided first and when.
    void decide(Team& team, qint64 codeId, Row& row, bool accepted, const QString& by, qint64 at,
                qint64 seq)
    {
        // Entries may arrive out of order. With an acceptance made at 100 already applied, a
        // refusal made at 90 is dropped, while one made at exactly 100 is applied, since on equal
        // times the entry read later wins.
        if (row.decided && at < row.latestAt)
            return;
        // Moved on even when the verdict stays the same. If the phone accepts at 100 and the board
        // at 120, decidedAt stays 100, but a refusal stamped 110 that turns up later still loses
        // to 120.
        row.latestAt = at;
        if (row.decided && row.accepted == accepted)
            return;
        row.decided = true;
        row.accepted = accepted;
        row.by = by;
        row.decidedAt = at;
        // Reached only for a first decision or a reversal, so a phone is not sent a verdict that
        // repeats the one before. The last judgement listed for a code is the one its row holds.
        team.judgements.push_back({seq, codeId, accepted, at, by});
    }

    // Folds one stored entry into the model and leaves the rendered JSON stale until settle runs.
    // Entries for codes the hunt does not have still reach the timeline, without a title or a row.
    void apply(const LiveEntry& entry)
    {
        cursor = std::max(cursor, entry.cursor);
        Team& team = this->team(entry.team);
        // Phone entries carry the digest of their key and the organiser's carry none, which is how
        // the two are told apart.
        const bool board = entry.keyDigest.isEmpty();
        if (!board) {
            teamsByKey[entry.keyDigest].insert(entry.team);
            qint64& highest = highestSeq[entry.keyDigest];
            highest = std::max(highest, entry.seq);
        }
        Item item{entry.at,
                  entry.cursor,
                  entry.kind,
                  entry.codeId,
                  {},
                  {},
                  entry.answer,
                  entry.points,
                  entry.accepted,
                  board ? QStringLiteral("board") : QStringLiteral("phone"),
                  0,
                  {}};
        // The earliest start and the latest end are kept, so entries read in any order give the
        // same two times.
        if (entry.kind == QLatin1String("team"))
            team.started = team.started ? std::min(team.started, entry.at) : entry.at;
        if (entry.kind == QLatin1String("end"))
            team.ended = std::max(team.ended, entry.at);
        const HuntCode* code = entry.codeId ? hunt.code(*entry.codeId) : nullptr;
        if (code) {
            Row& row = team.rows[*entry.codeId];
            if (row.category.isNull()) {
                row.category = code->category;
                row.title = code->category == QLatin1String("prize") ? code->prize : code->title;
                row.firstSeen = entry.at;
                // A code with a single possible value is worth that from the first sight of it.
                // With a range, say 5 to 20, the points stay unknown until an entry states them.
                if (code->lowest == code->highest)
                    row.points = code->lowest;
            }
            // Stamped with the version the coming settle will reach, because render rewrites only
            // rows whose version equals the new one.
            row.version = version + 1;
            item.title = row.title;
            item.category = row.category;
            if (entry.points)
                row.points = entry.points;
            if (entry.kind == QLatin1String("scan")) {
                // The prize is added only on the first scan. Scanning the same code again would
                // otherwise list it twice.
                if (!row.scanned && row.category == QLatin1String("prize"))
                    team.prizes << row.title;
                row.scanned = true;
                if (row.category == QLatin1String("prize"))
                    item.text = row.title;
            } else if (entry.kind == QLatin1String("answer")) {
                row.answered = true;
                row.answer = entry.answer;
                row.answeredAt = entry.at;
                // The phone accepts a check-in itself, once the team stands there.
                if (row.category == QLatin1String("chkin"))
                    decide(team, *entry.codeId, row, true, item.by, entry.at, entry.cursor);
                else if (entry.accepted)
                    decide(team, *entry.codeId, row, *entry.accepted, item.by, entry.at,
                           entry.cursor);
            } else if ((entry.kind == QLatin1String("approval") ||
                        entry.kind == QLatin1String("judgement")) &&
                       entry.accepted) {
                // Approvals come from the phone and judgements from the board, but both go through
                // the same rule, so the later decision stands whoever made it.
                decide(team, *entry.codeId, row, *entry.accepted, item.by, entry.at, entry.cursor);
            }
        }
        item.version = version + 1;
        team.timeline.push_back(item);
    }

    void addPhoto(const QString& name, Photo photo)
    {
        Team& team = this->team(name);
        // Keyed by challenge id, so a second photo for the same challenge replaces the first.
        team.photos[photo.challengeId] = photo;
        // Which row shows which photo is settled only in challengeJson, by id or by title, so
        // every picture row of the team is marked to be written again.
        for (auto& [id, row] : team.rows)
            if (isPicture(row.category))
                row.version = version + 1;
    }

    // As the team's Points tab counts: points codes from their scan, challenges once accepted.
    static void total(Team& team)
    {
        team.points = 0;
        team.pending = 0;
        // Counted afresh from the rows instead of adjusted step by step, so a reversed decision
        // needs no undoing. An accepted challenge keeps its points even if answered again, while a
        // refused one answered after its decision becomes pending once more.
        for (const auto& [id, row] : team.rows) {
            const qint64 points = row.points.value_or(0);
            if (row.category == QLatin1String("points") && row.scanned)
                team.points += points;
            else if (isChallenge(row.category) && row.decided && row.accepted)
                team.points += points;
            else if (row.answered && isJudged(row.category, row.points) &&
                     (!row.decided || row.decidedAt < row.answeredAt))
                ++team.pending;
        }
    }

    QJsonObject photoJson(const Photo& photo) const
    {
        // The "time" is in the server's local zone, for reading; "arrived" is the same moment in
        // milliseconds since the epoch.
        return {{"challenge", photo.title},
                {"url", photo.url},
                {"arrived", photo.arrived},
                {"time", QDateTime::fromMSecsSinceEpoch(photo.arrived).toString("HH:mm:ss")}};
    }

    QByteArray challengeJson(const Team& team, qint64 id, const Row& row) const
    {
        // Points not yet known are sent as null, which keeps them apart from a challenge worth 0.
        QJsonObject challenge{{"codeId", id},
                              {"title", row.title},
                              {"category", row.category},
                              {"points", row.points ? QJsonValue(*row.points) : QJsonValue()},
                              {"answered", row.answered},
                              {"judged", isJudged(row.category, row.points)},
                              {"seen", isoTime(row.firstSeen)}};
        if (row.answered) {
            challenge["answer"] = row.answer;
            challenge["answeredAt"] = isoTime(row.answeredAt);
        }
        if (row.decided) {
            challenge["accepted"] = row.accepted;
            challenge["by"] = row.by;
            challenge["decidedAt"] = isoTime(row.decidedAt);
        }
        if (isPicture(row.category)) {
            // The answer to a picture challenge is first tried as the photo's challenge id.
            // Without an answer, or with no photo under that id, the first photo with the row's
            // title is taken, and if there is none the field is left out.
            auto photo = row.answered ? team.photos.find(row.answer) : team.photos.end();
            if (photo == team.photos.end())
                photo = std::find_if(team.photos.begin(), team.photos.end(),
                                     [&](const auto& p) { return p.second.title == row.title; });
            if (photo != team.photos.end())
                challenge["photo"] = photo->second.url;
        }
        return QJsonDocument(challenge).toJson(QJsonDocument::Compact);
    }

    static QByteArray itemJson(const Item& item)
    {
        // Fields without a value are left out instead of being sent as null.
        QJsonObject line{{"at", isoTime(item.at)}, {"kind", item.kind}, {"by", item.by}};
        if (item.codeId)
            line["codeId"] = *item.codeId;
        if (!item.title.isNull())
            line["title"] = item.title;
        if (!item.category.isNull())
            line["category"] = item.category;
        if (!item.text.isNull())
            line["text"] = item.text;
        if (item.points)
            line["points"] = *item.points;
        if (item.accepted)
            line["accepted"] = *item.accepted;
        return QJsonDocument(line).toJson(QJsonDocument::Compact);
    }

    // Only what changed is written again: the rows and items of this version, and the summary.
    void render(Team& team)
    {
        // Must come before the summary is built, as that takes its points and pending from here.
        total(team);
        for (auto& [id, row] : team.rows)
            if (row.version == version && isChallenge(row.category))
                row.json = challengeJson(team, id, row);
        for (Item& item : team.timeline)
            if (item.version == version && item.json.isEmpty())
                item.json = itemJson(item);
        // Photos by challenge in the hunt file's order, titles it does not know last.
        std::vector<const Photo*> photos;
        for (const auto& [id, photo] : team.photos)
            photos.push_back(&photo);
        // The place of the first code with the photo's title. An unmatched title gets the number
        // of codes, one past the last place, and so sorts behind all the matched ones.
        const auto rank = [this](const Photo* photo) {
            for (qsizetype i = 0; i < hunt.codes.size(); ++i)
                if (hunt.codes[i].title == photo->title)
                    return i;
            return hunt.codes.size();
        };
        std::sort(photos.begin(), photos.end(), [&](const Photo* a, const Photo* b) {
            const qsizetype ra = rank(a), rb = rank(b);
            if (ra != rb)
                return ra < rb;
            return a->title != b->title ? a->title < b->title : a->arrived < b->arrived;
        });
        QJsonArray photoList;
        // When the team's newest photo arrived, or 0 without photos.
        qint64 latest = 0;
        for (const Photo* photo : photos) {
            photoList.append(photoJson(*photo));
            latest = std::max(latest, photo->arrived);
        }
        QJsonArray prizes;
        for (const QString& prize : team.prizes)
            prizes.append(prize);
        // The timelineSize counts the whole timeline, while write sends only the items newer than
        // the poll asks for.
        QJsonObject object{{"name", team.name},     {"zip", team.zip},
                           {"points", team.points}, {"pending", team.pending},
                           {"prizes", prizes},      {"photos", photoList},
                           {"latest", latest},      {"timelineSize", qint64(team.timeline.size())}};
        if (team.started)
            object["started"] = isoTime(team.started);
        if (team.ended)
            object["ended"] = isoTime(team.ended);
        team.summary = QJsonDocument(object).toJson(QJsonDocument::Compact);
        team.summary.chop(1); // the challenges and the timeline follow, as each poll needs
    }

    // The team as a board that has seen `since` needs it: its summary, and the challenges and
    // timeline items changed after that.
    void write(const Team& team, qint64 since, QByteArray& out) const
    {
        // The summary has lost its closing brace in render, so the two lists are joined on here
        // and the brace is put back at the end. A team that was never rendered would give broken
        // JSON.
        out += team.summary;
        out += ",\"challenges\":[";
        std::vector<std::pair<qint64, const Row*>> order;
        // Versions start at 1, so a `since` of 0 brings every challenge and every item.
        for (const auto& [id, row] : team.rows)
            if (row.version > since && isChallenge(row.category))
                order.emplace_back(row.firstSeen, &row);
        std::sort(order.begin(), order.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        bool first = true;
        for (const auto& [seen, row] : order) {
            if (!first)
                out += ',';
            first = false;
            out += row->json;
        }
        out += "],\"timeline\":[";
        std::vector<const Item*> items;
        for (const Item& item : team.timeline)
            if (item.version > since)
                items.push_back(&item);
        // Items can be stored later than they happened, so they are put in order of time; the
        // stable sort keeps items of the same moment in the order they were applied.
        std::stable_sort(items.begin(), items.end(),
                         [](const Item* a, const Item* b) { return a->at < b->at; });
        first = true;
        for (const Item* item : items) {
            if (!first)
                out += ',';
            first = false;
            out += item->json;
        }
        out += "]}";
    }

    // Brings every team changed since the last call up to date.
    void settle()
    {
        // With nothing changed the version stays as it is, and a board polling with it is sent no
        // teams.
        if (changed.empty())
            return;
        // Raised before rendering, so that it equals the stamps that apply and addPhoto set. All
        // teams changed in one go share the new version.
        ++version;
        for (const QString& name : changed) {
            Team& team = teams.at(name);
            team.version = version;
            render(team);
        }
        changed.clear();
    }

    // Most points first, and equal points by name without regard to case. Sharing a rank is left
    // to resultsCsv.
    std::vector<const Team*> ranked() const
    {
        std::vector<const Team*> list;
        for (const auto& [name, team] : teams)
            list.push_back(&team);
        std::stable_sort(list.begin(), list.end(), [](const Team* a, const Team* b) {
            if (a->points != b->points)
                return a->points > b->points;
            return a->name.compare(b->name, Qt::CaseInsensitive) < 0;
        });
        return list;
    }
};

// The Model is given this->hunt, the member, because the plain name is the parameter, which has
// been moved from by then.
LiveEvent::LiveEvent(Hunt hunt, std::unique_ptr<LiveStore> store)
    : hunt(std::move(hunt)), store(std::move(store)), model(std::make_unique<Model>(this->hunt))
{
}

// Defined here, where Model is complete, because destroying the unique_ptr to it needs the full
// type.
LiveEvent::~LiveEvent() = default;

// Reads on from the model's cursor, which is 0 at first and so brings in the whole store. Both
// locks are held throughout, so no answer shows a half-loaded event.
bool LiveEvent::load(QString& failure)
{
    std::lock_guard<std::mutex> lock(writing);
    std::unique_lock<std::shared_mutex> view(reading);
    if (!store->readSince(model->cursor, [this](const LiveEntry& entry) { model->apply(entry); })) {
        failure = store->error();
        return false;
    }
    model->settle();
    return true;
}

// Returns whether the entries were kept. It can be true with `failure` set, when the write worked
// but reading back did not. An empty list skips the write and still catches up with the store.
bool LiveEvent::append(QList<LiveEntry>& entries, QString& failure)
{
    // Held by the caller: `writing`.
    if (!entries.isEmpty() && !store->append(entries)) {
        failure = store->error();
        return false;
    }
    // The model follows the store from its cursor, so it reads what others wrote too.
    std::vector<LiveEntry> fresh;
    // Read into a list first, so that boards and phones are shut out only while the model changes
    // and not during the store's work. The cursor may be read without `reading`, since only
    // holders of `writing` move it.
    if (!store->readSince(model->cursor, [&](const LiveEntry& entry) { fresh.push_back(entry); })) {
        failure = store->error();
        return true; // kept; the board catches up at the next write
    }
    std::unique_lock<std::shared_mutex> view(reading);
    for (const LiveEntry& entry : fresh)
        model->apply(entry);
    model->settle();
    return true;
}

// One caller of keep waiting for its entries. It lives on that caller's stack and the queue holds
// a bare pointer to it, so keep must not return before `done` is set.
struct LiveEvent::Waiting {
    const QList<LiveEntry>* entries = nullptr;
    bool done = false;
    bool ok = false;
    QString failure;
};

// Joins the batches of many phones into few store writes. Say A comes first and writes alone while
// B and C queue up. When A is done, one of the two takes the lead and writes both batches at once,
// and the other wakes to find its own done. Callers must not hold `writing`, as it is locked in
// here.
bool LiveEvent::keep(const QList<LiveEntry>& entries, QString& failure)
{
    Waiting mine{&entries, false, false, {}};
    std::unique_lock<std::mutex> lock(queueing);
    queue.push_back(&mine);
    while (!mine.done) {
        if (leading) {
            kept.wait(lock);
            continue;
        }
        // The first to come leads: it keeps everything queued meanwhile, its own included.
        leading = true;
        std::vector<Waiting*> taken;
        taken.swap(queue);
        // Released during the write so that others can queue up meanwhile. `leading` is already
        // set, so they wait instead of starting a write of their own.
        lock.unlock();
        QList<LiveEntry> all;
        for (const Waiting* waiting : taken)
            all += *waiting->entries;
        QString why;
        bool ok = false;
        {
            std::lock_guard<std::mutex> write(writing);
            ok = append(all, why);
        }
        lock.lock();
        // Everyone in the batch shares one outcome: if the joint write fails, each of them reports
        // failure.
        for (Waiting* waiting : taken) {
            waiting->done = true;
            waiting->ok = ok;
            waiting->failure = why;
        }
        leading = false;
        // Wakes all the waiters, as some are now done and, if others queued up meanwhile, one of
        // them has to lead next.
        kept.notify_all();
    }
    failure = mine.failure;
    return mine.ok;
}

void LiveEvent::addPhoto(const QString& team, const QString& challengeId, const QString& title,
                         const QString& url, const QString& zip, qint64 arrived)
{
    std::unique_lock<std::shared_mutex> view(reading);
    model->addPhoto(team, {challengeId,
                           title.isEmpty() ? QStringLiteral("Challenge ") + challengeId : title,
                           url, arrived});
    // Replaces the address that team() made up. It has to happen before settle, which writes it
    // into the summary; the team exists by now because adding the photo created it.
    model->teams.at(team).zip = zip;
    model->settle();
}

// On false the 404 is already filled in, so callers only have to stop.
bool LiveEvent::sameEvent(const HttpRequest& request, HttpResponse& response) const
{
    if (request.param("eventID") == hunt.event.toStdString())
        return true;
    response.setText(404, "No such event: this server serves " + hunt.event.toStdString());
    return false;
}

// The handlers keep references to this object and to `quest`, so both must outlive the server's
// routes. For uploads, event and access are checked before the body is read, and a null upload
// means the answer is already given.
void LiveEvent::addRoutes(QuestServer& quest)
{
    HttpServer& server = quest.http();
    server.upload(
        "/live/events",
        [this, &quest](const HttpRequest& request,
                       HttpResponse& response) -> std::unique_ptr<HttpUpload> {
            // Phones need no organiser access here. Their team key comes in the body, so it can be
            // checked only in report.
            if (!sameEvent(request, response))
                return nullptr;
            return std::make_unique<Body>(
                maxBatchBytes,
                [this, &quest](const QByteArray& body, const HttpRequest& request,
                               HttpResponse& response) { report(quest, body, request, response); });
        },
        maxBatchBytes, false);
    server.get("/live/leaderboard",
               [this, &quest](const HttpRequest& request, HttpResponse& response) {
                   if (quest.organiserOnly(request, response) && sameEvent(request, response))
                       json(response, leaderboard());
               });
    server.upload(
        "/live/judgements",
        [this, &quest](const HttpRequest& request,
                       HttpResponse& response) -> std::unique_ptr<HttpUpload> {
            if (!quest.organiserOnly(request, response) || !sameEvent(request, response))
                return nullptr;
            return std::make_unique<Body>(
                maxJudgementBytes,
                [this](const QByteArray& body, const HttpRequest& request, HttpResponse& response) {
                    judge(body, request, response);
                });
        },
        maxJudgementBytes, false);
    server.get("/live/judgements", [this](const HttpRequest& request, HttpResponse& response) {
        if (sameEvent(request, response))
            judgements(request, response);
    });
}

// Faults of the batch as a whole end it with an error before anything is stored. A fault in a
// single event only puts its number in `refused`, and the others are kept.
void LiveEvent::report(QuestServer& quest, const QByteArray& body, const HttpRequest&,
                       HttpResponse& response)
{
    const std::optional<QJsonObject> batch = objectOf(body, response);
    if (!batch)
        return;
    const QJsonValue teamValue = batch->value("team");
    const QJsonValue keyValue = batch->value("teamKey");
    const QJsonValue eventsValue = batch->value("events");
    const QString team =
        QString::fromStdString(QuestServer::teamOf(teamValue.toString().toStdString()));
    if (!teamValue.isString() || team.isEmpty() || team.size() > maxTeamLength)
        return response.setText(400, "\"team\" must be the team's name, 1 to " +
                                         std::to_string(maxTeamLength) + " characters");
    if (!keyValue.isString() || keyValue.toString().isEmpty())
        return response.setText(403, "No team key: \"teamKey\" must be the phone's team key");
    if (!eventsValue.isArray())
        return response.setText(400, "\"events\" must be an array of events");
    const QJsonArray events = eventsValue.toArray();
    if (events.size() > maxBatchEvents)
        return response.setText(400, "Too many events in one batch: at most " +
                                         std::to_string(maxBatchEvents) + "; nothing was stored");

    const qint64 received = now();
    const QByteArray digest = digestOf(keyValue.toString());
    QList<LiveEntry> entries;
    QJsonArray refused;
    qint64 highest = 0;
    for (qsizetype i = 0; i < events.size(); ++i) {
        const QJsonObject event = events[i].toObject();
        const std::optional<qint64> seq = wholeNumber(event.value("seq"));
        // An event without a number could not be named in `refused`, so it fails the whole batch.
        if (!events[i].isObject() || !seq || *seq < 1)
            return response.setText(400, "events[" + std::to_string(i) +
                                             "] needs a \"seq\", a whole number from 1; nothing "
                                             "was stored");
        // Refused events count too. For 5, 6 and 7 with 6 refused, the answer is through 7 and
        // refused [6].
        highest = std::max(highest, *seq);
        LiveEntry entry;
        entry.team = team;
        entry.keyDigest = digest;
        entry.seq = *seq;
        entry.received = received;
        entry.kind = event.value("kind").toString();
        // The kind "judgement" is not in the list, since those entries are made by judge alone; a
        // phone sending one has it refused.
        bool ok = QStringList({"team", "scan", "answer", "approval", "end"}).contains(entry.kind);
        // When, as the phone's clock says; never later than now, so a clock ahead cannot win
        // every decision.
        entry.at = received;
        if (event.contains("at")) {
            QDateTime at = QDateTime::fromString(event.value("at").toString(), Qt::ISODateWithMs);
            // A time without a zone is parsed as local. Changing only the spec keeps the clock
            // reading, so 10:00:00 is taken as 10:00:00 UTC wherever the server runs.
            if (at.isValid() && at.timeSpec() == Qt::LocalTime)
                at.setTimeSpec(Qt::UTC);
            ok = ok && at.isValid();
            entry.at = std::min(received, at.toMSecsSinceEpoch());
        }
        // A missing or null field is fine and leaves the entry's text null. Another type, or text
        // over the limit, gets the event refused.
        const auto text = [&](const char* name, QString& into) {
            const QJsonValue value = event.value(name);
            if (value.isUndefined() || value.isNull())
                return;
            ok = ok && value.isString() && value.toString().size() <= maxTextLength;
            into = value.toString();
        };
        text("category", entry.category);
        text("prize", entry.prize);
        text("answer", entry.answer);
        const HuntCode* code = nullptr;
        // A team's start and end concern no code; every other kind must name one from the hunt
        // file.
        if (entry.kind != QLatin1String("team") && entry.kind != QLatin1String("end")) {
            entry.codeId = wholeNumber(event.value("codeId"));
            code = entry.codeId ? hunt.code(*entry.codeId) : nullptr;
            ok = ok && code;
        }
        if (event.contains("points") && !event.value("points").isNull()) {
            entry.points = wholeNumber(event.value("points"));
            // Points may be left out, but if given they must lie in the code's range: with 5 to
            // 20, an event claiming 25 is refused. Without a code any whole number passes.
            ok = ok && entry.points &&
                 (!code || (*entry.points >= code->lowest && *entry.points <= code->highest));
        }
        if (event.contains("accepted") && !event.value("accepted").isNull()) {
            ok = ok && event.value("accepted").isBool();
            entry.accepted = event.value("accepted").toBool();
        }
        if (entry.kind == QLatin1String("approval"))
            ok = ok && entry.accepted;
        if (ok)
            entries.append(entry);
        else
            refused.append(*seq);
    }

    std::string why;
    // Comes after the checks, so a malformed batch never gets as far as binding a team, and before
    // keep, so a refused key stores nothing. A status of 0 means go on.
    if (const int status = quest.bindTeam(hunt.event.toStdString(), team.toStdString(),
                                          keyValue.toString().toStdString(), why);
        status != 0)
        return response.setText(status, why);

    QString failure;
    if (!keep(entries, failure))
        return response.setText(500, "Cannot keep the events: " + failure.toStdString() +
                                         "; nothing was stored");
    {
        std::shared_lock<std::shared_mutex> view(reading);
        const auto kept = model->highestSeq.find(digest);
        // Numbers stored earlier under this key count as well: if 9 was stored before and this
        // batch ends at 7, the answer is 9.
        if (kept != model->highestSeq.end())
            highest = std::max(highest, kept->second);
    }
    json(response, QJsonDocument(QJsonObject{{"through", highest}, {"refused", refused}})
                       .toJson(QJsonDocument::Compact));
}

void LiveEvent::judge(const QByteArray& body, const HttpRequest&, HttpResponse& response)
{
    const std::optional<QJsonObject> asked = objectOf(body, response);
    if (!asked)
        return;
    const QString team =
        QString::fromStdString(QuestServer::teamOf(asked->value("team").toString().toStdString()));
    const std::optional<qint64> codeId = wholeNumber(asked->value("codeId"));
    if (!asked->value("team").isString() || !codeId || !asked->value("accepted").isBool())
        return response.setText(400, "Expected {\"team\": NAME, \"codeId\": N, \"accepted\": "
                                     "true or false}");
    const HuntCode* code = hunt.code(*codeId);
    if (!code)
        return response.setText(404, "No such code: " + std::to_string(*codeId));
    // Held to the end, so no other entry can be stored between the check, the write and the
    // answer. That is also why append is called directly: keep would lock the same mutex again and
    // hang.
    std::lock_guard<std::mutex> lock(writing);
    {
        // This shared lock has to end with the block, because append takes the same mutex
        // exclusively on this thread.
        std::shared_lock<std::shared_mutex> view(reading);
        const auto found = model->teams.find(team);
        if (found == model->teams.end())
            return response.setText(404, "No such team");
        const auto row = found->second.rows.find(*codeId);
        // Stays empty when the team has no row for this code, and an action then counts as judged.
        std::optional<qint64> points;
        if (row != found->second.rows.end())
            points = row->second.points;
        if (!isJudged(code->category, points))
            return response.setText(400, "Code " + std::to_string(*codeId) +
                                             " is not a challenge the host judges");
    }
    LiveEntry entry;
    // The key digest is left empty, which makes apply credit the decision to the board.
    entry.team = team;
    entry.at = entry.received = now();
    entry.kind = QStringLiteral("judgement");
    entry.codeId = codeId;
    entry.category = code->category;
    entry.accepted = asked->value("accepted").toBool();
    QList<LiveEntry> entries{entry};
    QString failure;
    if (!append(entries, failure))
        return response.setText(500, "Cannot keep the decision: " + failure.toStdString());
    std::shared_lock<std::shared_mutex> view(reading);
    // The answer shows the row as it stands. If the phone had already decided the same, "by" says
    // phone and the time is the phone's.
    const Model::Row& row = model->teams.at(team).rows.at(*codeId);
    json(response, QJsonDocument(QJsonObject{{"team", team},
                                             {"codeId", *codeId},
                                             {"accepted", row.accepted},
                                             {"by", row.by},
                                             {"at", isoTime(row.decidedAt)}})
                       .toJson(QJsonDocument::Compact));
}

// Gives a phone the decisions on the teams reported under its key. They include those made by the
// phone itself, marked as such in "by". A key with no teams gets an empty list and through 0.
void LiveEvent::judgements(const HttpRequest& request, HttpResponse& response) const
{
    const std::string key = request.param("teamKey");
    if (key.empty())
        return response.setText(403, "No team key: ask with the phone's own teamKey");
    qint64 since = 0;
    if (request.hasParam("since")) {
        bool ok = false;
        since = QString::fromStdString(request.param("since")).toLongLong(&ok);
        if (!ok || since < 0)
            return response.setText(400, "\"since\" must be a whole number from 0");
    }
    const QByteArray digest = QByteArray::fromStdString(QuestServer::keyDigest(key));
    std::vector<const Model::Judgement*> list;
    qint64 through = 0;
    {
        std::shared_lock<std::shared_mutex> view(reading);
        const auto teams = model->teamsByKey.find(digest);
        if (teams != model->teamsByKey.end())
            for (const QString& name : teams->second)
                for (const Model::Judgement& judgement : model->teams.at(name).judgements) {
                    // Taken before the filter, so it also covers decisions the phone already has.
                    // Asking again with it as `since` brings only newer ones.
                    through = std::max(through, judgement.seq);
                    if (judgement.seq > since)
                        list.push_back(&judgement);
                }
        std::sort(list.begin(), list.end(),
                  [](const auto* a, const auto* b) { return a->seq < b->seq; });
        // Still under the lock, because the list holds pointers into the model.
        QJsonArray items;
        for (const Model::Judgement* judgement : list)
            items.append(QJsonObject{{"seq", judgement->seq},
                                     {"codeId", judgement->codeId},
                                     {"accepted", judgement->accepted},
                                     {"at", isoTime(judgement->at)},
                                     {"by", judgement->by}});
        json(response, QJsonDocument(QJsonObject{{"judgements", items}, {"through", through}})
                           .toJson(QJsonDocument::Compact));
    }
}

QByteArray LiveEvent::boardState(qint64 since) const
{
    std::shared_lock<std::shared_mutex> view(reading);
    // A poll from before this run started sees everything.
    QByteArray out =
        "{\"event\":" + QJsonDocument(QJsonArray{hunt.event}).toJson(QJsonDocument::Compact).mid(1);
    // The name was written as a one-element array to get JSON escaping: ["Spring"] lost its first
    // bracket above and loses the last one here.
    out.chop(1);
    out += ",\"run\":\"" + model->run.toLatin1() + "\",\"teams\":[";
    std::vector<const Model::Team*> teams;
    for (const auto& [name, team] : model->teams)
        if (team.version > since)
            teams.push_back(&team);
    std::sort(teams.begin(), teams.end(), [](const auto* a, const auto* b) {
        const int order = a->name.compare(b->name, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a->name < b->name;
    });
    for (size_t i = 0; i < teams.size(); ++i) {
        if (i > 0)
            out += ',';
        model->write(*teams[i], since, out);
    }
    // Read under the same lock as the teams, so a board that sends it back as `since` misses no
    // change in between.
    out += "],\"version\":" + QByteArray::number(model->version) + "}";
    return out;
}

QByteArray LiveEvent::leaderboard() const
{
    std::shared_lock<std::shared_mutex> view(reading);
    QJsonArray list;
    for (const Model::Team* team : model->ranked()) {
        QJsonArray prizes;
        for (const QString& prize : team->prizes)
            prizes.append(prize);
        list.append(QJsonObject{{"team", team->name},
                                {"points", team->points},
                                {"pending", team->pending},
                                {"prizes", prizes}});
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

QByteArray LiveEvent::resultsCsv() const
{
    std::shared_lock<std::shared_mutex> view(reading);
    QString csv =
        QStringLiteral("rank,team,points,pending,accepted,answered,prizes,started,ended\r\n");
    int rank = 0;
    qint64 previous = 0;
    int place = 0;
    for (const Model::Team* team : model->ranked()) {
        ++place;
        // Equal points share a rank and the next one skips: 50, 50, 30 give 1, 1, 3. The test for
        // the first place matters when the leader has 0 points, which would otherwise match the
        // initial `previous` and leave the rank at 0.
        if (place == 1 || team->points != previous)
            rank = place;
        previous = team->points;
        int accepted = 0, answered = 0;
        for (const auto& [id, row] : team->rows) {
            // Each true condition adds 1. Answers are counted for any category, acceptances only
            // for challenges.
            accepted += isChallenge(row.category) && row.decided && row.accepted;
            answered += row.answered;
        }
        // Names and prizes come from outside and may hold commas or quotes, so they go through
        // csvCell; the numbers and times made here cannot.
        csv += QString::number(rank) + u',' + csvCell(team->name) + u',' +
               QString::number(team->points) + u',' + QString::number(team->pending) + u',' +
               QString::number(accepted) + u',' + QString::number(answered) + u',' +
               csvCell(team->prizes.join(QStringLiteral("; "))) + u',' +
               (team->started ? isoTime(team->started) : QString()) + u',' +
               (team->ended ? isoTime(team->ended) : QString()) + QStringLiteral("\r\n");
    }
    return csv.toUtf8();
}

} // namespace organiser
