/*
 * Turns a recipient into a compact JSON object and back, and judges schedule texts before they are
 * applied. Both ways in parse the text with ParseObject, compare member types with the
 * UserProfileFields table, load a throwaway recipient and let RecipientImportCheck test the
 * ranges. ImportText reports a problem by throwing, ScheduleTextProblem by returning the message.
 */
#include "datafile/RecipientJSON.h"

#include "datafile/RecipientImportCheck.h"
#include "datafile/clsT_UserProfile.h"
#include "datafile/clsT_UserProfile_fields.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace gDataFile::RecipientJSON {

namespace {

using UserProfileFields::Kind;
using UserProfileFields::Value;

bool HasType(const QJsonValue& json, Kind kind) {
    switch (kind) {
    case Kind::Text:
        return json.isString();
    case Kind::Flag:
        return json.isBool();
    case Kind::Number: {
        if (!json.isDouble())
            return false;
        // JSON has no integer type of its own, so 7.0 passes as whole and 7.5 does not. The bound
        // stays a little below 2^63, so an accepted number fits a qint64.
        const double number = json.toDouble();
        return number == std::trunc(number) && std::fabs(number) < 9.2e18;
    }
    }
    return false;
}

QString TypeName(Kind kind) {
    switch (kind) {
    case Kind::Text:
        return QStringLiteral("a text");
    case Kind::Flag:
        return QStringLiteral("true or false");
    case Kind::Number:
        return QStringLiteral("a whole number");
    }
    return {};
}

QJsonObject ParseObject(const QString& text) {
    // Tested before the text is converted and parsed, so an oversized one costs neither step.
    if (text.size() > RecipientImportCheck::kMaxImportBytes)
        throw RecipientImportException(RecipientImportCheck::TooLargeProblem());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // An array is valid JSON too, but has no named members, so it gets the same refusal as a
    // broken text.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw RecipientImportException(QStringLiteral("The text is not a JSON object."));
    return document.object();
}

} // namespace

QString ExportText(const clsT_UserProfile& recipient) {
    QJsonObject json;
    recipient.Export(json);
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

void ImportText(const QString& text, clsT_UserProfile& recipient) {
    const QJsonObject json = ParseObject(text);
    const auto& values = UserProfileFields::Values();
    // Only members that are present are tested for their type; an absent one is accepted here,
    // whereas ScheduleTextProblem refuses it.
    for (std::size_t i = 0; i < UserProfileFields::kJsonValueCount; ++i) {
        const auto member = json.constFind(QString::fromLatin1(values[i].member));
        if (member != json.constEnd() && !HasType(*member, values[i].kind)) {
            throw RecipientImportException(
                QStringLiteral("\"%1\" must be %2.")
                    .arg(QString::fromLatin1(values[i].member), TypeName(values[i].kind)));
        }
    }
    // Checked on a copy, so a refused text leaves the recipient as it was.
    clsT_UserProfile trial;
    trial.Import(json);
    const QString problem =
        RecipientImportCheck::ValueProblem(trial, RecipientImportCheck::Naming::JsonMember);
    if (!problem.isEmpty())
        throw RecipientImportException(problem);
    // Reached only after the types and the trial's values have passed, so this second import of
    // the same object is the first change to the caller's recipient.
    recipient.Import(json);
}

QString ScheduleTextProblem(const QString& text) {
    QJsonObject json;
    try {
        json = ParseObject(text);
    } catch (const RecipientImportException& error) {
        // The parse error becomes the return value, so the caller has one way to learn of any
        // problem found here.
        return error.Message();
    }
    const auto& values = UserProfileFields::Values();
    for (std::size_t i = 0; i < UserProfileFields::kScheduleValueCount; ++i) {
        // The schedule values are one unbroken run in the table, starting at kFirstScheduleValue.
        // An entry placed within that run becomes a required member.
        const Value& value = values[UserProfileFields::kFirstScheduleValue + i];
        const QString name = QString::fromLatin1(value.member);
        const auto member = json.constFind(name);
        if (member == json.constEnd())
            return QStringLiteral("\"%1\" is missing.").arg(name);
        if (!HasType(*member, value.kind))
            return QStringLiteral("\"%1\" must be %2.").arg(name, TypeName(value.kind));
    }
    clsT_UserProfile trial;
    // Ranges can be tested only on converted values, so the text is applied to a throwaway
    // recipient. The loop above comes first because it ensures each member is there and of its
    // type.
    trial.ApplyProfile(text);
    return RecipientImportCheck::NumberProblem(trial, RecipientImportCheck::Naming::JsonMember);
}

} // namespace gDataFile::RecipientJSON
