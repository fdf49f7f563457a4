#pragma once

// Resident memory of another process, read from /proc: what a test or benchmark that runs the
// real app reads of its memory from outside.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace ProcessMemory {

// In bytes: now ("VmRSS") or at the peak ("VmHWM"); −1 when it cannot be read.
inline qint64 residentBytes(qint64 pid, const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(QByteArray(field + ':')))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// Starts the peak afresh from the present size.
inline bool resetPeak(qint64 pid)
{
    QFile clearRefs(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

} // namespace ProcessMemory
