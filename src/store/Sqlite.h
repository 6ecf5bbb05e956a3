#pragma once

#include <QByteArrayView>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

class Statement;

// One connection to an SQLite file, closed when the object goes. Opening creates the file when it
// is missing; a failed open leaves isOpen() false and every use of the connection fails quietly.
class Database {
public:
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

    sqlite3* handle() const { return db; }

private:
    sqlite3* db = nullptr;
    QString openError;
};

// What one step of a statement gave.
enum class Step { Row, Done, Error };

// A prepared statement, finalised when the object goes. Values are always bound, never spliced
// into the SQL. Bind indices start at 1, column indices at 0, as in SQLite itself.
class Statement {
public:
    Statement(Database& database, QByteArrayView sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isPrepared() const { return stmt != nullptr; }
    // Ready to run again; the values stay bound until bound anew.
    void reset();
    bool bindText(int index, const QString& value);
    bool bindInt64(int index, qint64 value);
    Step step();
    qint64 columnInt64(int column) const;
    // SQL NULL reads as a null QString.
    QString columnText(int column) const;

private:
    sqlite3_stmt* stmt = nullptr;
};
