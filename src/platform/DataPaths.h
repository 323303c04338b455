#pragma once

#include <QString>

// Where the program keeps its files on this platform.
namespace DataPaths {
// FULGARA_DATA_HOME when set, else $XDG_DATA_HOME, else ~/.local/share.
QString dataHome();
// "<dataHome>/ombrel7": the maker's folder.
QString makerFolder();
// "<dataHome>/ombrel7/fulgara simulator": preferences and data file. Not created here.
QString dataFolder();
// Folder of the error log: "Fulgara Simulator" in the documents folder, or in
// FULGARA_DATA_HOME when that is set. Not created here.
QString errorLogFolder();
// "$XDG_CONFIG_HOME/ombrel7" (or under FULGARA_DATA_HOME when set): private keys.
QString configFolder();
// Per-login private runtime folder ($XDG_RUNTIME_DIR), else the data folder.
QString runtimeFolder();
// The "Resources" folder beside the executable.
QString resourcesFolder();

// Creates the folder and its missing parents; the folders made here get mode 0700.
// True when the folder exists afterwards.
bool ensurePrivateFolder(const QString& path);
// Takes from an existing folder of this user's every right of group and others (0755 and
// 0777 become 0700), and from each plain file directly in it the same and the execute
// right (0644 becomes 0600): what an older version, a copy or a loose umask left open is
// private again. A link, in the folder or as the folder itself, is not followed, and
// nothing of another user's is changed. True when the folder and its files are private
// afterwards.
bool makeFolderPrivate(const QString& path);
// Gives an existing file mode 0600.
bool makeFilePrivate(const QString& path);
// True when the file system that holds `path` (or the nearest folder above it that exists) has
// less room left than a start's first writes need. Asked once a write has failed, to tell a full
// disk, which the user mends by freeing space, from a file or folder they may not write.
bool noRoomLeft(const QString& path);
} // namespace DataPaths
