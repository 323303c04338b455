// Paragraph attributes set on the paragraphs of the selection, the caret's paragraph or a
// given range.
#include "FormattingFixture.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXParagraphStyle.h"

namespace paragraphFormatting {

constexpr quint32 kYellow = 0xFFFF00;
// The value a paragraph reports when it has no background of its own: the background test expects
// it for paragraphs outside the range and again after a call that leaves the colour out.
constexpr quint32 kNoBackground = 0xFFFFFF;

class RXDocumentParagraphFormatting : public FormattingFixture {
protected:
    void sixParagraphs() { setParagraphs({"[zero]", "[one]", "[two]", "[three]", "[four]", "[five]"}); }
    // Reads every paragraph in order, so comparing the whole list also catches a change that
    // spilled over to a neighbour.
    QList<qint64> alignments() const {
        QList<qint64> out;
        for (qint64 i = 0; i < document->getParagraphCount(); ++i)
            out << document->getParagraph(i)->getAlignment();
        return out;
    }
    QList<double> spacings() const {
        QList<double> out;
        for (qint64 i = 0; i < document->getParagraphCount(); ++i)
            out << document->getParagraph(i)->getLineSpacing();
        return out;
    }
    struct Range {
        qint64 startParagraph, startOffset, endParagraph, endOffset;
        // The defaulted comparison checks all four numbers, which lets a test state the expected
        // selection as one value.
        bool operator==(const Range&) const = default;
    };
    // getSelectionRange fills the two offsets it is handed; their numbers are copied out so the
    // result stays fixed while the document goes on changing.
    Range selection() {
        RXInsertionOffset start(document.get());
        RXInsertionOffset end(document.get());
        document->getSelectionRange(start, end);
        return {start.paragraph, start.offset, end.paragraph, end.offset};
    }
};

TEST_F(RXDocumentParagraphFormatting, AlignmentGoesToExactlyTheSelectedParagraphs) {
    sixParagraphs();
    // Both end paragraphs are covered in part, from offset 1 in paragraph 2 to offset 2 in
    // paragraph 4, yet the expected list has the new alignment on the whole of 2, 3 and 4.
    document->selectSegment(2, 1, 4, 2);
    // Read after selecting, so a notification caused by the selection itself is not counted
    // against the call under test.
    const int told = control.selectionChanges;

    document->setParagraphAlignment(2);

    EXPECT_EQ(alignments(), (QList<qint64>{1, 1, 2, 2, 2, 1}));
    EXPECT_EQ(selection(), (Range{2, 1, 4, 2}));
    EXPECT_EQ(control.selectionChanges, told);
    EXPECT_TRUE(document->getParagraph(3)->isDirty());
}

TEST_F(RXDocumentParagraphFormatting, WithoutASelectionOnlyTheCaretsParagraphChanges) {
    struct Case {
        const char* name;
        std::function<void(RXDocument&)> apply;
        QList<qint64> alignments;
        QList<double> spacings;
    };
    // The middle paragraph starts with alignment 2 and spacing 2.0, so a value out of range shows
    // as a reset and not as a refusal: spacing 0 or -2 ends at 1.0, and alignment 0 or 4 ends at
    // 1, where an ignored call would have left 2.0 and 2.
    const Case cases[] = {
        {"spacing 1.5", [](RXDocument& d) { d.setLineSpacing(1.5); }, {1, 2, 1}, {1.0, 1.5, 1.0}},
        {"spacing 0", [](RXDocument& d) { d.setLineSpacing(0); }, {1, 2, 1}, {1.0, 1.0, 1.0}},
        {"spacing -2", [](RXDocument& d) { d.setLineSpacing(-2); }, {1, 2, 1}, {1.0, 1.0, 1.0}},
        {"right", [](RXDocument& d) { d.setParagraphAlignment(3); }, {1, 3, 1}, {1.0, 2.0, 1.0}},
        {"alignment 0", [](RXDocument& d) { d.setParagraphAlignment(0); }, {1, 1, 1}, {1.0, 2.0, 1.0}},
        {"alignment 4", [](RXDocument& d) { d.setParagraphAlignment(4); }, {1, 1, 1}, {1.0, 2.0, 1.0}},
    };
    for (const Case& c : cases) {
        // Built again for each case, so no case sees what the previous one set.
        setParagraphs({"[a]", "[b]", "[c]"});
        document->getParagraph(1)->setLineSpacing(2.0);
        document->getParagraph(1)->setAlignment(2);
        putCaret(1, 1);
        c.apply(*document);
        EXPECT_EQ(alignments(), c.alignments) << c.name;
        EXPECT_EQ(spacings(), c.spacings) << c.name;
    }
}

TEST_F(RXDocumentParagraphFormatting, AMissingParagraphIsATypedError) {
    setParagraphs({"[a]"});
    // With the list empty, the caret has no paragraph to resolve to, and all three setters must
    // report that instead of doing nothing.
    document->clearParagraphs();
    EXPECT_THROW(document->setParagraphAlignment(2), NilObjectException);
    EXPECT_THROW(document->setLineSpacing(2.0), NilObjectException);
    EXPECT_THROW(document->setParagraphStyle(0), NilObjectException);
}

TEST_F(RXDocumentParagraphFormatting, AParagraphStyleGoesToTheSelectionWhichIsSelectedAgain) {
    sixParagraphs();
    auto quote = std::make_shared<RXParagraphStyle>(&control, QStringLiteral("Quote"));
    quote->setAlignment(3);
    quote->setItalic(true);
    quote->setLeftMargin(0.5);
    document->addParagraphStyle(quote);
    document->selectSegment(1, 2, 2, 1);
    const int told = control.selectionChanges;

    document->setParagraphStyle(quote->getId());

    EXPECT_EQ(alignments(), (QList<qint64>{1, 3, 3, 1, 1, 1}));
    EXPECT_EQ(document->getParagraph(2)->getParagraphStyle(), quote->getId());
    EXPECT_DOUBLE_EQ(document->getParagraph(1)->getLeftMargin(), 0.5);
    // The italic covers the whole text of both paragraphs, although the selection begins at offset
    // 2 in one and ends at offset 1 in the other.
    EXPECT_EQ(printed(), "[zero] / [one|i] / [two|i] / [three] / [four] / [five]");
    EXPECT_EQ(selection(), (Range{1, 2, 2, 1}));
    // Applying a style selects the range again and so notifies, unlike setting an alignment; the
    // exact number of notifications is left open.
    EXPECT_GT(control.selectionChanges, told);
}

TEST_F(RXDocumentParagraphFormatting, AnUnknownStyleGivesTheDefaultStyleUnderTheGivenId) {
    setParagraphs({"[a]", "[b]"});
    // Moved away from the default of 1 first, so the reset made by the unknown style can be seen.
    document->getParagraph(1)->setAlignment(3);
    putCaret(1, 0);
    const int told = control.selectionChanges;

    document->setParagraphStyle(987654);

    const auto paragraph = document->getParagraph(1);
    // The id is stored as given even though no style was added under it, while the attributes come
    // from the default style.
    EXPECT_EQ(paragraph->getParagraphStyle(), 987654);
    EXPECT_EQ(paragraph->getAlignment(), 1);
    EXPECT_DOUBLE_EQ(paragraph->getAfterParagraphSpace(),
                     document->getDefaultParagraphStyle()->getAfterSpace());
    EXPECT_EQ(document->getParagraph(0)->getParagraphStyle(), 0);
    EXPECT_EQ(control.selectionChanges, told);
    EXPECT_FALSE(document->isSelected());
}

TEST_F(RXDocumentParagraphFormatting, BackgroundsGoToTheGivenRangeWhateverTheSelection) {
    setParagraphs({"[a]", "[b]", "[c]", "[d]"});
    // The selection lies in paragraph 0, outside the range coloured below, so colouring by
    // selection would show up at once.
    document->selectSegment(0, 0, 0, 1);
    const int told = control.selectionChanges;
    const RXInsertionOffset start = at(1, 1);
    // The range ends at offset 0 of paragraph 2 and covers none of its text, but that paragraph
    // still gets the colour.
    const RXInsertionOffset end = at(2, 0);

    document->changeParagraphBackgroundColor(&start, &end, kYellow);
    QList<quint32> colours;
    for (qint64 i = 0; i < 4; ++i)
        colours << document->getParagraph(i)->getBackgroundColor();
    EXPECT_EQ(colours, (QList<quint32>{kNoBackground, kYellow, kYellow, kNoBackground}));
    EXPECT_EQ(selection(), (Range{0, 0, 0, 1}));
    // The control is notified even though the selection keeps its place.
    EXPECT_GT(control.selectionChanges, told);

    // Leaving out the colour removes the background from the same range.
    document->changeParagraphBackgroundColor(&start, &end);
    EXPECT_EQ(document->getParagraph(1)->getBackgroundColor(), kNoBackground);
    EXPECT_EQ(document->getParagraph(2)->getBackgroundColor(), kNoBackground);

    // Reversed ends change nothing; missing ends and paragraphs are typed errors, after
    // the paragraphs before them changed.
    document->changeParagraphBackgroundColor(&end, &start, kYellow);
    EXPECT_EQ(document->getParagraph(1)->getBackgroundColor(), kNoBackground);
    EXPECT_THROW(document->changeParagraphBackgroundColor(nullptr, &end, kYellow), NilObjectException);
    // With four paragraphs, a range from 1 to 7 colours 1, 2 and 3 and throws on reaching 4; the
    // yellow left on paragraph 3 shows that nothing is rolled back.
    const RXInsertionOffset beyond = at(7, 0);
    EXPECT_THROW(document->changeParagraphBackgroundColor(&start, &beyond, kYellow), NilObjectException);
    EXPECT_EQ(document->getParagraph(3)->getBackgroundColor(), kYellow);
}

} // namespace paragraphFormatting
