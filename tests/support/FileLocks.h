#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

// The record locks a process holds, as the kernel lists them in /proc/locks. On Linux,
// closing any descriptor of a file drops every lock the process holds on it, which SQLite's
// own bookkeeping cannot see: tests read here what really stands.
namespace FileLocks {

// The locks process `pid` holds on the files, one entry "<kind> <access> <inode> <start>
// <end>" per lock, sorted; a missing file has none.
std::vector<std::string> held(qint64 pid, const QStringList& paths);

// The data file and the two companions SQLite keeps beside it in write-ahead-log mode.
QStringList withCompanions(const QString& dataFile);

} // namespace FileLocks
