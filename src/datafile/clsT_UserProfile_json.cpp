/*
 * Turns recipients into JSON and back, in two forms: the schedule alone as text for copying
 * between recipients, and the address, options and schedule as members of a caller's object. Both
 * forms walk ranges of one table of values, with ToJson choosing the JSON type on the way out and
 * Assign the conversion on the way in. The strict reader, ApplyProfile, refuses a missing member,
 * while the lenient one, Import, puts a default in its place. Neither undoes earlier assignments
 * when a later member raises.
 */
#include "datafile/clsT_UserProfile.h"

#include "core/RuntimeException.h"
#include "core/modGlobals_text.h"
#include "datafile/clsT_UserProfile_fields.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace gDataFile {

namespace {

using UserProfileFields::Kind;
using UserProfileFields::Value;

QString MemberName(const Value& value) {
    return QString::fromLatin1(value.member);
}

QJsonValue ToJson(const clsT_UserProfile& p, const Value& value) {
    switch (value.kind) {
    case Kind::Text:
        return p.*value.text;
    case Kind::Flag:
        return p.*value.flag;
    case Kind::Number:
        // Doubles carry integers exactly up to 2^53, far beyond any hour or frequency.
        return double(p.*value.number);
    }
    return {};
}

[[noreturn]] void RaiseWrongType(const Value& value) {
    throw TypeMismatchException(
        QStringLiteral("The member \"%1\" holds a value of the wrong type.").arg(MemberName(value)));
}

// The texts the program writes convert exactly; other JSON types convert as a script would
// read them, and objects and arrays are refused.
bool ToFlag(const QJsonValue& json, const Value& value) {
    switch (json.type()) {
    case QJsonValue::Bool:
        return json.toBool();
    case QJsonValue::Double:
        // Any number but zero is true, so 0.5 sets a flag although ToNumber would cut it to 0.
        return json.toDouble() != 0.0;
    case QJsonValue::String:
        return modGlobals::cBool(json.toString());
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return false;
    default:
        RaiseWrongType(value);
    }
}

// Fractions are cut toward zero: 7.9 gives 7, -7.9 gives -7, and the text " 12.5 " gives 12.
qint64 ToNumber(const QJsonValue& json, const Value& value) {
    double number = 0.0;
    switch (json.type()) {
    case QJsonValue::Double:
        number = json.toDouble();
        break;
    case QJsonValue::Bool:
        return json.toBool() ? 1 : 0;
    case QJsonValue::String: {
        bool ok = false;
        number = json.toString().trimmed().toDouble(&ok);
        // Text that is no number counts as 0, but a readable number beyond the range, such as
        // "1e19", gets past this test and raises below.
        if (!ok)
            return 0;
        break;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return 0;
    default:
        RaiseWrongType(value);
    }
    // Outside this range the conversion to an integer would be undefined.
    if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
        RaiseWrongType(value);
    return qint64(std::trunc(number));
}

QString ToText(const QJsonValue& json, const Value& value) {
    switch (json.type()) {
    case QJsonValue::String:
        return json.toString();
    case QJsonValue::Bool:
        return modGlobals::ToString(json.toBool());
    case QJsonValue::Double:
        // Seventeen significant digits are enough to restore the same double, at the price of
        // texts such as 0.10000000000000001 for 0.1.
        return QString::number(json.toDouble(), 'g', 17);
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QString();
    default:
        RaiseWrongType(value);
    }
}

void Assign(clsT_UserProfile& p, const Value& value, const QJsonValue& json) {
    switch (value.kind) {
    case Kind::Text:
        p.*value.text = ToText(json, value);
        break;
    case Kind::Flag:
        p.*value.flag = ToFlag(json, value);
        break;
    case Kind::Number:
        p.*value.number = ToNumber(json, value);
        break;
    }
}

QJsonValue DefaultOf(const Value& value) {
    switch (value.kind) {
    case Kind::Text:
        return QString();
    case Kind::Flag:
        return false;
    case Kind::Number:
        return 0.0;
    }
    return {};
}

// A blank text is an empty object; any other text must be a JSON object.
QJsonObject ParseObject(const QString& text) {
    // For ApplyProfile a blank text therefore ends in KeyNotFoundException at the first schedule
    // member, not in a parse error.
    if (text.trimmed().isEmpty())
        return {};
    QJsonParseError error;
    // The offset reported on failure counts bytes of the UTF-8 form, so it lies beyond the
    // character position once non-ASCII characters precede it.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw UnsupportedFormatException(QStringLiteral("The text is not valid JSON: %1 at offset %2.")
                                             .arg(error.errorString())
                                             .arg(error.offset));
    // The parser accepts only an object or an array at the top level, so what is not an object
    // here is an array.
    if (!document.isObject())
        throw TypeMismatchException(QStringLiteral("The text is a JSON array, not an object."));
    return document.object();
}

} // namespace

QString clsT_UserProfile::CopyProfile() const {
    QJsonObject json;
    const auto& values = UserProfileFields::Values();
    // Covers table positions 3 to 32, which leaves out the address and the options before them: a
    // pasted schedule never changes who receives the mail.
    for (std::size_t i = 0; i < UserProfileFields::kScheduleValueCount; ++i) {
        const Value& value = values[UserProfileFields::kFirstScheduleValue + i];
        json.insert(MemberName(value), ToJson(*this, value));
    }
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

void clsT_UserProfile::ApplyProfile(const QString& text) {
    const QJsonObject json = ParseObject(text);
    const auto& values = UserProfileFields::Values();
    for (std::size_t i = 0; i < UserProfileFields::kScheduleValueCount; ++i) {
        const Value& value = values[UserProfileFields::kFirstScheduleValue + i];
        const auto member = json.constFind(MemberName(value));
        if (member == json.constEnd())
            throw KeyNotFoundException(MemberName(value));
        // A member of the wrong type raises from here, with the members before it already changed.
        Assign(*this, value, *member);
    }
}

void clsT_UserProfile::Export(QJsonObject& json) const {
    const auto& values = UserProfileFields::Values();
    // Positions 0 to 32 are written, so the last CSV value stays out. Members of the same name are
    // replaced, and others the caller has set remain.
    for (std::size_t i = 0; i < UserProfileFields::kJsonValueCount; ++i)
        json.insert(MemberName(values[i]), ToJson(*this, values[i]));
}

void clsT_UserProfile::Import(const QJsonObject& json) {
    const auto& values = UserProfileFields::Values();
    for (std::size_t i = 0; i < UserProfileFields::kJsonValueCount; ++i) {
        const auto member = json.constFind(MemberName(values[i]));
        // A missing member overwrites the present value with its default instead of keeping it,
        // just as an explicit null does.
        Assign(*this, values[i], member == json.constEnd() ? DefaultOf(values[i]) : *member);
    }
}

} // namespace gDataFile
