#include "core/modGlobals_text.h"

#include "core/RuntimeException.h"
#include "platform/TypeNames.h"

#include <QVariant>

#include <algorithm>
#include <typeinfo>

QString modGlobals::Separator() {
    return QStringLiteral("\r\n");
}

bool modGlobals::cBool(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString text = value.toString();
        return text.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0 ||
               text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    }
    case QMetaType::Int:
        return value.toInt() != 0;
    default:
        return value.toBool();
    }
}

QString modGlobals::ToString(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString modGlobals::ToString(int value) {
    return QString::number(value);
}

QString modGlobals::ToString(qint64 value) {
    return QString::number(value);
}

QString modGlobals::TypeOfException(const std::exception* error) {
    if (!error)
        return {};
    if (const auto* runtime = dynamic_cast<const RuntimeException*>(error))
        return runtime->className();
    // Other classes are named the way the program's own ones are: module and class joined by ".".
    return TypeNames::demangled(typeid(*error)).replace(QLatin1String("::"), QLatin1String("."));
}

namespace {
QStringList fieldsOf(const QString& text, const QString& delimiter) {
    return text.split(delimiter, Qt::KeepEmptyParts);
}

// Reversal: fixed by the number of fields alone, and undone by itself.
QStringList rearranged(QStringList fields) {
    std::reverse(fields.begin(), fields.end());
    return fields;
}

// Where the whole character that starts at `at` ends.
qsizetype characterEnd(const QString& text, qsizetype at) {
    const bool pair =
        text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate();
    return at + (pair ? 2 : 1);
}

qsizetype characterCount(const QString& text) {
    qsizetype count = 0;
    for (qsizetype at = 0; at < text.size(); at = characterEnd(text, at))
        ++count;
    return count;
}

// The empty delimiter's reversal, done in one string of the text's size: a list of one-character
// strings costs some sixty bytes for every character, and a long password would take a
// gigabyte. The same rule as for fields: the text stays as it is when its reversal would read
// back as other characters (a lone low and a lone high surrogate meeting as a pair).
QString reversedCharacters(const QString& text) {
    QString result(text.size(), Qt::Uninitialized);
    QChar* to = result.data() + text.size();
    qsizetype count = 0;
    for (qsizetype at = 0; at < text.size(); ++count) {
        const qsizetype end = characterEnd(text, at);
        to -= end - at;
        std::copy(text.constData() + at, text.constData() + end, to);
        at = end;
    }
    if (count < 2 || characterCount(result) != count)
        return text;
    return result;
}
} // namespace

QString modGlobals::ReverseFields_MTC(const QString& text, const QString& delimiter) {
    if (delimiter.isEmpty())
        return reversedCharacters(text);
    const QStringList fields = fieldsOf(text, delimiter);
    if (fields.size() < 2)
        return text;
    const QStringList moved = rearranged(fields);
    const QString result = moved.join(delimiter);
    // Joined again, fields can make new delimiters or characters at their seams: "abaab" at
    // "aba" reverses to "ababa", which splits as "" and "ba"; a lone low and a lone high
    // surrogate reversed become one pair. Such a result would not read back as the fields it
    // was built from, so a second call could not undo the first; the text stays as it is then.
    // When the result does read back, the second call finds exactly the moved fields and
    // rebuilds the input, so the routine stays its own inverse for every text.
    if (fieldsOf(result, delimiter) != moved)
        return text;
    return result;
}
