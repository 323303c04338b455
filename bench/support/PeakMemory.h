#pragma once

#include "support/ChildProcess.h"
#include "support/ProcessStatus.h"

#include <QByteArray>
#include <QFile>

#include <malloc.h>

#include <functional>

// Starts the high-water mark ("VmHWM:") again from the resident memory of now.
inline void resetPeakMemory() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// How far `work` raises the resident memory above what this process holds now, in bytes:
// memory freed before is given back first and the high-water mark starts again from here.
inline long peakFromHere(const std::function<void()>& work) {
    malloc_trim(0);
    resetPeakMemory();
    const long before = statusKilobytes("VmRSS:");
    work();
    return (statusKilobytes("VmHWM:") - before) * 1024L;
}

// How far `work` raises the resident memory above what it starts with, in bytes: measured in
// a child process with its high-water mark reset, so nothing run before counts.
inline long peakAbove(const std::function<void()>& work) {
    return inChildProcess([&] { return peakFromHere(work); }, -1L);
}
