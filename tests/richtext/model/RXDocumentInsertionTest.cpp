/*
 * Checks what inserting text, tabs, objects and page breaks does to a document: which paragraphs
 * result, where the caret ends and which runs carry a style. The usual path is to fill the
 * document with setTexts(), place the caret or a selection, insert, and read the outcome back
 * through texts() and place(). Document and caret are shared by these helpers, so the paragraphs
 * have to be set before a caret is put in them. Some tests go on to compose, because paragraphs
 * that moved must keep correct indexes and must not be missed by the composition.
 */
#include "ModelFixture.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXLine.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"

#include <tuple>

// Inserting at the caret of a document of plain runs; "¶" stands for a line end in the
// tables.
class RXDocumentInsertionTest : public ModelFixture {
protected:
    // A caret position that compares by all three members, so a caret at the right offset with the
    // wrong bias fails a test too. The tables expect true at the start of the document and false
    // after an insertion.
    struct Place {
        qint64 paragraph, offset;
        bool bias;
        bool operator==(const Place&) const = default;
    };

    // Replaces the content with one paragraph per text, each holding a single run of 10 points. It
    // does not place the caret, so tests do that afterwards.
    void setTexts(const QStringList& texts) {
        document->clearParagraphs();
        for (qint64 i = 0; i < texts.size(); ++i) {
            auto run = std::make_shared<RXStyleRun>(&control, texts[i], true, -1);
            run->setFontSize(10);
            paragraphWith(i, {run});
        }
    }
    QStringList texts() const {
        QStringList out;
        for (qint64 i = 0; i < document->getParagraphCount(); ++i)
            out << document->getParagraph(i)->getText(false);
        return out;
    }
    // Each ¶ becomes a single carriage return; the cases about \r\n and \n spell them out.
    static QString lineEnds(QString text) { return text.replace(QStringLiteral("¶"), QStringLiteral("\r")); }
    RXInsertionPoint& caret() { return document->getInsertionPoint(); }
    Place place() { return {caret().io.paragraph, caret().io.offset, caret().io.bias}; }
    void putCaret(Place at) { caret().setInsertionPoint(at.paragraph, at.offset, true, at.bias); }
    // Callers keep the shared pointer for as long as they use the style, since insertString() is
    // handed the raw pointer.
    std::shared_ptr<RXCharacterStyle> boldStyle() {
        auto style = std::make_shared<RXCharacterStyle>(&control, QStringLiteral("Strong"));
        style->setBold(true);
        return style;
    }
    // False for a tab or another item that is not a run, so it can be asked of any item of a
    // paragraph.
    static bool isBoldRun(const std::shared_ptr<RXObject>& item) {
        const auto* run = dynamic_cast<const RXStyleRun*>(item.get());
        return run && run->bold;
    }
};

TEST_F(RXDocumentInsertionTest, TextGoesInAtTheCaretAndLineEndsSplitParagraphs) {
    struct Case {
        QStringList start;
        Place at;
        QString text;
        QStringList expected;
        Place after;
    };
    // X¶Y¶Z at offset 5 of HelloWorld splits it there: X ends the first half, Y becomes a
    // paragraph and Z starts the second half, with the caret after Z at (2, 1). \r\n counts as one
    // line end. The characters \x01 and \x02 are dropped and not counted, so a and z move the
    // caret from 2 to 4. An offset past the end inserts at the end: 4 in abc gives 3 + 2 = 5.
    const Case cases[] = {
        {{QString()}, {0, 0, true}, QStringLiteral("ab\r\ncd\nef"), {"ab", "cd", "ef"}, {2, 2, false}},
        {{"HelloWorld"}, {0, 5, false}, lineEnds("X¶Y¶Z"), {"HelloX", "Y", "ZWorld"}, {2, 1, false}},
        {{"abc"}, {0, 4, false}, QStringLiteral("XY"), {"abcXY"}, {0, 5, false}}, // after the end
        {{"abcd"}, {0, 2, false}, QStringLiteral("\r\n"), {"ab", "cd"}, {1, 0, false}},
        {{"abcd"}, {0, 2, false}, QStringLiteral("\n"), {"ab", "cd"}, {1, 0, false}},
        {{"abcd"}, {0, 2, false}, lineEnds("x¶"), {"abx", "cd"}, {1, 0, false}},
        {{"abcd"}, {0, 2, false}, lineEnds("¶x"), {"ab", "xcd"}, {1, 1, false}},
        {{"abcd"}, {0, 2, false}, lineEnds("¶¶"), {"ab", "", "cd"}, {2, 0, false}},
        {{"abcd"}, {0, 2, false}, QStringLiteral("a\x01\x02z"), {"abazcd"}, {0, 4, false}},
        {{"abcd"}, {0, 2, false}, QStringLiteral("\x01\x02"), {"abcd"}, {0, 2, false}}, // nothing left
        // Paragraphs after the caret's stay after the new ones, in their order.
        {{"ab", "cd", "ef"}, {0, 1, false}, lineEnds("X¶Y¶Z"), {"aX", "Y", "Zb", "cd", "ef"}, {2, 1, false}},
        {{"ab", "cd", "ef"}, {1, 2, false}, lineEnds("¶¶"), {"ab", "cd", "", "", "ef"}, {3, 0, false}},
        {{"ab", "cd", "ef"}, {1, 0, true}, lineEnds("X¶"), {"ab", "X", "cd", "ef"}, {2, 0, false}},
    };
    for (const Case& c : cases) {
        setTexts(c.start);
        putCaret(c.at);
        document->insertString(c.text, nullptr);
        EXPECT_EQ(texts(), c.expected) << c.text.toStdString();
        EXPECT_EQ(place(), c.after) << c.text.toStdString();
        // Every paragraph is composed: the dirty set follows the ones that moved.
        document->compose();
        // New paragraphs push the later ones to higher indexes. One left dirty here would have
        // been lost to the composition when it moved.
        for (qint64 i = 0; i < document->getParagraphCount(); ++i) {
            EXPECT_EQ(document->getParagraph(i)->getAbsoluteIndex(), i);
            EXPECT_FALSE(document->getParagraph(i)->isDirty()) << c.text.toStdString() << " " << i;
        }
    }
}

// The selection goes first: a and f are left and joined, which takes four paragraphs down to two.
// The two line ends then split them again, so gh returns to index 3 and both the removal and the
// insertion have shifted it.
TEST_F(RXDocumentInsertionTest, LinesOverASelectionAcrossParagraphsReplaceIt) {
    setTexts({"ab", "cd", "ef", "gh"});
    document->selectSegment(0, 1, 2, 1);
    document->insertString(lineEnds("X¶Y¶Z"), nullptr);
    EXPECT_EQ(texts(), (QStringList{"aX", "Y", "Zf", "gh"}));
    EXPECT_EQ(place(), (Place{2, 1, false}));
    EXPECT_FALSE(document->isSelected());
    document->compose();
    for (qint64 i = 0; i < document->getParagraphCount(); ++i) {
        EXPECT_EQ(document->getParagraph(i)->getAbsoluteIndex(), i);
        EXPECT_FALSE(document->getParagraph(i)->isDirty()) << i;
    }
}

TEST_F(RXDocumentInsertionTest, TabsBecomeTabItemsInPlaceOfTheSelection) {
    setTexts({"abcd"});
    document->selectSegment(0, 1, 0, 3);
    document->insertString(QStringLiteral("\t\t"), nullptr);
    EXPECT_EQ(document->getParagraph(0)->getText(false), QStringLiteral("a\t\td"));
    // The items are counted because the text alone would look the same if the tabs were characters
    // inside a run.
    qint64 tabs = 0;
    for (qint64 i = 0; i < document->getParagraph(0)->getItemCount(); ++i)
        tabs += dynamic_cast<RXTab*>(document->getParagraph(0)->getItem(i).get()) ? 1 : 0;
    EXPECT_EQ(tabs, 2);
    EXPECT_EQ(place(), (Place{0, 3, false}));
    EXPECT_FALSE(document->isSelected());

    // A single tab over a selection across two paragraphs joins them first.
    setTexts({"abcd", "efgh"});
    // Removing c, d and e leaves ab and fgh in one paragraph; the tab goes between them, and the
    // caret is after it at 2 + 1.
    document->selectSegment(0, 2, 1, 1);
    document->insertString(QStringLiteral("\t"), nullptr);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("ab\tfgh")});
    EXPECT_EQ(place(), (Place{0, 3, false}));
}

// The text is inserted in pieces, tab, x, tab, y, and each must follow the one before. The four
// positions take the caret from 2 to 6.
TEST_F(RXDocumentInsertionTest, StyledTextAfterATabStaysAtTheCaret) {
    const auto style = boldStyle();
    setTexts({"abcdef"});
    putCaret({0, 2, false});
    document->insertString(QStringLiteral("\tx\ty"), style.get());
    EXPECT_EQ(texts(), QStringList{QStringLiteral("ab\tx\tycdef")});
    EXPECT_EQ(place().offset, 6);
}

TEST_F(RXDocumentInsertionTest, AStyleGoesWithTheTextButNotWithALoneLineEnd) {
    const auto style = boldStyle();
    setTexts({"abcd"});
    putCaret({0, 2, false});
    document->insertString(QStringLiteral("XY"), style.get());
    EXPECT_EQ(texts(), QStringList{QStringLiteral("abXYcd")});
    const auto first = document->getParagraph(0);
    bool boldXY = false;
    for (qint64 i = 0; i < first->getItemCount(); ++i) {
        // Compares the whole text of the bold run, so a style that spread to the neighbouring
        // characters fails as well.
        if (isBoldRun(first->getItem(i)))
            boldXY = first->getItem(i)->getText(false) == QStringLiteral("XY");
    }
    EXPECT_TRUE(boldXY);

    // A text ending in a line end leaves a styled empty run at the new paragraph's start.
    setTexts({"abcd"});
    putCaret({0, 2, false});
    document->insertString(lineEnds("x¶"), style.get());
    EXPECT_EQ(place(), (Place{1, 0, false}));
    // The empty run keeps the style for what is typed next, although no character of the new
    // paragraph has it yet.
    EXPECT_TRUE(isBoldRun(document->getParagraph(1)->getItem(0)));
    // A lone line end adds no run.
    setTexts({"abcd"});
    putCaret({0, 2, false});
    document->insertString(lineEnds("¶"), style.get());
    for (qint64 i = 0; i < document->getParagraph(1)->getItemCount(); ++i)
        EXPECT_FALSE(isBoldRun(document->getParagraph(1)->getItem(i)));
    // A run that has the style already gets no second one.
    putCaret({1, 1, false});
    document->insertString(QStringLiteral("Q"), style.get());
    // Counted after Q, whose insertion may itself split the run it lands in; R then has to join
    // the run of Q.
    const qint64 items = document->getParagraph(1)->getItemCount();
    document->insertString(QStringLiteral("R"), style.get());
    EXPECT_EQ(document->getParagraph(1)->getItemCount(), items);
    EXPECT_EQ(document->getParagraph(1)->getText(false), QStringLiteral("cQRd"));
}

// Tabs and line ends come out as pieces of their own, in order, and nothing is listed for the
// empty stretch between two neighbours. An empty text still gives one empty piece, so the list is
// not empty.
TEST_F(RXDocumentInsertionTest, SegmentsKeepEveryDelimiterAndDropEmptyPieces) {
    struct Case {
        QString text;
        QStringList expected;
    };
    const Case cases[] = {
        {lineEnds("a¶b"), {"a", "\r", "b"}}, {lineEnds("a¶"), {"a", "\r"}},
        {lineEnds("¶¶"), {"\r", "\r"}},       {lineEnds("¶a"), {"\r", "a"}},
        {QStringLiteral("ab"), {"ab"}},       {QStringLiteral("a\tb\tc"), {"a", "\t", "b", "\t", "c"}},
        {lineEnds("a\tb¶\tc\t"), {"a", "\t", "b", "\r", "\t", "c", "\t"}},
        {QStringLiteral("\t\t"), {"\t", "\t"}}, {QString(), {QString()}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RXDocument::segmentString(c.text), c.expected) << c.text.toStdString();
}

TEST_F(RXDocumentInsertionTest, ObjectsTabsAndPageBreaksGoInAtPositions) {
    setTexts({"abcd", "ef"});
    putCaret({0, 2, false});
    // Inserted at the caret, with the caret moved behind the new item; the null object that
    // follows changes neither.
    document->insertObject(std::make_shared<RXTab>(&control, true));
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("ab\tcd"), QStringLiteral("ef")}));
    EXPECT_EQ(place(), (Place{0, 3, false}));
    document->insertObject(nullptr);
    EXPECT_EQ(place(), (Place{0, 3, false}));

    // Goes to the position given, not to the caret, and takes the caret along. Offset 3 is beyond
    // the two characters of ef, so the tab is added at the end and the caret is put after it.
    document->insertTabCharacter(RXInsertionOffset(document.get(), 1, 3, false)); // after the end
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("ab\tcd"), QStringLiteral("ef\t")}));
    EXPECT_EQ(place(), (Place{1, 3, false}));
    EXPECT_THROW(document->insertTabCharacter(RXInsertionOffset(document.get(), 5, 0, false)), NilObjectException);

    // A break at the very start leaves an empty paragraph before it, and the text moves to
    // paragraph 1, which carries the break.
    document->insertPageBreak(RXInsertionOffset(document.get(), 0, 0, true));
    EXPECT_EQ(texts(), (QStringList{QString(), QStringLiteral("ab\tcd"), QStringLiteral("ef\t")}));
    EXPECT_FALSE(document->getParagraph(0)->getPageBreak());
    EXPECT_TRUE(document->getParagraph(1)->getPageBreak());
    EXPECT_EQ(place(), (Place{1, 0, false}));

    // A line end typed in the page-break paragraph does not carry the break on.
    putCaret({1, 2, false});
    document->insertString(QStringLiteral("\r"), nullptr);
    EXPECT_TRUE(document->getParagraph(1)->getPageBreak());
    EXPECT_FALSE(document->getParagraph(2)->getPageBreak());
}

// The caret starts in the second paragraph, so its return to the document's start is seen. An
// empty text still leaves one empty paragraph, and a final line end adds one.
TEST_F(RXDocumentInsertionTest, SettingTheTextReplacesEveryParagraph) {
    struct Case {
        QString text;
        QStringList expected;
    };
    const Case cases[] = {
        {QString(), {QString()}},
        {QStringLiteral("one\r\ntwo\n"), {"one", "two", ""}},
        {QStringLiteral("a\tb"), {"a\tb"}},
    };
    for (const Case& c : cases) {
        setTexts({"old", "text"});
        putCaret({1, 2, false});
        document->setText(c.text);
        EXPECT_EQ(texts(), c.expected) << c.text.toStdString();
        EXPECT_EQ(place(), (Place{0, 0, true}));
    }
}

// Lines composed after two insertions must equal those of a composition from scratch, whatever
// part of the earlier lines was kept.
TEST_F(RXDocumentInsertionTest, ThePastedPiecesComposeToTheFullCompositionsLines) {
    const QString words = QStringLiteral("one two three four five six seven eight nine ten eleven twelve");
    setTexts({words});
    auto paragraph = document->getParagraph(0);
    // The margin is in inches: 408 of the 468 points are taken, and the 60 left make the text wrap
    // into many short lines.
    paragraph->setLeftMargin((468.0 - 60.0) / 72.0);
    paragraph->composeLines();
    // A paste holding a tab, at two places before one composition.
    putCaret({0, 40, false});
    document->insertString(QStringLiteral("ab\tcd"), nullptr);
    // The later place was filled first, so this insertion does not disturb the offset used there.
    putCaret({0, 5, false});
    document->insertString(QStringLiteral("xy\tzz zz"), nullptr);
    paragraph->composeLines();
    // Start, length and text of each line, which together show a line broken elsewhere or one with
    // a stale offset.
    auto shape = [](const RXParagraph& p) {
        std::vector<std::tuple<qint64, qint64, std::string>> out;
        for (const auto& line : p.lines)
            out.emplace_back(line->getParagraphOffset(), line->getLength(), line->getText().toStdString());
        return out;
    };
    const auto incremental = shape(*paragraph);
    // Marks the paragraph dirty so that the next composition is a full one, to be compared with
    // the lines saved above.
    paragraph->makeDirty();
    paragraph->composeLines();
    EXPECT_EQ(incremental, shape(*paragraph));
}

TEST_F(RXDocumentInsertionTest, TheCurrentStyleRunIsTheOneAtTheCaret) {
    const auto style = boldStyle();
    setTexts({"abcd"});
    putCaret({0, 2, false});
    document->insertString(QStringLiteral("XY"), style.get());
    // Offset 3 of abXYcd lies between X and Y, inside the bold run; offset 1 below lies in the
    // plain run before it.
    putCaret({0, 3, false});
    auto run = document->getCurrentStyleRun();
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->bold);
    putCaret({0, 1, false});
    run = document->getCurrentStyleRun();
    ASSERT_NE(run, nullptr);
    EXPECT_FALSE(run->bold);
    // The paragraph's own run is returned, not a copy, so a change made through it reaches the
    // document.
    EXPECT_EQ(run, std::dynamic_pointer_cast<RXStyleRun>(document->getParagraph(0)->getItem(0)));
    document->clearParagraphs();
    EXPECT_EQ(document->getCurrentStyleRun(), nullptr);
}
