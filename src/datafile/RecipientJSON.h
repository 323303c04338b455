#pragma once

#include <QString>

namespace gDataFile {

class clsT_UserProfile;

// A recipient as a JSON text of its 33 members: address, the two delivery options and the
// schedule.
namespace RecipientJSON {

// The compact JSON text of the recipient's object.
QString ExportText(const clsT_UserProfile& recipient);

// Fills the recipient from such a text, once every member present has been found of its
// type and every value storable (address, hours, frequency); missing members take the empty
// text, false or 0. Raises RecipientImportException with a message for the user, and then
// the recipient is unchanged.
void ImportText(const QString& text, clsT_UserProfile& recipient);

// Why a schedule text (CopyProfile's) cannot be applied whole, empty when it can: it must be
// a JSON object holding all 30 members, the flags true or false, the numbers whole, the hours
// 0 to 23 and the frequency storable.
QString ScheduleTextProblem(const QString& text);

} // namespace RecipientJSON

} // namespace gDataFile
