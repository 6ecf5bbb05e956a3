#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

class Statement;

// One connection to an SQLite file, closed when the object goes. Opening creates the file when it
// is missing; a failed open leaves isOpen() false and every use of the connection fails quietly.
class Database {
public:
    // How long a statement waits for a lock another connection holds.
    static constexpr int busyMilliseconds = 3000;

    explicit Database(const QString& path);
    ~Database();
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool isOpen() const { return db != nullptr; }
    // Runs one fixed statement that returns no rows; true when it ran to completion.
    bool exec(QByteArrayView sql);
    Statement prepare(QByteArrayView sql);
    // The last error of the connection, for the console; empty when it never opened.
    QString errorMessage() const;
    // Whether a transaction is open; SQLite may end one by itself after some errors.
    bool inTransaction() const;
    // The result code of the last failure (SQLITE_BUSY, SQLITE_NOTADB, ...); 0 when none.
    int errorCode() const;
    // Rows changed by the last INSERT, UPDATE or DELETE that completed.
    int changes() const;

    sqlite3* handle() const { return db; }

private:
    sqlite3* db = nullptr;
    QString openError;
    int openCode = 0;
};

// A value bound into a statement or read from a result column: SQL NULL, an integer or text.
// Reading gives what SQLite's own conversions give: NULL reads as 0 and as a null QString, an
// integer as its decimal text, text as its leading integer.
class SqlValue {
public:
    enum class Type { Null, Integer, Text };

    SqlValue() = default;
    SqlValue(qint64 value) : kind(Type::Integer), number(value) {}
    SqlValue(int value) : SqlValue(qint64(value)) {}
    SqlValue(long value) : SqlValue(qint64(value)) {} // qsizetype
    SqlValue(const QString& value);
    SqlValue(const char* value) : SqlValue(QString::fromUtf8(value)) {}
    // Disallowed on purpose: a double or a bool would otherwise quietly become an integer.
    SqlValue(double) = delete;
    SqlValue(bool) = delete;

    // A value as SQLite hands it to a hook, read as a result column is.
    static SqlValue of(sqlite3_value* value);

    Type type() const { return kind; }
    bool isNull() const { return kind == Type::Null; }
    qint64 integer() const { return numberFromText ? leadingNumber() : number; }
    // An integer's text is written when asked for: most are only ever read as numbers.
    QString text() const { return kind == Type::Integer ? QString::number(number) : string; }

    bool operator==(const SqlValue& other) const
    {
        return kind == other.kind && integer() == other.integer() && string == other.string;
    }

private:
    friend class Statement;
    SqlValue(Type type, qint64 number, const QString& text)
        : kind(type), number(number), string(text)
    {
    }

    // Text given by the caller is read as a number only when asked: most is only ever bound.
    qint64 leadingNumber() const;

    Type kind = Type::Null;
    bool numberFromText = false;
    qint64 number = 0;
    QString string;
};

using SqlValues = QList<SqlValue>;
using SqlRow = QList<SqlValue>;

// What one step of a statement gave.
enum class Step { Row, Done, Error };

// A prepared statement, finalised when the object goes. Values are always bound, never spliced
// into the SQL. Bind indices start at 1, column indices at 0, as in SQLite itself.
//
// A statement never runs with a placeholder left unbound or after a bind failed: step() then
// gives Error. An unbound placeholder would otherwise read as NULL and match nothing quietly.
class Statement {
public:
    Statement(Database& database, QByteArrayView sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isPrepared() const { return stmt != nullptr; }
    // Ready to run again, once every placeholder has been bound anew.
    void reset();
    // The number of placeholders in the statement; 0 when it is not prepared.
    int parameterCount() const;
    bool bindText(int index, const QString& value);
    bool bindInt64(int index, qint64 value);
    bool bindNull(int index);
    bool bind(int index, const SqlValue& value);
    // Binds the values to placeholders 1..n in order. Fails, and spoils the statement, when their
    // number differs from the placeholders'.
    bool bindAll(const SqlValues& values);
    // Whether every bind so far worked and every placeholder holds a value.
    bool isBound() const;
    Step step();
    qint64 columnInt64(int column) const;
    // SQL NULL reads as a null QString.
    QString columnText(int column) const;
    int columnCount() const;
    // The column as SQLite stores it in the current row.
    SqlValue column(int column) const;
    // Every column of the current row.
    SqlRow row() const;

private:
    bool noteBind(int index, int rc);

    sqlite3_stmt* stmt = nullptr;
    QList<bool> bound;
    // Each placeholder's bound text, held here so that SQLite need not copy it, and kept for
    // the next row's text.
    QList<QByteArray> texts;
    bool bindFailed = false;
};
