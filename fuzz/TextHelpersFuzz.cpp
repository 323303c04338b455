#include "FuzzTargets.h"

#include "core/PXR_DateExtends.h"
#include "core/modGlobals_checks.h"
#include "core/modGlobals_text.h"
#include "core/modGlobals_time.h"
#include "records/SqlDateText.h"
#include "strings/mStrings.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Splits one input into the values the helpers take. Layout: a flags byte, eight bytes of
// a number, then UTF-8 text; a zero byte in the text separates a delimiter (before it)
// from the text proper.
struct Input {
    std::uint8_t flags = 0;
    double number = 0.0;
    std::int64_t integer = 0;
    QByteArray bytes;
    QString delimiter;
    QString text;
};

Input split(const std::uint8_t* data, std::size_t size) {
    Input in;
    if (size > 0)
        in.flags = data[0];
    if (size >= 9) {
        std::memcpy(&in.number, data + 1, sizeof in.number);
        std::memcpy(&in.integer, data + 1, sizeof in.integer);
    }
    const std::size_t skip = std::min<std::size_t>(size, 9);
    in.bytes = QByteArray(reinterpret_cast<const char*>(data + skip), qsizetype(size - skip));
    const qsizetype zero = in.bytes.indexOf('\0');
    if (zero >= 0 && zero <= 8) {
        in.delimiter = QString::fromUtf8(in.bytes.first(zero));
        in.text = QString::fromUtf8(in.bytes.sliced(zero + 1));
    } else {
        in.text = QString::fromUtf8(in.bytes);
    }
    return in;
}

QString sortedUnits(QString text) {
    std::sort(text.begin(), text.end());
    return text;
}

// The password of the exported e-mail settings goes through the reordering with the empty
// delimiter and comes back through it again. The text is valid UTF-8 here, as every text
// a user can type is; a lone surrogate is no character to keep whole.
void checkReverseFields(const QString& text, const QString& delimiter) {
    const QString once = modGlobals::ReverseFields_MTC(text, delimiter);
    FUZZ_CHECK(once.size() == text.size());
    FUZZ_CHECK(sortedUnits(once) == sortedUnits(text));
    if (!delimiter.isEmpty() && !text.contains(delimiter))
        FUZZ_CHECK(once == text);
    // Whatever the delimiter, even one that overlaps itself ("aa" in "baaa"), reordering
    // twice gives the text back.
    const QString twice = modGlobals::ReverseFields_MTC(once, delimiter);
    if (twice != text)
        FuzzFail("reordering twice gives the text back", qPrintable(text));
    // Only a delimiter of one character can never be made or unmade at a seam.
    if (delimiter.size() == 1)
        FUZZ_CHECK(once.count(delimiter) == text.count(delimiter));
}

bool isLocalPartCharacter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u'+' || c == u'-';
}

bool isLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Every accepted address must have the documented form, whatever the pattern says.
void checkEmail(const QString& text) {
    if (!modGlobals::ValidEmailAdress(text))
        return;
    FUZZ_CHECK(text.count(u'@') == 1);
    const QString local = text.section(u'@', 0, 0);
    const QString domain = text.section(u'@', 1);
    FUZZ_CHECK(!local.isEmpty());
    for (const QString& part : local.split(u'.')) {
        FUZZ_CHECK(!part.isEmpty());
        FUZZ_CHECK(std::all_of(part.begin(), part.end(), isLocalPartCharacter));
    }
    const QStringList labels = domain.split(u'.');
    FUZZ_CHECK(labels.size() >= 2);
    for (const QString& label : labels) {
        FUZZ_CHECK(!label.isEmpty());
        FUZZ_CHECK(std::all_of(label.begin(), label.end(),
                               [](QChar c) { return isLocalPartCharacter(c) && c != u'_' && c != u'+'; }));
    }
    const QString last = labels.last();
    FUZZ_CHECK(last.size() >= 2 && last.size() <= 63);
    FUZZ_CHECK(std::all_of(last.begin(), last.end(), isLetter));
    // Nothing may follow an address, a line break least of all: it would end a mail header.
    FUZZ_CHECK(!modGlobals::ValidEmailAdress(text + QLatin1Char('\n')));
    FUZZ_CHECK(!modGlobals::ValidEmailAdress(text + QLatin1String("\r\n")));
}

// The duration text must read back as the whole seconds it shows.
void checkDuration(double seconds, bool showSeconds) {
    const QString text = modGlobals::GetFormatSeconds(seconds, showSeconds);
    if (!std::isfinite(seconds) || seconds < -60.0) {
        FUZZ_CHECK(text == mStrings::error());
        return;
    }
    if (seconds < 60.0) {
        static const QRegularExpression underAMinute(QStringLiteral(R"(\A-?\d\ds\z)"));
        if (!underAMinute.match(text).hasMatch())
            return FuzzFail("a duration under a minute shows as signed seconds", qPrintable(text));
        FUZZ_CHECK(text.chopped(1).toDouble() == std::trunc(seconds));
        return;
    }
    static const QRegularExpression longer(
        QStringLiteral(R"(\A(?:(\d{2,})d )?(?:(\d\d)h )?(\d\d)m(?: (\d\d)s)?\z)"));
    const QRegularExpressionMatch match = longer.match(text);
    if (!match.hasMatch())
        return FuzzFail("a duration of a minute or more shows as days, hours, minutes", qPrintable(text));
    FUZZ_CHECK(match.hasCaptured(4) == showSeconds);
    FUZZ_CHECK(match.hasCaptured(1) == (seconds >= 86400.0));
    const double minutes = match.captured(3).toDouble();
    const double hours = match.captured(2).toDouble();
    FUZZ_CHECK(minutes < 60 && hours < 24);
    // Beyond 2^53 seconds a double no longer holds every whole second.
    if (seconds < 9.0e15) {
        const double shown = match.captured(1).toDouble() * 86400.0 + hours * 3600.0 + minutes * 60.0 +
                             match.captured(4).toDouble();
        const double expected =
            std::trunc(seconds) - (showSeconds ? 0.0 : std::fmod(std::trunc(seconds), 60.0));
        if (shown != expected)
            FuzzFail("a duration text reads back as its whole seconds", qPrintable(text));
    }
}

// The data file's date texts: the decoded and the raw-byte parser must agree, and a parsed
// moment must write out as a text that parses back to it.
void checkDateText(const QByteArray& bytes) {
    const QDateTime fromText = SqlDateText::Parse(QString::fromUtf8(bytes));
    const QDateTime fromBytes = SqlDateText::ParseUtf8(bytes);
    FUZZ_CHECK(fromText.isValid() == fromBytes.isValid());
    if (!fromText.isValid())
        return;
    FUZZ_CHECK(fromText == fromBytes);
    FUZZ_CHECK(SqlDateText::Parse(SqlDateText::DateTimeText(fromText)) == fromText);
    const QDateTime day = SqlDateText::Parse(SqlDateText::DateText(fromText));
    FUZZ_CHECK(day.isValid() && day.date() == fromText.date());
}

void checkDateSteps(const QDateTime& date, qint64 count) {
    const QDateTime later = PXR_DateExtends::AddDays(date, count);
    FUZZ_CHECK(later.isValid());
    FUZZ_CHECK(date.date().daysTo(later.date()) == count);
    FUZZ_CHECK(date.date().daysTo(PXR_DateExtends::GetNextDay(date).date()) == 1);
    FUZZ_CHECK(date.date().daysTo(PXR_DateExtends::GetPreviousDay(date).date()) == -1);
    FUZZ_CHECK(PXR_DateExtends::AddWeek(date) == PXR_DateExtends::AddDays(date, 6));
    FUZZ_CHECK(PXR_DateExtends::MonthNameAbbrevaited(date).size() == 3);
}

void checkDaysInMonth(std::int64_t month, std::int64_t year) {
    const int days = PXR_DateExtends::GetDaysInMonth(month, year);
    if (month < 1 || month > 12)
        FUZZ_CHECK(days == 0);
    else
        FUZZ_CHECK(days >= 28 && days <= 31);
}

} // namespace

void FuzzTargets::TextHelpers(const std::uint8_t* data, std::size_t size) {
    const Input in = split(data, size);
    checkReverseFields(in.text, in.delimiter);
    checkReverseFields(in.text, QString());
    checkEmail(in.text);
    checkDuration(in.number, in.flags & 1);
    checkDateText(in.bytes);
    checkDaysInMonth(in.flags % 16 - 1, in.integer);

    const QDateTime date = SqlDateText::Parse(in.text);
    if (date.isValid() && date.date().year() > 1 && date.date().year() < 9999)
        checkDateSteps(date, std::int8_t(in.flags) / 8);
}
