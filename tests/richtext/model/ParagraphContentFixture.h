#pragma once

#include "ModelFixture.h"
#include "ParagraphNotation.h"

#include "richtext/model/RXStyleRun.h"

#include <stdexcept>

// Paragraphs of the document written in the short notation (ParagraphNotation.h): numbered
// and clean, so that a test sees what its operation marks.
class ParagraphContentFixture : public ModelFixture {
protected:
    std::shared_ptr<RXParagraph> paragraphOf(const QString& notation, qint64 index = 0) {
        auto paragraph = paragraphWith(index, ParagraphNotation::read(control, notation));
        paragraph->dirty = false;
        document->clearDirtyParagraphs();
        return paragraph;
    }

    static QString itemsOf(const RXParagraph& paragraph) { return ParagraphNotation::print(paragraph); }

    static RXStyleRun& runAt(RXParagraph& paragraph, qint64 index) {
        auto* run = dynamic_cast<RXStyleRun*>(paragraph.getItem(index).get());
        if (!run)
            throw std::logic_error("no style run at that index");
        return *run;
    }
};
