#include "store/PointsTally.h"

namespace {

constexpr const char* selectCollected =
    "SELECT SUM(POINTS) AS TOTAL, SUM(CASE WHEN ACCEPTED = 'Yes' THEN POINTS ELSE 0 END) AS "
    "PTSAPPROVED FROM LARKWAY";
constexpr const char* selectScanned =
    "SELECT SUM(CASE WHEN CATEGORY = 'points' THEN POINTS ELSE 0 END) AS PTSSCANNED FROM LARKWAY";
constexpr const char* selectPoints = "SELECT POINTS FROM LARKWAY WHERE CATEGORY = 'points'";
// With whether each title is text, so that a prize scanned later can be counted in its place.
constexpr const char* selectPrizes =
    "SELECT TITLE, COUNT(TITLE) AS TITLECOUNT, typeof(TITLE) = 'text' FROM LARKWAY WHERE "
    "CATEGORY = 'prize' GROUP BY TITLE";
// The rows after the last one seen, with the four statements' tests worked out by SQLite
// itself: 1 where a test holds, 0 or NULL where it does not.
constexpr const char* selectAppended =
    "SELECT POINTS, ACCEPTED = 'Yes', CATEGORY = 'points', CATEGORY = 'prize', TITLE, "
    "typeof(TITLE) = 'text' FROM LARKWAY WHERE ID > ? ORDER BY ID";

bool holds(const SqlValue& test)
{
    return test.type() == SqlValue::Type::Integer && test.integer() == 1;
}

// One SUM as SQLite keeps it while it adds: no value yet (NULL), or an integer. A sum that is
// already no integer (a real or text was added) cannot be followed.
struct Sum {
    explicit Sum(const SqlValue& value)
        : usable(value.type() != SqlValue::Type::Text), some(!value.isNull()),
          total(value.integer())
    {
    }

    // Adds one input; NULL is skipped, as SUM skips it.
    void add(const SqlValue& input)
    {
        if (input.isNull() || !usable)
            return;
        // SQLite fails the whole SUM at an overflow on the way, so it is read again.
        if (input.type() != SqlValue::Type::Integer ||
            __builtin_add_overflow(total, input.integer(), &total))
            usable = false;
        some = true;
    }

    SqlValue value() const { return some ? SqlValue(total) : SqlValue(); }

    // The approved sum after an update of one row (LARKWAY's columns in order). False when it
    // cannot be followed: the row's points, category or title changed (the lists and the other
    // sums would too), or its points are no plain integer.
    bool change(const AppendLog::RowChange& row)
    {
        enum { category = 2, points = 3, title = 4, accepted = 7, columns = 11 };
        const SqlRow& was = row.before;
        const SqlRow& now = row.after;
        if (!usable || was.size() != columns || now.size() != columns ||
            !(was[category] == now[category]) || !(was[points] == now[points]) ||
            !(was[title] == now[title]))
            return false;
        const auto yes = [](const SqlValue& value) {
            return value.type() == SqlValue::Type::Text && value.text() == QLatin1String("Yes");
        };
        if (yes(was[accepted]) == yes(now[accepted]))
            return true;
        // The row added its points or 0 before and adds the other now; so SUM stays an integer.
        // Bounded far from the limits, where SQLite's own adding could have overflowed on the way.
        constexpr qint64 bound = qint64(1) << 32;
        constexpr qint64 totalBound = qint64(1) << 62;
        const SqlValue& value = now[points];
        if (value.type() != SqlValue::Type::Integer || value.integer() < -bound ||
            value.integer() > bound || !some || total < -totalBound || total > totalBound)
            return false;
        total += yes(now[accepted]) ? value.integer() : -value.integer();
        return true;
    }

    bool usable;
    bool some; // false while nothing but NULL was added: SUM is NULL then
    qint64 total;
};

// One more prize titled `title` in `groups`, the prize statement's rows: SQLite groups them in
// the order of their titles' bytes (text compared as it is stored, in UTF-8). False when that
// cannot be followed here: a group whose title is not plain text, a count that is no integer.
bool countPrize(QList<PointsTally::PrizeRow>& groups, const SqlValue& title)
{
    const QByteArray bytes = title.text().toUtf8();
    qsizetype place = 0;
    for (; place < groups.size(); ++place) {
        PointsTally::PrizeRow& group = groups[place];
        if (!group.textTitle)
            return false;
        const QByteArray held = group.title.toUtf8();
        if (held == bytes) {
            ++group.count;
            return true;
        }
        if (held > bytes)
            break;
    }
    for (qsizetype rest = place; rest < groups.size(); ++rest)
        if (!groups[rest].textTitle)
            return false;
    groups.insert(place, PointsTally::PrizeRow{title.text(), 1, true});
    return true;
}

QuestStore::RowsOf<PointsTally::PrizeRow> prizeGroups(const QuestStore::Rows& read)
{
    return QuestStore::typed<PointsTally::PrizeRow>(read, [](const SqlRow& row) {
        return PointsTally::PrizeRow{row[0].text(), row[1].integer(),
                                     holds(row[2])};
    });
}

} // namespace

void PointsTally::refresh(const QuestStore& store)
{
    const QList<QuestStore::Read> all = {{selectCollected, {}, {}},
                                         {selectScanned, {}, {}},
                                         {selectPoints, {}, {}},
                                         {selectPrizes, {}, {}}};
    const auto appended = [](qint64 afterId) {
        return QList<QuestStore::Read>{{selectAppended, {afterId}, {}}};
    };
    pointsChanged = prizesChanged = ListChange::unchanged;
    appendedPoints = 0;
    // An updated row needs no reading: what it was and is comes with the change.
    const auto updated = [](const QList<qint64>&) { return QList<QuestStore::Read>(); };
    AppendCursor::Result result = cursor.read(store, all, appended, updated);
    if (result.change == AppendCursor::Change::appended) {
        if (follow(store, result.rows.first(), result.updated))
            return;
        cursor.forget();
        result = cursor.read(store, all, appended, updated);
    }
    if (result.change == AppendCursor::Change::everything)
        takeAll(result.rows);
}

void PointsTally::takeAll(QList<QuestStore::Rows>& rows)
{
    auto points = QuestStore::typed<PointsRow>(
        rows[2], [](const SqlRow& row) { return PointsRow{row[0].integer()}; });
    auto prizes = prizeGroups(rows[3]);
    pointsChanged = points != pointsRows ? ListChange::replaced : ListChange::unchanged;
    prizesChanged = prizes != prizeRows ? ListChange::replaced : ListChange::unchanged;
    collectedRows = QuestStore::typed<Collected>(rows[0], [](const SqlRow& row) {
        return Collected{row[0], row[1]};
    });
    scannedRows = QuestStore::typed<Scanned>(
        rows[1], [](const SqlRow& row) { return Scanned{row[0]}; });
    pointsRows = std::move(points);
    prizeRows = std::move(prizes);
}

bool PointsTally::follow(const QuestStore& store, const QuestStore::Rows& appended,
                         const QList<AppendLog::RowChange>& updated)
{
    // A full read that gave these rows was whole (the cursor trusts nothing else).
    if (collectedRows.rows.size() != 1 || scannedRows.rows.size() != 1)
        return false;
    Sum total(collectedRows.rows[0].total);
    Sum approved(collectedRows.rows[0].approved);
    Sum scanned(scannedRows.rows[0].points);
    for (const AppendLog::RowChange& row : updated)
        if (!approved.change(row))
            return false;
    QList<PointsRow> newPoints;
    QList<PrizeRow> prizes = prizeRows.rows;
    bool prize = false;
    bool prizesFollowed = true;
    const SqlValue zero(qint64(0));
    for (const SqlRow& row : appended.rows) {
        const SqlValue& points = row[0];
        total.add(points);
        approved.add(holds(row[1]) ? points : zero);
        scanned.add(holds(row[2]) ? points : zero);
        if (holds(row[2]))
            newPoints.append(PointsRow{points.integer()});
        if (holds(row[3])) {
            prize = true;
            prizesFollowed = prizesFollowed && holds(row[5]) && countPrize(prizes, row[4]);
        }
    }
    if (!total.usable || !approved.usable || !scanned.usable)
        return false;
    if (prize && prizesFollowed) {
        prizesChanged = ListChange::replaced;
        prizeRows.rows = std::move(prizes);
    } else if (prize) {
        QuestStore::RowsOf<PrizeRow> fresh = prizeGroups(store.readRows(selectPrizes));
        if (!fresh.ok())
            return false;
        if (fresh.rows != prizeRows.rows)
            prizesChanged = ListChange::replaced;
        prizeRows = std::move(fresh);
    }
    collectedRows.rows[0] = Collected{total.value(), approved.value()};
    scannedRows.rows[0] = Scanned{scanned.value()};
    if (!newPoints.isEmpty()) {
        pointsRows.rows.append(newPoints);
        pointsChanged = ListChange::appended;
        appendedPoints = newPoints.size();
    }
    return true;
}
