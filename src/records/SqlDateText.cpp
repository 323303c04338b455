#include "records/SqlDateText.h"

#include "core/LocalTime.h"

namespace {

void put(char16_t*& out, int value, int digits) {
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = char16_t(u'0' + value % 10);
        value /= 10;
    }
    out += digits;
}

QString format(const QDateTime& moment, bool withTime) {
    const QDateTime local = moment.timeSpec() == Qt::LocalTime ? moment : moment.toLocalTime();
    const QDate date = local.date();
    if (date.year() < 1 || date.year() > 9999)
        return QString();
    QString text(withTime ? 19 : 10, Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    put(out, date.year(), 4);
    *out++ = u'-';
    put(out, date.month(), 2);
    *out++ = u'-';
    put(out, date.day(), 2);
    if (withTime) {
        const QTime time = local.time();
        *out++ = u' ';
        put(out, time.hour(), 2);
        *out++ = u':';
        put(out, time.minute(), 2);
        *out++ = u':';
        put(out, time.second(), 2);
    }
    return text;
}

// Characters are compared as code units, so this serves UTF-16 units and single bytes alike.
template <class Char> bool number(const Char* text, int digits, int& value) {
    value = 0;
    for (int i = 0; i < digits; ++i) {
        const Char c = text[i];
        if (c < Char('0') || c > Char('9'))
            return false;
        value = value * 10 + int(c - Char('0'));
    }
    return true;
}

// The local moment of a wall time. Where the zone skips that wall time, the offset in
// force the day before applies, so the text still names a moment instead of none. `shifted`
// tells that the moment's wall time is not the one given.
QDateTime localMoment(QDate date, QTime time, bool& shifted) {
    QDateTime moment(date, time);
    shifted = false;
    if (moment.isValid())
        return moment;
    shifted = true;
    return LocalTime::SkippedMoment(date, time);
}

// `text` is already trimmed; its length alone tells the two forms apart.
template <class Char> SqlDateText::Reading parseTrimmed(const Char* text, qsizetype size, bool trimmed) {
    SqlDateText::Reading reading;
    if (size != 10 && size != 19)
        return reading;
    int year, month, day, hour = 0, minute = 0, second = 0;
    if (!number(text, 4, year) || text[4] != Char('-') || !number(text + 5, 2, month) ||
        text[7] != Char('-') || !number(text + 8, 2, day))
        return reading;
    if (size == 19) {
        if ((text[10] != Char(' ') && text[10] != Char('T')) || !number(text + 11, 2, hour) ||
            text[13] != Char(':') || !number(text + 14, 2, minute) || text[16] != Char(':') ||
            !number(text + 17, 2, second))
            return reading;
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return reading;
    bool shifted = false;
    reading.moment = localMoment(date, time, shifted);
    if (!reading.moment.isValid())
        return reading;
    reading.sameAsDateTimeText = !trimmed && !shifted && size == 19 && text[10] == Char(' ');
    reading.sameAsDateText = !trimmed && size == 10 && (!shifted || reading.moment.date() == date);
    return reading;
}

// The blanks QChar::isSpace() finds among ASCII characters.
bool isAsciiBlank(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

namespace SqlDateText {

QString DateText(const QDateTime& moment) {
    return format(moment, false);
}

QString DateTimeText(const QDateTime& moment) {
    return format(moment, true);
}

QDateTime Parse(QStringView text) {
    const QStringView trimmed = text.trimmed();
    return parseTrimmed(reinterpret_cast<const char16_t*>(trimmed.utf16()), trimmed.size(),
                        trimmed.size() != text.size())
        .moment;
}

QDateTime ParseUtf8(QByteArrayView text) {
    return ReadUtf8(text).moment;
}

Reading ReadUtf8(QByteArrayView text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    qsizetype begin = 0, end = text.size();
    while (begin < end && isAsciiBlank(bytes[begin]))
        ++begin;
    while (end > begin && isAsciiBlank(bytes[end - 1]))
        --end;
    // A byte beyond ASCII inside the text fails the digit and separator tests, as its
    // character would; only at either end could it be a blank that Parse trims, so those
    // texts are decoded and trimmed as Parse does.
    if (begin < end && (bytes[begin] >= 0x80 || bytes[end - 1] >= 0x80)) {
        const QString decoded = QString::fromUtf8(text);
        const QStringView trimmed = QStringView(decoded).trimmed();
        return parseTrimmed(reinterpret_cast<const char16_t*>(trimmed.utf16()), trimmed.size(), true);
    }
    return parseTrimmed(bytes + begin, end - begin, begin != 0 || end != text.size());
}

} // namespace SqlDateText
