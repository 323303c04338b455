#pragma once

#include "ModelFixture.h"

#include "richtext/model/RXPage.h"
#include "richtext/model/RXParagraphProxy.h"
#include "richtext/model/RXStyleRun.h"

#include <QStringList>

#include <tuple>
#include <vector>

// Documents laid out on pages under the fixed metrics: a run of size s makes lines s points
// high with characters s wide, and a wrap width of 2s puts one "a" on each line. The
// default page is 8.5 × 11 inches with 1-inch margins; page view unless a test says not.
class PagesFixture : public ModelFixture {
protected:
    using Part = std::tuple<qint64, qint64, qint64>; // paragraph index, first line, last line
    using Layout = std::vector<std::vector<Part>>;

    PagesFixture() { control.mode = 0; }

    // A paragraph of `count` lines `size` points high, without spacing.
    std::shared_ptr<RXParagraph> linesAt(qint64 index, qint64 count, qint64 size = 14) {
        QStringList words;
        for (qint64 i = 0; i < count; ++i)
            words << QStringLiteral("a");
        auto run = std::make_shared<RXStyleRun>(&control, words.join(QLatin1Char(' ')), true, -1);
        run->setFontSize(size);
        auto paragraph = paragraphWith(index, {run});
        paragraph->setLeftMargin((468.0 - 2.0 * double(size)) / 72.0);
        paragraph->setBeforeSpace(0.0);
        paragraph->setAfterSpace(0.0);
        return paragraph;
    }

    // Every page's parts, top to bottom.
    Layout layout() const {
        Layout out;
        for (qint64 i = 0; i < document->getNumberOfPages(); ++i) {
            const auto page = document->getPage(i);
            EXPECT_EQ(page->getAbsolutePage(), i);
            std::vector<Part> parts;
            for (qint64 j = 0; j < page->getParagraphCount(); ++j) {
                const auto proxy = page->getParagraph(j);
                EXPECT_EQ(proxy->getPage(), i);
                parts.emplace_back(proxy->getParent()->getAbsoluteIndex(), proxy->getLineStart(), proxy->getLineEnd());
            }
            out.push_back(parts);
        }
        return out;
    }

    // Composition from scratch.
    void composeAll() {
        document->markAllParagraphsDirty();
        document->markAllPagesDirty();
        document->compose();
    }
};
