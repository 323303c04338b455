#pragma once

#include <QReadWriteLock>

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
} // namespace Preferences::detail
