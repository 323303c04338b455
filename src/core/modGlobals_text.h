#pragma once

#include <QString>

#include <exception>

class QVariant;

namespace modGlobals {
// The line ending of every sensor message and custom output text: CR LF.
QString Separator();

// Text is true only for "T" or "True" in any letter case ("1" and "Yes" are false); a 32-bit
// integer is true when not 0; any other value converts as the variant itself converts.
bool cBool(const QVariant& value);

// "True" / "False".
QString ToString(bool value);
// Decimal digits, "-" in front of a negative number, no grouping.
QString ToString(int value);
QString ToString(qint64 value);

// The full class name of the exception's actual class, with its module where it has one
// ("PXR_Database.DatabaseException", "std.runtime_error"); empty for no exception.
QString TypeOfException(const std::exception* error);
inline QString TypeOfException(const std::exception& error) {
    return TypeOfException(&error);
}

// Rearranges the fields of `text` between the occurrences of `delimiter` (an empty delimiter:
// every character, a surrogate pair staying whole). The rearrangement depends only on the
// number of fields and is its own inverse, so the same call obscures and restores a text.
// A text whose rearranged fields would not split back into the same fields (a delimiter that
// overlaps itself across a seam, lone surrogates that would pair up) is returned unchanged.
QString ReverseFields_MTC(const QString& text, const QString& delimiter);
} // namespace modGlobals
