/*
 * Checks how RXParagraph stores its list of items and keeps numbering, owner pointers and caches
 * in step while items are added, split, joined or removed. Most tests write a paragraph in bracket
 * notation such as "[ab|b][TAB]", let make turn it into numbered items, call one method and
 * compare the printed items with the expected text. The printed form shows neither positions nor
 * owners, so separate helpers check those. Several tests write private-looking fields directly to
 * put a cache or flag into a known state before the call. Splitting leaves renumbering to the
 * caller, whereas addObjects and addParagraph renumber on their own.
 */
#include "ModelFixture.h"
#include "ParagraphNotation.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXMarker.h"
#include "richtext/model/RXParagraphProxy.h"
#include "richtext/model/RXParagraphStyle.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"
#include "richtext/model/RXTabStop.h"

#include <functional>

namespace {

class RXParagraphModelTest : public ModelFixture {
protected:
    // A new paragraph of index 0 holding the items of `notation`, numbered.
    std::shared_ptr<RXParagraph> make(const char* items) {
        auto paragraph = std::make_shared<RXParagraph>(&control, 0);
        // The constructor has already put one empty run into the list. Without this call each
        // paragraph built here would begin with an extra "[]".
        paragraph->clearItems(-1);
        // addObjectFast appends the item as it is. addObject would join runs of one style and drop
        // some empty ones, so the list could differ from the notation.
        for (const auto& item : read(items))
            paragraph->addObjectFast(item);
        // The order matters: makeDirty forgets the cached length and raises positionsChanged, then
        // updatePositions numbers the items and leaves the flag lowered. Tests that watch the
        // dirty flag lower it themselves afterwards.
        paragraph->makeDirty();
        paragraph->updatePositions(false);
        return paragraph;
    }

    RXParagraph::ItemList read(const char* items) {
        const auto list = ParagraphNotation::read(control, QString::fromUtf8(items));
        return RXParagraph::ItemList(list.begin(), list.end());
    }

    // The run looks the same as a notation item without a suffix, so it joins such an item: adding
    // run("x") to "[ab]" gives "[abx]".
    std::shared_ptr<RXStyleRun> run(const QString& text) {
        return std::make_shared<RXStyleRun>(&control, text, true, -1);
    }

    static std::string notation(const RXParagraph& paragraph) {
        return ParagraphNotation::print(paragraph).toStdString();
    }

    // Prints the stored numbers without renewing them, so stale positions show up as they are.
    // Both ends are inclusive and count from 1: "[ab][TAB]" gives "1-2 3-3". An item of length
    // zero ends one before it starts, as in "3-2".
    static std::string positions(const RXParagraph& paragraph) {
        QStringList out;
        for (const auto& item : paragraph.items)
            out << QStringLiteral("%1-%2").arg(item->getStartPosition()).arg(item->getEndPosition());
        return out.join(QLatin1Char(' ')).toStdString();
    }

    // The list and the items' back pointers are separate state that must agree. A split or an
    // append that forgets the pointer would still print the right notation, so it needs this
    // check.
    static void expectEveryItemPointsAt(const RXParagraph& paragraph) {
        for (const auto& item : paragraph.items)
            EXPECT_EQ(item->getParagraph(), &paragraph);
    }
};

TEST_F(RXParagraphModelTest, ANewParagraphHoldsOneEmptyRunAndIsDirty) {
    document->addNewParagraph();
    // The document needs a paragraph at index 0, or there would be no valid index to record, and
    // its dirty marks must be gone, or the index found below could stem from addNewParagraph
    // instead of the constructor.
    document->clearDirtyParagraphs();
    RXParagraph paragraph(&control, 0);
    RXParagraph other(&control, 0);

    ASSERT_EQ(paragraph.getItemCount(), 1);
    EXPECT_EQ(notation(paragraph), "[]");
    EXPECT_EQ(paragraph.getItem(0)->getParagraph(), &paragraph);
    EXPECT_EQ(paragraph.getLength(), 0);
    EXPECT_TRUE(paragraph.isDirty());
    EXPECT_TRUE(paragraph.positionsChanged);
    EXPECT_FALSE(paragraph.isSpellingDirty());
    EXPECT_GT(paragraph.getId(), 0);
    EXPECT_NE(paragraph.getId(), other.getId());
    EXPECT_TRUE(document->getDirtyIndexes().contains(0));
    EXPECT_EQ(paragraph.getAlignment(), 1);
    EXPECT_EQ(paragraph.getLineSpacing(), 1.0);
    EXPECT_EQ(paragraph.getBackgroundColor(), 0xFFFFFFu);
    EXPECT_TRUE(paragraph.addDefaultTabStops);
    EXPECT_TRUE(paragraph.tabStops.empty());

    paragraph.updatePositions(false);
    EXPECT_EQ(paragraph.findItem(0, false), 0);
    qint64 index = 0;
    qint64 offset = 0;
    // Position 1 lies past the end of an empty paragraph. Both outputs start at 0 so that the -1
    // values can only come from the call.
    paragraph.findRunItem(1, index, offset);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(offset, -1);
    // With nothing to split, the result is the item count, 1, which is the index at which a new
    // item would be appended.
    EXPECT_EQ(paragraph.findAndSplitSegment(1), 1);
    EXPECT_EQ(paragraph.getItemCount(), 1);
}

TEST_F(RXParagraphModelTest, AParagraphStyleGivesTheRunItsFormatAndTheParagraphItsValues) {
    auto style = std::make_shared<RXParagraphStyle>(&control, QStringLiteral("Quote"));
    style->setBold(true);
    style->setFontSize(20);
    style->setLeftMargin(0.5);
    style->setAlignment(2);
    style->setLineSpacing(1.5);
    // The style must be in the document before the paragraph is made, because the constructor gets
    // just the id and needs the document to find the style behind it.
    document->addParagraphStyle(style);

    RXParagraph paragraph(&control, 3, style->getId());

    EXPECT_EQ(notation(paragraph), "[|b]");
    EXPECT_EQ(std::static_pointer_cast<RXStyleRun>(paragraph.getItem(0))->fontSize(), 20);
    EXPECT_EQ(paragraph.getParagraphStyle(), style->getId());
    EXPECT_EQ(paragraph.getLeftMargin(), 0.5);
    EXPECT_EQ(paragraph.getAlignment(), 2);
    EXPECT_EQ(paragraph.getLineSpacing(), 1.5);
    // Index 3 is no paragraph of the document: nothing is recorded, the paragraph is still dirty.
    EXPECT_FALSE(document->getDirtyIndexes().contains(3));
    EXPECT_TRUE(paragraph.isDirty());
}

TEST_F(RXParagraphModelTest, AParagraphMadeFromAnotherTakesItsStyleAttributesAndOwnCopiesOfItsStops) {
    auto style = std::make_shared<RXParagraphStyle>(&control, QStringLiteral("Body"));
    style->setItalic(true);
    document->addParagraphStyle(style);
    RXParagraph source(&control, 0, style->getId());
    // These values are set on the source itself and differ from what its style gave, so the copy
    // must read them from the source; applying the style again would not be enough.
    source.setRightMargin(0.75);
    source.setBackgroundColor(0x112233);
    source.addTabStop(1, 1.25);

    RXParagraph copy(&control, 0, &source);

    EXPECT_EQ(copy.getParagraphStyle(), style->getId());
    EXPECT_EQ(notation(copy), "[|i]");
    EXPECT_EQ(copy.getRightMargin(), 0.75);
    EXPECT_EQ(copy.getBackgroundColor(), 0x112233u);
    ASSERT_EQ(copy.tabStops.size(), 1u);
    // Equal value but another object: if the stop were shared, moving it in one paragraph would
    // move it in the other.
    EXPECT_NE(copy.tabStops[0], source.tabStops[0]);
    EXPECT_EQ(copy.tabStops[0]->getTabStop(), 1.25);
    EXPECT_TRUE(copy.isDirty());
}

TEST_F(RXParagraphModelTest, MissingControlDocumentOrSourceIsANilObject) {
    FakeRichTextControl withoutDocument;
    EXPECT_THROW(RXParagraph(nullptr, 0), NilObjectException);
    EXPECT_THROW(RXParagraph(&withoutDocument, 0), NilObjectException);
    // The cast selects the constructor that takes a source paragraph.
    EXPECT_THROW(RXParagraph(&control, 0, static_cast<const RXParagraph*>(nullptr)), NilObjectException);

    auto paragraph = make("[ab]");
    EXPECT_THROW(paragraph->addObject(nullptr), NilObjectException);
    EXPECT_THROW(paragraph->addObjectFast(nullptr), NilObjectException);
    // There is no rollback. The run before the null is appended and joined before the exception is
    // thrown, hence "[abx]" below.
    EXPECT_THROW(paragraph->addObjects({run(QStringLiteral("x")), nullptr}), NilObjectException);
    EXPECT_EQ(notation(*paragraph), "[abx]");
    EXPECT_THROW(paragraph->addParagraph(nullptr), NilObjectException);
    EXPECT_THROW(paragraph->setParent(nullptr), NilObjectException);
    EXPECT_THROW(paragraph->changeParent(nullptr), NilObjectException);
}

TEST_F(RXParagraphModelTest, ItemsAreNumberedFromOneAndFoundByPosition) {
    auto paragraph = make("[ab][TAB][cd]");
    EXPECT_EQ(positions(*paragraph), "1-2 3-3 4-5");

    // Positions 1 to 5 lie in the paragraph. Anything below 1 yields the first item, and 6, one
    // past the end, yields 3, the item count, so a result has to be compared with the count before
    // it is used as an index.
    const struct {
        qint64 position;
        qint64 item;
    } cases[] = {{2, 0}, {3, 1}, {5, 2}, {6, 3}, {0, 0}, {-4, 0}, {1, 0}, {4, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(paragraph->findItem(c.position, false), c.item) << c.position;

    // Unlike findItem, the reverse search answers with 0 and not with the item count when the
    // position lies past the end.
    EXPECT_EQ(paragraph->findItemReverse(6, false), 0);
    EXPECT_EQ(paragraph->findItemReverse(-1, false), 0);
    EXPECT_EQ(paragraph->findItemReverse(3, false), 1);

    // The offset counts from 1 inside the item. Position 5 is in item 2, which starts at 4, so the
    // offset is 5 - 4 + 1 = 2. Positions below 1 give offset 0 in the first item, and a position
    // past the end gives -1 for both.
    const struct {
        qint64 position;
        qint64 index;
        qint64 offset;
    } runCases[] = {{4, 2, 1}, {5, 2, 2}, {3, 1, 1}, {1, 0, 1}, {0, 0, 0}, {-3, 0, 0}, {6, -1, -1}};
    for (const auto& c : runCases) {
        // No row expects 99, so an output the method forgot to write makes the test fail.
        qint64 index = 99;
        qint64 offset = 99;
        paragraph->findRunItem(c.position, index, offset);
        EXPECT_EQ(index, c.index) << c.position;
        EXPECT_EQ(offset, c.offset) << c.position;
    }
}

TEST_F(RXParagraphModelTest, AZeroLengthItemIsFoundOnlyWhenPreferred) {
    auto between = make("[ab][MARK][cd]");
    // The marker takes no position: it starts at 3 but ends at 2. It therefore competes with "ab"
    // for position 2, where the second argument decides, while position 3 belongs to "cd" even
    // when zero-length items are preferred.
    EXPECT_EQ(positions(*between), "1-2 3-2 3-4");
    EXPECT_EQ(between->findItem(2, true), 1);
    EXPECT_EQ(between->findItem(2, false), 0);
    EXPECT_EQ(between->findItem(3, true), 2);

    auto atEnd = make("[ab][MARK]");
    EXPECT_EQ(atEnd->findItem(2, true), 1);
    EXPECT_EQ(atEnd->findItem(2, false), 0);
    // Position 3 is past the end here, so the answer is the item count and not the marker,
    // although the marker starts at 3.
    EXPECT_EQ(atEnd->findItem(3, true), 2);

    // Of several zero-length items at one place, the last.
    auto two = make("[ab][MARK][MARK][cd]");
    EXPECT_EQ(two->findItem(2, true), 2);

    EXPECT_EQ(RXParagraph(&control, 0).findItem(0, true), 0);
    // A paragraph without items answers -1. The item count would be 0 here and could not be told
    // from a hit on the first item.
    RXParagraph cleared(&control, 0);
    cleared.clear();
    EXPECT_EQ(cleared.findItem(1, false), -1);
    EXPECT_EQ(cleared.findItemReverse(1, false), -1);
    qint64 index = 0;
    qint64 offset = 0;
    cleared.findRunItem(1, index, offset);
    EXPECT_EQ(index, -1);
}

TEST_F(RXParagraphModelTest, SplittingARunMovesItsTailIntoACopyRightAfterIt) {
    // The offset is the 1-based character that begins the tail: offset 3 cuts "12345" into "12"
    // and "345". Offsets 0 and 1 both leave an empty head, which stays in the list. An offset
    // beyond the text, such as 6, or an index outside the list changes nothing.
    const struct {
        const char* items;
        qint64 index;
        qint64 offset;
        const char* after;
    } cases[] = {
        {"[12345|b]", 0, 3, "[12|b][345|b]"},
        {"[12345]", 0, 1, "[][12345]"},
        {"[12345]", 0, 0, "[][12345]"},
        {"[12345]", 0, 5, "[1234][5]"},
        {"[12345]", 0, 6, "[12345]"},
        {"[12345]", 5, 2, "[12345]"},
        {"[12345]", -1, 2, "[12345]"},
        {"[]", 0, 1, "[]"},
        // Items that hold no text stay whole.
        {"[TAB]", 0, 1, "[TAB]"},
        {"[PIC]", 0, 1, "[PIC]"},
        {"[a][MARK]", 1, 1, "[a][MARK]"},
    };
    for (const auto& c : cases) {
        auto paragraph = make(c.items);
        paragraph->splitItem(c.index, c.offset);
        EXPECT_EQ(notation(*paragraph), c.after) << c.items << " " << c.index << " " << c.offset;
        expectEveryItemPointsAt(*paragraph);
    }
}

TEST_F(RXParagraphModelTest, ASplitKeepsTheIdAndLeavesRenumberingToTheCaller) {
    auto paragraph = make("[12345]");
    // After a split two items carry this id, so an id alone does not identify an item until the
    // halves are joined again.
    const qint64 id = paragraph->getItem(0)->getId();
    paragraph->splitItem(0, 3);
    EXPECT_EQ(paragraph->getItem(1)->getId(), id);
    // The tail copies the head's numbers and the head keeps its old ones, so both claim 1-5. As
    // positionsChanged stays lowered, the flag gives no hint of this: the caller has to renumber
    // before searching by position.
    EXPECT_EQ(positions(*paragraph), "1-5 1-5");
    EXPECT_FALSE(paragraph->positionsChanged);
}

TEST_F(RXParagraphModelTest, FindAndSplitSegmentMakesThePositionBeginAnItem) {
    // The result is the index of the item that now starts at the position. Position 4 cuts before
    // the "4" and gives 1. Position 1 also gives 1, because the cut leaves an empty run in front.
    // Positions past the end split nothing and give the item count.
    const struct {
        qint64 position;
        qint64 result;
        const char* after;
    } cases[] = {{4, 1, "[123][45]"}, {1, 1, "[][12345]"}, {6, 1, "[12345]"}, {9, 1, "[12345]"}};
    for (const auto& c : cases) {
        auto paragraph = make("[12345]");
        EXPECT_EQ(paragraph->findAndSplitSegment(c.position), c.result) << c.position;
        EXPECT_EQ(notation(*paragraph), c.after) << c.position;
    }
}

TEST_F(RXParagraphModelTest, ARunInTheLastRunsStyleJoinsItAndMarksTheParagraph) {
    control.spellCheckWhileTyping = true;
    auto paragraph = make("[ab|b]");
    // Lowering the flag and filling the length cache beforehand proves that addObject itself
    // raises the one and renews the other. Without the second step a stale length of 2 could go
    // unnoticed.
    paragraph->dirty = false;
    paragraph->getLength();
    // Line breaks are taken out of the text on the way in, so "c\r\nd" adds two characters and the
    // length becomes 2 + 2 = 4.
    auto more = std::make_shared<RXStyleRun>(&control, QStringLiteral("c\r\nd"), true, -1);
    // Makes the run bold like the one in the paragraph; with a different look it would become an
    // item of its own.
    more->changeStyle(1, true);

    paragraph->addObject(more);

    EXPECT_EQ(notation(*paragraph), "[abcd|b]");
    EXPECT_TRUE(paragraph->isDirty());
    EXPECT_TRUE(paragraph->isSpellingDirty());
    EXPECT_EQ(paragraph->getLength(), 4);
}

TEST_F(RXParagraphModelTest, AddObjectAdmitsEmptyItemsOnlyIntoAParagraphOfOneItem) {
    auto marker = [this] {
        return std::make_shared<RXMarker>(&control, 1);
    };
    auto picture = [this] {
        return read("[PIC]").front();
    };
    // An empty run that matches the last run vanishes into it. Otherwise it is kept after a single
    // item and dropped after "[a][TAB]". A marker is appended in both situations although it has
    // no length. The test for emptiness comes after line breaks are removed, so "\r" counts as
    // empty. Pictures depend on the control's setting.
    const struct {
        const char* items;
        // A factory and not a finished item, so that each row gets a new item, built after the
        // control's picture setting for that row is in place.
        std::function<std::shared_ptr<RXObject>()> item;
        bool picturesAllowed;
        const char* after;
    } cases[] = {
        {"[a]", [this] { return run({}); }, false, "[a]"},
        {"[a|b]", [this] { return run({}); }, false, "[a|b][]"},
        {"[a][TAB]", [this] { return run({}); }, false, "[a][TAB]"},
        {"[a]", marker, false, "[a][MARK]"},
        {"[a][TAB]", marker, false, "[a][TAB][MARK]"},
        {"[a][TAB]", picture, false, "[a][TAB]"},
        {"[a][TAB]", picture, true, "[a][TAB][PIC]"},
        {"[a][TAB]", [this] { return run(QStringLiteral("x\ny")); }, false, "[a][TAB][xy]"},
        {"[a|b]", [this] { return run(QStringLiteral("\r")); }, false, "[a|b][]"},
    };
    for (const auto& c : cases) {
        control.allowPictures = c.picturesAllowed;
        auto paragraph = make(c.items);
        paragraph->addObject(c.item());
        EXPECT_EQ(notation(*paragraph), c.after) << c.items << " → " << c.after;
        expectEveryItemPointsAt(*paragraph);
    }
}

TEST_F(RXParagraphModelTest, AddObjectsAppendsInOrderAndRenumbers) {
    control.allowPictures = false;
    auto paragraph = make("[ab]");
    // "cd" joins "ab", and the picture is refused without an error while the items after it are
    // still added. The numbers below therefore run on without a gap: 1-4, 5-5, 6-6.
    paragraph->addObjects(read("[cd][TAB][PIC][e|i]"));
    EXPECT_EQ(notation(*paragraph), "[abcd][TAB][e|i]");
    EXPECT_EQ(positions(*paragraph), "1-4 5-5 6-6");
    EXPECT_FALSE(paragraph->positionsChanged);
    expectEveryItemPointsAt(*paragraph);
}

TEST_F(RXParagraphModelTest, AddParagraphHandsOverTheVeryItems) {
    auto target = make("[ab]");
    RXParagraph source(&control, 1);
    // Drops the run from the constructor, which would otherwise be handed over as an extra first
    // item.
    source.clear();
    for (const auto& item : read("[cd|b][TAB][ef]"))
        source.addObjectFast(item);
    const auto tab = source.getItem(1);

    target->addParagraph(&source);

    EXPECT_EQ(notation(*target), "[ab][cd|b][TAB][ef]");
    EXPECT_EQ(target->getItem(2), tab);
    // The source is not emptied. Both lists now hold the same objects, but the owner pointer of an
    // item names just one paragraph, and that is the target.
    EXPECT_EQ(source.getItemCount(), 3);
    expectEveryItemPointsAt(*target);
    EXPECT_EQ(positions(*target), "1-2 3-4 5-5 6-7");

    // Appending a paragraph to itself takes the items it had once: the first run joins the
    // last, the others follow again.
    target->addParagraph(target.get());
    // "ab" is joined onto the last run before that run's turn to be appended comes, so it already
    // reads "efab" by then. It is the same object at both places in the list, which is why both
    // show the longer text.
    EXPECT_EQ(notation(*target), "[ab][cd|b][TAB][efab][cd|b][TAB][efab]");
}

TEST_F(RXParagraphModelTest, AddTextAppendsInTheParagraphStyleSplitAtTabs) {
    auto style = std::make_shared<RXParagraphStyle>(&control, QStringLiteral("Strong"));
    style->setBold(true);
    document->addParagraphStyle(style);
    document->addNewParagraph();
    auto paragraph = std::make_shared<RXParagraph>(&control, 0, style->getId());

    paragraph->addText(QStringLiteral("a\tb"));
    EXPECT_EQ(notation(*paragraph), "[a|b][TAB][b|b]");
    // The "c" continues the last run, the line break disappears, and the tab ends the run: "b"
    // becomes "bcd". The length is 1 + 1 + 3 + 1 + 1 = 7, each tab counting as one.
    paragraph->addText(QStringLiteral("c\r\nd\te"));
    EXPECT_EQ(notation(*paragraph), "[a|b][TAB][bcd|b][TAB][e|b]");
    EXPECT_EQ(paragraph->getLength(), 7);
    expectEveryItemPointsAt(*paragraph);
}

TEST_F(RXParagraphModelTest, AddTextCarriesAMegabyteInOneRun) {
    auto paragraph = make("[]");
    // 1,048,576 characters without a tab; the text must not be cut into pieces.
    const QString big(1 << 20, QLatin1Char('x'));
    paragraph->addText(big);
    ASSERT_EQ(paragraph->getItemCount(), 1);
    EXPECT_EQ(paragraph->getLength(), 1 << 20);
}

TEST_F(RXParagraphModelTest, ClearItemsKeepsTheHeadAndEmptiesTheTextCaches) {
    // The argument is the index of the last item to keep, not a count: 0 keeps one item. An index
    // past the end keeps the whole list, yet the text caches are emptied all the same. Negative
    // values empty the list.
    const struct {
        qint64 lastKept;
        const char* after;
    } cases[] = {{0, "[ab]"}, {1, "[ab][TAB]"}, {7, "[ab][TAB][cd]"}, {-1, ""}, {-5, ""}};
    for (const auto& c : cases) {
        auto paragraph = make("[ab][TAB][cd]");
        paragraph->currentText = QStringLiteral("ab\tcd");
        paragraph->currentTextWithPictures = QStringLiteral("ab\tcd");
        // Caches the length of 2 + 1 + 2 = 5, so that the check below can show that clearItems
        // leaves this value alone even when items are gone.
        paragraph->getLength();
        paragraph->clearItems(c.lastKept);
        EXPECT_EQ(notation(*paragraph), c.after) << c.lastKept;
        EXPECT_TRUE(paragraph->currentText.isEmpty());
        EXPECT_TRUE(paragraph->currentTextWithPictures.isEmpty());
        EXPECT_EQ(paragraph->length, 5) << "the caller renews the length";
    }
}

// findItem can answer with the item count, so passing its result straight on must give null and
// not reach outside the list.
TEST_F(RXParagraphModelTest, GetItemOutsideTheListIsNull) {
    auto paragraph = make("[ab][TAB]");
    EXPECT_EQ(paragraph->getItem(-1), nullptr);
    EXPECT_EQ(paragraph->getItem(2), nullptr);
    EXPECT_NE(paragraph->getItem(1), nullptr);
}

TEST_F(RXParagraphModelTest, MakeDirtyClearsEveryCacheAndTellsTheDocumentOfAValidIndex) {
    auto paragraph = make("[ab]");
    auto& first = *std::static_pointer_cast<RXStyleRun>(paragraph->getItem(0));
    document->addNewParagraph();
    document->clearDirtyParagraphs();
    // Index 0 exists in the document, 9 is past its end and -1 is below it. The caches must be
    // cleared in each of the three cases, while the document may record the valid index alone.
    for (qint64 index : {qint64(0), qint64(9), qint64(-1)}) {
        paragraph->setAbsoluteIndex(index);
        paragraph->dirty = false;
        paragraph->positionsChanged = false;
        // Values other than -1 stand for filled caches, since -1 means not computed.
        paragraph->wrapWidthCache = paragraph->beforeParagraphSpaceCache = 3.0;
        paragraph->afterParagraphSpaceCache = paragraph->singleLineWidth = 4.0;
        paragraph->wordCountCache = 2;
        paragraph->height = 12.0;
        paragraph->currentText = QStringLiteral("stale");
        paragraph->currentTextWithPictures = QStringLiteral("stale");
        paragraph->getLength();
        first.textHeight = 7.0;

        paragraph->makeDirty();

        EXPECT_TRUE(paragraph->isDirty()) << index;
        EXPECT_TRUE(paragraph->positionsChanged);
        EXPECT_EQ(paragraph->wrapWidthCache, -1.0);
        EXPECT_EQ(paragraph->beforeParagraphSpaceCache, -1.0);
        EXPECT_EQ(paragraph->afterParagraphSpaceCache, -1.0);
        EXPECT_EQ(paragraph->singleLineWidth, -1.0);
        EXPECT_EQ(paragraph->wordCountCache, -1);
        EXPECT_EQ(paragraph->length, -1);
        EXPECT_TRUE(paragraph->currentText.isEmpty());
        EXPECT_TRUE(paragraph->currentTextWithPictures.isEmpty());
        EXPECT_EQ(first.textHeight, -1.0) << "every item is reset";
        EXPECT_EQ(paragraph->height, 12.0) << "the height stays until composition";
    }
    // Looked at once after the three rounds: neither 9 nor -1 may have been recorded. The mark
    // goes by index, as this paragraph is not the object the document holds at 0.
    EXPECT_EQ(document->getDirtyIndexes(), QList<qint64>{0});
}

TEST_F(RXParagraphModelTest, SpellingDirtFollowsTheLengthWhileLiveCheckingIsOn) {
    auto paragraph = make("[ab]");
    paragraph->makeSpellingDirty();
    EXPECT_FALSE(paragraph->isSpellingDirty()) << "live checking is off";

    control.spellCheckWhileTyping = true;
    paragraph->makeSpellingDirty();
    EXPECT_TRUE(paragraph->isSpellingDirty());

    auto empty = make("[]");
    // Raised by hand to show that the call also lowers the flag when there is no text to check.
    empty->spellingDirty = true;
    empty->makeSpellingDirty();
    EXPECT_FALSE(empty->isSpellingDirty());
}

TEST_F(RXParagraphModelTest, ClearProxiesFromAPageClearsEveryLaterProxyEvenAdjacentOnes) {
    auto paragraph = make("[ab]");
    // Pages are deliberately unsorted. Clearing from page 1 hits indexes 1, 2, 3 and 5; a loop
    // that steps forward after erasing would skip one of the three neighbours.
    for (qint64 page : {0, 1, 2, 1, 0, 3})
        paragraph->proxies.push_back(
            std::make_shared<RXParagraphProxy>(&control, paragraph.get(), page, 0, 0, 0));
    // Keeps the proxies alive after they leave the paragraph, so that their parent pointer can
    // still be read.
    const auto kept = paragraph->proxies;

    paragraph->clearProxies(1);

    ASSERT_EQ(paragraph->getProxyItemCount(), 2);
    EXPECT_EQ(paragraph->getProxyItem(0), kept[0]);
    EXPECT_EQ(paragraph->getProxyItem(1), kept[4]);
    EXPECT_EQ(kept[2]->getParent(), nullptr);
    EXPECT_EQ(kept[0]->getParent(), paragraph.get());

    // A proxy that points at another paragraph still leaves this one.
    RXParagraph other(&control, 0);
    paragraph->proxies.push_back(std::make_shared<RXParagraphProxy>(&control, &other, 5, 0, 0, 0));
    // Page -1 lies before the first page, so this removes the proxies of all pages.
    paragraph->clearProxies(-1);
    EXPECT_EQ(paragraph->getProxyItemCount(), 0);
}

TEST_F(RXParagraphModelTest, ClearLeavesNoItemsProxiesOrLines) {
    auto paragraph = make("[ab][TAB]");
    // A second reference keeps the tab alive past clear, so its owner pointer can be examined.
    const auto tab = paragraph->getItem(1);
    paragraph->proxies.push_back(std::make_shared<RXParagraphProxy>(&control, paragraph.get(), 0, 0, 0, 0));
    paragraph->clear();
    EXPECT_EQ(paragraph->getItemCount(), 0);
    EXPECT_EQ(paragraph->getProxyItemCount(), 0);
    EXPECT_EQ(paragraph->getLineCount(), 0);
    EXPECT_EQ(tab->getParagraph(), nullptr) << "an item that left keeps no reference to it";
}

TEST_F(RXParagraphModelTest, ItemsThatOutliveTheirParagraphNoLongerPointAtIt) {
    // Declared outside the block so that it outlives the paragraph. Items are shared, so the
    // destructor has to reset their owner pointer, or it would dangle.
    std::shared_ptr<RXObject> survivor;
    {
        RXParagraph paragraph(&control, 0);
        survivor = paragraph.getItem(0);
        EXPECT_EQ(survivor->getParagraph(), &paragraph);
    }
    EXPECT_EQ(survivor->getParagraph(), nullptr);
}

TEST_F(RXParagraphModelTest, ReparentingMovesTheParagraphAndItsItemsToTheNewControl) {
    FakeRichTextControl second;
    RXDocument secondDocument(&second);
    // The paragraph takes its document from the control it is given, so the control must know its
    // document before setParent is called.
    second.doc = &secondDocument;

    auto paragraph = make("[ab][TAB]");
    paragraph->setParent(&second);
    EXPECT_EQ(paragraph->parentControl, &second);
    EXPECT_EQ(paragraph->doc, &secondDocument);
    // Items hold their own control and document pointers, so changing the paragraph alone would
    // leave them tied to the old ones.
    for (const auto& item : paragraph->items) {
        EXPECT_EQ(item->parentControl, &second);
        EXPECT_EQ(item->doc, &secondDocument);
    }

    paragraph->changeParent(&control);
    EXPECT_EQ(paragraph->parentControl, &control);
    EXPECT_EQ(paragraph->doc, document.get());
    for (const auto& item : paragraph->items) {
        EXPECT_EQ(item->parentControl, &control);
        EXPECT_EQ(item->doc, document.get());
    }
}

} // namespace
