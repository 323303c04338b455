/*
 * Checks pictures as items of a paragraph: inserting them, finding them again, resize mode,
 * shrinking them to the page's text area, and two item tests for tabs and blanks. Paragraphs are
 * built from a bracket notation and printed back in it, so the item list after an insertion is
 * compared as text. Item positions are updated after an insertion before they are read. The
 * fixture's control holds the picture permission, view mode, display scale and display position,
 * and tests change these between steps.
 */
#include "ModelFixture.h"
#include "ParagraphNotation.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"

#include <QPainter>

namespace {

// The paragraph's two private item tests, reachable for the tests.
class OpenParagraph : public RXParagraph {
public:
    using RXParagraph::isPreviousItemTab;
    using RXParagraph::isSpace;
    using RXParagraph::RXParagraph;
};

class RXParagraphPicturesTest : public ModelFixture {
protected:
    // Insertion does nothing while the control refuses pictures, so the tests here start with them
    // allowed.
    RXParagraphPicturesTest() { control.allowPictures = true; }

    std::shared_ptr<OpenParagraph> make(const char* items) {
        auto paragraph = std::make_shared<OpenParagraph>(&control, 0);
        // Leaves only the items of the notation, so an empty notation gives a paragraph with no
        // items at all.
        paragraph->clearItems(-1);
        for (const auto& item : ParagraphNotation::read(control, QString::fromUtf8(items)))
            paragraph->addObjectFast(item);
        paragraph->makeDirty();
        paragraph->updatePositions(false);
        return paragraph;
    }

    // A picture of w × h in two colours: the left half red, the right half blue.
    std::shared_ptr<RXPicture> picture(int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        QPainter g(&image);
        g.fillRect(0, 0, w / 2, h, Qt::red);
        g.fillRect(w / 2, 0, w - w / 2, h, Qt::blue);
        // Painting ends before the image is handed on, so that no painter is still active on it.
        g.end();
        return std::make_shared<RXPicture>(&control, image, true, false);
    }

    static std::string notation(const RXParagraph& paragraph) {
        return ParagraphNotation::print(paragraph).toStdString();
    }

    static QSize shownSize(RXPicture& p) {
        qint64 w = 0;
        qint64 h = 0;
        p.getCurrentSize(w, h);
        return {int(w), int(h)};
    }
};

TEST_F(RXParagraphPicturesTest, APictureGoesInAtTheCaretWithARunWhereTheCaretNeedsOne) {
    // An offset inside a run splits it, both halves keeping the mark after the bar; one between
    // items splits nothing. Offsets outside the paragraph count as its start or end. An empty run
    // is added where the picture would open a paragraph before text, stand before another picture,
    // or end the paragraph after one: "[PIC][PIC]" at 1 becomes "[PIC][PIC][][PIC]".
    const struct {
        const char* items;
        qint64 offset;
        const char* after;
    } cases[] = {
        {"[abcd|b]", 2, "[ab|b][PIC][cd|b]"},
        {"[ab][cd|b]", 2, "[ab][PIC][cd|b]"},
        {"[ab]", 9, "[ab][PIC]"},
        {"[ab]", 0, "[][PIC][ab]"},
        {"[ab]", -4, "[][PIC][ab]"},
        {"[a][PIC]", 9, "[a][PIC][PIC][]"},
        {"[a][PIC]", 2, "[a][PIC][PIC][]"},
        {"[PIC][TAB]", 1, "[PIC][PIC][TAB]"},
        {"[TAB][TAB]", 1, "[TAB][PIC][TAB]"},
        {"[PIC][PIC]", 1, "[PIC][PIC][][PIC]"},
        {"[PIC][a]", 0, "[PIC][][PIC][a]"},
        {"[a][MARK][b]", 1, "[a][PIC][MARK][b]"},
        {"", 0, "[PIC]"},
    };
    for (const auto& c : cases) {
        auto paragraph = make(c.items);
        // Cleared so that the check below proves the insertion itself marked the paragraph.
        paragraph->dirty = false;
        const auto added = picture(4, 2);
        paragraph->insertPicture(c.offset, added);
        EXPECT_EQ(notation(*paragraph), c.after) << c.items << " at " << c.offset;
        EXPECT_TRUE(paragraph->isDirty());
        for (const auto& item : paragraph->items)
            EXPECT_EQ(item->getParagraph(), paragraph.get()) << c.items;
    }
}

TEST_F(RXParagraphPicturesTest, APictureInsideARunStartsRightAfterTheCaret) {
    control.spellCheckWhileTyping = true;
    auto paragraph = make("[Hello]");
    const auto added = picture(4, 2);
    paragraph->insertPicture(3, added);
    paragraph->updatePositions(false);
    // "Hel" holds positions 1 to 3, so the picture takes 4 and "lo" moves to 5 and 6. A picture
    // counts as one position in the length.
    EXPECT_EQ(added->getStartPosition(), 4);
    EXPECT_EQ(paragraph->findOffsetOfPicture(added.get()), 4);
    EXPECT_EQ(paragraph->getLength(), 6);
    EXPECT_FALSE(paragraph->isSpellingDirty()) << "a picture gives nothing to check";
}

TEST_F(RXParagraphPicturesTest, WhilePicturesAreRefusedNothingChangesNotEvenTheLength) {
    auto paragraph = make("[ab]");
    // Called so that the stored length read below is 2 before the refused insertions, which must
    // not raise it.
    paragraph->getLength();
    paragraph->dirty = false;
    control.allowPictures = false;
    paragraph->insertPicture(1, picture(4, 2));
    paragraph->insertPicture(1, QImage(4, 2, QImage::Format_RGB32));
    EXPECT_EQ(notation(*paragraph), "[ab]");
    EXPECT_EQ(paragraph->length, 2);
    EXPECT_FALSE(paragraph->isDirty());
    // A null picture throws even while pictures are refused, so the permission does not hide it.
    EXPECT_THROW(paragraph->insertPicture(1, std::shared_ptr<RXPicture>()), NilObjectException);
}

TEST_F(RXParagraphPicturesTest, APlainImageBecomesAPictureItemOfItsOwn) {
    auto paragraph = make("[ab]");
    QImage image(5, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    paragraph->insertPicture(2, image);
    ASSERT_EQ(notation(*paragraph), "[ab][PIC]");
    auto* added = dynamic_cast<RXPicture*>(paragraph->getItem(1).get());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->getOriginalPicture().size(), QSize(5, 4));
    EXPECT_GT(added->getId(), 0);
    savePicture(added->getPicture());
}

TEST_F(RXParagraphPicturesTest, PicturesAreFoundByIdByIdentityAndByPosition) {
    auto paragraph = make("[ab]");
    const auto held = picture(4, 2);
    paragraph->insertPicture(2, held);
    paragraph->insertPicture(9, picture(4, 2));
    paragraph->updatePositions(false);
    // The second went in at the end after a picture, so a run closes the paragraph.
    ASSERT_EQ(notation(*paragraph), "[ab][PIC][PIC][]");

    const auto twin = std::static_pointer_cast<RXPicture>(held->clone());
    const auto stranger = picture(4, 2);
    // containsPicture compares ids and throws on null, while findOffsetOfPicture compares objects
    // and returns -1 for null or no match. A clone is therefore contained but has no offset.
    EXPECT_TRUE(paragraph->containsPicture(held.get()));
    EXPECT_TRUE(paragraph->containsPicture(twin.get())) << "a clone has the same id";
    EXPECT_FALSE(paragraph->containsPicture(stranger.get()));
    EXPECT_EQ(paragraph->findOffsetOfPicture(held.get()), 3);
    EXPECT_EQ(paragraph->findOffsetOfPicture(twin.get()), -1) << "only the very object";
    EXPECT_EQ(paragraph->findOffsetOfPicture(nullptr), -1);
    EXPECT_THROW(paragraph->containsPicture(nullptr), NilObjectException);

    // The items hold positions 1 to 2, 3 and 4, and the closing run is empty. Position 5 lies past
    // them all and gives 4, the number of items, which is no valid index; positions below 1 give
    // 0.
    const struct {
        qint64 position;
        qint64 index;
    } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 2}, {5, 4}, {-7, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(paragraph->findPictureItem(c.position), c.index) << c.position;

    const struct {
        qint64 offset;
        bool picture;
    } offsets[] = {{0, false}, {2, false}, {3, true}, {4, true}, {5, false}};
    for (const auto& c : offsets)
        EXPECT_EQ(paragraph->isOffsetPicture(c.offset), c.picture) << c.offset;
    paragraph->clear();
    EXPECT_FALSE(paragraph->isOffsetPicture(0));
    EXPECT_EQ(paragraph->findPictureItem(1), 0);
}

TEST_F(RXParagraphPicturesTest, APointFindsThePictureDrawnUnderIt) {
    auto paragraph = make("[ab]");
    const auto target = picture(20, 10);
    paragraph->insertPicture(2, target);
    // Drawn with its left edge at 100 and its bottom at 200.
    target->lastDrawnX = 100;
    // With a picture of 20 × 10 the hit area is 100 to 120 across and 190 to 200 down, edges
    // included.
    target->lastDrawnY = 200;

    control.mode = 0;
    EXPECT_EQ(paragraph->findPictureItem(105, 195), target);
    EXPECT_EQ(paragraph->findPictureItem(120, 200), target);
    EXPECT_EQ(paragraph->findPictureItem(121, 195), nullptr);
    EXPECT_EQ(paragraph->findPictureItem(105, 189), nullptr);

    // Outside page view the recorded place is moved by the display position.
    control.mode = 1;
    control.xDisplayPosition = 10;
    // The recorded place less the display position gives 90 to 110 across and 170 to 180 down, so
    // the point that hit before now misses.
    control.yDisplayPosition = 20;
    EXPECT_EQ(paragraph->findPictureItem(95, 175), target);
    EXPECT_EQ(paragraph->findPictureItem(105, 195), nullptr);

    // At display scale 2 the picture is twice as high above its bottom.
    control.mode = 0;
    control.displayScale = 2.0;
    // Assigning the scale tells the picture nothing, so it is told here; its top then moves up to
    // 200 - 20 = 180.
    target->callScaleChanged();
    EXPECT_EQ(paragraph->findPictureItem(105, 185), target);
}

TEST_F(RXParagraphPicturesTest, ResizeModeIsFoundAndEndedPerPicture) {
    auto paragraph = make("[ab]");
    const auto first = picture(4, 2);
    const auto second = picture(4, 2);
    paragraph->insertPicture(2, first);
    paragraph->insertPicture(9, second);
    EXPECT_EQ(paragraph->hasResizeModePicture(), nullptr);

    second->setResizeMode(true);
    EXPECT_EQ(paragraph->hasResizeModePicture(), second);
    first->setResizeMode(true);
    // Both are in resize mode now, and the earlier in item order is returned although the other
    // was set before it.
    EXPECT_EQ(paragraph->hasResizeModePicture(), first);

    paragraph->deselectResizePictures();
    EXPECT_FALSE(first->isResizeMode());
    EXPECT_FALSE(second->isResizeMode());
    EXPECT_EQ(paragraph->hasResizeModePicture(), nullptr);
}

TEST_F(RXParagraphPicturesTest, PicturesLargerThanThePagesTextAreaShrinkInProportion) {
    auto paragraph = make("[ab]");
    const auto wide = picture(400, 300);
    const auto fits = picture(324, 100);
    const auto pixelTooWide = picture(325, 100);
    const auto tall = picture(100, 600);
    for (const auto& p : {wide, fits, pixelTooWide, tall})
        paragraph->insertPicture(99, p);
    // The text area becomes 4.5 × 7 inches: 324 × 504 points.
    document->setLeftMargin(3.0);
    // The margins not set here stay at 1 inch: 8.5 - 3 - 1 = 4.5 wide and 11 - 3 - 1 = 7 high.
    document->setTopMargin(3.0);
    paragraph->dirty = false;

    paragraph->checkPictureSizes();

    // The width is the tighter limit: 324 / 400 = 0.81, and 300 × 0.81 = 243.
    EXPECT_EQ(shownSize(*wide), QSize(324, 243));
    EXPECT_EQ(shownSize(*fits), QSize(324, 100));
    EXPECT_TRUE(fits->getScaledPicture().isNull()) << "a picture that fits is left alone";
    // One point too wide is enough to shrink it; the height of 99.69 is rounded back to 100.
    EXPECT_EQ(shownSize(*pixelTooWide), QSize(324, 100));
    EXPECT_EQ(shownSize(*tall), QSize(84, 504));
    EXPECT_FALSE(paragraph->isDirty()) << "the document composes afterwards";
    for (const auto& p : {wide, tall}) {
        savePicture(p->getPicture(),
                    QStringLiteral("_%1x%2").arg(p->getPicture().width()).arg(p->getPicture().height()));
        // Still red on the left and blue on the right after the shrink.
        const QImage& shown = p->getPicture();
        EXPECT_EQ(QColor(shown.pixel(1, shown.height() / 2)), QColor(Qt::red));
        EXPECT_EQ(QColor(shown.pixel(shown.width() - 2, shown.height() / 2)), QColor(Qt::blue));
    }

    FakeRichTextControl detached;
    paragraph->changeParent(&detached);
    // The size limit comes from the document reached through the control, and this control was
    // given none.
    EXPECT_THROW(paragraph->checkPictureSizes(), NilObjectException);
}

TEST_F(RXParagraphPicturesTest, ATabBeforeAnItemIsSeenPastItemsWithoutText) {
    auto paragraph = make("[ab][TAB][][PIC]");
    std::static_pointer_cast<RXTab>(paragraph->getItem(1))->setTabPosition(1.5);
    const struct {
        qint64 index;
        qint64 width;
    } cases[] = {{3, 108}, {2, 108}, {1, 0}, {0, 0}, {-1, 0}, {4, 108}, {9, 108}};
    // The result is the tab's position in display units, or 0 for none: 1.5 inches are 108 points,
    // and 216 at scale 2. The search goes backwards from the item before the index, past empty
    // runs and pictures, and stops at text; an index past the end searches from the last item.
    for (const auto& c : cases)
        EXPECT_EQ(paragraph->isPreviousItemTab(c.index), c.width) << c.index;
    control.displayScale = 2.0;
    EXPECT_EQ(paragraph->isPreviousItemTab(3), 216);

    auto text = make("[TAB][x][PIC]");
    EXPECT_EQ(text->isPreviousItemTab(2), 0) << "text stands between";
}

TEST_F(RXParagraphPicturesTest, BlanksAndControlCharactersAreSpacesNoBreakSpaceIsNot) {
    // Only the first character decides, so " a" counts as a space and "a " does not; a text
    // without characters counts too.
    const struct {
        QString text;
        bool space;
    } cases[] = {
        {QString(), true},
        {QStringLiteral(" "), true},
        {QStringLiteral("\t"), true},
        {QStringLiteral("\r"), true},
        {QStringLiteral("\n"), true},
        {QString(QChar(0)), true},
        {QStringLiteral("a"), false},
        {QString(QChar(0x00A0)), false},
        {QStringLiteral(" a"), true},
        {QStringLiteral("a "), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpenParagraph::isSpace(c.text), c.space) << c.text.toStdString();
}

} // namespace
