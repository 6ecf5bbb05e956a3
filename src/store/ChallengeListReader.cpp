/*
 * Each filter has three statements over one shared column list: the whole list, the rows above an
 * ID, and one row by ID. The reader hands the chosen three to its cursor, which decides which of
 * them run, then turns the raw rows into typed ones. The same category test applies to all three,
 * so merged rows obey the rule the full list does.
 */
#include "store/ChallengeListReader.h"

namespace {

// One fixed statement per filter; LIKE ignores letter case, so "NULL" counts as unanswered here.
// Each has its twin for the rows after the last one read, newest first as well.
#define LIST_COLUMNS                                                                               \
    "SELECT ID, CATEGORY, POINTS, TITLE, DESCRIPTION, ANSWER, CODEID, QRSTRING FROM LARKWAY "
// And one for a single row an answer or approval changed, which the filter may now leave out.
struct ListStatements {
    const char* whole;
    const char* after;
    const char* one;
};
// An ANSWER of SQL NULL matches neither LIKE nor NOT LIKE, so only selectAll would give such a
// row.
constexpr ListStatements selectComplete = {
    LIST_COLUMNS "WHERE ANSWER NOT LIKE 'null' ORDER BY ID DESC",
    LIST_COLUMNS "WHERE ID > ? AND ANSWER NOT LIKE 'null' ORDER BY ID DESC",
    LIST_COLUMNS "WHERE ID = ? AND ANSWER NOT LIKE 'null'"};
constexpr ListStatements selectIncomplete = {
    LIST_COLUMNS "WHERE ANSWER LIKE 'null' ORDER BY ID DESC",
    LIST_COLUMNS "WHERE ID > ? AND ANSWER LIKE 'null' ORDER BY ID DESC",
    LIST_COLUMNS "WHERE ID = ? AND ANSWER LIKE 'null'"};
constexpr ListStatements selectAll = {LIST_COLUMNS "ORDER BY ID DESC",
                                      LIST_COLUMNS "WHERE ID > ? ORDER BY ID DESC",
                                      LIST_COLUMNS "WHERE ID = ?"};
#undef LIST_COLUMNS

const ListStatements& statements(ChallengeListReader::Filter filter)
{
    switch (filter) {
    case ChallengeListReader::Filter::complete:
        return selectComplete;
    case ChallengeListReader::Filter::incomplete:
        return selectIncomplete;
    case ChallengeListReader::Filter::all:
        break;
    }
    return selectAll;
}

QuestStore::RowsOf<ChallengeListReader::Row> listRows(const QuestStore::Rows& read)
{
    return QuestStore::typed<ChallengeListReader::Row>(read, [](const SqlRow& row) {
        // The indexes follow LIST_COLUMNS and the values follow Row's fields, so all three must
        // change together.
        return ChallengeListReader::Row{row[0].integer(), row[1].text(),
                                        row[2].integer(), row[3].text(),
                                        row[4].text(),    row[5].text(),
                                        row[6].integer(), row[7].text()};
    });
}

} // namespace

ChallengeListReader::ChallengeListReader(std::function<bool(const QString& category)> listed)
    : listed(std::move(listed))
{
}

const char* ChallengeListReader::statement(Filter filter)
{
    return statements(filter).whole;
}

ChallengeListReader::Result ChallengeListReader::read(const QuestStore& store, Filter filter)
{
    const ListStatements& chosen = statements(filter);
    // Column 1 is CATEGORY in LIST_COLUMNS.
    const QuestStore::RowFilter keep = [this](const Statement& row) {
        return listed(row.columnText(1));
    };
    // Another filter means another whole statement, which the cursor notices and answers with a
    // full read.
    AppendCursor::Result found = cursor.read(
        store, {{chosen.whole, {}, keep}},
        [&](qint64 afterId) {
            return QList<QuestStore::Read>{{chosen.after, {afterId}, keep}};
        },
        [&](const QList<qint64>& ids) {
            // One read for each ID, in the order given, even where the filter yields no row: the
            // results are matched to the IDs by position below.
            QList<QuestStore::Read> reads;
            reads.reserve(ids.size());
            for (qint64 id : ids)
                reads.append({chosen.one, {id}, keep});
            return reads;
        });
    Result result;
    result.change = found.change;
    // There are no row sets in this case, so first() below must not be reached.
    if (found.change == AppendCursor::Change::none)
        return result;
    // Set 0 is the full list or the appended rows; updated row i has set 1 + i. With rows 7 and 9
    // updated, set 1 belongs to 7 and set 2 to 9.
    result.rows = listRows(found.rows.first());
    if (found.change == AppendCursor::Change::appended)
        for (qsizetype i = 0; i < found.updated.size(); ++i)
            result.updated.append({found.updated[i].id, listRows(found.rows[1 + i]).rows});
    return result;
}
