/*
 * Finds the completion entries that fit the word fragment before the caret. The option list is
 * kept sorted without regard to case, and the binary search and the scan after it both depend on
 * that order. A request goes first to the AutoCompleteOptions event; if that doesn't answer true,
 * the fragment is cut from the paragraph, its first match is searched and the neighbouring matches
 * are collected.
 */
#include "richtext/control/RichText.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXParagraph.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

bool comesBeforeIgnoringCase(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

bool equalsIgnoringCase(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// Sorts the caller's own list in place and then keeps it, so the caller sees the new order too.
void RichText::setAutoCompleteOptions(QStringList& options) {
    std::sort(options.begin(), options.end(), comesBeforeIgnoringCase);
    m_arsAutoCompleteOption = options;
}

// Returns the index of the first entry starting with prefix, or -1. Entries are compared only by
// their first n characters, which keeps the sorted order. With alpha, bet, Beta, car and "be", the
// range 0..3 shrinks to 0..1, then to 1..1, and 1 is returned.
qint64 RichText::PrefixBinarySearch(const QStringList& list, const QString& prefix) {
    const qsizetype n = prefix.size();
    qint64 low = 0;
    qint64 high = qint64(list.size()) - 1;
    while (low < high) {
        const qint64 middle = (low + high) / 2;
        if (comesBeforeIgnoringCase(list.at(middle).left(n), prefix))
            low = middle + 1;
        else
            high = middle;
    }
    // An empty list leaves high at -1, so low and high differ and nothing is read. If every entry
    // sorts before the prefix, low stops at the last one and this comparison rejects it.
    if (low == high && equalsIgnoringCase(list.at(low).left(n), prefix))
        return low;
    return -1;
}

QString RichText::getAutoCompletePrefix(const RXInsertionPoint& insertionPoint, const QString& pattern,
                                        const QString& extra) const {
    RXParagraph* paragraph = insertionPoint.getCurrentParagraph();
    if (!paragraph)
        return {};
    // Objects stand as code 0 here, so that one ends the fragment.
    const QString text = paragraph->getText(true);
    if (text.isEmpty())
        return {};
    // The offset is held within the text, so the walk back never reads past its end.
    const qint64 k = std::clamp<qint64>(insertionPoint.getOffset().offset, 0, text.size());
    // The caret's drawing asks for the control's own pattern at every blink at a line's end:
    // that one is compiled once.
    static const QRegularExpression wordCharacter(QStringLiteral("\\w"),
                                                  QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpression expression = pattern == wordCharacter.pattern()
                                              ? wordCharacter
                                              : QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption);
    // Only the first character of extra counts. The emptiness test in the lambda matters: a
    // default QChar is code 0 too, and without the test an object would join the fragment.
    const QChar e = extra.isEmpty() ? QChar() : extra.at(0);
    const auto belongs = [&](QChar c) {
        if (!extra.isEmpty() && c == e)
            return true;
        // Beyond ASCII every code is a word character, as the control's words are made:
        // "café" stays whole, and so does a character outside the basic plane.
        if (c.unicode() >= 128)
            return true;
        return expression.match(QString(c)).hasMatch();
    };
    // Walks back from the caret only; text after it is ignored. In "foo Me.na" with the caret at 9
    // and "." as extra, start stops at 4 and the result is "Me.na".
    qint64 start = k;
    while (start > 0 && belongs(text.at(start - 1)))
        --start;
    return text.mid(start, k - start);
}

void RichText::getAutoCompleteOptions(QString& word, QStringList& options) {
    RXInsertionPoint& insertionPoint = checked(doc.get(), "document")->getInsertionPoint();
    if (events.AutoCompleteOptions && events.AutoCompleteOptions(insertionPoint, word, options))
        return;
    // Whatever a declining handler left in the list is dropped here, and word is overwritten next.
    options.clear();
    word = getAutoCompletePrefix(insertionPoint, QStringLiteral("\\w"), QStringLiteral("."));
    if (word.isEmpty())
        return;
    qint64 i = PrefixBinarySearch(m_arsAutoCompleteOption, word);
    if (i < 0)
        return;
    // The last typed character alone sets the case of all suggestions: "ME" offers "MESSAGE",
    // while "Me" offers "message". A digit, a dot or a letter outside A to Z gives lower case.
    const QChar last = word.back();
    const bool upper = last >= QLatin1Char('A') && last <= QLatin1Char('Z');
    const qsizetype n = word.size();
    for (; i < m_arsAutoCompleteOption.size(); ++i) {
        const QString& entry = m_arsAutoCompleteOption.at(i);
        // Matches stand side by side in the sorted list, so the first miss ends the scan.
        if (!equalsIgnoringCase(entry.left(n), word))
            break;
        // An entry that equals the word apart from case would complete nothing and is left out.
        if (!equalsIgnoringCase(entry, word))
            options.append(upper ? entry.toUpper() : entry.toLower());
    }
}
