// The style sheet: its table of definitions and the "\s" word that applies one.
#include "richtext/rtf/RTFReader.h"
#include "richtext/rtf/RTFTokenScanner.h"

namespace {

using RTFTokenScanner::isDigit;
using RTFTokenScanner::isLetter;

// The leftmost style-number word of an entry ("\sN", "\*\csN", "\*\tsN", any case): its key
// and where the definition starts; false when the entry has none.
bool styleNumberWord(QByteArrayView entry, QByteArray& key, qsizetype& definitionStart) {
    const qsizetype n = entry.size();
    for (qsizetype at = entry.indexOf('\\'); at >= 0; at = entry.indexOf('\\', at + 1)) {
        qsizetype letters = at + 1;
        qsizetype lettersEnd = -1;
        if (letters < n && RTFTokenScanner::lower(entry[letters]) == 's') {
            lettersEnd = letters + 1;
        } else if (RTFTokenScanner::matchesAt(entry, at + 1, "*\\cs") ||
                   RTFTokenScanner::matchesAt(entry, at + 1, "*\\ts")) {
            letters = at + 3;
            lettersEnd = letters + 2;
        }
        if (lettersEnd < 0 || lettersEnd >= n || !isDigit(entry[lettersEnd]))
            continue;
        qsizetype digitsEnd = lettersEnd;
        while (digitsEnd < n && isDigit(entry[digitsEnd]))
            ++digitsEnd;
        key = entry.sliced(letters, lettersEnd - letters).toByteArray() +
              entry.sliced(lettersEnd, digitsEnd - lettersEnd).toByteArray();
        definitionStart = digitsEnd < n && entry[digitsEnd] == ' ' ? digitsEnd + 1 : digitsEnd;
        return true;
    }
    return false;
}

} // namespace

void RTFReader::parseStyles(const QByteArray& text) {
    QByteArray rest = text;
    const qsizetype word = rest.indexOf("\\stylesheet");
    if (word >= 0)
        rest.remove(word, 11);
    rest = rest.trimmed();
    rest.removeIf([](char c) { return c == '{' || c == '}'; });
    qsizetype start = 0;
    for (qsizetype i = 0; i <= rest.size(); ++i) {
        if (i < rest.size() && rest[i] != ';')
            continue;
        const QByteArrayView entry = QByteArrayView(rest).sliced(start, i - start).trimmed();
        start = i + 1;
        if (entry.isEmpty())
            continue;
        QByteArray key;
        qsizetype definitionStart = 0;
        QByteArray definition;
        if (styleNumberWord(entry, key, definitionStart)) {
            definition = entry.sliced(definitionStart).toByteArray();
        } else {
            key = QByteArrayLiteral("default");
            definition = entry.toByteArray();
        }
        const auto found = styleIndex.constFind(key);
        if (found != styleIndex.constEnd()) {
            styles[*found].second = definition;
        } else {
            styleIndex.insert(key, styles.size());
            styles.append({key, definition});
        }
    }
}

QByteArray RTFReader::lookUpStyle(const QByteArray& key) const {
    const auto found = styleIndex.constFind(key);
    return found == styleIndex.constEnd() ? QByteArray() : styles[*found].second;
}

void RTFReader::processStyle(const QByteArray& number) {
    // A style that names a style (itself or another) would apply without end: an "\s" met
    // while one is applied is passed over.
    if (mApplyingStyle)
        return;
    const QByteArray key = "s" + number.trimmed();
    auto words = mStyleWords.constFind(key);
    if (words == mStyleWords.constEnd()) {
        // Read once per parse, and only as far as the words any style needs.
        const QByteArray definition = lookUpStyle(key);
        QList<StyleWord> list;
        const qsizetype n = definition.size();
        int wordsRead = 0;
        for (qsizetype at = definition.indexOf('\\'); at >= 0 && wordsRead < kMaxStyleWords;
             at = definition.indexOf('\\', at)) {
            qsizetype k = at + 1;
            while (k < n && isLetter(definition[k]))
                ++k;
            if (k == at + 1) {
                at += 1;
                continue;
            }
            const qsizetype numberStart = k;
            if (k + 1 < n && definition[k] == '-' && isDigit(definition[k + 1]))
                ++k;
            while (k < n && isDigit(definition[k]))
                ++k;
            ++wordsRead;
            const QByteArray command = definition.mid(at, numberStart - at);
            const auto handler = commandDictionary.constFind(command);
            // A word without a handler would be passed over each time: it is left out.
            if (handler != commandDictionary.constEnd())
                list.append({handler.value(), command, definition.mid(numberStart, k - numberStart)});
            if (k < n && definition[k] == ' ')
                ++k;
            at = k;
        }
        words = mStyleWords.insert(key, list);
    }
    mApplyingStyle = true;
    for (const StyleWord& word : *words)
        (this->*word.handler)(word.command, word.parameter);
    mApplyingStyle = false;
}

namespace {

bool isLowerLetter(char c) {
    return c >= 'a' && c <= 'z';
}

// One control word at the start of a style definition: "\word", an optional signed
// number, at most one blank.
struct DefinitionWord {
    qsizetype start = 0;
    qsizetype lettersEnd = 0;
    qsizetype numberStart = 0; // where the sign or the first digit is; == lettersEnd if none
    qsizetype numberEnd = 0;
    qsizetype end = 0; // past the blank, if any
};

bool readDefinitionWord(QByteArrayView text, qsizetype at, DefinitionWord& word) {
    const qsizetype n = text.size();
    if (at + 1 >= n || text[at] != '\\' || !isLowerLetter(text[at + 1]))
        return false;
    word.start = at;
    qsizetype k = at + 1;
    while (k < n && isLowerLetter(text[k]))
        ++k;
    word.lettersEnd = k;
    word.numberStart = k;
    if (k + 1 < n && text[k] == '-' && isDigit(text[k + 1]))
        ++k;
    if (k < n && isDigit(text[k])) {
        while (k < n && isDigit(text[k]))
            ++k;
    } else {
        k = word.lettersEnd;
    }
    word.numberEnd = k;
    word.end = k < n && text[k] == ' ' ? k + 1 : k;
    return true;
}

// A style definition split into its leading run of control words and its name. The name
// takes at least one character: when the words reach the end, the last word gives its
// final character up (a blank, a digit, a letter), or, a word of one letter and no number,
// the whole word. A definition of no characters has neither.
struct SplitDefinition {
    QList<DefinitionWord> words;
    QByteArrayView name;
};

SplitDefinition splitDefinition(QByteArrayView definition) {
    SplitDefinition split;
    qsizetype at = 0;
    DefinitionWord word;
    while (readDefinitionWord(definition, at, word)) {
        split.words.append(word);
        at = word.end;
    }
    if (at < definition.size() || split.words.isEmpty()) {
        split.name = definition.sliced(at);
        return split;
    }
    DefinitionWord& last = split.words.last();
    const qsizetype digits =
        last.numberEnd - last.numberStart -
        (last.numberEnd > last.numberStart && definition[last.numberStart] == '-' ? 1 : 0);
    if (last.end > last.numberEnd) {
        last.end = last.numberEnd;
    } else if (digits >= 2) {
        last.numberEnd -= 1;
        last.end = last.numberEnd;
    } else if (digits == 1) {
        last.numberEnd = last.numberStart;
        last.end = last.numberEnd;
    } else if (last.lettersEnd - last.start > 2) {
        last.lettersEnd -= 1;
        last.numberStart = last.numberEnd = last.end = last.lettersEnd;
    } else {
        split.words.removeLast();
        split.name = definition.sliced(last.start);
        return split;
    }
    split.name = definition.sliced(last.end);
    return split;
}

bool keyStartsWith(const QByteArray& key, QByteArrayView prefix) {
    return key.size() >= prefix.size() && key.first(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

} // namespace

template <typename Style> QList<std::shared_ptr<Style>> RTFReader::buildStyleList(bool paragraphStyles) {
    QList<std::shared_ptr<Style>> list;
    for (const auto& [key, definition] : styles) {
        const bool taken = paragraphStyles ? keyStartsWith(key, "s") : keyStartsWith(key, "cs");
        if (!taken)
            continue;
        QByteArray command;
        QByteArray parameter;
        parseCommand("\\" + key, command, parameter);
        const SplitDefinition split = splitDefinition(definition);
        // The name's escapes are characters of the document's code page: no font of the
        // sheet applies to it.
        const QByteArray name =
            RTFUtilities::convertEscapedCharacters(split.name.trimmed(), documentEncoding(), mDecoder);
        auto style = std::make_shared<Style>(QString::fromUtf8(name));
        style->setStyleNumber(RTFUtilities::leadingNumber(parameter));
        for (const DefinitionWord& word : split.words)
            applyStyleWord(*style, definition.mid(word.start, word.lettersEnd - word.start),
                           definition.mid(word.numberStart, word.numberEnd - word.numberStart),
                           paragraphStyles);
        list.append(std::move(style));
    }
    return list;
}

void RTFReader::applyStyleWord(RTFCharacterStyle& style, const QByteArray& command,
                               const QByteArray& parameter, bool paragraphStyle) {
    const qint64 n = RTFUtilities::leadingNumber(parameter);
    if (paragraphStyle) {
        auto& paragraph = static_cast<RTFParagraphStyle&>(style);
        if (command == "\\ql")
            return paragraph.setAlignment(RTFParagraphStyle::kAlignLeft);
        if (command == "\\qc")
            return paragraph.setAlignment(RTFParagraphStyle::kAlignCentre);
        if (command == "\\qr")
            return paragraph.setAlignment(RTFParagraphStyle::kAlignRight);
        if (command == "\\fi")
            return paragraph.setFirstIndent(RTFUtilities::TWIPSToInches(n));
        if (command == "\\sb")
            return paragraph.setBeforeSpace(RTFUtilities::TWIPSToInches(n));
        if (command == "\\sa")
            return paragraph.setAfterSpace(RTFUtilities::TWIPSToInches(n));
        if (command == "\\li")
            return paragraph.setLeftMargin(RTFUtilities::TWIPSToInches(n));
        if (command == "\\ri")
            return paragraph.setRightMargin(RTFUtilities::TWIPSToInches(n));
        if (command == "\\sl")
            return paragraph.setLineSpacing(parameter.toDouble() / 240.0);
    }
    if (command == "\\cb")
        return style.setBackgroundColor(lookUpColor(n));
    if (command == "\\cf")
        return style.setTextColor(lookUpColor(n));
    if (command == "\\b")
        return style.setBold(booleanValue(parameter));
    if (command == "\\i")
        return style.setItalic(booleanValue(parameter));
    if (command == "\\ul")
        return style.setUnderline(booleanValue(parameter));
    if (command == "\\strike")
        return style.setStrikeThrough(booleanValue(parameter));
    if (command == "\\f")
        return style.setFontName(QString::fromUtf8(lookUpFont(n)->font));
    if (command == "\\fs")
        return style.setFontSize(halfPointsToPoints(n));
    if (command == "\\super")
        return style.setScriptLevel(scriptValue(1, parameter));
    if (command == "\\sub")
        return style.setScriptLevel(scriptValue(-1, parameter));
}

QList<std::shared_ptr<RTFCharacterStyle>> RTFReader::getCharacterStyles() {
    return buildStyleList<RTFCharacterStyle>(false);
}

QList<std::shared_ptr<RTFParagraphStyle>> RTFReader::getParagraphStyles() {
    return buildStyleList<RTFParagraphStyle>(true);
}
