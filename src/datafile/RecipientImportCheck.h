#pragma once

#include "core/RuntimeException.h"

#include <QString>

namespace gDataFile {

class clsT_UserProfile;

// An imported recipient that cannot be stored; the message says why, for the user.
class RecipientImportException : public RuntimeException {
public:
    using RuntimeException::RuntimeException;
    QString className() const override { return QStringLiteral("gDataFile.RecipientImportException"); }
};

namespace RecipientImportCheck {

// Imported files and texts are read whole into memory; none of a sound size comes near this.
inline constexpr qint64 kMaxImportBytes = 10 * 1024 * 1024;

// How a problem names the value: by its CSV column or by its JSON member.
enum class Naming { CsvColumn, JsonMember };

// The first reason the recipient's imported values cannot be stored, empty when there is
// none: an address that is not one (a line break, a blank or a quote included), an hour
// outside 0 to 23, a reminder frequency outside 0 to 1440 minutes.
QString ValueProblem(const clsT_UserProfile& recipient, Naming naming);

// The same for the numbers alone (hours and reminder frequency), for values that come
// without an address, such as a pasted schedule.
QString NumberProblem(const clsT_UserProfile& recipient, Naming naming);

// The explanation of a refused file that is too large.
QString TooLargeProblem();

} // namespace RecipientImportCheck

} // namespace gDataFile
