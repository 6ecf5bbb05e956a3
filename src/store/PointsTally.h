#pragma once

#include "store/AppendCursor.h"
#include "store/QuestStore.h"

// What the points tab shows from the quest database, always as its four statements would give
// it: read whole when anything but appended or updated rows changed the file; otherwise brought
// forward by the rows appended since (their points added to the sums in the order SQLite adds
// them, points rows appended to the points list, a prize counted in its title's group) and by the
// rows updated since (an approval moves a row's points in or out of the approved sum; an answer
// changes nothing shown).
class PointsTally {
public:
    // How a list changed at the last refresh.
    enum class ListChange { unchanged, appended, replaced };

    // Reads what changed since the last call.
    void refresh(const QuestStore& store);

    // "SELECT SUM(POINTS) AS TOTAL, SUM(CASE ...) AS PTSAPPROVED FROM LARKWAY"
    const QuestStore::Rows& collected() const { return collectedRows; }
    // "SELECT SUM(CASE WHEN CATEGORY = 'points' ...) AS PTSSCANNED FROM LARKWAY"
    const QuestStore::Rows& scanned() const { return scannedRows; }
    // "SELECT POINTS FROM LARKWAY WHERE CATEGORY = 'points'"
    const QuestStore::Rows& points() const { return pointsRows; }
    // "SELECT TITLE, COUNT(TITLE) AS TITLECOUNT FROM LARKWAY WHERE CATEGORY = 'prize' GROUP BY
    // TITLE", with a third column: whether the title is text
    const QuestStore::Rows& prizes() const { return prizeRows; }

    ListChange pointsChange() const { return pointsChanged; }
    // The number of points rows appended at the last refresh, when pointsChange() says so.
    qsizetype pointsAppended() const { return appendedPoints; }
    ListChange prizesChange() const { return prizesChanged; }

private:
    void takeAll(QList<QuestStore::Rows>& rows);
    // False when the appended rows cannot be followed (a sum that is no integer, an overflow):
    // then everything is read again.
    bool follow(const QuestStore& store, const QuestStore::Rows& appended,
                const QList<AppendLog::RowChange>& updated);

    AppendCursor cursor;
    QuestStore::Rows collectedRows, scannedRows, pointsRows, prizeRows;
    ListChange pointsChanged = ListChange::unchanged;
    ListChange prizesChanged = ListChange::unchanged;
    qsizetype appendedPoints = 0;
};
