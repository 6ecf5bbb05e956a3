#pragma once

// Another process's memory as /proc tells it, for the benches that measure a server from outside.
#include <QByteArray>
#include <QFile>
#include <QString>

// A field of /proc/PID/status ("VmHWM", "VmRSS") in MiB, or -1 when it cannot be read.
inline double statusMiB(qint64 pid, const char* field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// The peak resident memory of a process so far.
inline double peakMiB(qint64 pid)
{
    return statusMiB(pid, "VmHWM");
}

// The resident memory of a process now.
inline double residentMiB(qint64 pid)
{
    return statusMiB(pid, "VmRSS");
}
