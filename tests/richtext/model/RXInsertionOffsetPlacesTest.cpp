#include "ParagraphsFixture.h"

#include "richtext/model/RXInsertionOffset.h"

namespace {

using RXInsertionOffsetPlacesTest = ParagraphsFixture;

struct Spot {
    qint64 paragraph;
    qint64 offset;
    bool bias;
};

void expectSpot(const RXInsertionOffset& position, Spot expected, const char* what) {
    EXPECT_EQ(position.paragraph, expected.paragraph) << what;
    EXPECT_EQ(position.offset, expected.offset) << what;
    EXPECT_EQ(position.bias, expected.bias) << what;
}

TEST_F(RXInsertionOffsetPlacesTest, SetClampsIntoTheDocument) {
    addParagraphs({5, 0, 3});
    struct Case {
        qint64 paragraph, offset;
        Spot expected;
    };
    const Case cases[] = {
        {2, -5, {2, 0, true}}, // offset raised to 0
        {9, 4, {2, 3, false}}, // past the last paragraph: its end
        {0, 7, {0, 6, false}}, // beyond length + 1
        {0, 6, {0, 6, false}}, // just after the end stays
        {0, 5, {0, 5, false}}, // the end
        {0, 2, {0, 2, false}}, // inside
        {0, 0, {0, 0, true}},  // the beginning
        {1, 3, {1, 0, true}},  // an empty paragraph: its beginning
    };
    for (const Case& c : cases) {
        RXInsertionOffset position(document.get());
        position.set(c.paragraph, c.offset);
        expectSpot(position, c.expected,
                    QStringLiteral("set(%1, %2)").arg(c.paragraph).arg(c.offset).toUtf8());
    }
}

TEST_F(RXInsertionOffsetPlacesTest, CheckOffsetLeavesAnEmptyDocumentAndANegativeParagraphAlone) {
    RXInsertionOffset position(document.get(), 3, 4, false);
    position.checkOffset();
    expectSpot(position, {3, 4, false}, "no paragraphs");

    addParagraphs({2});
    position.paragraph = -2;
    position.checkOffset();
    expectSpot(position, {-2, 4, false}, "negative paragraph");
}

TEST_F(RXInsertionOffsetPlacesTest, RelativeEndBiasFitsEachEndToItsPlace) {
    addParagraphs({5, 0, 3});
    struct Case {
        Spot start, end, expectedStart, expectedEnd;
    };
    const Case cases[] = {
        // One empty paragraph: the start takes its beginning, the end its end.
        {{1, 0, false}, {1, 0, true}, {1, 0, true}, {1, 0, false}},
        // Start at offset 0, end at the paragraph's end.
        {{0, 0, false}, {2, 3, true}, {0, 0, true}, {2, 3, false}},
        // Start at its paragraph's end, end at offset 0.
        {{0, 5, true}, {2, 0, false}, {0, 5, false}, {2, 0, true}},
        // Inside: unchanged.
        {{0, 2, true}, {2, 1, false}, {0, 2, true}, {2, 1, false}},
        {{0, 2, false}, {2, 1, true}, {0, 2, false}, {2, 1, true}},
    };
    for (const Case& c : cases) {
        RXInsertionOffset start(document.get(), c.start.paragraph, c.start.offset, c.start.bias);
        RXInsertionOffset end(document.get(), c.end.paragraph, c.end.offset, c.end.bias);
        RXInsertionOffset::setRelativeEndBias(start, end);
        expectSpot(start, c.expectedStart, "start");
        expectSpot(end, c.expectedEnd, "end");
    }
}

} // namespace
