/*
 * Checks how a line of rich text places, measures, trims, searches and dumps its items. Small
 * helpers make loose runs, tabs and pictures, and line() feeds them to an RXLine through
 * addObject, which gives them their positions in turn. The tests then read positions, widths,
 * heights and flags back and compare them with numbers worked out from the fixed metrics. The
 * lines of a test point at one paragraph held by the fixture, and the trimming tests compare a
 * compact text form of the items rather than single fields.
 */
#include "ModelFixture.h"

#include "richtext/model/RXLine.h"
#include "richtext/model/RXMarker.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"

#include <QImage>

// Lines built by hand under the fixed metrics: a run of size s has characters s wide,
// ascent 0.8 s and descent 0.2 s.
class RXLineTest : public ModelFixture {
protected:
    // The paragraph starts with no items: the lines need one to point at but get their items from
    // the tests.
    RXLineTest() { paragraph = paragraphWith(0, {}); }

    // At the default size of 10 the run "abc" measures 30 at scale one, which is where the widths
    // below come from.
    std::shared_ptr<RXStyleRun> run(const QString& text, qint64 size = 10, bool underlined = false) {
        auto item = std::make_shared<RXStyleRun>(&control, text, true, -1);
        item->setFontSize(size);
        item->underline = underlined;
        return item;
    }
    std::shared_ptr<RXTab> tab(bool underlined = false) {
        auto item = std::make_shared<RXTab>(&control, true);
        item->underline = underlined;
        return item;
    }
    std::shared_ptr<RXPicture> picture(int width, int height) {
        return std::make_shared<RXPicture>(&control, RXPicture::createNewPicture(width, height), true, false);
    }
    // The first item starts at the offset and the next ones follow in list order. An empty list
    // leaves the line with the empty run it was built with.
    std::unique_ptr<RXLine> line(const std::vector<std::shared_ptr<RXObject>>& items, qint64 offset = 1,
                                 double spacing = 1.0) {
        auto made = std::make_unique<RXLine>(&control, paragraph.get(), offset, spacing);
        for (const auto& item : items)
            made->addObject(item);
        return made;
    }
    // Each item's text with "_" marking an underlined one, and its positions.
    static QString shape(const RXLine& made) {
        // An underlined "word" starting at 1 reads "word_@1-4": the end is the position of the
        // last character, not the one after it.
        QStringList parts;
        for (const auto& item : made.items)
            parts << QStringLiteral("%1%2@%3-%4")
                         .arg(item->getText(false), item->underline ? QStringLiteral("_") : QString())
                         .arg(item->getStartPosition())
                         .arg(item->getEndPosition());
        return parts.join(QLatin1Char(' '));
    }

    // Held by the fixture because a line gets a bare pointer, so the paragraph has to outlive the
    // lines of the test.
    std::shared_ptr<RXParagraph> paragraph;
};

TEST_F(RXLineTest, ANewLineHoldsOneEmptyRunThatTheFirstItemReplaces) {
    RXLine made(&control, paragraph.get(), 5, 1.0);
    EXPECT_EQ(made.getItemCount(), 1);
    EXPECT_EQ(made.getLength(), 0);
    EXPECT_EQ(made.getLineType(), RXLine::kMiddleLine);
    EXPECT_GT(made.getId(), 0);

    auto abc = run(QStringLiteral("abc"));
    made.addObject(abc);
    ASSERT_EQ(made.getItemCount(), 1);
    EXPECT_EQ(made.getItem(0), abc);
    EXPECT_EQ(made.getLength(), 3);
    // Three characters from 5 on take 5, 6 and 7, so the end is start plus length minus one.
    EXPECT_EQ(abc->getStartPosition(), 5);
    EXPECT_EQ(abc->getEndPosition(), 7);
    // A copy comes without its paragraph; the line points it at its own.
    EXPECT_EQ(abc->getParagraph(), paragraph.get());
    // An index outside the items, on either side, answers null instead of raising.
    EXPECT_EQ(made.getItem(1), nullptr);
    EXPECT_EQ(made.getItem(-1), nullptr);
}

TEST_F(RXLineTest, OnlyALoneEmptyRunGivesWayToTheNextItem) {
    const std::vector<std::shared_ptr<RXObject>> firsts = {tab(), run(QStringLiteral("x")),
                                                           picture(4, 4)};
    for (const auto& first : firsts) {
        auto made = line({first, run(QStringLiteral("yz"))});
        ASSERT_EQ(made->getItemCount(), 2);
        EXPECT_EQ(made->getItem(0), first);
        // The tab, the "x" and the picture each count as one position, and "yz" adds two.
        EXPECT_EQ(made->getLength(), 3);
    }
    // An empty run that is not alone stays.
    auto made = line({run(QStringLiteral("ab")), run(QString()), run(QStringLiteral("c"))});
    EXPECT_EQ(made->getItemCount(), 3);
}

// The larger run sets the ascent, 0.8 x 15 = 12, and the height is its size times the spacing, 15
// x 1.5 = 22.5. The descent is the rest, 10.5, and so takes in the extra spacing.
TEST_F(RXLineTest, HeightTakesTheLineSpacingAndTheDescentWhatLiesBelowTheAscent) {
    auto made = line({run(QStringLiteral("ab"), 10), run(QStringLiteral("c"), 15)}, 1, 1.5);
    EXPECT_DOUBLE_EQ(made->getAscent(1.0), 12.0);
    EXPECT_DOUBLE_EQ(made->getHeight(1.0), 22.5);
    EXPECT_DOUBLE_EQ(made->getDescent(1.0), 10.5);
    made->setLineSpacing(0.5);
    EXPECT_DOUBLE_EQ(made->getHeight(1.0), 7.5);
    // The height of 7.5 is less than the ascent of 12; the descent stops at zero instead of
    // becoming -4.5.
    EXPECT_DOUBLE_EQ(made->getDescent(1.0), 0.0);
    // Another scale measures again.
    made->setLineSpacing(1.0);
    EXPECT_DOUBLE_EQ(made->getAscent(2.0), 24.0);
    EXPECT_DOUBLE_EQ(made->getHeight(2.0), 30.0);
}

// Spaces are scaled by 72 per unit: 0.25 x 72 x 2 = 36 at scale two. The flag decides whether the
// space before the line counts. The space after, 0.5 x 72 = 36, is added with either flag.
TEST_F(RXLineTest, LineHeightAddsTheSpacesTheLineCarries) {
    auto made = line({run(QStringLiteral("ab"), 7)});
    made->setLineType(RXLine::kFirstLine, 0.25, 0.0);
    EXPECT_DOUBLE_EQ(made->getLineHeight(true, 2.0), 14.0 + 36.0);
    EXPECT_DOUBLE_EQ(made->getLineHeight(false, 2.0), 14.0);
    made->setLineType(RXLine::kOnlyLine, 0.25, 0.5);
    EXPECT_DOUBLE_EQ(made->getLineHeight(false, 1.0), 7.0 + 36.0);
    EXPECT_DOUBLE_EQ(made->getLineHeight(true, 1.0), 7.0 + 18.0 + 36.0);
}

TEST_F(RXLineTest, OnlyTheWidthAtScaleOneIsKept) {
    auto made = line({run(QStringLiteral("abc"))});
    EXPECT_DOUBLE_EQ(made->getWidth(2.0), 60.0);
    // Measuring at scale two leaves the stored width at -1, the mark for a width not measured yet.
    EXPECT_DOUBLE_EQ(made->width, -1.0);
    EXPECT_DOUBLE_EQ(made->getWidth(1.0), 30.0);
    made->addObject(run(QStringLiteral("de")));
    // Adding an item does not clear the kept width, so scale one still answers 30, while scale two
    // measures all five characters: 5 x 10 x 2 = 100.
    EXPECT_DOUBLE_EQ(made->getWidth(1.0), 30.0);
    EXPECT_DOUBLE_EQ(made->getWidth(2.0), 100.0);
}

// A tab position of 1.0 lies 72 from the line start at scale one. The "ab" before it takes 20, so
// the tab fills the other 52, and "c" brings the width to 82.
TEST_F(RXLineTest, TabsAreMeasuredFromTheLineStart) {
    auto stop = tab();
    stop->tabPosition = 1.0;
    auto made = line({run(QStringLiteral("ab")), stop, run(QStringLiteral("c"))});
    EXPECT_DOUBLE_EQ(made->getWidth(1.0), 82.0);
    EXPECT_DOUBLE_EQ(made->getOffsetWidth(3, 1.0), 72.0);
    EXPECT_DOUBLE_EQ(made->getOffsetWidth(3, 2.0), 144.0);
}

// An offset counts the characters passed: 3 means two of width 10 and one of width 20, so 40.
// Ascent and descent come from the run that holds the last character passed, which is why offset 2
// still has the small run's values. Offsets of zero or less give width 0, and 9 stops at the full
// width of 60 but answers 8 and 2 for the metrics.
TEST_F(RXLineTest, OffsetWidthsAndMetricsFollowTheItemsBeforeTheOffset) {
    auto made = line({run(QStringLiteral("ab"), 10), run(QStringLiteral("cd"), 20)});
    struct Case {
        qint64 offset;
        double width;
        double ascent;
        double descent;
    };
    const Case cases[] = {{-1, 0.0, 8.0, 2.0}, {0, 0.0, 8.0, 2.0},  {1, 10.0, 8.0, 2.0}, {2, 20.0, 8.0, 2.0},
                          {3, 40.0, 16.0, 4.0}, {4, 60.0, 16.0, 4.0}, {9, 60.0, 8.0, 2.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_DOUBLE_EQ(made->getOffsetWidth(c.offset, 1.0), c.width);
        EXPECT_DOUBLE_EQ(made->getOffsetAscent(c.offset, 1.0), c.ascent);
        EXPECT_DOUBLE_EQ(made->getOffsetDecent(c.offset, 1.0), c.descent);
    }
}

// Without text the share is 5 of the tallest height, 100, and the small picture gets the same 5
// rather than a share of its own 40. The tab between them does not count as text.
TEST_F(RXLineTest, PicturesTakeTheDeepestTextDescentElseAFractionOfTheTallestPicture) {
    auto tall = picture(20, 100);
    auto small = picture(20, 40);
    auto alone = line({tall, tab(), small});
    alone->computeDecent();
    EXPECT_DOUBLE_EQ(tall->descent, 5.0);
    EXPECT_DOUBLE_EQ(small->descent, 5.0);

    // The same picture is used again: its 5 is replaced by the deeper of the two text descents,
    // 0.2 x 15 = 3.
    auto withText = line({run(QStringLiteral("a"), 10), tall, run(QStringLiteral("b"), 15)});
    withText->computeDecent();
    EXPECT_DOUBLE_EQ(tall->descent, 3.0);
}

// The one run is split in three. Counted from 3, the two leading blanks take 3-4, the words 5-15
// and the trailing blanks 16-17; the blank between the words stays underlined. The length stays
// 15, since no character is removed, and the argument of trim is kept as the alignment.
TEST_F(RXLineTest, TrimTakesDecorationsOffTheBlanksAtBothEnds) {
    auto made = line({run(QStringLiteral("  Hello world  "), 10, true)}, 3);
    made->trim(1);
    EXPECT_EQ(shape(*made), QStringLiteral("  @3-4 Hello world_@5-15   @16-17"));
    EXPECT_EQ(made->getLength(), 15);
    EXPECT_EQ(made->alignment, 1);
    // A second trim finds nothing more to do.
    made->trim(1);
    EXPECT_EQ(made->getItemCount(), 3);
}

// In the first line the walk from the front goes past the undecorated "Hello" and still splits the
// blank off " world". In the second the walk from the end meets the plain "b " and stops there, so
// the blank in "a " keeps its underline.
TEST_F(RXLineTest, TheLeadingWalkPassesPlainRunsAndTheTrailingWalkStopsAtThem) {
    auto made = line({run(QStringLiteral("Hello")), run(QStringLiteral(" world"), 10, true)});
    made->trim(1);
    EXPECT_EQ(shape(*made), QStringLiteral("Hello@1-5  @6-6 world_@7-11"));

    auto plainEnd = line({run(QStringLiteral("a "), 10, true), run(QStringLiteral("b "))});
    plainEnd->trim(1);
    EXPECT_EQ(shape(*plainEnd), QStringLiteral("a _@1-2 b @3-4"));
}

TEST_F(RXLineTest, TrimmingNeverChangesTheParagraphsSharedItems) {
    auto endTab = tab(true);
    auto made = line({run(QStringLiteral("word  "), 10, true), endTab});
    made->trim(1);
    EXPECT_EQ(shape(*made), QStringLiteral("word_@1-4   @5-6 \t_@7-7"));
    // The line keeps its own note of which items to show undecorated, so the shape above still
    // prints the tab with its underline mark.
    EXPECT_TRUE(made->isUndecorated(endTab.get()));
    // The tab is the paragraph's own: it keeps its underline there.
    EXPECT_TRUE(endTab->underline);

    // A tab between underlined letters is reached from neither end, so it is not noted.
    auto inner = tab(true);
    auto middle = line({run(QStringLiteral("a"), 10, true), inner, run(QStringLiteral("b"), 10, true)});
    middle->trim(1);
    EXPECT_FALSE(middle->isUndecorated(inner.get()));

    auto leading = tab(true);
    auto marker = std::make_shared<RXMarker>(&control, 0);
    marker->underline = true;
    auto front = line({leading, run(QStringLiteral("x"), 10, true), marker});
    front->trim(1);
    EXPECT_TRUE(front->isUndecorated(leading.get()));
    EXPECT_TRUE(front->isUndecorated(marker.get()));
    EXPECT_TRUE(leading->underline);
    EXPECT_TRUE(marker->underline);
}

// A picture stands in the text as a blank. With false, isEmpty takes a line of blanks as empty;
// with true blanks count as content.
TEST_F(RXLineTest, TextAndEmptinessFollowTheItems) {
    auto made = line({run(QStringLiteral("a")), tab(), picture(4, 4), run(QStringLiteral("b"))});
    EXPECT_EQ(made->getText(), QStringLiteral("a\t b"));
    EXPECT_TRUE(made->hasTabs());
    EXPECT_FALSE(made->isEmpty(false));

    auto blanks = line({run(QStringLiteral("   "))});
    EXPECT_TRUE(blanks->isEmpty(false));
    EXPECT_FALSE(blanks->isEmpty(true));
    EXPECT_FALSE(blanks->hasTabs());
    EXPECT_TRUE(line({})->isEmpty(true));
    // The picture's text is a blank too, yet it keeps the line from being empty.
    EXPECT_FALSE(line({picture(4, 4)})->isEmpty(false));
}

TEST_F(RXLineTest, ItemsAreFoundByPositionAndPicturesById) {
    auto ab = run(QStringLiteral("ab"));
    auto pic = picture(4, 4);
    auto empty = run(QString());
    auto made = line({ab, empty, pic}, 10);
    EXPECT_EQ(made->getItemFromOffset(10), ab);
    EXPECT_EQ(made->getItemFromOffset(11), ab);
    // The empty run also starts at 12 but covers no position, so the search goes on to the
    // picture.
    EXPECT_EQ(made->getItemFromOffset(12), pic);
    EXPECT_EQ(made->getItemFromOffset(13), nullptr);
    EXPECT_EQ(made->getItemFromOffset(9), nullptr);

    EXPECT_TRUE(made->containsPicture(pic.get()));
    // A copy keeps the id and is found too.
    auto copy = std::static_pointer_cast<RXPicture>(pic->clone());
    EXPECT_TRUE(made->containsPicture(copy.get()));
    // Size does not matter here: a new picture of the same size has another id.
    EXPECT_FALSE(made->containsPicture(picture(4, 4).get()));
    EXPECT_FALSE(made->containsPicture(nullptr));
}

TEST_F(RXLineTest, DumpsNameTabsAndPictures) {
    auto stop = tab();
    stop->tabPosition = 0.5;
    auto made = line({run(QStringLiteral("ab")), stop, picture(4, 4)}, 7);
    // The tab prints its position in scaled units, 0.5 x 72 = 36.
    EXPECT_EQ(made->dump(), QStringLiteral("ab<tab-36><picture>"));
    QStringList out;
    made->dumpRuns(out);
    ASSERT_GE(out.size(), 3);
    EXPECT_EQ(out[0], QStringLiteral("Paragraph offset: 7"));
    EXPECT_EQ(out[1], QString());
}
