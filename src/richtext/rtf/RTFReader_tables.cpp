// The header's preamble, font table and colour table, and the lookups built on them.
#include "richtext/rtf/RTFReader.h"
#include "richtext/rtf/RTFTokenScanner.h"

namespace {

using RTFTokenScanner::isDigit;
using RTFTokenScanner::isLetter;

constexpr qint64 kSymbolFont = 2147483647;
constexpr qint64 kSymbolCharacterSet = 77;

QList<QByteArrayView> splitAtSemicolons(QByteArrayView text) {
    QList<QByteArrayView> entries;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ';') {
            entries.append(text.sliced(start, i - start));
            start = i + 1;
        }
    }
    return entries;
}

QByteArrayView trimmed(QByteArrayView text) {
    return text.trimmed();
}

// The text with the first occurrence of `word` (exact case) taken out, trimmed.
QByteArray withoutFirst(const QByteArray& text, const char* word) {
    QByteArray rest = text;
    const qsizetype at = rest.indexOf(word);
    if (at >= 0)
        rest.remove(at, qsizetype(qstrlen(word)));
    return rest.trimmed();
}

// The number after the leftmost `\<word>` (any case) that has a number; false when none.
bool numberAfter(QByteArrayView entry, QByteArrayView word, qint64& value) {
    for (qsizetype at = RTFTokenScanner::find(entry, word); at >= 0;
         at = RTFTokenScanner::find(entry, word, at + 1)) {
        qsizetype i = at + word.size();
        const qsizetype start = i;
        if (i < entry.size() && entry[i] == '-')
            ++i;
        if (i < entry.size() && isDigit(entry[i])) {
            value = RTFUtilities::leadingNumber(entry.sliced(start));
            return true;
        }
    }
    return false;
}

// The entry without its control words (with their numbers and one blank), "\*" prefixes,
// braces and semicolons, trimmed.
QByteArray fontName(QByteArrayView entry) {
    QByteArray name;
    name.reserve(entry.size());
    const qsizetype n = entry.size();
    for (qsizetype i = 0; i < n;) {
        const char c = entry[i];
        if (c == '{' || c == '}' || c == ';') {
            ++i;
            continue;
        }
        if (c == '\\') {
            qsizetype letters = -1;
            if (i + 3 < n && entry[i + 1] == '*' && entry[i + 2] == '\\' && isLetter(entry[i + 3]))
                letters = i + 3;
            else if (i + 1 < n && isLetter(entry[i + 1]))
                letters = i + 1;
            if (letters >= 0) {
                qsizetype k = letters;
                while (k < n && isLetter(entry[k]))
                    ++k;
                const auto numberPart = [&](qsizetype p) {
                    return p < n && (isDigit(entry[p]) || entry[p] == '.');
                };
                if (k < n && entry[k] == '-' && numberPart(k + 1))
                    ++k;
                while (numberPart(k))
                    ++k;
                if (k < n && entry[k] == ' ')
                    ++k;
                i = k;
                continue;
            }
        }
        name += c;
        ++i;
    }
    return name.trimmed();
}

// The colour of an entry: "\redR\greenG\blueB" adjacent, any case; false when absent.
bool colorOf(QByteArrayView entry, RTFColor& color) {
    const auto digitsAt = [&](qsizetype at, qsizetype& end) {
        end = at;
        while (end < entry.size() && isDigit(entry[end]))
            ++end;
        return end > at;
    };
    for (qsizetype at = RTFTokenScanner::find(entry, "\\red"); at >= 0;
         at = RTFTokenScanner::find(entry, "\\red", at + 1)) {
        qsizetype redEnd = 0;
        qsizetype greenEnd = 0;
        qsizetype blueEnd = 0;
        if (!digitsAt(at + 4, redEnd) || !RTFTokenScanner::matchesAt(entry, redEnd, "\\green") ||
            !digitsAt(redEnd + 6, greenEnd) || !RTFTokenScanner::matchesAt(entry, greenEnd, "\\blue") ||
            !digitsAt(greenEnd + 5, blueEnd))
            continue;
        // Components past 255 are 255.
        const auto component = [&](qsizetype from) {
            return int(qMin<qint64>(255, RTFUtilities::leadingNumber(entry.sliced(from))));
        };
        color = RTFUtilities::makeColor(component(at + 4), component(redEnd + 6), component(greenEnd + 5));
        return true;
    }
    return false;
}

} // namespace

void RTFReader::parsePreamble(const QByteArray& text) {
    RTFTokenScanner::Token token;
    for (qsizetype pos = 0; RTFTokenScanner::next(text, pos, false, token); pos = token.end) {
        if (token.kind != RTFTokenScanner::Kind::ControlWord)
            continue;
        QByteArray command;
        QByteArray parameter;
        parseCommand(text.mid(token.start, token.end - token.start), command, parameter);
        const QByteArray word = command.toLower();
        if (word == "\\uc")
            currentStyleAttributes->unicodeSkipCount = RTFUtilities::leadingNumber(parameter);
        else if (word == "\\ansi")
            encoding = 0;
        else if (word == "\\ansicpg")
            codePage = RTFUtilities::leadingNumber(parameter);
        else if (word == "\\mac")
            encoding = 1;
        else if (word == "\\pc")
            encoding = 2;
    }
}

void RTFReader::parseFonts(const QByteArray& text) {
    auto symbol = std::make_shared<RTFFont>();
    symbol->font = QByteArrayLiteral("Symbol");
    symbol->characterSet = kSymbolCharacterSet;
    fonts[kSymbolFont] = symbol;
    const QByteArray rest = withoutFirst(text, "\\fonttbl");
    for (const QByteArrayView rawEntry : splitAtSemicolons(rest)) {
        const QByteArrayView entry = trimmed(rawEntry);
        if (entry.isEmpty())
            continue;
        qint64 number = 0;
        if (!numberAfter(entry, "\\f", number))
            continue;
        qint64 characterSet = -1;
        numberAfter(entry, "\\fcharset", characterSet);
        auto font = std::make_shared<RTFFont>();
        font->characterSet = characterSet;
        const QByteArray name = fontName(entry);
        font->font = name.contains("\\'")
                         ? RTFUtilities::convertEscapedCharacters(name, characterSet, mDecoder)
                         : name;
        fonts[number] = font;
    }
}

void RTFReader::parseColors(const QByteArray& text) {
    QByteArray rest = withoutFirst(text, "\\colortbl");
    if (rest.endsWith(';'))
        rest.chop(1);
    for (const QByteArrayView rawEntry : splitAtSemicolons(rest)) {
        const QByteArrayView entry = trimmed(rawEntry);
        if (entry.isEmpty()) {
            colors.append(RTFUtilities::kBlack);
            continue;
        }
        RTFColor color = 0;
        if (colorOf(entry, color))
            colors.append(color);
    }
}

std::shared_ptr<RTFFont> RTFReader::lookUpFont(qint64 number) {
    const auto found = fonts.find(number);
    return found == fonts.end() ? std::make_shared<RTFFont>() : found->second;
}

RTFColor RTFReader::lookUpColor(qint64 index) const {
    if (index < 0 || index >= colors.size())
        return RTFUtilities::kBlack;
    return colors[qsizetype(index)];
}
