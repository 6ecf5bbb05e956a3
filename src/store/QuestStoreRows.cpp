// The hunt's own reads and writes of the quest database, each in typed rows.
#include "store/QuestStore.h"

#include "platform/Alerts.h"
#include "platform/Translation.h"

namespace {

constexpr const char* selectAnswer = "SELECT ANSWER FROM LARKWAY WHERE ID = ?";
// Placeholders are filled by position, so callers list the new value first and the row's ID last,
// as saveAnswer does with {answer, id}.
constexpr const char* updateAnswer = "UPDATE LARKWAY SET ANSWER = ? WHERE ID = ?";
constexpr const char* recordCheckIn = "UPDATE LARKWAY SET ANSWER = ?, ACCEPTED = ? WHERE ID = ?";
constexpr const char* updateAccepted = "UPDATE LARKWAY SET ACCEPTED = ? WHERE ID = ?";
constexpr const char* selectChoices = "SELECT ANSWER FROM LWANSWERS WHERE CODEID = ? ORDER BY ID";
// Every answered-by-the-team category; an action worth nothing has nothing to approve.
constexpr const char* selectApprovals =
    "SELECT TITLE, DESCRIPTION, ID, POINTS, ANSWER, CATEGORY, CODEID, ACCEPTED FROM LARKWAY "
    "WHERE CATEGORY = 'photo' OR CATEGORY = 'trivia' OR CATEGORY = 'draw' OR CATEGORY = "
    "'action' AND POINTS <> '0' OR CATEGORY = 'actpic' OR CATEGORY = 'multi' ORDER BY ID DESC";
// The same rows of one code, for a decision made on the organiser's board.
constexpr const char* selectDecisionRows =
    "SELECT ID, ACCEPTED FROM LARKWAY WHERE CODEID = ? AND (CATEGORY = 'photo' OR CATEGORY = "
    "'trivia' OR CATEGORY = 'draw' OR CATEGORY = 'action' AND POINTS <> '0' OR CATEGORY = "
    "'actpic' OR CATEGORY = 'multi') ORDER BY ID";
constexpr const char* selectRules = "SELECT DESCRIPTION FROM LARKWAY WHERE CATEGORY = 'inst'";

// These are the untranslated source texts; answerNotSaved() passes them to translated() under the
// same "Alerts" context they are marked with here.
const QString notSavedTitle = QStringLiteral(QT_TRANSLATE_NOOP("Alerts", "Uh Oh!"));
const QString notSavedMessage =
    QStringLiteral(QT_TRANSLATE_NOOP("Alerts", "Unable to save answer. Please try again."));

} // namespace

std::optional<QString> QuestStore::answer(qint64 id) const
{
    const Rows found = readRows(selectAnswer, {id});
    // An unopened file, a failed statement and an unknown ID all leave the list empty, so the
    // caller cannot tell them apart.
    if (found.rows.isEmpty())
        return std::nullopt;
    // A row whose ANSWER is NULL still counts as found: the result then holds a null QString and
    // is not nullopt.
    return found.rows.first().value(0).text();
}

QuestStore::Write QuestStore::saveAnswer(qint64 id, const QString& answer)
{
    const Write written = updateRows(updateAnswer, {answer, id});
    // A database that would not open has not saved the answer either, so the player hears so.
    if (written == Write::NotOpened || written == Write::Failed)
        answerNotSaved();
    return written;
}

QuestStore::Write QuestStore::saveCheckIn(qint64 id, const QString& answer, const QString& accepted)
{
    // One UPDATE sets both columns, so the answer cannot reach the file without its ACCEPTED.
    return updateRows(recordCheckIn, {answer, accepted, id});
}

void QuestStore::answerNotSaved()
{
    alerts.show(translated("Alerts", notSavedTitle), translated("Alerts", notSavedMessage));
}

QuestStore::Write QuestStore::setAccepted(qint64 id, const QString& accepted)
{
    return updateRows(updateAccepted, {accepted, id});
}

int QuestStore::setAcceptedAll(const QList<qint64>& ids, const QString& accepted)
{
    QList<SqlValues> each;
    each.reserve(ids.size());
    // Each ID becomes one run of the same statement: IDs 4 and 9 with "Yes" give {"Yes", 4} and
    // {"Yes", 9}.
    for (qint64 id : ids)
        each << SqlValues{accepted, id};
    return updateAll(updateAccepted, each);
}

QuestStore::RowsOf<QuestStore::ChoiceRow> QuestStore::choices(qint64 codeId) const
{
    // typed() carries the read's status along, so a caller can tell a failed read from a challenge
    // without choices.
    return typed<ChoiceRow>(readRows(selectChoices, {codeId}),
                            [](const SqlRow& row) { return ChoiceRow{row[0].text()}; });
}

QuestStore::RowsOf<QuestStore::ApprovalRow> QuestStore::approvalRows() const
{
    // The indices follow the SELECT's column order and the initialisers follow ApprovalRow's field
    // order, so a change to one needs the other changed too. In the WHERE clause AND binds tighter
    // than OR, so the POINTS test limits only the 'action' rows.
    return typed<ApprovalRow>(readRows(selectApprovals), [](const SqlRow& row) {
        return ApprovalRow{row[0].text(),    row[1].text(), row[2].integer(),
                           row[3].integer(), row[4].text(), row[5].text(),
                           row[6].integer(), row[7].text()};
    });
}

std::optional<QString> QuestStore::questRules() const
{
    // The statement asks for no order: the first row SQLite gives is the one shown.
    const Rows rules = readRows(selectRules);
    // Unlike answer(), a NULL column counts as nothing here; an empty description that is not NULL
    // is still returned.
    if (rules.rows.isEmpty() || rules.rows.first().value(0).isNull())
        return std::nullopt;
    return rules.rows.first().value(0).text();
}

QuestStore::RowsOf<QuestStore::DecisionRow> QuestStore::decisionRows(qint64 codeId) const
{
    // The brackets round the category tests in the SQL make the CODEID condition apply to all of
    // them; without them it would limit only 'photo'.
    return typed<DecisionRow>(readRows(selectDecisionRows, {codeId}), [](const SqlRow& row) {
        return DecisionRow{row.value(0).integer(), row.value(1).text()};
    });
}
