/*
 * Tests the values of an imported recipient and words the first problem found as a sentence for
 * the user; an empty text means there is none. ValueProblem looks at the address and then hands
 * over to NumberProblem, which can also be called alone. Both reach the values through the member
 * pointers in the UserProfileFields table, which also supplies the CSV or JSON name for the
 * message.
 */
#include "datafile/RecipientImportCheck.h"

#include "core/modGlobals_checks.h"
#include "datafile/clsT_UserProfile_fields.h"

namespace gDataFile::RecipientImportCheck {

namespace {

using UserProfileFields::Kind;
using UserProfileFields::Value;

QString NameOf(const Value& value, Naming naming) {
    return QString::fromLatin1(naming == Naming::CsvColumn ? value.column : value.member);
}

QString AddressProblem(const QString& address) {
    // The address check admits no control character, but a line break in an address could
    // end a mail header, so it gets a message of its own.
    if (address.contains(QLatin1Char('\r')) || address.contains(QLatin1Char('\n')))
        return QStringLiteral("holds a line break");
    if (address.size() > UserProfileFields::kMaxAddressLength)
        return QStringLiteral("is longer than %1 characters").arg(UserProfileFields::kMaxAddressLength);
    if (!modGlobals::ValidEmailAdress(address))
        return QStringLiteral("is not a valid e-mail address");
    return {};
}

} // namespace

QString ValueProblem(const clsT_UserProfile& recipient, Naming naming) {
    const auto& values = UserProfileFields::Values();
    // Relies on the address being the first entry of the table. With another order, the address
    // rules would be applied to a different value.
    const Value& address = values[0];
    const QString addressProblem = AddressProblem(recipient.*address.text);
    if (!addressProblem.isEmpty())
        return QStringLiteral("\"%1\" %2.").arg(NameOf(address, naming), addressProblem);
    return NumberProblem(recipient, naming);
}

QString NumberProblem(const clsT_UserProfile& recipient, Naming naming) {
    for (const Value& value : UserProfileFields::Values()) {
        if (value.kind != Kind::Number)
            continue;
        const qint64 number = recipient.*value.number;
        // The frequency is recognised by its member pointer, and any other number is taken for an
        // hour. A new number with a different range therefore needs a branch of its own: 24 is a
        // fine frequency but is refused as an hour.
        if (value.number == &clsT_UserProfile::iAlarmStatusFrequency) {
            if (number < 0 || number > UserProfileFields::kMaxFrequencyMinutes)
                return QStringLiteral("\"%1\" must be a number of minutes from 0 to %2.")
                    .arg(NameOf(value, naming))
                    .arg(UserProfileFields::kMaxFrequencyMinutes);
        } else if (number < 0 || number > UserProfileFields::kLastHour) {
            return QStringLiteral("\"%1\" must be a whole hour from 0 to %2.")
                .arg(NameOf(value, naming))
                .arg(UserProfileFields::kLastHour);
        }
    }
    return {};
}

QString TooLargeProblem() {
    return QStringLiteral("The file is larger than %1 MB and was not read.")
        .arg(kMaxImportBytes / (1024 * 1024));
}

} // namespace gDataFile::RecipientImportCheck
