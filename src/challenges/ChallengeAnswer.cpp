#include "challenges/ChallengeAnswer.h"

#include <sqlite3.h>

#include "platform/Console.h"
#include "platform/Documents.h"
#include "platform/LeadingInteger.h"
#include "store/QuestStore.h"
#include "store/Sqlite.h"

namespace {

constexpr const char* selectAnswer = "SELECT ANSWER FROM LARKWAY WHERE ID = ?";
constexpr const char* updateAnswer = "UPDATE LARKWAY SET ANSWER = ? WHERE ID = ?";

QString databasePath(const Documents& documents)
{
    return documents.filePath(QuestStore::fileName);
}

} // namespace

namespace ChallengeAnswer {

std::optional<QString> read(const Documents& documents, const QString& chlgID)
{
    Database shDB(databasePath(documents));
    if (!shDB.isOpen())
        return std::nullopt;
    Statement statement(shDB, selectAnswer);
    statement.bindInt64(1, leadingInteger(chlgID));
    if (statement.step() != Step::Row)
        return std::nullopt;
    return statement.columnText(0);
}

Saved write(const Documents& documents, const QString& chlgID, const QString& answer)
{
    Database shDB(databasePath(documents));
    if (!shDB.isOpen())
        return Saved::NotOpened;
    Statement statement(shDB, updateAnswer);
    statement.bindText(1, answer);
    statement.bindInt64(2, leadingInteger(chlgID));
    if (!statement.isPrepared() || statement.step() != Step::Done) {
        Console::log(QStringLiteral("sh.db: saving an answer failed: ") + shDB.errorMessage());
        return Saved::Failed;
    }
    return sqlite3_changes(shDB.handle()) > 0 ? Saved::Written : Saved::NoRow;
}

} // namespace ChallengeAnswer
