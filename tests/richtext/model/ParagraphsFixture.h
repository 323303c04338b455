#pragma once

#include "DocumentFixture.h"

#include "richtext/model/RXObject.h"
#include "richtext/model/RXParagraph.h"

#include <initializer_list>

// A document with paragraphs of given lengths, made of one-character items (a length of 0
// gives an empty paragraph).
class ParagraphsFixture : public DocumentFixture {
protected:
    void addParagraphs(std::initializer_list<qint64> lengths) {
        for (qint64 length : lengths) {
            auto paragraph = document->addNewParagraph();
            for (qint64 i = 0; i < length; ++i)
                paragraph->addObjectFast(std::make_shared<RXObject>(&control, true));
            paragraph->makeDirty();
            paragraph->updatePositions(true);
        }
    }
};
