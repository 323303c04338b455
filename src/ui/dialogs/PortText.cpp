/*
 * Turns the text of a port field into a 16-bit port or a message box. AcceptPort first has
 * IsNumber judge the whole text, then lets ReadPort convert it and Check place the value in the
 * range. The order matters, since ReadPort alone stops quietly at the first character it cannot
 * use. The caller's port is written only after all three have passed.
 */
#include "ui/dialogs/PortText.h"

#include "core/modGlobals_dialogs.h"

#include <limits>

namespace {
bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}
bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

qint64 PortText::ReadPort(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(text.at(i)))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // The fraction only cuts off: truncation toward zero keeps the whole digits as they are.
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    bool saturated = false;
    for (; i < n && isAsciiDigit(text.at(i)); ++i) {
        const int digit = text.at(i).unicode() - u'0';
        // Tests before multiplying, as signed overflow is undefined. The largest value is
        // 9223372036854775807: after 922337203685477580 a 7 still fits, because (kMax - 7) / 10 is
        // that same number, while an 8 gives a bound one lower and saturates.
        if (saturated || value > (kMax - digit) / 10) {
            saturated = true;
            continue;
        }
        value = value * 10 + digit;
    }
    if (saturated)
        return negative ? std::numeric_limits<qint64>::min() : kMax;
    return negative ? -value : value;
}

bool PortText::IsNumber(const QString& text) {
    qsizetype i = 0;
    qsizetype n = text.size();
    while (i < n && isBlank(text.at(i)))
        ++i;
    while (n > i && isBlank(text.at(n - 1)))
        --n;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    for (; i < n && isAsciiDigit(text.at(i)); ++i)
        ++digits;
    // Requires a digit, so a lone sign fails, and no leftover, so "10 25" fails at its inner
    // blank.
    return digits > 0 && i == n;
}

PortText::Verdict PortText::Check(qint64 port) {
    // Zero and negative numbers land here too, so "-5" gets the reserved explanation.
    if (port < kLowestPort)
        return Verdict::Reserved;
    if (port > kHighestPort)
        return Verdict::AboveRange;
    return Verdict::Accepted;
}

QString PortText::InvalidPort() {
    return QStringLiteral("Invalid Port");
}

QString PortText::ReservedExplanation() {
    return QStringLiteral("Ports 0-1024 are reserved.  ") + RangeExplanation();
}

QString PortText::RangeExplanation() {
    return QStringLiteral("Valid range is %1-%2.").arg(kLowestPort).arg(kHighestPort);
}

QString PortText::NoNumberExplanation() {
    return QStringLiteral("The port must be a number.  ") + RangeExplanation();
}

bool PortText::AcceptPort(const QString& text, quint16& port) {
    // Read up to its first letter, "8x0" would be refused as a reserved port, and "1025x0" or
    // "1025.5" taken as 1025.
    if (!IsNumber(text)) {
        modGlobals::MessageBox(InvalidPort(), NoNumberExplanation());
        return false;
    }
    const qint64 value = ReadPort(text);
    switch (Check(value)) {
    case Verdict::Reserved:
        modGlobals::MessageBox(InvalidPort(), ReservedExplanation());
        return false;
    case Verdict::AboveRange:
        modGlobals::MessageBox(InvalidPort(), RangeExplanation());
        return false;
    case Verdict::Accepted:
        break;
    }
    // Check has limited the value to 1025-65535, so the narrowing loses nothing.
    port = static_cast<quint16>(value);
    return true;
}
