#pragma once

#include "prefs/WindowGeometry.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// The store of user preferences: one dictionary of typed values kept in memory, loaded at
// start-up from the preferences file in the data folder and saved as a whole.
//
// Getters and setters may be called from any thread (report builders read from worker
// threads); Load and Save belong to the main thread.
namespace Preferences {
// Reverse-domain name of this edition; the stem of the three preferences files.
inline constexpr char kIdentifier[] = "com.ombrel.fulgarasimulator";

// Values of pLastError().
enum LastError : int {
    kNoError = 0,      // Save ran to its end
    kNoFile = -1,      // Load: neither file exists; Save: no store, or no temporary file
    kCannotOpen = -2,  // Load: a file exists but cannot be opened, and nothing could be loaded
    kWriteFailed = -3, // Save: the temporary file could not be written or put in place
};

// Typed getters: the stored value when the key holds one of the getter's type, else the
// default. Nothing is converted and nothing is stored: a key that is only read never
// reaches the file.
bool BooleanValue(const QString& key, bool defaultValue);
qint64 IntegerValue(const QString& key, qint64 defaultValue);
double DoubleValue(const QString& key, double defaultValue);
QString StringValue(const QString& key, const QString& defaultValue);
// The stored integer, when the key holds one that is wholly a number as the file spelled it;
// nothing otherwise. A hand-written "12x" reads as 12 and "abc" as 0, yet neither is a number
// anyone chose.
std::optional<qint64> WholeIntegerValue(const QString& key);
// The text an integer key was written with in the preferences file (the decimal digits of
// a value set since); empty when the key holds no integer.
QString IntegerText(const QString& key);

// Typed setters: the key holds the new value afterwards, whatever it held before. Only
// memory changes; Save writes the file.
void setBooleanValue(const QString& key, bool value);
void setIntegerValue(const QString& key, qint64 value);
void setDoubleValue(const QString& key, double value);
void setStringValue(const QString& key, const QString& value);

// Drops a key (the old e-mail settings, once moved into the data file, must not stay in
// the preferences file in the clear).
void Remove(const QString& key);

// Window geometry text "left;top;height;width" (height before width).
QString GeometryText(const WindowGeometry& window);
// The stored geometry text; the default is the window's current geometry text, or the
// empty text when `window` is null.
QString WindowValue(const QString& key, const WindowGeometry* window);
// Stores the window's geometry text, unless the window is minimized.
void setWindowValue(const QString& key, const WindowGeometry& window);

// Replaces the store with the preferences file's. When that file is missing, the
// temporary file is taken if it holds complete preferences (a save was killed between its
// renames), else the backup; the backup also stands in for a preferences file that cannot
// be read. When files exist but none can be read, the load-error message is shown and the
// store is kept; pLastError() tells kCannotOpen only when a file could not be opened, and
// is left alone when the files merely hold no readable document. A byte that is not UTF-8
// damages only the text that holds it. Files are never deleted.
void Load();
// Writes the store to the temporary file, then makes the preferences file the backup and
// the temporary file the preferences file. A preferences file that holds no readable
// preferences never replaces the backup; when there is no good backup afterwards, the new
// file is copied to it. Never throws; see pLastError().
void Save();
// Outcome of the last Load or Save that set it (LastError).
int pLastError();

// The three files in the data folder (whether or not they exist); empty when the data
// folder cannot be made.
QString GetPreferenceFile();
QString GetBackupFile();
QString GetTempPreferenceFile();

// Drops the store and clears pLastError, as at program start.
void Reset();
} // namespace Preferences
