/*
 * Wraps SQLite's C interface in objects that own what they open: a connection closes itself, a
 * statement finalises itself, and a value carries NULL, an integer or text in both directions. A
 * Statement is prepared on an open Database, gets a value for each placeholder, and is stepped;
 * after each Step::Row its columns are read before the next step. Failures come back as false,
 * Step::Error or empty values. A Statement must go before its Database, because sqlite3_close
 * refuses a connection that still has unfinalised statements.
 */
#include "store/Sqlite.h"

#include <sqlite3.h>

#include <cstdlib>
#include <utility>

Database::Database(const QString& path)
{
    sqlite3* opened = nullptr;
    // SQLite reads the file's content only when a statement first needs it, so a file that is not
    // a database still opens here and fails later.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &opened,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        db = opened;
        // Another process holding a lock for a moment (a second instance, a backup) is waited
        // for, rather than failing every answer at once.
        sqlite3_busy_timeout(db, busyMilliseconds);
        return;
    }
    // SQLite hands back a handle even when opening fails; it only carries the error.
    openError = QString::fromUtf8(opened ? sqlite3_errmsg(opened) : sqlite3_errstr(rc));
    // The low byte of an extended result code is its primary code: 526 (SQLITE_CANTOPEN_ISDIR)
    // becomes 14 (SQLITE_CANTOPEN).
    openCode = rc & 0xff;
    // The error text belongs to the handle, so it had to be copied before this close.
    sqlite3_close(opened);
}

Database::~Database()
{
    sqlite3_close(db);
}

Database::Database(Database&& other) noexcept
    : db(std::exchange(other.db, nullptr)), openError(std::move(other.openError)),
      openCode(other.openCode)
{
}

Database& Database::operator=(Database&& other) noexcept
{
    // Without this test, assigning an object to itself would close the connection and then keep
    // the closed handle.
    if (this != &other) {
        sqlite3_close(db);
        db = std::exchange(other.db, nullptr);
        openError = std::move(other.openError);
        openCode = other.openCode;
    }
    return *this;
}

// Only the first statement in the text runs. One that returns a row, or has a placeholder, gives
// false.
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

int Database::errorCode() const
{
    return db ? (sqlite3_errcode(db) & 0xff) : openCode;
}

bool Database::inTransaction() const
{
    // SQLite turns autocommit off from BEGIN until the commit or rollback, so off means a
    // transaction is open.
    return db && !sqlite3_get_autocommit(db);
}

int Database::changes() const
{
    return db ? sqlite3_changes(db) : 0;
}

// The leading integer, as SQLite reads text as a number: "12 points" is 12.
SqlValue::SqlValue(const QString& value) : kind(Type::Text), numberFromText(true), string(value) {}

qint64 SqlValue::leadingNumber() const
{
    // Text that does not begin with a number gives 0, and one too large for 64 bits gives the
    // nearest limit.
    return std::strtoll(string.toUtf8().constData(), nullptr, 10);
}

Statement::Statement(Database& database, QByteArrayView sql)
{
    if (!database.isOpen())
        return;
    sqlite3_stmt* prepared = nullptr;
    // The length is passed because a QByteArrayView need not end in a zero byte.
    if (sqlite3_prepare_v2(database.handle(), sql.data(), int(sql.size()), &prepared, nullptr) ==
        SQLITE_OK)
        stmt = prepared;
    else
        sqlite3_finalize(prepared);
    // One flag for each placeholder; a statement without any has an empty list and so counts as
    // bound at once.
    bound.fill(false, parameterCount());
    texts.resize(bound.size());
}

Statement::~Statement()
{
    sqlite3_finalize(stmt);
}

void Statement::reset()
{
    // SQLite keeps the old bindings through a reset, so without clearing the flags a forgotten
    // bind would silently reuse the previous run's value.
    sqlite3_reset(stmt);
    // Every placeholder must be bound again before the next step.
    bound.fill(false);
    bindFailed = false;
}

int Statement::parameterCount() const
{
    return stmt ? sqlite3_bind_parameter_count(stmt) : 0;
}

bool Statement::noteBind(int index, int rc)
{
    // Returning here keeps an index that is out of range from reaching bound[index - 1].
    if (rc != SQLITE_OK) {
        bindFailed = true;
        return false;
    }
    bound[index - 1] = true;
    return true;
}

bool Statement::bindText(int index, const QString& value)
{
    if (!stmt)
        return false;
    if (index < 1 || index > texts.size())
        return noteBind(index, SQLITE_RANGE);
    // Bound in place: the text stays as it is until this placeholder is bound again or the
    // statement goes. ASCII, nearly every text, is narrowed into last row's buffer.
    QByteArray& utf8 = texts[index - 1];
    const char16_t* units = reinterpret_cast<const char16_t*>(value.constData());
    const qsizetype size = value.size();
    // Collects the bits of every UTF-16 unit, so one comparison tells whether all are ASCII: "é"
    // is 0xE9, which is not below 0x80, and sends the text through toUtf8().
    char16_t all = 0;
    for (qsizetype i = 0; i < size; ++i)
        all |= units[i];
    if (all < 0x80) {
        utf8.resize(size);
        char* out = utf8.data();
        for (qsizetype i = 0; i < size; ++i)
            out[i] = char(units[i]);
    } else {
        utf8 = value.toUtf8();
    }
    return noteBind(
        index, sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_STATIC));
}

bool Statement::bindInt64(int index, qint64 value)
{
    return stmt && noteBind(index, sqlite3_bind_int64(stmt, index, value));
}

bool Statement::bindNull(int index)
{
    return stmt && noteBind(index, sqlite3_bind_null(stmt, index));
}

bool Statement::bind(int index, const SqlValue& value)
{
    switch (value.type()) {
    case SqlValue::Type::Integer:
        return bindInt64(index, value.integer());
    case SqlValue::Type::Text:
        return bindText(index, value.string);
    case SqlValue::Type::Null:
        break;
    }
    return bindNull(index);
}

bool Statement::bindAll(const SqlValues& values)
{
    if (!stmt)
        return false;
    if (values.size() != parameterCount()) {
        bindFailed = true;
        return false;
    }
    bool ok = true;
    // bind() stands to the left of &&, so the remaining values are still bound after one fails.
    for (int index = 0; index < values.size(); ++index)
        ok = bind(index + 1, values[index]) && ok;
    return ok;
}

bool Statement::isBound() const
{
    return stmt && !bindFailed && !bound.contains(false);
}

Step Statement::step()
{
    // When a value is missing or miscounted SQLite is not called, so the connection's error
    // message does not explain this Error.
    if (!isBound())
        return Step::Error;
    switch (sqlite3_step(stmt)) {
    case SQLITE_ROW:
        return Step::Row;
    case SQLITE_DONE:
        return Step::Done;
    // A lock still held after busyMilliseconds also ends here.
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
    // The text is asked for before its byte count, since asking may convert the value and change
    // its length. The pointer lasts only until the next step, hence the copy below.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (!text)
        return {};
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
}

int Statement::columnCount() const
{
    return stmt ? sqlite3_column_count(stmt) : 0;
}

SqlValue Statement::column(int column) const
{
    if (!stmt)
        return {};
    // The type is asked for first, because SQLite leaves it undefined after a conversion. A real
    // 2.5 takes the default case and reads as 2 and "2.5".
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return SqlValue(sqlite3_column_int64(stmt, column));
    default:
        // Text, a real or a blob: both readings as SQLite converts them.
        return SqlValue(SqlValue::Type::Text, sqlite3_column_int64(stmt, column),
                        columnText(column));
    }
}

SqlValue SqlValue::of(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return SqlValue(qint64(sqlite3_value_int64(value)));
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return SqlValue(Type::Text, sqlite3_value_int64(value),
                        QString::fromUtf8(text, sqlite3_value_bytes(value)));
    }
    }
}

// The values are copies, so the row stays usable after the next step and after the statement is
// gone.
SqlRow Statement::row() const
{
    SqlRow values;
    const int count = columnCount();
    values.reserve(count);
    for (int index = 0; index < count; ++index)
        values.append(column(index));
    return values;
}
