#pragma once

#include <QReadWriteLock>
#include <QString>

#include <functional>
#include <memory>

class TransportableDictionary;

// Module state shared by the value and the file halves of the store.
namespace Preferences::detail {
// Guards `Store()` and the dictionary it points to. Stored values are never changed in
// place (a setter stores a new object), so a value read under the lock stays valid.
QReadWriteLock& Lock();
// The dictionary, null until the first access or a successful Load.
std::shared_ptr<TransportableDictionary>& Store();
void SetLastError(int value);

// The file operations of Load and Save.
enum class FileStep {
    Read,           // opening a preferences file (or the backup, or a leftover) to read it
    WriteTemporary, // creating and writing the temporary file
    MoveToBackup,   // renaming the preferences file to the backup name
    MoveIntoPlace,  // renaming the temporary file to the preferences file name
    CopyToBackup,   // copying the new preferences file to the backup name
};
// Asked before each file operation, with the file it acts on. Answering false makes the
// operation fail as a refusal of the system would; throwing stops Load or Save right
// there, as if the program had been killed. Tests only; none is set otherwise.
using FileStepHook = std::function<bool(FileStep step, const QString& path)>;
void SetFileStepHook(FileStepHook hook);
} // namespace Preferences::detail
