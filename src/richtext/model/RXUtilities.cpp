/*
 * Converts values to and from their XML text, finds word boundaries, hands out ids and readies
 * plain text for a document. Most functions work from their arguments alone. The shared state is
 * the id counter and the flag that initialize sets, which must happen before prepareText is
 * called.
 */
#include "richtext/model/RXUtilities.h"

#include "core/RuntimeException.h"
#include "platform/Clock.h"
#include "richtext/model/XmlElementTree.h"

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStringConverter>
#include <QStyleHints>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace RXUtilities {

namespace {

constexpr qint64 kLastID = 2147483647;

qint64 nextID = 0;
std::atomic<bool> initialized = false;

// The ranges leave out 9 and 13, so tabs and the carriage returns made by prepareText survive. The
// expression is built once, on first use.
const QRegularExpression& controlCharacters() {
    static const QRegularExpression re(QStringLiteral("[\\x{00}-\\x{08}\\x{0A}-\\x{0C}\\x{0E}-\\x{1F}]+"));
    return re;
}

// Clamping before the cast keeps the value within int: "300" gives 255, "-5" gives 0 and "12.9"
// gives 12.
int component(const QString& field) {
    const double value = XmlElementTree::toNumber(field);
    return static_cast<int>(std::clamp(std::trunc(value), 0.0, 255.0));
}

} // namespace

QString booleanToString(bool b) {
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

bool stringToBoolean(const QString& s) {
    return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString colorToString(quint32 c) {
    return QStringLiteral("%1 %2 %3").arg((c >> 16) & 0xFF).arg((c >> 8) & 0xFF).arg(c & 0xFF);
}

quint32 stringToColor(const QString& s, quint32 defaultColor) {
    // Empty fields are kept, so a text with a leading blank also yields the default colour.
    // Reading by value() gives an empty string for a missing field instead of an index out of
    // range.
    const QStringList fields = s.split(QLatin1Char(' '));
    if (fields.value(0).isEmpty())
        return defaultColor;
    const int red = component(fields.value(0));
    const int green = component(fields.value(1));
    const int blue = component(fields.value(2));
    // "255 128 0" becomes 0xFF8000, with the alpha byte 0.
    return (quint32(red) << 16) | (quint32(green) << 8) | quint32(blue);
}

bool isWordDividerAt(const QString& text, qint64 position) {
    return position >= 1 && position <= text.size() && isWordDivider(text.mid(position - 1, 1));
}

bool isWordDivider(const QString& ch) {
    if (ch.isEmpty())
        return false;
    const char16_t code = ch.at(0).unicode();
    // The apostrophe is exempt so that "don't" stays one word.
    if (code == 39)
        return false;
    // ASCII other than letters and digits divides, the underscore included. Codes above 127 do
    // not, so accented letters stay inside their words.
    return code <= 47 || (code >= 58 && code <= 64) || (code >= 91 && code <= 96) ||
           (code >= 123 && code <= 127);
}

// Returns the last position before a divider in the direction walked. In "one two", forward from 1
// meets the blank at 4 and gives 3; backward from 7 gives 5. When the start is itself a divider,
// the result is one step behind it.
qint64 findEndOfWord(const QString& text, qint64 start, bool forward) {
    const qint64 length = text.size();
    const qint64 step = forward ? 1 : -1;
    const qint64 limit = forward ? length : 1;
    // A start outside the text walks from the text's edge, never through the gap.
    const qint64 first = forward ? std::max<qint64>(start, 1) : std::min(start, length);
    for (qint64 p = first; forward ? p <= length : p >= 1; p += step) {
        if (isWordDivider(text.mid(p - 1, 1)))
            return p - step;
    }
    return limit;
}

// Toggling the other kind switches directly: level 1 with subscript gives -1, and a second
// subscript toggle gives 0.
qint64 flipScriptLevel(qint64 level, bool subscript) {
    if (subscript)
        return level < 0 ? 0 : -1;
    return level > 0 ? 0 : 1;
}

qint64 getNewID() {
    // Restarting from 0 makes the next id 1, so 0 is not handed out when the counter wraps.
    if (nextID >= kLastID)
        nextID = 0;
    return ++nextID;
}

// The next id is one above this value.
void setLastID(qint64 id) {
    nextID = id;
}

double getScaledLength(double length, double scale, double resolution) {
    return length * resolution * scale;
}

qint64 roundToNearest(double value) {
    return static_cast<qint64>(std::llround(value));
}

QString getSuffix(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

bool readTextFile(const QString& path, QString& text) {
    // The caller's text is left untouched.
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw RuntimeException(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw RuntimeException(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    // Stateless decoding reports a sequence cut off at the end of the file as an error instead of
    // waiting for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(bytes);
    // One invalid sequence turns the whole file to Latin-1, which has a character for each byte
    // and so cannot fail.
    if (utf8.hasError())
        decoded = QString::fromLatin1(bytes);
    else if (decoded.startsWith(QChar(0xFEFF)))
        decoded.remove(0, 1);
    text = decoded;
    return true;
}

QString shownText(QString text) {
    const auto separator = [](QChar c) {
        return c == QChar(QChar::LineSeparator) || c == QChar(QChar::ParagraphSeparator);
    };
    // Scanned first: most texts hold none, and a shared text stays shared.
    if (std::none_of(text.cbegin(), text.cend(), separator))
        return text;
    std::replace_if(text.begin(), text.end(), separator, QLatin1Char(' '));
    return text;
}

QString prepareText(const QString& text) {
    requireInitialized();
    QString result = text;
    // Pairs go first, or "a\r\nb" would end up with two line ends. Single line feeds must also be
    // converted before the control characters are removed, because that pattern includes them and
    // would join the lines.
    result.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    result.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    // The layout breaks lines only between paragraphs: these would join the words around them.
    result.replace(QChar(QChar::LineSeparator), QLatin1Char('\r'));
    result.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\r'));
    // Every run goes, not only the first: a pasted text must not keep control characters
    // that the document cannot show.
    result.remove(controlCharacters());
    return result;
}

QString toStoredText(const QString& text) {
    return QString::fromLatin1(text.toUtf8().toBase64());
}

QString fromStoredText(const QString& stored) {
    return QString::fromUtf8(QByteArray::fromBase64(stored.toLatin1()));
}

qint64 ticks() {
    return static_cast<qint64>(std::floor(Clock::totalSecondsNow() * 60.0));
}

qint64 getDoubleClickTime() {
    const int ms = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // The factor is 60 ticks over 1000 ms, so 510 ms gives 30.6 and returns 30, in the same unit
    // as ticks().
    return static_cast<qint64>(std::trunc(ms * 0.06));
}

void initialize() {
    initialized = true;
}

void requireInitialized() {
    if (!initialized)
        throw NilObjectException(QStringLiteral("Nil measuring surface"));
}

} // namespace RXUtilities
