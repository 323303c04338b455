#pragma once

#include <QString>

#include <memory>

class QMimeData;

namespace gDataFile {

class clsT_UserProfile;

// A recipient's schedule on the clipboard, under a data type of the program's own. The
// window hands the data to QClipboard; this part needs no GUI.
namespace RecipientProfileClipboard {

inline constexpr char kMimeType[] = "QfProfile";

// The recipient's schedule text (CopyProfile) under the program's type.
std::unique_ptr<QMimeData> MimeDataFor(const clsT_UserProfile& recipient);
// True when the data holds a schedule.
bool HasProfile(const QMimeData* data);
// Applies the schedule the data holds; false, and nothing changed, when the data holds none
// or not a whole schedule of storable values (RecipientJSON::ScheduleTextProblem).
bool ApplyTo(const QMimeData* data, clsT_UserProfile& recipient);

} // namespace RecipientProfileClipboard

} // namespace gDataFile
