#pragma once

// The recipient's values as the selection, the file formats and the checks walk them.

#include "datafile/clsT_UserProfile.h"

#include <array>
#include <cstddef>

namespace gDataFile::UserProfileFields {

using Profile = clsT_UserProfile;

struct Day {
    const char* name; // the flag column, and the prefix of the four window columns
    bool Profile::*flag;
    qint64 Profile::*begin;
    qint64 Profile::*beginMinutes;
    qint64 Profile::*end;
    qint64 Profile::*endMinutes;
    // Column names reach SQL only through these constants.
    PXR_ActiveRecord::ConstantSql flagIsSet;    // "<day> = 1"
    PXR_ActiveRecord::ConstantSql hourInWindow; // "? BETWEEN <day>Begin AND <day>End"
    const char* windowMessage;                  // the validation message of a wrong window
};

// Sunday first; QDate::dayOfWeek() % 7 is the index.
const std::array<Day, 7>& Days();
const Day& DayOf(int qtDayOfWeek);

enum class Kind { Text, Flag, Number };

struct Value {
    const char* member; // JSON member name
    const char* column; // CSV header name
    Kind kind;
    QString Profile::*text;
    bool Profile::*flag;
    qint64 Profile::*number;
};

// The 34 values of a CSV row in file order. The first 33 are the members of the recipient's
// JSON object, and the 30 from the fourth on are the schedule's.
inline constexpr std::size_t kValueCount = 34;
inline constexpr std::size_t kJsonValueCount = 33;
inline constexpr std::size_t kFirstScheduleValue = 3;
inline constexpr std::size_t kScheduleValueCount = 30;
const std::array<Value, kValueCount>& Values();

// Hours are those of a clock: a window is given by whole hours 0 to 23.
inline constexpr qint64 kLastHour = 23;
// A reminder at most once a day; more would never come while an alarm lasts.
inline constexpr qint64 kMaxFrequencyMinutes = 24 * 60;
// The longest address a mail server accepts in a command.
inline constexpr qsizetype kMaxAddressLength = 254;

} // namespace gDataFile::UserProfileFields
