// What the selection, or the caret, reports of each attribute.
#include "FormattingFixture.h"

#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXParagraph.h"

#include <limits>

namespace attributeQueries {

constexpr quint32 kRed = 0xFF0000;
constexpr quint32 kWhite = 0xFFFFFF;

class RXDocumentAttributeQueries : public FormattingFixture {
protected:
    // The whole of every paragraph selected.
    void selectAllOf(const QStringList& notations) {
        setParagraphs(notations);
        const qint64 last = document->getParagraphCount() - 1;
        // The end offset is the length of the last paragraph, so its last item is included.
        document->selectSegment(0, 0, last, document->getParagraph(last)->getLength());
    }
};

// The argument is the value that ends the search. Passing true asks whether any run has the
// attribute, and passing false asks whether all of them have it. If nothing ends the search, the
// opposite value is returned, so a selection without runs answers false to the first question and
// true to the second.
TEST_F(RXDocumentAttributeQueries, BooleansAnswerTheStopValueAtTheFirstItemWithIt) {
    struct Case {
        const char* name;
        QStringList paragraphs;
        std::function<bool(const RXDocument&)> query;
        bool expected;
    };
    const Case cases[] = {
        {"any bold", {"[ab][cd|b]"}, [](const RXDocument& d) { return d.selectionBold(true); }, true},
        {"all bold, mixed", {"[ab][cd|b]"}, [](const RXDocument& d) { return d.selectionBold(false); }, false},
        {"all bold", {"[ab|b]", "[cd|b]"}, [](const RXDocument& d) { return d.selectionBold(false); }, true},
        {"no run, any", {"[TAB][PIC]"}, [](const RXDocument& d) { return d.selectionBold(true); }, false},
        {"no run, all", {"[TAB][PIC]"}, [](const RXDocument& d) { return d.selectionBold(false); }, true},
        {"italic", {"[ab|i][cd]"}, [](const RXDocument& d) { return d.selectionItalic(true); }, true},
        {"subscript", {"[ab|_]"}, [](const RXDocument& d) { return d.selectionSubscript(true); }, true},
        {"superscript of subscript", {"[ab|_]"}, [](const RXDocument& d) { return d.selectionSuperscript(true); },
         false},
        {"strike-through", {"[ab][cd|s]"}, [](const RXDocument& d) { return d.selectionStrikethrough(true); },
         true},
        {"marked", {"[ab|m][cd|m]"}, [](const RXDocument& d) { return d.selectionMarked(false); }, true},
        {"empty runs never count", {"[|b][ab][|b]"}, [](const RXDocument& d) { return d.selectionBold(true); },
         false},
    };
    for (const Case& c : cases) {
        // Each case replaces the paragraphs and selects anew, so nothing carries over from the
        // case before.
        selectAllOf(c.paragraphs);
        EXPECT_EQ(c.query(*document), c.expected) << c.name;
    }
}

TEST_F(RXDocumentAttributeQueries, UnderlineCountsTabsAndPicturesWhereBoldCountsRunsOnly) {
    selectAllOf({"[TAB][PIC]"});
    item(0, 0)->underline = true;
    // One underlined item is enough here, while the next question fails on the picture that is not
    // underlined yet.
    EXPECT_TRUE(document->selectionUnderline(true));
    EXPECT_FALSE(document->selectionUnderline(false));
    item(0, 1)->underline = true;
    EXPECT_TRUE(document->selectionUnderline(false));
    EXPECT_FALSE(document->selectionBold(true));
}

TEST_F(RXDocumentAttributeQueries, SharedValuesGiveZeroWhereTheySplit) {
    // Builds one paragraph with a one-letter run for each size and selects all of it before the
    // sizes are set.
    const auto sizes = [this](std::initializer_list<qint64> points) {
        QStringList notations;
        for (qint64 i = 0; i < qint64(points.size()); ++i)
            notations << QStringLiteral("[x]");
        selectAllOf({notations.join(QString())});
        qint64 index = 0;
        for (qint64 size : points)
            run(0, index++)->setFontSize(size);
    };
    sizes({10, 11, 12});
    // 10 and 11 already differ, so the search ends with 0 before it reaches the 12 that was asked
    // for.
    EXPECT_EQ(document->selectionFontSize(12), 0);
    sizes({10, 12});
    // Here the second run has the wanted 12, and meeting the wanted value comes before comparing
    // it with the 10.
    EXPECT_EQ(document->selectionFontSize(12), 12);
    sizes({10, 10});
    // No run has size -1, so this asks purely for the shared value.
    EXPECT_EQ(document->selectionFontSize(-1), 10);

    selectAllOf({"[x][y]"});
    run(0, 1)->rareForWrite().colorOpacity = 50;
    EXPECT_EQ(document->selectionOpacity(-1), 50);
    run(0, 0)->rareForWrite().colorOpacity = 50;
    run(0, 1)->rareForWrite().colorOpacity = 0;
    EXPECT_EQ(document->selectionOpacity(-1), 0);
    // Opacities as a file may give them are cut into the integers, never past them.
    run(0, 0)->rareForWrite().colorOpacity = 1e300;
    run(0, 1)->rareForWrite().colorOpacity = 1e300;
    EXPECT_EQ(document->selectionOpacity(-1), std::numeric_limits<qint64>::max());
    run(0, 0)->rareForWrite().colorOpacity = -1e300;
    run(0, 1)->rareForWrite().colorOpacity = -1e300;
    EXPECT_EQ(document->selectionOpacity(-1), std::numeric_limits<qint64>::min());
    run(0, 0)->rareForWrite().colorOpacity = 49.9;
    run(0, 1)->rareForWrite().colorOpacity = 49.9;
    // The fraction is cut, not rounded: 49.9 gives 49.
    EXPECT_EQ(document->selectionOpacity(-1), 49);
    // Drops the selection, so the following query takes the path for the caret, which must keep
    // within the same limits.
    document->setSelectionRange();
    putCaret(0, 1);
    run(0, 0)->rareForWrite().colorOpacity = 1e300;
    EXPECT_EQ(document->selectionOpacity(-1), std::numeric_limits<qint64>::max());

    selectAllOf({"[x][y]"});
    run(0, 0)->setFont(QStringLiteral("Arial"));
    run(0, 1)->setFont(QStringLiteral("ARIAL"));
    // Font names are compared without regard to case, and the spelling of the first run is
    // returned.
    EXPECT_EQ(document->selectionFontName(QString()), QStringLiteral("Arial"));
    run(0, 1)->setFont(QStringLiteral("Courier New"));
    EXPECT_EQ(document->selectionFontName(QString()), QString());
    // A match gives back the spelling that was asked for, not the "Courier New" stored in the run.
    EXPECT_EQ(document->selectionFontName(QStringLiteral("courier new")), QStringLiteral("courier new"));
}

TEST_F(RXDocumentAttributeQueries, ParagraphValuesCountEveryParagraphTouched) {
    setParagraphs({"[ab]", "[cd]", "[ef]"});
    document->getParagraph(0)->setAlignment(2);
    document->getParagraph(1)->setAlignment(3);
    document->getParagraph(1)->setLineSpacing(1.5);
    document->selectSegment(0, 0, 1, 2);
    // The alignments 2 and 3 differ, which gives 0, and so do the spacings 1.0 and 1.5.
    EXPECT_EQ(document->selectionAlignment(-1), 0);
    EXPECT_DOUBLE_EQ(document->selectionLineSpacing(-1.0), 0.0);
    EXPECT_EQ(document->selectionAlignment(3), 3); // met before the difference settles it
    EXPECT_EQ(document->selectionAlignment(2), 2);

    // A selection ending at a paragraph's very start still counts that paragraph.
    document->selectSegment(0, 0, 1, 0);
    EXPECT_EQ(document->selectionAlignment(-1), 0);
    // Paragraph 2 keeps the alignment it was made with, which differs from the 3 of paragraph 1,
    // although both are selected just in part.
    document->selectSegment(1, 1, 2, 1);
    EXPECT_EQ(document->selectionAlignment(-1), 0);
    // Within one paragraph there is nothing to disagree with, so its own values come back.
    document->selectSegment(1, 0, 1, 2);
    EXPECT_EQ(document->selectionAlignment(-1), 3);
    EXPECT_DOUBLE_EQ(document->selectionLineSpacing(-1.0), 1.5);
}

TEST_F(RXDocumentAttributeQueries, ColoursTellWhetherEveryRunShares) {
    bool consistent = false;
    selectAllOf({"[ab][cd]"});
    run(0, 1)->changeBackgroundColor(kRed);
    // The run without a background counts too, so a single coloured run does not make the colour
    // shared.
    EXPECT_EQ(document->selectionBackgroundColor(consistent), kWhite);
    EXPECT_FALSE(consistent);
    EXPECT_FALSE(document->selectionIsBackgroundColorDefined(consistent));
    EXPECT_FALSE(consistent);

    run(0, 0)->changeBackgroundColor(kRed);
    EXPECT_EQ(document->selectionBackgroundColor(consistent), kRed);
    EXPECT_TRUE(consistent);
    EXPECT_TRUE(document->selectionIsBackgroundColorDefined(consistent));
    EXPECT_TRUE(consistent);

    run(0, 0)->textColor = kRed;
    // When the text colours differ, the colour of the first run is still returned. The flag alone
    // says that it does not hold for the whole selection, so callers must look at both.
    EXPECT_EQ(document->selectionFontColor(consistent), kRed);
    EXPECT_FALSE(consistent);

    selectAllOf({"[TAB]"});
    // A tab is no run, so no colour is found and 0 comes back. The flag stays true because nothing
    // disagreed.
    EXPECT_EQ(document->selectionBackgroundColor(consistent), 0u);
    EXPECT_TRUE(consistent);
}

TEST_F(RXDocumentAttributeQueries, LinksComeFromTheFirstRun) {
    selectAllOf({"[ab][cd|k]"});
    bool inNewWindow = true;
    // The first run has no link, so the answer is empty although the second has one. The window
    // flag is written too, turning from true to false.
    EXPECT_EQ(document->selectionHyperLink(inNewWindow), QString());
    EXPECT_FALSE(inNewWindow);

    quint32 colours[4] = {1, 1, 1, 1};
    bool underlines[4] = {false, false, false, false};
    run(0, 1)->ChangeHyperLinkColor(0x10, 0x20, 0x30, 0x40, true, false, true, false);
    // Unlike the address, the link colours are found although the first run has no link.
    EXPECT_TRUE(document->selectionHyperLinkColor(colours[0], colours[1], colours[2], colours[3], underlines[0],
                                                  underlines[1], underlines[2], underlines[3]));
    EXPECT_EQ(colours[0], 0x10u);
    EXPECT_EQ(colours[3], 0x40u);
    EXPECT_TRUE(underlines[0]);
    EXPECT_FALSE(underlines[1]);

    selectAllOf({"[ab]"});
    colours[0] = 7;
    EXPECT_FALSE(document->selectionHyperLinkColor(colours[0], colours[1], colours[2], colours[3], underlines[0],
                                                   underlines[1], underlines[2], underlines[3]));
    // Without a link the call returns false and leaves the caller's variables as they were.
    EXPECT_EQ(colours[0], 7u);
}

TEST_F(RXDocumentAttributeQueries, TheShadowComesFromTheItemThatSettled) {
    selectAllOf({"[ab][cd]"});
    // The order here is offset, blur, opacity, angle, while the query takes blur, offset, angle,
    // opacity. Four different numbers make a mix-up visible.
    run(0, 1)->ChangeShadow(true, kRed, 1.0, 2.0, 3.0, 4.0);
    quint32 colour = 0;
    double blur = 0, offset = 0, angle = 0, opacity = 0;
    EXPECT_TRUE(document->selectionShadow(colour, blur, offset, angle, opacity, true));
    EXPECT_EQ(colour, kRed);
    EXPECT_DOUBLE_EQ(offset, 1.0);
    EXPECT_DOUBLE_EQ(blur, 2.0);
    EXPECT_DOUBLE_EQ(opacity, 3.0);
    EXPECT_DOUBLE_EQ(angle, 4.0);

    selectAllOf({"[TAB]", "[]"});
    colour = 9;
    EXPECT_FALSE(document->selectionShadow(colour, blur, offset, angle, opacity, true));
    // Without a shadow the colour is overwritten with 0. That differs from a caret in no
    // paragraph, which leaves it alone.
    EXPECT_EQ(colour, 0u);
}

TEST_F(RXDocumentAttributeQueries, ThePictureInResizeModeIsTheSelection) {
    setParagraphs({"[ab|b][PIC][cd|b]"});
    item(0, 1)->underline = true;
    // From here on the picture alone counts, and the bold runs on both sides of it no longer do.
    enterResizeMode(0);
    EXPECT_FALSE(document->selectionBold(true));
    EXPECT_TRUE(document->selectionUnderline(false));
}

TEST_F(RXDocumentAttributeQueries, TheCaretReportsTheBindingOrElseTheRunAtIt) {
    setParagraphs({"[ab|b][cd|u]"});
    // The caret stands inside the bold run, after its first letter.
    putCaret(0, 1);
    EXPECT_TRUE(document->selectionBold(false));
    EXPECT_FALSE(document->selectionUnderline(true));

    // A binding that does not set bold answers false, whatever the run says.
    control.styleBinding = std::make_shared<RXCharacterStyle>(&control, QString());
    control.styleBinding->setUnderline(true);
    // The run is bold and true was asked for, so this shows that the binding is not topped up from
    // the run.
    EXPECT_FALSE(document->selectionBold(true));
    EXPECT_TRUE(document->selectionUnderline(false));
    control.styleBinding->setScriptLevel(-1);
    EXPECT_TRUE(document->selectionSubscript(true));
    EXPECT_FALSE(document->selectionSuperscript(true));
    // The mark never asks the binding.
    run(0, 0)->changeMark(kRed);
    EXPECT_TRUE(document->selectionMarked(false));
    // The binding must go before the remaining queries, which are meant to read the run and the
    // paragraph.
    control.styleBinding.reset();

    bool consistent = false;
    EXPECT_EQ(document->selectionFontColor(consistent), 0u);
    EXPECT_TRUE(consistent);
    EXPECT_EQ(document->selectionFontSize(-1), 12);
    EXPECT_EQ(document->selectionFontName(QString()), QStringLiteral("Arial"));
    EXPECT_EQ(document->selectionAlignment(-1), 1);
    EXPECT_DOUBLE_EQ(document->selectionLineSpacing(-1), 1.0);
}

TEST_F(RXDocumentAttributeQueries, ACaretInNoParagraphReportsNothing) {
    setParagraphs({"[ab|b]"});
    // Takes away the paragraph under the caret. The variables start with values other than the
    // defaults, so the checks can tell a written result from an untouched one.
    document->clearParagraphs();
    bool consistent = true;
    bool flag = true;
    quint32 colour = 5;
    double value = 7;
    // False even when false is the value asked about, where a selection without runs would answer
    // true.
    EXPECT_FALSE(document->selectionBold(false));
    EXPECT_FALSE(document->selectionShadow(colour, value, value, value, value, false));
    EXPECT_EQ(colour, 5u);
    EXPECT_EQ(document->selectionBackgroundColor(consistent), kWhite);
    // The consistency flag is written, while the shadow colour and the link's window flag keep
    // what the caller put in.
    EXPECT_FALSE(consistent);
    EXPECT_EQ(document->selectionHyperLink(flag), QString());
    EXPECT_TRUE(flag);
    EXPECT_EQ(document->selectionAlignment(-1), 0);
    // Line spacing falls back to 1.0, single spacing, whereas alignment and font size fall back to
    // 0.
    EXPECT_DOUBLE_EQ(document->selectionLineSpacing(-1), 1.0);
    EXPECT_EQ(document->selectionFontSize(-1), 0);
}

} // namespace attributeQueries
