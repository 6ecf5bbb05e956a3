/*
 * Queries a database file directly and turns each result row into a list of strings. The public
 * readers hand their SQL and its column count to one shared helper, and each query has an ORDER BY
 * so that rows come back in a predictable order.
 */
#include "common/QuestRows.h"

#include "store/Sqlite.h"

namespace {

// `columns` must match the SELECT list: the three queries below pass 10, 3 and 1.
QList<QStringList> select(const QString& databasePath, const char* sql, int columns)
{
    QList<QStringList> rows;
    Database db(databasePath);
    Statement query(db, sql);
    while (query.step() == Step::Row) {
        QStringList row;
        for (int column = 0; column < columns; ++column)
            row << query.columnText(column);
        rows << row;
    }
    return rows;
}

} // namespace

QList<QStringList> questRows(const QString& databasePath)
{
    return select(databasePath,
                  "SELECT QRSTRING, CATEGORY, POINTS, TITLE, DESCRIPTION, ANSWER, ACCEPTED, "
                  "UPLOADED, CODEID, CODESTYLE FROM LARKWAY ORDER BY ID",
                  10);
}

QList<QStringList> answerRows(const QString& databasePath)
{
    return select(databasePath, "SELECT CODEID, ANSWERID, ANSWER FROM LWANSWERS ORDER BY ID", 3);
}

QStringList tableNames(const QString& databasePath)
{
    QStringList names;
    for (const QStringList& row :
         select(databasePath,
                "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                "'sqlite_%' ORDER BY name",
                1))
        names << row.first();
    return names;
}
