#pragma once

#include "ControlFixture.h"

#include "richtext/model/ParagraphNotation.h"
#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXObject.h"
#include "richtext/model/RXStyleRun.h"

#include <QStringList>

#include <memory>
#include <string>

// An opened control whose document is written in the item notation of the model's tests
// ("[ab|b][TAB][cd]"), with the host's TextChanged and the display's drawings counted.
class FormattingControlFixture : public ControlFixture {
protected:
    // Opens the control with one paragraph per notation, nothing selected, the caret at
    // the start and the counts at 0.
    void openWith(const QStringList& notations) {
        control->setAllowPictures(true);
        control->events.TextChanged = [this] { ++textChanges; };
        control->events.PreDisplayDraw = [this](QPainter&) { ++displayDraws; };
        open();
        doc().clearParagraphs();
        for (qsizetype i = 0; i < notations.size(); ++i) {
            const auto paragraph = doc().addNewParagraph();
            for (const auto& item : ParagraphNotation::read(*control, notations[i]))
                paragraph->addObjectFast(item);
            paragraph->makeDirty();
            paragraph->updatePositions(false);
        }
        doc().setInsertionPoint(0, 0, false);
        doc().setSelectionRange();
        control->update(true, true);
        textChanges = 0;
        displayDraws = 0;
    }

    // Every paragraph's items, the paragraphs apart by " / ", without the empty runs that
    // cutting leaves beside the others.
    std::string printed() const { return ParagraphNotation::print(*control->getDoc(), true).toStdString(); }

    void select(qint64 startParagraph, qint64 startOffset, qint64 endParagraph, qint64 endOffset) {
        doc().setSelectionRange(startParagraph, startOffset, endParagraph, endOffset);
    }
    void putCaret(qint64 paragraph, qint64 offset) {
        doc().setSelectionRange();
        doc().setInsertionPoint(paragraph, offset, false);
    }
    std::shared_ptr<RXStyleRun> run(qint64 paragraph, qint64 index) const {
        return std::dynamic_pointer_cast<RXStyleRun>(control->getDoc()->getParagraph(paragraph)->getItem(index));
    }
    RXCharacterStyle* binding() const { return control->getCurrentStyleBinding().get(); }

    int textChanges = 0;
};
