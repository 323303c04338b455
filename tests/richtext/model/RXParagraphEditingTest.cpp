#include "ModelFixture.h"
#include "ParagraphNotation.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXParagraphStyle.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"

#include <functional>

namespace {

class RXParagraphEditingTest : public ModelFixture {
protected:
    RXParagraphEditingTest() { control.allowPictures = true; }

    std::shared_ptr<RXParagraph> make(const char* items) {
        auto paragraph = std::make_shared<RXParagraph>(&control, 0);
        paragraph->clearItems(-1);
        for (const auto& item : read(items))
            paragraph->addObjectFast(item);
        paragraph->makeDirty();
        paragraph->updatePositions(false);
        return paragraph;
    }

    RXParagraph::ItemList read(const char* items) {
        const auto list = ParagraphNotation::read(control, QString::fromUtf8(items));
        return RXParagraph::ItemList(list.begin(), list.end());
    }

    static std::string notation(const RXParagraph& paragraph) {
        return ParagraphNotation::print(paragraph).toStdString();
    }

    static void expectEveryItemPointsAt(const RXParagraph& paragraph, const char* context) {
        for (const auto& item : paragraph.items)
            EXPECT_EQ(item->getParagraph(), &paragraph) << context;
    }
};

TEST_F(RXParagraphEditingTest, TypedTextGoesWhereTheCaretIsInTheLookAroundIt) {
    const struct {
        const char* items;
        qint64 offset;
        const char* after;
    } cases[] = {
        {"[ab][cd|b]", 2, "[abX][cd|b]"},
        {"[abc|i]", 1, "[aXbc|i]"},
        {"[ab]", 0, "[Xab]"},
        {"[|b]", 0, "[X|b]"},
        // Pictures, tabs and markers take no text: it goes to the run after them, or a new one.
        {"[][PIC][ab]", 0, "[X][PIC][ab]"},
        {"[][PIC][ab]", 1, "[][PIC][Xab]"},
        {"[PIC][PIC]", 1, "[PIC][X][PIC]"},
        {"[TAB][TAB]", 1, "[TAB][X][TAB]"},
        {"[ab|b][TAB]", 3, "[ab|b][TAB][X]"},
        {"[ab|b][MARK]", 2, "[ab|b][MARK][X]"},
        // At a link's end the text leaves the link.
        {"[ab|k][cd|i]", 2, "[ab|k][X|i][cd|i]"},
        {"[ab|bk]", 2, "[ab|bk][X|b]"},
        {"[ab|k][TAB]", 2, "[ab|k][X][TAB]"},
        {"[ab|k][cd|k]", 2, "[abX|k][cd|k]"},
        {"[a|k][b]", 1, "[a|k][X][b]"},
        // Inside a link, and right after its first character, the link grows.
        {"[abc|k]", 1, "[aXbc|k]"},
        {"[abc|k]", 2, "[abXc|k]"},
        // Right before a link the text goes in front, looking like the link without it.
        {"[ab|bk]", 0, "[X|b][ab|bk]"},
        {"[TAB][ab|k]", 1, "[TAB][X][ab|k]"},
        {"[PIC][ab|ik]", 1, "[PIC][X|i][ab|ik]"},
    };
    for (const auto& c : cases) {
        auto paragraph = make(c.items);
        paragraph->dirty = false;
        paragraph->insertString(c.offset, QStringLiteral("X"));
        EXPECT_EQ(notation(*paragraph), c.after) << c.items << " at " << c.offset;
        EXPECT_TRUE(paragraph->isDirty()) << c.items;
        expectEveryItemPointsAt(*paragraph, c.items);
    }
}

TEST_F(RXParagraphEditingTest, TextTypedAtALinksEndTakesTheFollowingRunsWholeLook) {
    auto paragraph = make("[ab|k][cd]");
    auto& following = *std::static_pointer_cast<RXStyleRun>(paragraph->getItem(1));
    following.changeColor(0x00AA00);
    following.changeSize(30);
    paragraph->insertString(2, QStringLiteral("XY"));
    ASSERT_EQ(notation(*paragraph), "[ab|k][XY][cd]");
    const auto& typed = *std::static_pointer_cast<RXStyleRun>(paragraph->getItem(1));
    EXPECT_EQ(typed.textColor, 0x00AA00u);
    EXPECT_EQ(typed.fontSize(), 30);
    EXPECT_EQ(typed.getLength(), 2);
    EXPECT_FALSE(typed.isHyperlink());
}

TEST_F(RXParagraphEditingTest, TypingOneCharacterAtATimeBuildsTheText) {
    auto paragraph = make("[ab]");
    const QString typed = QStringLiteral("hello world \U0001F600");
    for (qsizetype k = 0; k < typed.size(); ++k) {
        paragraph->insertString(1 + k, typed.mid(k, 1));
        paragraph->updatePositions(false);
    }
    EXPECT_EQ(notation(*paragraph), ("[a" + typed.toStdString() + "b]"));
    EXPECT_EQ(paragraph->getLength(), 2 + typed.size());
}

TEST_F(RXParagraphEditingTest, ATabSplitsTheRunAndATypingRunCarriesTheLookBeforeIt) {
    const struct {
        const char* items;
        qint64 offset;
        const char* after;
        const char* optimized;
    } cases[] = {
        {"[Hello|b]", 2, "[He|b][TAB][|b][llo|b]", "[He|b][TAB][llo|b]"},
        {"[He|b][llo]", 2, "[He|b][TAB][|b][llo]", "[He|b][TAB][|b][llo]"},
        {"[ab|b]", 2, "[ab|b][TAB][|b]", "[ab|b][TAB][|b]"},
        {"[ab|b][TAB]", 3, "[ab|b][TAB][TAB][|b]", "[ab|b][TAB][TAB][|b]"},
        {"[|i]", 0, "[|i][TAB][|i]", "[|i][TAB][|i]"},
        {"[TAB][PIC]", 1, "[TAB][TAB][][][PIC]", "[TAB][TAB][][PIC][]"},
        {"[ab][PIC]", 2, "[ab][TAB][][PIC]", "[ab][TAB][][PIC][]"},
    };
    for (const auto& c : cases) {
        auto paragraph = make(c.items);
        paragraph->insertTabCharacter(c.offset);
        EXPECT_EQ(notation(*paragraph), c.after) << c.items << " at " << c.offset;
        expectEveryItemPointsAt(*paragraph, c.items);
        paragraph->optimizeParagraph();
        EXPECT_EQ(notation(*paragraph), c.optimized) << c.items << " at " << c.offset;
    }
}

TEST_F(RXParagraphEditingTest, ATypingRunAfterATabAtTheFrontTakesTheParagraphStyle) {
    auto style = std::make_shared<RXParagraphStyle>(&control, QStringLiteral("Under"));
    style->setUnderline(true);
    document->addParagraphStyle(style);
    auto paragraph = make("[TAB][PIC]");
    paragraph->pa.paragraphStyle = style->getId();
    paragraph->insertTabCharacter(1);
    EXPECT_EQ(notation(*paragraph), "[TAB][TAB][|u][|u][PIC]");
}

TEST_F(RXParagraphEditingTest, InsertObjectPlacesAtAnItemIndex) {
    control.spellCheckWhileTyping = true;
    auto paragraph = make("[ab][cd|b]");
    paragraph->dirty = false;
    paragraph->insertObject(1, std::make_shared<RXTab>(&control, true), true);
    EXPECT_EQ(notation(*paragraph), "[ab][TAB][cd|b]");
    EXPECT_TRUE(paragraph->isDirty());
    EXPECT_TRUE(paragraph->isSpellingDirty());
    expectEveryItemPointsAt(*paragraph, "insertObject");

    paragraph->insertObject(99, read("[PIC]").front(), false);
    EXPECT_EQ(notation(*paragraph), "[ab][TAB][cd|b][PIC]");
    control.allowPictures = false;
    paragraph->insertObject(0, read("[PIC]").front(), false);
    EXPECT_EQ(notation(*paragraph), "[ab][TAB][cd|b][PIC]");
    EXPECT_THROW(paragraph->insertObject(0, nullptr, false), NilObjectException);
}

TEST_F(RXParagraphEditingTest, InsertObjectsSplitsOnceAndKeepsTheGivenOrder) {
    const struct {
        const char* items;
        qint64 offset;
        const char* inserted;
        bool pictures;
        const char* after;
    } cases[] = {
        {"[abcd|b]", 2, "[TAB][x|i][MARK]", true, "[ab|b][TAB][x|i][MARK][cd|b]"},
        {"[abcd|b]", 2, "[PIC][x][PIC]", false, "[ab|b][x][cd|b]"},
        {"[ab]", 2, "[x|i]", true, "[ab][x|i]"},
        {"[ab]", 0, "[x|i]", true, "[][x|i][ab]"},
        {"[a][PIC]", 2, "[x|i]", true, "[a][PIC][x|i][]"},
        {"[a][TAB][b]", 1, "[x|i]", true, "[a][x|i][TAB][b]"},
        {"[a][TAB][b]", 2, "[x|i]", true, "[a][TAB][][x|i][b]"},
        {"", 0, "[x|i][TAB]", true, "[x|i][TAB]"},
        {"", 0, "", true, "[]"},
        {"", 0, "[PIC]", false, "[]"},
    };
    for (const auto& c : cases) {
        control.allowPictures = c.pictures;
        auto paragraph = make(c.items);
        paragraph->insertObjects(c.offset, read(c.inserted));
        EXPECT_EQ(notation(*paragraph), c.after) << c.items << " at " << c.offset << " + " << c.inserted;
        expectEveryItemPointsAt(*paragraph, c.items);
    }
}

TEST_F(RXParagraphEditingTest, DeleteCharacterTakesOneCharacterOrAWholeObject) {
    const struct {
        const char* items;
        qint64 position;
        const char* after;
    } cases[] = {
        {"[abc]", 2, "[ac]"},       {"[a][TAB][b]", 2, "[a][b]"}, {"[a][PIC][b]", 2, "[a][b]"},
        {"[a][TAB]", 1, "[][TAB]"}, {"[ab]", 9, "[a]"},           {"[ab][TAB]", 9, "[ab]"},
        {"[ab]", 0, "[ab]"},        {"[ab]", -3, "[ab]"},         {"[]", 1, "[]"},
    };
    for (const auto& c : cases) {
        auto paragraph = make(c.items);
        paragraph->deleteCharacter(c.position);
        EXPECT_EQ(notation(*paragraph), c.after) << c.items << " at " << c.position;
    }

    control.spellCheckWhileTyping = true;
    auto paragraph = make("[ab]");
    paragraph->dirty = false;
    paragraph->deleteCharacter(1);
    EXPECT_TRUE(paragraph->isDirty());
    EXPECT_TRUE(paragraph->isSpellingDirty());
}

TEST_F(RXParagraphEditingTest, DeleteSegmentRemovesTheRangeAndLeavesEmptyRunsForTidying) {
    const struct {
        const char* items;
        qint64 first, last;
        const char* after;
    } cases[] = {
        {"[abcde]", 2, 4, "[ae]"},
        {"[a][PIC][b]", 2, 2, "[a][b]"},
        {"[a][TAB][b]", 2, 2, "[a][b]"},
        {"[abc][PIC]", 2, 4, "[a][]"},
        {"[abc][TAB][de]", 2, 99, "[a][]"},
        {"[ab|b][cd][ef|i]", 2, 5, "[a|b][f|i]"},
        {"[abc][TAB][PIC][de]", 3, 5, "[ab][][de]"},
        {"[TAB][abc]", 1, 2, "[][bc]"},
        {"[abc]", 0, 2, "[c]"},
        {"[abc]", -5, 1, "[bc]"},
        {"[abc]", 5, 9, "[abc]"},
        {"[abc]", 3, 1, "[abc]"},
        {"[TAB][a]", 1, 0, "[TAB][a]"},
        {"[PIC][a]", 1, 0, "[PIC][a]"},
        {"[]", 1, 1, "[]"},
        {"", 0, 1, ""},
    };
    for (const auto& c : cases) {
        auto paragraph = make(c.items);
        paragraph->dirty = false;
        paragraph->deleteSegment(c.first, c.last);
        EXPECT_EQ(notation(*paragraph), c.after) << c.items << " " << c.first << ".." << c.last;
        EXPECT_FALSE(paragraph->isDirty()) << "the caller marks the paragraph";
        expectEveryItemPointsAt(*paragraph, c.items);
    }
}

TEST_F(RXParagraphEditingTest, DeleteSegmentRenumbersFirstAndResetsTheCachesAfter) {
    control.spellCheckWhileTyping = true;
    auto paragraph = make("[abc][de]");
    // An edit before left the numbers stale.
    paragraph->insertString(0, QStringLiteral("xy"));
    paragraph->getLength();
    paragraph->currentText = QStringLiteral("stale");
    paragraph->deleteSegment(1, 3);
    EXPECT_EQ(notation(*paragraph), "[bc][de]");
    EXPECT_TRUE(paragraph->currentText.isEmpty());
    EXPECT_EQ(paragraph->getLength(), 4);
    EXPECT_TRUE(paragraph->isSpellingDirty());

    // The document marks the paragraph after a deletion, which renumbers it for the next.
    paragraph->makeDirty();
    paragraph->deleteSegment(1, 4);
    EXPECT_EQ(notation(*paragraph), "[][]");
    EXPECT_FALSE(paragraph->isSpellingDirty()) << "an emptied paragraph has nothing to check";
}

TEST_F(RXParagraphEditingTest, CopyStyleAtOffsetHandsOnTheLookOfTheRunThere) {
    const struct {
        qint64 position;
        const char* after;
    } cases[] = {{1, "[x|b]"}, {3, "[x|u]"}, {0, "[x|b]"}, {-2, "[x|b]"},
                 {4, "[x|i]"}, {5, "[x|i]"}, {9, "[x|u]"}};
    auto paragraph = make("[ab|b][TAB][cd|i]");
    for (const auto& c : cases) {
        auto run = std::make_shared<RXStyleRun>(&control, QStringLiteral("x"), true, -1);
        run->changeStyle(3, true);
        paragraph->copyStyleAtOffset(c.position, run.get());
        EXPECT_EQ(ParagraphNotation::print({run}).toStdString(), c.after) << c.position;
    }
    EXPECT_EQ(notation(*paragraph), "[ab|b][TAB][cd|i]");
    EXPECT_THROW(paragraph->copyStyleAtOffset(1, nullptr), NilObjectException);
}

TEST_F(RXParagraphEditingTest, CaretsOutsideTheTextLandAtTheNearerEnd) {
    using Edit = std::function<void(RXParagraph&, qint64)>;
    const Edit type = [](RXParagraph& p, qint64 offset) {
        p.insertString(offset, QStringLiteral("X"));
    };
    const Edit tab = [](RXParagraph& p, qint64 offset) {
        p.insertTabCharacter(offset);
    };
    const Edit insert = [this](RXParagraph& p, qint64 offset) {
        p.insertObjects(offset, read("[x|i]"));
    };
    const struct {
        const char* edit;
        const Edit& apply;
        qint64 offset;
        const char* after;
    } cases[] = {
        {"type", type, 99, "[abX]"},         {"type", type, -5, "[Xab]"},
        {"tab", tab, 99, "[ab][TAB][]"},     {"tab", tab, -5, "[][TAB][][ab]"},
        {"insert", insert, 99, "[ab][x|i]"}, {"insert", insert, -5, "[][x|i][ab]"},
    };
    for (const auto& c : cases) {
        auto paragraph = make("[ab]");
        c.apply(*paragraph, c.offset);
        EXPECT_EQ(notation(*paragraph), c.after) << c.edit << " at " << c.offset;
    }
}

TEST_F(RXParagraphEditingTest, AParagraphOfOnlyAPictureATabOrAMarkerTakesEveryEdit) {
    using Edit = std::function<void(RXParagraph&)>;
    const Edit type = [](RXParagraph& p) {
        p.insertString(0, QStringLiteral("X"));
    };
    const Edit tab = [](RXParagraph& p) {
        p.insertTabCharacter(0);
    };
    const Edit deleteFirst = [](RXParagraph& p) {
        p.deleteSegment(1, 1);
    };
    const Edit deleteOne = [](RXParagraph& p) {
        p.deleteCharacter(1);
    };
    const Edit insertRun = [this](RXParagraph& p) {
        p.insertObjects(0, read("[x|i]"));
    };
    const Edit tidy = [](RXParagraph& p) {
        p.optimizeParagraph();
    };
    const struct {
        const char* items;
        const char* edit;
        const Edit& apply;
        const char* after;
    } cases[] = {
        // Typed, tabbed or inserted where the caret at offset 0 is drawn: before the item.
        {"[PIC]", "type", type, "[X][PIC]"},
        {"[TAB]", "type", type, "[X][TAB]"},
        {"[MARK]", "type", type, "[MARK][X]"},
        {"[PIC]", "tab", tab, "[TAB][][PIC]"},
        {"[TAB]", "tab", tab, "[TAB][][TAB]"},
        {"[MARK]", "tab", tab, "[MARK][TAB][]"},
        {"[PIC]", "delete", deleteFirst, ""},
        {"[TAB]", "delete", deleteFirst, ""},
        {"[MARK]", "delete", deleteFirst, "[MARK]"},
        {"[PIC]", "delete one", deleteOne, ""},
        {"[MARK]", "delete one", deleteOne, "[MARK]"},
        {"[PIC]", "insert", insertRun, "[x|i][PIC]"},
        {"[MARK]", "insert", insertRun, "[MARK][x|i]"},
        {"[PIC]", "tidy", tidy, "[][PIC][]"},
        {"[TAB]", "tidy", tidy, "[TAB]"},
        {"[MARK]", "tidy", tidy, "[MARK]"},
    };
    for (const auto& c : cases) {
        auto paragraph = make(c.items);
        c.apply(*paragraph);
        EXPECT_EQ(notation(*paragraph), c.after) << c.items << " " << c.edit;
        expectEveryItemPointsAt(*paragraph, c.items);
    }
}

} // namespace
