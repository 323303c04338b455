// The JSON exchange form of the setup.

#include "datafile/SetupJson.h"
#include "datafile/clsT_Setup.h"

#include "core/RuntimeException.h"

#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <functional>
#include <vector>

namespace gDataFile {

namespace {

// Selects the check that Import applies and the conversion that Export applies. Port is a kind of
// its own because its field is an integer, which neither member pointer of ServerMember can
// address; both methods name iEMailPort directly for it.
enum class MemberKind { Boolean, Text, Port, Password };

// Ties a JSON name to the field that holds its value. The kind decides which pointer is set: flag
// for Boolean, text for Text and Password, neither for Port. Export and Import dereference the
// pointer that fits the kind without testing it, so a row whose kind and pointer disagree leads to
// undefined behaviour.
struct ServerMember {
    const char* name;
    MemberKind kind;
    bool clsT_Setup::*flag;
    QString clsT_Setup::*text;
    // Text that reaches a mail header or an SMTP command: no line break allowed.
    bool singleLine;
};

// Members 1 to 10, in the order they are written and required.
const ServerMember kServerMembers[] = {
    {"bEMailAuthenticationRequired", MemberKind::Boolean, &clsT_Setup::bEMailAuthenticationRequired, nullptr,
     false},
    {"bEMailEnabled", MemberKind::Boolean, &clsT_Setup::bEMailEnabled, nullptr, false},
    {"bEMailSecureConnection", MemberKind::Boolean, &clsT_Setup::bEMailSecureConnection, nullptr, false},
    {"bEMailTestMode", MemberKind::Boolean, &clsT_Setup::bEMailTestMode, nullptr, false},
    {"sEMailFromAddress", MemberKind::Text, nullptr, &clsT_Setup::sEMailFromAddress, true},
    {"sEMailPassword", MemberKind::Password, nullptr, &clsT_Setup::sEMailPassword, false},
    {"sEMailSecureConnectionType", MemberKind::Text, nullptr, &clsT_Setup::sEMailSecureConnectionType, true},
    {"sEMailServer", MemberKind::Text, nullptr, &clsT_Setup::sEMailServer, true},
    {"sEMailUserName", MemberKind::Text, nullptr, &clsT_Setup::sEMailUserName, true},
    {"iEMailPort", MemberKind::Port, nullptr, nullptr, false},
};

// Needs no kind, unlike ServerMember, since every template is a text. A row added to the table
// below takes part in both Export and Import without further code.
struct TemplateMember {
    const char* name;
    QString clsT_Setup::*text;
    bool singleLine;
};

// Members 11 to 31; each is optional. The System Failure templates stay with each installation.
const TemplateMember kTemplateMembers[] = {
    {"sAlarmEnterMessage", &clsT_Setup::sAlarmEnterMessage, false},
    {"sAlarmEnterSubject", &clsT_Setup::sAlarmEnterSubject, true},
    {"sAlarmExitMessage", &clsT_Setup::sAlarmExitMessage, false},
    {"sAlarmExitSubject", &clsT_Setup::sAlarmExitSubject, true},
    {"sWarningEnterMessage", &clsT_Setup::sWarningEnterMessage, false},
    {"sWarningEnterSubject", &clsT_Setup::sWarningEnterSubject, true},
    {"sWarningExitMessage", &clsT_Setup::sWarningExitMessage, false},
    {"sWarningExitSubject", &clsT_Setup::sWarningExitSubject, true},
    {"sCautionEnterMessage", &clsT_Setup::sCautionEnterMessage, false},
    {"sCautionEnterSubject", &clsT_Setup::sCautionEnterSubject, true},
    {"sCautionExitMessage", &clsT_Setup::sCautionExitMessage, false},
    {"sCautionExitSubject", &clsT_Setup::sCautionExitSubject, true},
    {"sAlarmStateMessage", &clsT_Setup::sAlarmStateMessage, false},
    {"sAlarmStateSubject", &clsT_Setup::sAlarmStateSubject, true},
    {"sAlarmEnterMessage_Short", &clsT_Setup::sAlarmEnterMessage_Short, false},
    {"sAlarmExitMessage_Short", &clsT_Setup::sAlarmExitMessage_Short, false},
    {"sWarningEnterMessage_Short", &clsT_Setup::sWarningEnterMessage_Short, false},
    {"sWarningExitMessage_Short", &clsT_Setup::sWarningExitMessage_Short, false},
    {"sCautionEnterMessage_Short", &clsT_Setup::sCautionEnterMessage_Short, false},
    {"sCautionExitMessage_Short", &clsT_Setup::sCautionExitMessage_Short, false},
    {"sAlarmStateMessage_Short", &clsT_Setup::sAlarmStateMessage_Short, false},
};

// The largest value of a 16-bit TCP port number. It serves both as the limit in CheckedPort and as
// the number in its message, so the two cannot drift apart.
constexpr qint64 kHighestPort = 65535;

QString Quoted(const char* name) {
    return QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"');
}

// Throws and does not return, so code after a failed check can rely on the value being good. The
// rule is worded as the rest of the sentence, for example: The member "iEMailPort" must be a whole
// number from 0 to 65535.
[[noreturn]] void RaiseBadValue(const char* name, const QString& rule) {
    throw TypeMismatchException(QStringLiteral("The member %1 %2.").arg(Quoted(name), rule));
}

// Returns the text unchanged, neither trimmed nor shortened; an empty text passes. The type is
// tested first because QJsonValue::toString gives a null string for a number, a boolean or null,
// which would then pass for an empty text.
QString CheckedText(const char* name, const QJsonValue& value, bool singleLine) {
    if (!value.isString())
        RaiseBadValue(name, QStringLiteral("must be a text"));
    QString text = value.toString();
    // A lone CR or a lone LF is refused just as the pair is, since either can end a line for some
    // reader of the mail.
    if (singleLine && (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))))
        RaiseBadValue(name, QStringLiteral("must not hold a line break"));
    return text;
}

// Qt hands JSON numbers over as doubles, so wholeness has to be tested here: 25 and 25.0 both give
// 25, while 587.5 differs from its floor 587 and is refused. Both 0 and 65535 are accepted.
qint64 CheckedPort(const char* name, const QJsonValue& value) {
    const double number = value.isDouble() ? value.toDouble() : -1.0;
    // The range is tested on the double, before the cast below, because converting a double that
    // does not fit the integer type is undefined behaviour.
    if (!value.isDouble() || number != std::floor(number) || number < 0 || number > double(kHighestPort))
        RaiseBadValue(name, QStringLiteral("must be a whole number from 0 to %1").arg(kHighestPort));
    return qint64(number);
}

} // namespace

// Walks the two tables and inserts each field under its JSON name. An entry of the same name
// already in the object is replaced and other entries stay. The template members are written even
// when empty, so importing the result overwrites the receiver's templates too.
void clsT_Setup::Export(QJsonObject& json) const {
    for (const ServerMember& member : kServerMembers) {
        const QString name = QLatin1String(member.name);
        switch (member.kind) {
        case MemberKind::Boolean:
            json.insert(name, this->*member.flag);
            break;
        case MemberKind::Text:
            json.insert(name, this->*member.text);
            break;
        case MemberKind::Password:
            // The password leaves in the form made by EncodePassword; Import reverses it with
            // DecodePassword, so the two calls have to change together.
            json.insert(name, SetupJson::EncodePassword(this->*member.text));
            break;
        case MemberKind::Port:
            json.insert(name, iEMailPort);
            break;
        }
    }
    for (const TemplateMember& member : kTemplateMembers)
        json.insert(QLatin1String(member.name), this->*member.text);
}

// Works in two passes: the loops check the values and queue one assignment for each, and the last
// loop runs the queue. If the server members are good but sAlarmEnterSubject holds a line break,
// the exception leaves before the queue starts. Names outside the two tables are ignored. Just the
// fields of this object change; nothing is saved here.
void clsT_Setup::Import(const QJsonObject& json) {
    // Every value is checked before the first field changes: a file with one bad value
    // changes nothing.
    std::vector<std::function<void(clsT_Setup&)>> assignments;
    for (const ServerMember& member : kServerMembers) {
        const auto found = json.constFind(QLatin1String(member.name));
        // A member that is present with the value null does not count as missing. It goes on to
        // the check of its kind and fails there with the type exception.
        if (found == json.constEnd())
            throw KeyNotFoundException(QStringLiteral("The member %1 is missing.").arg(Quoted(member.name)));
        const QJsonValue value = *found;
        switch (member.kind) {
        case MemberKind::Boolean: {
            if (!value.isBool())
                RaiseBadValue(member.name, QStringLiteral("must be true or false"));
            const bool flag = value.toBool();
            // The lambda may keep a reference to the row because the table has static storage; the
            // flag is a local of this pass and has to be copied.
            assignments.push_back([&member, flag](clsT_Setup& s) { s.*member.flag = flag; });
            break;
        }
        case MemberKind::Text: {
            QString text = CheckedText(member.name, value, member.singleLine);
            assignments.push_back([&member, text](clsT_Setup& s) { s.*member.text = text; });
            break;
        }
        case MemberKind::Password: {
            // The encoded text is checked for being a text, without the line break rule. An empty
            // optional means that decoding failed, which keeps that case apart from a password
            // that is itself empty.
            const std::optional<QString> password =
                SetupJson::DecodePassword(CheckedText(member.name, value, false));
            if (!password)
                RaiseBadValue(member.name, QStringLiteral("is not in the password form"));
            assignments.push_back([&member, plain = *password](clsT_Setup& s) { s.*member.text = plain; });
            break;
        }
        case MemberKind::Port: {
            const qint64 port = CheckedPort(member.name, value);
            assignments.push_back([port](clsT_Setup& s) { s.iEMailPort = port; });
            break;
        }
        }
    }
    for (const TemplateMember& member : kTemplateMembers) {
        const auto found = json.constFind(QLatin1String(member.name));
        // Absent and empty differ: a missing template is skipped, whereas one given as "" is
        // queued and clears the field.
        if (found == json.constEnd())
            continue; // the template keeps its current text
        QString text = CheckedText(member.name, *found, member.singleLine);
        assignments.push_back([&member, text](clsT_Setup& s) { s.*member.text = text; });
    }
    // No check may move into this loop: an exception raised here would leave the setup half
    // changed.
    for (const auto& assign : assignments)
        assign(*this);
}

} // namespace gDataFile
