/*
 * Turns the bracket notation into paragraph items and items back into notation, so that a test can
 * state both its input and its expected result as text. Reading splits the text into items and
 * hands each run with its marks to one helper; printing goes the other way through two helpers
 * that list the marks and escape the text. The overloads for a paragraph and a document both end
 * in the one for a list of items. What the notation has no sign for, such as a font size, a link's
 * address or a mark's colour, is lost in printing.
 */
#include "ParagraphNotation.h"

#include "richtext/model/RXDocument.h"
#include "richtext/model/RXMarker.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"

#include <QImage>
#include <QStringList>

#include <stdexcept>

namespace ParagraphNotation {

namespace {

// Applies the marks one by one in the order written; an unknown letter throws, so a typing error
// in a test's table cannot pass as a plain run.
std::shared_ptr<RXObject> runOf(IRichTextControl& control, const QString& text, const QString& marks) {
    auto run = std::make_shared<RXStyleRun>(&control, text, true, -1);
    for (const QChar mark : marks) {
        switch (mark.unicode()) {
        case 'b':
            run->changeStyle(1, true);
            break;
        case 'i':
            run->changeStyle(2, true);
            break;
        case 'u':
            run->changeStyle(3, true);
            break;
        case 's':
            run->changeStyle(4, true);
            break;
        case '^':
            run->changeStyle(5, true);
            break;
        case '_':
            run->changeStyle(6, true);
            break;
        case 'm':
            run->changeMark(0xFFFF00);
            break;
        case 'k':
            run->ChangeHyperLink(QStringLiteral("http://link/"), false);
            break;
        default:
            throw std::invalid_argument("unknown run mark");
        }
    }
    return run;
}

// The marks come out in this fixed order whatever order they were written in: "[x|ib]" prints as
// "[x|bi]". An expected text must therefore use the order b i u s ^ _ m k.
QString marksOf(const RXStyleRun& run) {
    QString marks;
    if (run.bold)
        marks += QLatin1Char('b');
    if (run.italic)
        marks += QLatin1Char('i');
    if (run.underline)
        marks += QLatin1Char('u');
    if (run.strikeThrough)
        marks += QLatin1Char('s');
    // Only the sign of the level is printed, so levels 1 and 2 look the same.
    if (run.scriptLevel > 0)
        marks += QLatin1Char('^');
    if (run.scriptLevel < 0)
        marks += QLatin1Char('_');
    if (run.marked)
        marks += QLatin1Char('m');
    if (run.isHyperlink())
        marks += QLatin1Char('k');
    return marks;
}

// Escapes just the characters that the reader treats specially inside an item: "a]b" becomes
// "a\]b". An opening bracket needs no escape, as it has a meaning only between items.
QString escaped(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char(']') || c == QLatin1Char('|') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

} // namespace

// Scans once from left to right, with the index shared by both loops. An empty notation gives no
// items, while "[]" gives one empty run. Anything between items, even a space, throws.
std::vector<std::shared_ptr<RXObject>> read(IRichTextControl& control, const QString& notation) {
    std::vector<std::shared_ptr<RXObject>> items;
    qsizetype i = 0;
    while (i < notation.size()) {
        if (notation.at(i) != QLatin1Char('['))
            throw std::invalid_argument("an item starts with [");
        QString text;
        QString marks;
        bool inMarks = false;
        ++i;
        for (;; ++i) {
            if (i >= notation.size())
                throw std::invalid_argument("an item ends with ]");
            QChar c = notation.at(i);
            // The character after a backslash is taken as it is, so it can neither close the item
            // nor start the marks. A backslash at the very end has nothing to escape and falls
            // through to the missing-bracket error.
            if (c == QLatin1Char('\\') && i + 1 < notation.size()) {
                c = notation.at(++i);
            } else if (c == QLatin1Char(']')) {
                // The break skips the loop's own increment, so the index must be moved past the
                // bracket here for the outer loop to find the next item.
                ++i;
                break;
            } else if (c == QLatin1Char('|') && !inMarks) {
                // Only the first bar divides text from marks; a second unescaped one counts as a
                // mark and is refused by runOf.
                inMarks = true;
                continue;
            }
            (inMarks ? marks : text) += c;
        }
        // The reserved words count only without a bar: "[TAB]" is a tab, "[TAB|b]" a bold run with
        // the text "TAB".
        if (!inMarks && text == QLatin1String("TAB"))
            items.push_back(std::make_shared<RXTab>(&control, true));
        else if (!inMarks && text == QLatin1String("PIC"))
            items.push_back(
                std::make_shared<RXPicture>(&control, QImage(3, 3, QImage::Format_RGB32), true, false));
        else if (!inMarks && text == QLatin1String("MARK"))
            items.push_back(std::make_shared<RXMarker>(&control, 1));
        else
            items.push_back(runOf(control, text, marks));
    }
    return items;
}

QString print(const std::vector<std::shared_ptr<RXObject>>& items) {
    QString out;
    for (const auto& item : items) {
        if (dynamic_cast<const RXTab*>(item.get())) {
            out += QLatin1String("[TAB]");
        } else if (dynamic_cast<const RXPicture*>(item.get())) {
            out += QLatin1String("[PIC]");
        } else if (dynamic_cast<const RXMarker*>(item.get())) {
            out += QLatin1String("[MARK]");
        } else if (const auto* run = dynamic_cast<const RXStyleRun*>(item.get())) {
            const QString marks = marksOf(*run);
            out += QLatin1Char('[') + escaped(run->text) +
                   (marks.isEmpty() ? QString() : QLatin1Char('|') + marks) + QLatin1Char(']');
        } else {
            // A kind of item without a notation still takes a place in the output, so a comparison
            // shows it instead of passing over it.
            out += QLatin1String("[?]");
        }
    }
    return out;
}

QString print(const RXParagraph& paragraph) {
    return print(std::vector<std::shared_ptr<RXObject>>(paragraph.items.begin(), paragraph.items.end()));
}

QString print(const RXDocument& document, bool withoutEmptyRuns) {
    QStringList out;
    for (qint64 i = 0; i < document.getParagraphCount(); ++i) {
        const auto paragraph = document.getParagraph(i);
        std::vector<std::shared_ptr<RXObject>> kept;
        for (const auto& item : paragraph->items) {
            // Drops only runs of length 0 that have other items beside them: "[a][][b]" prints as
            // "[a][b]", and a paragraph that is just "[]" stays.
            if (!withoutEmptyRuns || !dynamic_cast<RXStyleRun*>(item.get()) || item->getLength() > 0 ||
                paragraph->getItemCount() == 1)
                kept.push_back(item);
        }
        out << print(kept);
    }
    return out.join(QStringLiteral(" / "));
}

std::shared_ptr<RXParagraph> fill(RXDocument& document, IRichTextControl& control, qint64 index,
                                  const QString& notation) {
    while (document.getParagraphCount() <= index)
        document.addNewParagraph();
    auto paragraph = document.getParagraph(index);
    // The old items go before the notation is read, so a malformed one throws with the paragraph
    // already emptied.
    paragraph->clearItems(-1);
    for (const auto& item : read(control, notation))
        paragraph->addObjectFast(item);
    paragraph->makeDirty();
    // Items come from read without numbers, so the positions are set once all of them are in.
    paragraph->updatePositions(false);
    return paragraph;
}

} // namespace ParagraphNotation
