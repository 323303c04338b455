#include "records/SqlDateText.h"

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

bool number(QStringView text, qsizetype from, qsizetype digits, int& value) {
    value = 0;
    for (qsizetype i = from; i < from + digits; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    return true;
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
    text = text.trimmed();
    if (text.size() != 10 && text.size() != 19)
        return QDateTime();
    int year, month, day, hour = 0, minute = 0, second = 0;
    if (!number(text, 0, 4, year) || text[4] != u'-' || !number(text, 5, 2, month) || text[7] != u'-' ||
        !number(text, 8, 2, day))
        return QDateTime();
    if (text.size() == 19) {
        if ((text[10] != u' ' && text[10] != u'T') || !number(text, 11, 2, hour) || text[13] != u':' ||
            !number(text, 14, 2, minute) || text[16] != u':' || !number(text, 17, 2, second))
            return QDateTime();
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}

} // namespace SqlDateText
