/*
 * Checks the pass that tidies a paragraph's items: runs that look alike are joined, idle empty
 * runs are dropped, and a picture at either end gets an empty run beside it. Table rows give the
 * items before and after in bracket notation, with an optional step that alters them between
 * building and tidying. The remaining tests look at what the notation cannot show, such as which
 * object survives a join, the positions and the length. removeEmptyStyleRuns is tested apart, as
 * it also drops empty runs between tabs that optimizeParagraph keeps.
 */
#include "ModelFixture.h"
#include "ParagraphNotation.h"

#include "richtext/model/RXParagraphStyle.h"
#include "richtext/model/RXStyleRun.h"

#include <functional>

namespace {

class RXParagraphOptimizeTest : public ModelFixture {
protected:
    // Relies on addObjectFast to leave the items apart. With addObject, equal neighbours would be
    // joined while the paragraph is being built and the pass would have nothing left to do.
    std::shared_ptr<RXParagraph> make(const char* items) {
        auto paragraph = std::make_shared<RXParagraph>(&control, 0);
        paragraph->clearItems(-1);
        for (const auto& item : ParagraphNotation::read(control, QString::fromUtf8(items)))
            paragraph->addObjectFast(item);
        paragraph->makeDirty();
        paragraph->updatePositions(false);
        return paragraph;
    }

    // The cast is unchecked and a missing item is null, so the index must name an existing text
    // run, never a tab, picture or marker. The reference is good for as long as something still
    // holds the run.
    static RXStyleRun& runAt(RXParagraph& paragraph, qint64 index) {
        return *std::static_pointer_cast<RXStyleRun>(paragraph.getItem(index));
    }

    static std::string notation(const RXParagraph& paragraph) {
        return ParagraphNotation::print(paragraph).toStdString();
    }
};

// One table row. A row without a prepare step passes nullptr, which makes an empty std::function;
// calling that would throw, so the loops test it first.
struct OptimizeCase {
    const char* items;
    // Changes the items the notation cannot express.
    std::function<void(RXParagraph&)> prepare;
    const char* after;
};

// Marks a run as kept for typing, which the notation has no sign for. The index must name a text
// run, as the cast is unchecked.
void save(RXParagraph& p, qint64 index) {
    std::static_pointer_cast<RXStyleRun>(p.getItem(index))->setSaveState(true);
}

TEST_F(RXParagraphOptimizeTest, IdleEmptyRunsGoAndRunsOfOneStyleJoin) {
    // Joining looks past runs that are dropped: in "[abc|b][][def|b]" the plain empty run goes
    // first, then the bold ones meet and join. The list never ends up empty, so "[][]" still
    // leaves one run. A background set to 0xFFFFFF counts as a difference from a run whose
    // background was not touched.
    const OptimizeCase cases[] = {
        {"[abc|b][][def|b]", nullptr, "[abcdef|b]"},
        {"[a|b][b|b][c|b]", nullptr, "[abc|b]"},
        {"[a][b|b][c]", nullptr, "[a][b|b][c]"},
        // A run kept for typing stays between other styles, and joins its own style.
        {"[a|b][][c|i]", [](auto& p) { save(p, 1); }, "[a|b][][c|i]"},
        {"[a][][c|b]", [](auto& p) { save(p, 1); }, "[a][c|b]"},
        {"[a|b][][c]", [](auto& p) { save(p, 1); }, "[a|b][c]"},
        // Beside tabs and markers an empty run stays unless a neighbour is a run of its style.
        {"[TAB][][TAB]", nullptr, "[TAB][][TAB]"},
        {"[a|b][TAB][]", nullptr, "[a|b][TAB][]"},
        {"[a][TAB][|b]", nullptr, "[a][TAB][|b]"},
        {"[TAB][][a]", nullptr, "[TAB][a]"},
        {"[MARK][][a|b]", nullptr, "[MARK][][a|b]"},
        {"[a][b|b][]", nullptr, "[a][b|b]"},
        {"[|b][a]", nullptr, "[a]"},
        {"[][]", nullptr, "[]"},
        {"[a][][][b|b]", nullptr, "[a][b|b]"},
        // Pictures get a run at either end; tabs do not.
        {"[PIC]", nullptr, "[][PIC][]"},
        {"[PIC][a]", nullptr, "[][PIC][a]"},
        {"[a][PIC]", nullptr, "[a][PIC][]"},
        {"[][PIC]", nullptr, "[][PIC][]"},
        {"[a][][PIC][][b|b]", nullptr, "[a][PIC][b|b]"},
        {"[TAB]", nullptr, "[TAB]"},
        {"[TAB][PIC][TAB]", nullptr, "[TAB][PIC][TAB]"},
        // Runs that look different never join.
        {"[a|m][b]", nullptr, "[a|m][b]"},
        {"[a|k][b]", nullptr, "[a|k][b]"},
        {"[a][b]", [](auto& p) { runAt(p, 1).changeMisspelledWord(true); }, "[a][b]"},
        {"[a][b]", [](auto& p) { runAt(p, 1).changeBackgroundColor(0xFFFFFF); }, "[a][b]"},
        {"[a|k][b|k]", [](auto& p) { runAt(p, 1).ChangeHyperLink(QStringLiteral("http://LINK/"), false); },
         "[a|k][b|k]"},
        {"[a|k][b|k]", [](auto& p) { runAt(p, 1).rareForWrite().inNewWindow = true; }, "[a|k][b|k]"},
        // Runs that differ only in the style they came from, or in the case of the font name, join.
        {"[a][b]", [](auto& p) { runAt(p, 1).characterStyle = 5; }, "[ab]"},
        {"[a][b]", [](auto& p) { runAt(p, 1).setFont(QStringLiteral("ARIAL")); }, "[ab]"},
    };
    for (const auto& c : cases) {
        auto paragraph = make(c.items);
        if (c.prepare)
            c.prepare(*paragraph);
        paragraph->optimizeParagraph();
        EXPECT_EQ(notation(*paragraph), c.after) << c.items;
        for (const auto& item : paragraph->items)
            EXPECT_EQ(item->getParagraph(), paragraph.get()) << c.items;
    }
}

TEST_F(RXParagraphOptimizeTest, AChainJoinsIntoItsFirstRunWhichKeepsItsIdentity) {
    auto paragraph = make("[x|i][abc|b][][def|b][gh|b]");
    const auto first = paragraph->getItem(1);
    const qint64 id = first->getId();
    // Lowered so that the check at the end shows whether the pass raises it.
    paragraph->dirty = false;

    paragraph->optimizeParagraph();

    ASSERT_EQ(notation(*paragraph), "[x|i][abcdefgh|b]");
    EXPECT_EQ(paragraph->getItem(1), first);
    EXPECT_EQ(paragraph->getItem(1)->getId(), id);
    // "x" holds position 1, so the joined run of eight characters covers 2 to 9.
    EXPECT_EQ(paragraph->getItem(1)->getStartPosition(), 2);
    EXPECT_EQ(paragraph->getItem(1)->getEndPosition(), 9);
    // Reads the field and not getLength, which could compute the value on demand: the pass itself
    // must have renewed it.
    EXPECT_EQ(paragraph->length, 9);
    EXPECT_FALSE(paragraph->positionsChanged);
    EXPECT_FALSE(paragraph->isDirty()) << "no character changed";
}

TEST_F(RXParagraphOptimizeTest, AJoinedSavedRunLosesItsMark) {
    auto paragraph = make("[][a]");
    auto& saved = runAt(*paragraph, 0);
    saved.setSaveState(true);
    paragraph->optimizeParagraph();
    ASSERT_EQ(notation(*paragraph), "[a]");
    EXPECT_EQ(&runAt(*paragraph, 0), &saved) << "the saved run takes the text after it";
    // The mark protects a run while it is empty. Once the run holds text it is an ordinary run,
    // and a mark left behind would protect it again if it were emptied later.
    EXPECT_FALSE(saved.isSaved());
}

TEST_F(RXParagraphOptimizeTest, AnEmptyListGetsOneRunInTheParagraphStyle) {
    auto style = std::make_shared<RXParagraphStyle>(&control, QStringLiteral("Bold"));
    style->setBold(true);
    document->addParagraphStyle(style);
    auto paragraph = make("");
    // Written straight into the attributes, so no setter touches the items and the bold look can
    // only come from the pass finding the style by its id.
    paragraph->pa.paragraphStyle = style->getId();
    paragraph->optimizeParagraph();
    EXPECT_EQ(notation(*paragraph), "[|b]");
    EXPECT_EQ(paragraph->getItem(0)->getParagraph(), paragraph.get());
    EXPECT_EQ(paragraph->getLength(), 0);

    // The guards beside a picture are in the paragraph style too.
    auto picture = make("[PIC]");
    picture->pa.paragraphStyle = style->getId();
    picture->optimizeParagraph();
    EXPECT_EQ(notation(*picture), "[|b][PIC][|b]");
    // The guards have no length, so the picture keeps position 1 and the paragraph's length stays
    // 1.
    EXPECT_EQ(picture->getItem(1)->getStartPosition(), 1);
    EXPECT_EQ(picture->getLength(), 1);
}

TEST_F(RXParagraphOptimizeTest, RemovingEmptyRunsSparesOnlyRunsKeptForTyping) {
    // In the first row the saved run is plain like the "a" before it and goes; in the second it is
    // bold between items of another kind and stays. One run remains when the list would be empty,
    // and the runs that guard a lone picture remain too.
    const OptimizeCase cases[] = {
        {"[a][][][TAB][]", [](auto& p) { save(p, 1); }, "[a][TAB]"},
        {"[a][|b][][TAB][]", [](auto& p) { save(p, 1); }, "[a][|b][TAB]"},
        {"[][][]", nullptr, "[]"},
        {"[][PIC][]", nullptr, "[][PIC][]"},
        {"[TAB][][TAB]", nullptr, "[TAB][TAB]"},
    };
    for (const auto& c : cases) {
        auto paragraph = make(c.items);
        if (c.prepare)
            c.prepare(*paragraph);
        paragraph->removeEmptyStyleRuns();
        EXPECT_EQ(notation(*paragraph), c.after) << c.items;
    }
}

TEST_F(RXParagraphOptimizeTest, TenThousandRunsOfOneStyleJoinIntoOne) {
    auto paragraph = make("");
    QString expected;
    for (int i = 0; i < 10000; ++i) {
        // Ten digits padded with zeros, 42 giving "0000000042". As the pieces all differ, a lost
        // or swapped one would show in the comparison, and the total is 10000 * 10 = 100000
        // characters.
        const QString text = QStringLiteral("%1").arg(i % 10000, 10, 10, QLatin1Char('0'));
        paragraph->addObjectFast(std::make_shared<RXStyleRun>(&control, text, true, -1));
        expected += text;
    }
    paragraph->optimizeParagraph();
    ASSERT_EQ(paragraph->getItemCount(), 1);
    EXPECT_EQ(runAt(*paragraph, 0).text, expected);
    EXPECT_EQ(paragraph->getLength(), 100000);
}

} // namespace
