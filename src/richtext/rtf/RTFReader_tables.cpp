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

// A font name built as its entry is read: each run of written bytes is decoded (its
// hexadecimal escapes in the font's character set) when a character of a "\u" word ends it.
class FontNameBuilder {
public:
    FontNameBuilder(const RTFEncoding& encoding, RTFTextDecoder& decoder)
        : mEncoding(encoding), mDecoder(decoder) {}

    void addRaw(char c) {
        flushPendingHigh();
        mRun += c;
    }
    void addUnicode(qint64 value) {
        if (value < 0)
            value += 65536;
        if (value >= 0xD800 && value <= 0xDBFF) {
            flushPendingHigh();
            mPendingHigh = value;
        } else if (value >= 0xDC00 && value <= 0xDFFF && mPendingHigh >= 0) {
            addCharacter(utf8OfCodePoint(0x10000 + ((mPendingHigh - 0xD800) << 10) + (value - 0xDC00)));
            mPendingHigh = -1;
        } else {
            flushPendingHigh();
            addCharacter(utf8OfCodePoint(value));
        }
    }
    // A high half that no low half follows is U+FFFD.
    void flushPendingHigh() {
        if (mPendingHigh < 0)
            return;
        mPendingHigh = -1;
        addCharacter(utf8OfCodePoint(0xFFFD));
    }
    // Blanks at the ends of the written bytes go; escaped characters and those of "\u"
    // words stay, whatever they are.
    QByteArray finish() {
        flushPendingHigh();
        endRun(true);
        return mName;
    }

private:
    static bool blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

    void addCharacter(const QByteArray& utf8) {
        endRun(false);
        mName += utf8;
    }
    void endRun(bool last) {
        qsizetype start = 0;
        qsizetype end = mRun.size();
        if (mName.isEmpty())
            while (start < end && blank(mRun[start]))
                ++start;
        if (last)
            while (end > start && blank(mRun[end - 1]))
                --end;
        if (end > start)
            mName += RTFUtilities::convertEscapedCharacters(QByteArrayView(mRun).sliced(start, end - start),
                                                            mEncoding, mDecoder);
        mRun.truncate(0);
    }

    const RTFEncoding& mEncoding;
    RTFTextDecoder& mDecoder;
    QByteArray mName;
    QByteArray mRun;
    // A high surrogate half from "\u", waiting for its low half.
    qint64 mPendingHigh = -1;
};

// The entry without its control words (with their numbers and one blank), "\*" prefixes,
// braces and semicolons, trimmed, its escapes decoded. A "\u" word gives its character and
// drops the fallback characters after it, as many as the last "\uc" said (`skipCount`
// before any); a writer puts characters there that the font's code page lacks, U+0080 to
// U+009F among them.
QByteArray fontName(QByteArrayView entry, qint64 skipCount, const RTFEncoding& encoding,
                    RTFTextDecoder& decoder) {
    FontNameBuilder name(encoding, decoder);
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
                const qsizetype numberStart = k;
                const auto numberPart = [&](qsizetype p) {
                    return p < n && (isDigit(entry[p]) || entry[p] == '.');
                };
                if (k < n && entry[k] == '-' && numberPart(k + 1))
                    ++k;
                while (numberPart(k))
                    ++k;
                const qsizetype numberEnd = k;
                if (k < n && entry[k] == ' ')
                    ++k;
                const QByteArrayView word = entry.sliced(letters, numberStart - letters);
                const bool hasNumber = numberEnd > numberStart;
                if (word.size() == 1 && RTFTokenScanner::lower(word[0]) == 'u' && hasNumber) {
                    name.addUnicode(RTFUtilities::leadingNumber(entry.sliced(numberStart)));
                    // Each fallback is a byte, an escape of four or a control symbol of two.
                    for (qint64 skip = skipCount; skip > 0 && k < n; --skip)
                        k += entry[k] != '\\' ? 1 : (k + 1 < n && entry[k + 1] == '\'' ? 4 : 2);
                } else if (word.size() == 2 && RTFTokenScanner::lower(word[0]) == 'u' &&
                           RTFTokenScanner::lower(word[1]) == 'c') {
                    skipCount = RTFUtilities::leadingNumber(entry.sliced(numberStart));
                } else {
                    name.flushPendingHigh();
                }
                i = qMin(k, n);
                continue;
            }
        }
        name.addRaw(c);
        ++i;
    }
    return name.finish();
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
        font->font = fontName(entry, currentStyleAttributes->unicodeSkipCount,
                              RTFUtilities::characterSetToEncoding(characterSet), mDecoder);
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
