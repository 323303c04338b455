/*
 * Reads and writes numbers as text independently of the locale, and tests whether text fits into
 * XML. Both number readers pass their input through NumberStart, which removes what
 * std::from_chars would refuse, and then through ParseDouble. ReadInteger also runs an integer
 * parse and compares where the two stopped, to choose between the exact and the truncated result.
 */
#include "prefs/TransportText.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {
// The Latin-1 part of the text from its first non-blank character; std::from_chars
// reads this locale-independently. A '+' sign is dropped since from_chars rejects it.
std::string NumberStart(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    // The plus stays when a minus follows, so "+-5" is refused by from_chars and reads as 0, while
    // "+5" becomes "5".
    if (i < text.size() && text.at(i) == u'+' && !(i + 1 < text.size() && text.at(i + 1) == u'-'))
        ++i;
    std::string out;
    out.reserve(static_cast<size_t>(qMin<qsizetype>(text.size() - i, 64)));
    for (; i < text.size(); ++i) {
        // Stopping above 0x7f keeps the narrowing cast lossless. It also ends the number there, so
        // digits of other scripts are not read.
        const char16_t c = text.at(i).unicode();
        if (c > 0x7f)
            break;
        out.push_back(static_cast<char>(c));
    }
    return out;
}

// `end` is where parsing stopped, inside the string that was parsed; it equals the start when no
// number was found.
struct DoubleRead {
    double value = 0.0;
    const char* end = nullptr;
};

DoubleRead ParseDouble(const std::string& s) {
    DoubleRead r;
    const char* first = s.data();
    const char* last = first + s.size();
    auto [ptr, ec] = std::from_chars(first, last, r.value, std::chars_format::general);
    if (ec == std::errc::invalid_argument) {
        r.value = 0.0;
        r.end = first;
    } else if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: keep the sign, go to infinity or zero.
        const bool negative = !s.empty() && s.front() == '-';
        // from_chars leaves the value untouched when out of range, so the exponent's sign decides:
        // "1e-400" gives 0, "1e400" infinity and "-1e400" minus infinity.
        const auto expo = s.find_first_of("eE");
        const bool tiny = expo != std::string::npos && s.find('-', expo) == expo + 1;
        r.value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        if (negative)
            r.value = -r.value;
        r.end = ptr;
    } else {
        r.end = ptr;
    }
    return r;
}
} // namespace

qint64 TransportText::ReadInteger(const QString& text) {
    const std::string s = NumberStart(text);
    const char* first = s.data();
    const char* last = first + s.size();
    qint64 exact = 0;
    const auto [intEnd, intEc] = std::from_chars(first, last, exact);
    // Equal stopping points mean the double parse saw no more than the integer parse. For "12x"
    // both stop at the x and 12 is exact; for "1e3" the integer parse stops at the e, so the
    // double 1000 is used.
    const DoubleRead d = ParseDouble(s);
    // A plain integer (no decimals, no exponent) is taken digit for digit, beyond 2^53 too.
    if (intEc == std::errc() && d.end == intEnd)
        return exact;
    if (d.end == first || std::isnan(d.value))
        return 0;
    const double truncated = std::trunc(d.value);
    // 2^63 is exact as a double but one above the largest qint64, hence >= at the top. -2^63
    // itself fits, hence < at the bottom. Without these bounds the final cast would be undefined,
    // for infinity too.
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    if (truncated >= kLimit)
        return std::numeric_limits<qint64>::max();
    if (truncated < -kLimit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(truncated);
}

bool TransportText::IsWholeInteger(const QString& text) {
    const QString number = text.trimmed();
    qsizetype i = 0;
    if (i < number.size() && (number.at(i) == u'+' || number.at(i) == u'-'))
        ++i;
    // Empty text, blanks alone and a lone sign are no integer.
    if (i == number.size())
        return false;
    // Compared with ASCII digits because QChar::isDigit() would accept other scripts. The size is
    // not checked, so a number beyond 64 bits passes as well.
    for (; i < number.size(); ++i) {
        if (number.at(i) < u'0' || number.at(i) > u'9')
            return false;
    }
    return true;
}

double TransportText::ReadDouble(const QString& text) {
    return ParseDouble(NumberStart(text)).value;
}

QString TransportText::WriteDouble(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

bool TransportText::IsXmlText(const QString& text) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x20) {
            if (c != 0x09 && c != 0x0a && c != 0x0d)
                return false;
        } else if (QChar::isHighSurrogate(c)) {
            // A high surrogate needs its low half right behind it; the pair is then skipped as one
            // character, so the low half is not mistaken for a stray one.
            if (i + 1 >= n || !QChar::isLowSurrogate(text.at(i + 1).unicode()))
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(c) || c == 0xfffe || c == 0xffff) {
            return false;
        }
    }
    return true;
}
