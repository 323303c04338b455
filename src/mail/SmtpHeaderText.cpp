#include "mail/SmtpHeaderText.h"

#include "core/modGlobals_checks.h"

namespace {
bool isControl(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7f || (c.unicode() >= 0x80 && c.unicode() < 0xa0);
}

// Plain ASCII stays readable in the header; anything else, and any text that a mail reader
// could take for an encoded word or that would overrun the line limit, is encoded.
bool needsEncoding(const QString& text) {
    constexpr qsizetype kLongestPlainValue = 900;
    if (text.size() > kLongestPlainValue || text.contains(QLatin1String("=?")))
        return true;
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return true;
    }
    return false;
}

bool isUtf8Continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xc0) == 0x80;
}
} // namespace

bool SmtpHeaderText::IsAcceptableAddress(const QString& address) {
    if (address.isEmpty())
        return false;
    for (QChar c : address) {
        if (isControl(c) || c.isSpace() || c == u'<' || c == u'>' || c == u',')
            return false;
    }
    return modGlobals::ValidEmailAdress(address);
}

QString SmtpHeaderText::SingleLine(const QString& text) {
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        line.append(isControl(c) ? QChar(u' ') : c);
    }
    return line;
}

QByteArray SmtpHeaderText::EncodeHeaderValue(const QString& text) {
    const QString line = SingleLine(text);
    if (!needsEncoding(line))
        return line.toLatin1();

    // An encoded word may be 75 characters long; 45 bytes make 60 Base64 characters, which
    // with "=?UTF-8?B?" and "?=" stays within that. Words never split a character.
    constexpr qsizetype kBytesPerWord = 45;
    const QByteArray utf8 = line.toUtf8();
    QByteArray value;
    qsizetype start = 0;
    while (start < utf8.size()) {
        qsizetype end = std::min(start + kBytesPerWord, utf8.size());
        while (end < utf8.size() && end > start && isUtf8Continuation(utf8.at(end)))
            --end;
        if (!value.isEmpty())
            value += "\r\n ";
        value += "=?UTF-8?B?" + utf8.mid(start, end - start).toBase64() + "?=";
        start = end;
    }
    return value;
}
