#pragma once

#include <QString>

#include <optional>

// Which file a path names at this moment: its device and inode, read with stat, which opens
// nothing. Two paths, or one path at two moments, name the same file when these agree.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;

    bool operator==(const FileIdentity&) const = default;

    // Nothing when no file is there (links followed).
    static std::optional<FileIdentity> of(const QString& path);
};
