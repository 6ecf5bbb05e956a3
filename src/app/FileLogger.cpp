#include "app/FileLogger.h"

#include <QFileInfo>
#include <QLocale>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/Documents.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

FileLogger::FileLogger(const Documents& documents, const Clock& clock)
    : clock(clock), path(documents.filePath(fileName))
{
    // The file is made by the first line, so a run that logs nothing leaves the folder as it was.
}

bool FileLogger::open()
{
    logFile.close();
    logFile.setFileName(path);
    // Append creates the file when it is missing and keeps the lines of earlier runs.
    return logFile.open(QIODevice::WriteOnly | QIODevice::Append);
}

QString FileLogger::getLogDate() const
{
    return QLocale().toString(clock.now().toLocalTime(), QLocale::ShortFormat);
}

void FileLogger::log(const QString& message)
{
    const QString line = getLogDate() + QStringLiteral(" - ") + message;
    Console::log(line);

    // The hunt reset empties the documents folder; an open handle would go on writing to a
    // file nobody can see, so start a new one.
    if ((!logFile.isOpen() || !QFileInfo::exists(path)) && !open()) {
        if (!openFailureShown)
            Console::log(fileName + QStringLiteral(": ") + logFile.errorString());
        openFailureShown = true;
        return;
    }
    logFile.write((line + QLatin1Char('\n')).toUtf8());
    logFile.flush();
#ifdef Q_OS_UNIX
    // A phone whose battery dies in the field should still have every line on disk.
    ::fsync(logFile.handle());
#endif
}
