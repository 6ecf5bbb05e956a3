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

    // The sums of every row's points and of the accepted rows' points, as SQLite gives them
    // (NULL before any row, an integer, or what a sum of other values gives).
    struct Collected {
        SqlValue total;
        SqlValue approved;
        bool operator==(const Collected&) const = default;
    };
    // The sum of the points codes' points.
    struct Scanned {
        SqlValue points;
        bool operator==(const Scanned&) const = default;
    };
    // One points code's points, as its line shows them.
    struct PointsRow {
        qint64 points = 0;
        bool operator==(const PointsRow&) const = default;
    };
    // The prizes of one title, titles in the order SQLite groups them; `textTitle` tells
    // whether the title is stored as text.
    struct PrizeRow {
        QString title;
        qint64 count = 0;
        bool textTitle = false;
        bool operator==(const PrizeRow&) const = default;
    };

    // Reads what changed since the last call.
    void refresh(const QuestStore& store);

    // All points and the approved ones: one row.
    const QuestStore::RowsOf<Collected>& collected() const { return collectedRows; }
    // The points codes' points: one row.
    const QuestStore::RowsOf<Scanned>& scanned() const { return scannedRows; }
    // Each points code's points.
    const QuestStore::RowsOf<PointsRow>& points() const { return pointsRows; }
    // Each prize title and how many of it were won.
    const QuestStore::RowsOf<PrizeRow>& prizes() const { return prizeRows; }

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
    QuestStore::RowsOf<Collected> collectedRows;
    QuestStore::RowsOf<Scanned> scannedRows;
    QuestStore::RowsOf<PointsRow> pointsRows;
    QuestStore::RowsOf<PrizeRow> prizeRows;
    ListChange pointsChanged = ListChange::unchanged;
    ListChange prizesChanged = ListChange::unchanged;
    qsizetype appendedPoints = 0;
};
