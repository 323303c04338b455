#pragma once

#include <QString>

#include <optional>

// Where a write to a path would land. Opening a path for writing follows every symbolic link on
// the way, in each folder of the path and at its end, and creates the file where the last link
// points even when nothing is there yet; a ".." counts from the folder a link led to, not from
// the link. Only lstat and readlink: nothing is opened.
namespace LandingPath {

// The absolute path the write would create or change: every link followed, the part that
// exists free of links, the missing rest as written. Nothing when the links go on further
// than the system follows them (a loop): no write gets through such a path, and where it would
// have led cannot be told.
std::optional<QString> of(const QString& path);

} // namespace LandingPath
