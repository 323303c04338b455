#pragma once

#include "ModelFixture.h"
#include "ParagraphNotation.h"
#include "ResizableDocument.h"

#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXObject.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"

#include <QStringList>

#include <memory>
#include <vector>
#include <string>

// A document whose paragraphs are written in the item notation, for the formatting of
// ranges and the queries that read it back; its pictures can enter resize mode.
class FormattingFixture : public ModelFixture {
protected:
    FormattingFixture() {
        document = std::make_unique<ResizableDocument>(&control, 0x808080);
        control.doc = document.get();
    }

    // Replaces every paragraph: one per notation, in order.
    void setParagraphs(const QStringList& notations) {
        document->clearParagraphs();
        for (qsizetype i = 0; i < notations.size(); ++i)
            paragraphWith(i, ParagraphNotation::read(control, notations[i]));
        document->clearDirtyParagraphs();
        document->setSelectionRange();
    }
    // Every paragraph's items, the paragraphs apart by " / ".
    std::string printed() const { return ParagraphNotation::print(*document).toStdString(); }
    // The same without the empty runs that cutting leaves beside the others (an empty
    // paragraph keeps its one run).
    std::string printedWithText() const { return ParagraphNotation::print(*document, true).toStdString(); }
    QStringList texts() const {
        QStringList out;
        for (qint64 i = 0; i < document->getParagraphCount(); ++i)
            out << document->getParagraph(i)->getText(false);
        return out;
    }
    RXInsertionOffset at(qint64 paragraph, qint64 offset) { return RXInsertionOffset(document.get(), paragraph, offset, false); }
    void putCaret(qint64 paragraph, qint64 offset) {
        document->getInsertionPoint().setInsertionPoint(paragraph, offset, true, false);
    }
    std::shared_ptr<RXObject> item(qint64 paragraph, qint64 index) const {
        return document->getParagraph(paragraph)->getItem(index);
    }
    std::shared_ptr<RXStyleRun> run(qint64 paragraph, qint64 index) const {
        return std::dynamic_pointer_cast<RXStyleRun>(item(paragraph, index));
    }
    // Puts the first picture of the paragraph into resize mode.
    void enterResizeMode(qint64 paragraphIndex) {
        const auto paragraph = document->getParagraph(paragraphIndex);
        for (const auto& candidate : paragraph->items) {
            if (auto picture = std::dynamic_pointer_cast<RXPicture>(candidate)) {
                static_cast<ResizableDocument&>(*document).enterResizeMode(picture, paragraph, 8);
                return;
            }
        }
        FAIL() << "no picture in paragraph " << paragraphIndex;
    }
};
