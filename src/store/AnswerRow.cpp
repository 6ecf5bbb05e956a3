#include "store/AnswerRow.h"

#include "store/QuestStore.h"

namespace {

constexpr const char* selectRow =
    "SELECT CODEID, CATEGORY, POINTS, ANSWER, TITLE FROM LARKWAY WHERE ID = ?";

} // namespace

std::optional<AnswerRow> AnswerRow::read(const QuestStore& store, qint64 id)
{
    const QuestStore::Rows found = store.readRows(selectRow, {id});
    if (found.rows.isEmpty())
        return std::nullopt;
    const SqlRow& row = found.rows.first();
    return AnswerRow{row.value(0).integer(), row.value(1).text(), row.value(2).integer(),
                     row.value(3).text(), row.value(4).text()};
}
