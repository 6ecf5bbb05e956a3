#include "store/Sqlite.h"

#include <sqlite3.h>

#include <utility>

Database::Database(const QString& path)
{
    sqlite3* opened = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &opened,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        db = opened;
        return;
    }
    // SQLite hands back a handle even when opening fails; it only carries the error.
    openError = QString::fromUtf8(opened ? sqlite3_errmsg(opened) : sqlite3_errstr(rc));
    sqlite3_close(opened);
}

Database::~Database()
{
    sqlite3_close(db);
}

Database::Database(Database&& other) noexcept
    : db(std::exchange(other.db, nullptr)), openError(std::move(other.openError))
{
}

Database& Database::operator=(Database&& other) noexcept
{
    if (this != &other) {
        sqlite3_close(db);
        db = std::exchange(other.db, nullptr);
        openError = std::move(other.openError);
    }
    return *this;
}

bool Database::exec(QByteArrayView sql)
{
    Statement statement(*this, sql);
    return statement.isPrepared() && statement.step() == Step::Done;
}

Statement Database::prepare(QByteArrayView sql)
{
    return Statement(*this, sql);
}

QString Database::errorMessage() const
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : openError;
}

bool Database::inTransaction() const
{
    return db && !sqlite3_get_autocommit(db);
}

Statement::Statement(Database& database, QByteArrayView sql)
{
    if (!database.isOpen())
        return;
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(database.handle(), sql.data(), int(sql.size()), &prepared, nullptr) ==
        SQLITE_OK)
        stmt = prepared;
    else
        sqlite3_finalize(prepared);
}

Statement::~Statement()
{
    sqlite3_finalize(stmt);
}

void Statement::reset()
{
    sqlite3_reset(stmt);
}

bool Statement::bindText(int index, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    return stmt && sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()),
                                     SQLITE_TRANSIENT) == SQLITE_OK;
}

bool Statement::bindInt64(int index, qint64 value)
{
    return stmt && sqlite3_bind_int64(stmt, index, value) == SQLITE_OK;
}

Step Statement::step()
{
    if (!stmt)
        return Step::Error;
    switch (sqlite3_step(stmt)) {
    case SQLITE_ROW:
        return Step::Row;
    case SQLITE_DONE:
        return Step::Done;
    default:
        return Step::Error;
    }
}

qint64 Statement::columnInt64(int column) const
{
    return stmt ? sqlite3_column_int64(stmt, column) : 0;
}

QString Statement::columnText(int column) const
{
    if (!stmt)
        return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (!text)
        return {};
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
}
