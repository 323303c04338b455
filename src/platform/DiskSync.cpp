/*
 * Flushes Qt's buffer first, because fsync() covers only data the kernel already has.
 */
#include "platform/DiskSync.h"

#include <QFileDevice>

#include <unistd.h>

bool DiskSync::flush(QFileDevice& file) {
    if (!file.flush())
        return false;
    const int fd = file.handle();
    return fd >= 0 && ::fsync(fd) == 0;
}
