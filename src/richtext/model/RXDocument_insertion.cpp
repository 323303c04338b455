// Inserting text, tabs, objects and page breaks at the caret, and replacing all text.
#include "richtext/model/RXDocument.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXObject.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXUtilities.h"

#include <algorithm>
#include <optional>

namespace {

const QChar kLineEnd(13);
const QChar kTab(9);

} // namespace

QStringList RXDocument::splitString(const QString& text, QChar delimiter) {
    const QStringList parts = text.split(delimiter, Qt::KeepEmptyParts);
    if (parts.size() <= 1)
        return parts;
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        if (!parts[i].isEmpty())
            result << parts[i];
        result << QString(delimiter);
    }
    if (!parts.last().isEmpty())
        result << parts.last();
    return result;
}

QStringList RXDocument::segmentString(const QString& text) {
    // Built in one pass: a pasted megabyte holds tens of thousands of pieces, and putting
    // each into the middle of the list would copy the rest of it every time.
    QStringList list;
    for (const QString& piece : splitString(text, kLineEnd)) {
        if (piece.contains(kTab))
            list.append(splitString(piece, kTab));
        else
            list.append(piece);
    }
    return list;
}

void RXDocument::insertString(const QString& text, const RXCharacterStyle* style) {
    if (text.isEmpty())
        return;
    const QString prepared = RXUtilities::prepareText(text);
    if (prepared.isEmpty() || !insertionPoint->getCurrentParagraph())
        return;
    auto dropSelection = [this] {
        if (isSelected())
            deleteSelected();
    };
    if (prepared == QString(kLineEnd)) {
        dropSelection();
        if (const auto second = insertNewParagraph(insertionPoint->getOffset()))
            second->setPageBreak(false);
    } else if (prepared == QString(kTab)) {
        dropSelection();
        insertTabCharacter(insertionPoint->getOffset());
    } else {
        const QStringList segments = segmentString(prepared);
        dropSelection();
        // The paragraphs after the caret's wait aside while the new ones go in.
        std::optional<ParagraphsAside> following;
        if (segments.contains(QString(kLineEnd)))
            following.emplace(*this, checked(insertionPoint->getCurrentParagraph(), "paragraph")->getAbsoluteIndex());
        qsizetype s = 0;
        while (s < segments.size()) {
            dropSelection();
            if (segments[s] == QString(kLineEnd)) {
                if (const auto second = insertNewParagraph(insertionPoint->getOffset())) {
                    second->setPageBreak(false);
                    insertStyleAtInsertion(second.get(), 0, style);
                }
                ++s;
                continue;
            }
            qsizetype end = s;
            while (end < segments.size() && segments[end] != QString(kLineEnd))
                ++end;
            insertPiecesAtCaret(segments.mid(s, end - s), style);
            s = end;
        }
    }
    markDirtyParagraphsForSpellCheck();
}

void RXDocument::insertPiecesAtCaret(const QStringList& pieces, const RXCharacterStyle* style) {
    RXParagraph* paragraph = checked(insertionPoint->getCurrentParagraph(), "paragraph");
    if (style) {
        // Each text piece looks at the run it lands in for the style, one at a time.
        for (const QString& piece : pieces) {
            if (piece == QString(kTab)) {
                insertTabCharacter(insertionPoint->getOffset());
                continue;
            }
            // Just after the paragraph's end is its end for inserting.
            const qint64 offset = std::min(insertionPoint->io.offset, paragraph->getLength());
            insertStyleAtInsertion(paragraph, offset, style);
            paragraph->insertString(offset, piece);
            paragraph->setComposeLinesHint(offset);
            insertionPoint->setInsertionPoint(paragraph->getAbsoluteIndex(), offset + piece.size(), true, false);
            paragraph->updatePositions(false);
        }
        return;
    }
    const qint64 start = std::min(insertionPoint->io.offset, paragraph->getLength());
    paragraph->insertPieces(start, pieces);
    // One move past all of them: a move per piece looked the caret's line up and let the
    // host check the spelling around it each time, over a paragraph that a paste of many
    // tabs makes long, so the paste took time in the square of its pieces again. The
    // background check reads the pasted words.
    qint64 length = 0;
    for (const QString& piece : pieces)
        length += piece.size();
    insertionPoint->setInsertionPoint(paragraph->getAbsoluteIndex(), start + length, true, false);
}

void RXDocument::insertObject(const std::shared_ptr<RXObject>& object) {
    if (!object || !insertionPoint->getCurrentParagraph())
        return;
    if (isSelected())
        deleteSelected();
    RXParagraph* paragraph = checked(insertionPoint->getCurrentParagraph(), "paragraph");
    const qint64 offset = std::min(insertionPoint->io.offset, paragraph->getLength());
    paragraph->insertObjects(offset, {object});
    paragraph->updatePositions(false);
    paragraph->setComposeLinesHint(offset);
    insertionPoint->setInsertionPoint(paragraph->getAbsoluteIndex(), offset + 1, false, false);
}

void RXDocument::insertTabCharacter(const RXInsertionOffset& position) {
    const auto paragraph = getParagraph(position.paragraph);
    checked(paragraph.get(), "paragraph");
    const qint64 offset = std::min(position.offset, paragraph->getLength());
    // The tab finds its place by the items' numbers, which the insertion before it (the
    // first of two tabs in a row) left stale.
    paragraph->updatePositions(false);
    paragraph->insertTabCharacter(offset);
    // A later composition must see the tab however it marked the paragraph.
    paragraph->setComposeLinesHint(offset);
    insertionPoint->setInsertionPoint(paragraph->getAbsoluteIndex(), offset + 1, true, false);
}

void RXDocument::insertPageBreak(const RXInsertionOffset& position) {
    if (const auto second = insertNewParagraph(position))
        second->setPageBreak(true);
    markDirtyParagraphsForSpellCheck();
}

void RXDocument::setText(const QString& text) {
    const QString prepared = RXUtilities::prepareText(text);
    clearParagraphs();
    if (prepared.isEmpty()) {
        addNewParagraph();
    } else {
        for (const QString& line : prepared.split(kLineEnd, Qt::KeepEmptyParts))
            addNewParagraph()->addText(line, -1);
    }
    setInsertionPoint(qint64(0), qint64(0), false);
}

void RXDocument::insertStyleAtInsertion(RXParagraph* paragraph, qint64 offset, const RXCharacterStyle* style) {
    if (!style)
        return;
    checked(paragraph, "paragraph")->updatePositions(false);
    // Typing just after the last character is typing at the end.
    offset = std::min(offset, paragraph->getLength());
    // An empty run already standing at the offset wins, so styles given one after another
    // build on each other.
    const qint64 index = std::min(paragraph->findItem(offset, true), paragraph->getItemCount() - 1);
    const auto item = paragraph->getItem(index);
    const auto styled = std::dynamic_pointer_cast<RXStyleRun>(checked(item.get(), "item at the offset")->clone());
    if (!styled || styled->isSameCharacterStyle(style))
        return;
    styled->setText(QString(), 0);
    // An empty run is otherwise the paragraph's to drop when it tidies.
    styled->setSaveState(true);
    styled->updateWithStyle(style);
    paragraph->insertObjects(offset, {styled});
    paragraph->updatePositions(false);
}

std::shared_ptr<RXStyleRun> RXDocument::getCurrentStyleRun() const {
    if (isInResizeMode())
        return nullptr;
    RXParagraph* paragraph = insertionPoint->getCurrentParagraph();
    if (!paragraph || paragraph->getItemCount() == 0)
        return nullptr;
    paragraph->updatePositions(false);
    const qint64 offset = insertionPoint->io.offset;
    auto itemAt = [paragraph](qint64 position) {
        return paragraph->getItem(std::clamp<qint64>(paragraph->findItem(position, false), 0,
                                                     paragraph->getItemCount() - 1));
    };
    auto item = itemAt(offset);
    if (!dynamic_cast<RXStyleRun*>(item.get()))
        item = itemAt(offset - 1);
    return std::dynamic_pointer_cast<RXStyleRun>(item);
}
