/*
 * Looks up one LARKWAY row by ID over a connection opened for that call, and gives nothing if
 * binding fails or no row comes back.
 */
#include "store/AnswerRow.h"

#include <QFileInfo>

#include "store/Sqlite.h"

namespace {

constexpr const char* selectRow =
    "SELECT CODEID, CATEGORY, POINTS, ANSWER, TITLE FROM LARKWAY WHERE ID = ?";

} // namespace

std::optional<AnswerRow> AnswerRow::read(const QString& path, qint64 id)
{
    // Opening would make the file where there is none.
    if (!QFileInfo::exists(path))
        return std::nullopt;
    Database db(path);
    Statement select(db, selectRow);
    if (!select.bindInt64(1, id) || select.step() != Step::Row)
        return std::nullopt;
    // Columns are taken by position, so selectRow's column list and AnswerRow's fields must keep
    // this order.
    return AnswerRow{select.columnInt64(0), select.columnText(1), select.columnInt64(2),
                     select.columnText(3), select.columnText(4)};
}
