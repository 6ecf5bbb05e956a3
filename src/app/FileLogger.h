#pragma once

#include <QFile>
#include <QString>

class Clock;
class Documents;

// The field log "brindlewick.log" in the documents folder: one dated line per event, appended
// and put on disk at once, so the file is complete however the hunt ends. main.cpp makes the
// app's one at start-up and hands it out through the platform.
class FileLogger {
public:
    static inline const QString fileName = QStringLiteral("brindlewick.log");

    FileLogger(const Documents& documents, const Clock& clock);

    // Writes "<date> - <message>" to the file and the console. The message is data: it is
    // written as it stands, percent signs and all.
    void log(const QString& message);

    // The current date and time in the locale's short styles.
    QString getLogDate() const;

private:
    bool open();

    const Clock& clock;
    QString path;
    QFile logFile;
    bool openFailureShown = false;
};
