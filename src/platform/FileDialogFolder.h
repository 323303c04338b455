#pragma once

#include <QString>

// Where the program's file dialogs open. Never in the data folder: a dialog that lists a
// folder looks at its files, and on Linux any descriptor of the live data file, its -wal or
// its -shm opened and closed outside SQLite drops SQLite's locks for the whole process.
// File dialogs run on the main thread only, and so does everything here.
namespace FileDialogFolder {

// The folder of the file the user chose last, while it exists outside the data folder; else
// the documents folder, else the home folder, else the root.
QString start();
// The requested folder, unless it is missing or in the data folder: then start(). No folder
// requested: as Qt's own dialog would, the folder of the last choice, else the working
// directory, unless that is in the data folder: then start() too.
QString startFor(const QString& requested);
// The folder of a file the user chose becomes the next start(), unless it is in the data
// folder. An empty path changes nothing.
void remember(const QString& chosenFile);
// Whether the path is the data folder or lies inside it, links followed.
bool inDataFolder(const QString& path);

// What a dialog says when the user chose a file in the data folder.
inline QString dataFolderRefusal() {
    return QStringLiteral("The data folder cannot be used here.");
}
inline QString dataFolderRefusalExplanation() {
    return QStringLiteral("It holds the station's live data file. Choose a file in another folder.");
}

} // namespace FileDialogFolder
