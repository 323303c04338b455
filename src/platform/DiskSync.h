#pragma once

class QFileDevice;

namespace DiskSync {
// Pushes what was written to the open file down to the disk, so that a file renamed into
// place afterwards is never found empty after a power cut. True on success.
bool flush(QFileDevice& file);
} // namespace DiskSync
