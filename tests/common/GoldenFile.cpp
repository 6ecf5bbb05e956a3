/*
 * Compares bytes with a stored fixture and, when they differ, builds the report from a diff run
 * over both files on disk.
 */
#include "common/GoldenFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>

QString goldenDiff(const QString& fixture, const QByteArray& actual)
{
    const QString expectedPath = QStringLiteral(LARKWAY_FIXTURES "/") + fixture;
    // Update mode returns before any comparison, so the caller sees a match whatever the text is.
    if (qEnvironmentVariableIntValue("LARKWAY_UPDATE_GOLDEN") == 1) {
        QFile out(expectedPath);
        if (out.open(QIODevice::WriteOnly))
            out.write(actual);
        return {};
    }
    QFile expectedFile(expectedPath);
    if (!expectedFile.open(QIODevice::ReadOnly))
        return QStringLiteral("missing golden file ") + expectedPath;
    const QByteArray expected = expectedFile.readAll();
    if (expected == actual)
        return {};

    const QString actualDir = QStringLiteral(LARKWAY_BINARY_DIR "/golden-actual");
    QDir().mkpath(actualDir);
    const QString actualPath = actualDir + QLatin1Char('/') + fixture;
    QFile out(actualPath);
    if (out.open(QIODevice::WriteOnly))
        out.write(actual);
    // Closing flushes the buffered bytes; diff reads the file by path and could otherwise miss
    // them.
    out.close();

    QProcess diff;
    diff.start(QStringLiteral("diff"), {QStringLiteral("-u"), expectedPath, actualPath});
    QString text;
    if (diff.waitForFinished(10000))
        text = QString::fromUtf8(diff.readAllStandardOutput());
    // Covers a diff program that is missing or takes over ten seconds. Passing both texts to one
    // arg() keeps a %1 inside them from being replaced.
    if (text.isEmpty())
        text = QStringLiteral("expected:\n%1\nactual:\n%2")
                   .arg(QString::fromUtf8(expected), QString::fromUtf8(actual));
    return QStringLiteral("differs from %1 (actual in %2):\n%3")
        .arg(expectedPath, actualPath, text);
}
