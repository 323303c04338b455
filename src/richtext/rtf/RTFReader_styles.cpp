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
