#pragma once

#include <QString>

class QObject;

// The one check before the program writes a file the user chose (a print to file, a saved
// PDF, an export) or reads one in: the live data file, its -wal and -shm must never be opened
// outside SQLite, since on Linux closing that descriptor drops every lock SQLite holds on the
// file, and writing over them would destroy the station's data. A path is not enough to tell:
// a hard link or a second mount of the folder names the same file under another path, so the
// files are compared by device and inode. Only stat, lstat, readlink and a listing of names:
// nothing is opened.
namespace DataFolderGuard {

// Whether the path leads into the data folder: where a write to it would land (every link
// followed, also one whose target does not exist yet) lies in it, names one of the data
// folder's files under another path, or has the data folder seen through another path as its
// folder. A chain of links too long to follow leads nowhere that can be told, and counts too.
bool reaches(const QString& path);

// Tells the user, as the file dialogs do, that the data folder cannot be used.
void showRefusal(QObject* parent);

// True, after telling the user, when the path reaches the data folder.
bool refused(const QString& path, QObject* parent);

} // namespace DataFolderGuard
