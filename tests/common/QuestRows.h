#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Reads the quest database back for tests. Every value comes as text (integers in decimal), so
// a row compares as one list.

// LARKWAY rows by ID: QRSTRING, CATEGORY, POINTS, TITLE, DESCRIPTION, ANSWER, ACCEPTED, UPLOADED,
// CODEID, CODESTYLE.
QList<QStringList> questRows(const QString& databasePath);
// LWANSWERS rows by ID: CODEID, ANSWERID, ANSWER.
QList<QStringList> answerRows(const QString& databasePath);
// The tables the file holds, by name, without SQLite's own.
QStringList tableNames(const QString& databasePath);
