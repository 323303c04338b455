// Pictures of a document: inserting them fitted to the text area, finding them by position
// and paragraph, and the operations through which a picture enters resize mode.
#include "ParagraphNotation.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXPage.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXUtilities.h"
#include "support/FakeRichTextControl.h"
#include "support/FixedTextMeasurer.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Where a selection range stands, biases aside.
struct PictureRange {
    // The defaulted comparison takes the four numbers in order, so one EXPECT_EQ checks both ends
    // of a range and a mismatch in either end fails it.
    qint64 startParagraph, startOffset, endParagraph, endOffset;
    bool operator==(const PictureRange&) const = default;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the struct. Without it a failed comparison would print the raw bytes of the four numbers.
void PrintTo(const PictureRange& r, std::ostream* os) {
    *os << "(" << r.startParagraph << ", " << r.startOffset << ") to (" << r.endParagraph << ", " << r.endOffset
        << ")";
}

// GoogleTest builds a new fixture object for each test, so page sizes, modes and hooks changed in
// one test don't carry over into the next.
class RXDocumentPicturesTest : public ::testing::Test {
protected:
    // The measurer is handed to its installer here, so it must already be constructed. That
    // follows from the order in which the members are declared, not from this list.
    RXDocumentPicturesTest() : installed(measurer) {
        RXUtilities::initialize();
        control.allowPictures = true;
        document = std::make_unique<RXDocument>(&control);
        // Document and control refer to each other, and the control's side is a raw pointer that
        // owns nothing. A test that replaced the document would have to set this pointer again.
        control.doc = document.get();
    }

    // The document's paragraph at `index` (the document grows to hold it) holding `items`.
    std::shared_ptr<RXParagraph> paragraph(qint64 index, const char* items) {
        // The notation is UTF-8 text in which each pair of brackets is one item of the paragraph:
        // "[ab][PIC]" is a text run followed by a picture. Item indexes count brackets, whereas
        // offsets count characters.
        return ParagraphNotation::fill(*document, control, index, QString::fromUtf8(items));
    }

    std::shared_ptr<RXPicture> picture(qint64 width, qint64 height) {
        // A QImage of a given size starts with uninitialised pixels, so it is filled before use.
        // The sizes here are small enough for the narrowing to int to lose nothing.
        QImage image(int(width), int(height), QImage::Format_ARGB32);
        image.fill(Qt::blue);
        return std::make_shared<RXPicture>(&control, image, true, false);
    }

    // The index is that of an item, not an offset: in "[ab][PIC][cd]" the picture is item 1 but
    // begins at offset 2. An item of another kind gives null, because the dynamic cast fails.
    static std::shared_ptr<RXPicture> pictureAt(const RXParagraph& p, qint64 index) {
        return std::dynamic_pointer_cast<RXPicture>(p.getItem(index));
    }

    PictureRange range() const {
        // The two positions are out-parameters that getSelectionRange fills. They are created for
        // this document and then reduced to plain numbers, so that expectations need not mention
        // the biases.
        RXInsertionOffset start(document.get());
        RXInsertionOffset end(document.get());
        document->getSelectionRange(start, end);
        return {start.paragraph, start.offset, end.paragraph, end.offset};
    }

    // Declaration order matters: the measurer comes before the object that installs it, and the
    // control before the document that is given its address. Destruction runs in reverse, so the
    // document goes first and the measurer last.
    FixedTextMeasurer measurer;
    InstalledTextMeasurer installed;
    FakeRichTextControl control;
    std::unique_ptr<RXDocument> document;
};

// --- Inserting ---

struct FitCase {
    // The name serves both as the suffix of the generated test name and as the printed value of
    // the case. GoogleTest therefore needs it to be unique within the list and made of letters,
    // digits or underscores.
    const char* name;
    qint64 width, height;
    // Becomes the return value of the control's insert hook. True means that the host has dealt
    // with the size, so the document doesn't scale the picture; the picture is inserted either
    // way.
    bool hostHandles;
    qint64 expectedWidth, expectedHeight;
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name;
}

class PictureFitting : public RXDocumentPicturesTest, public ::testing::WithParamInterface<FitCase> {};

// The default page leaves a text area of 468 × 648 pixels. A picture fits the page it is
// made for, so these are made for a larger one.
TEST_P(PictureFitting, InsertedPicturesFitTheTextAreaUnlessTheHostTakesThem) {
    const FitCase& c = GetParam();
    paragraph(0, "[ab]");
    document->setInsertionPoint(0, 1, false);
    // The lambda holds a reference to the case, which GoogleTest keeps alive for the whole test,
    // so the hook may run at any point before the body ends.
    control.onInsertImage = [&](RXPicture&) { return c.hostHandles; };
    // At 72 pixels an inch and one inch of margin on each side, 40 inches leave 2880 - 144 = 2736
    // pixels both ways, enough for the largest case of 2000 × 2500.
    document->setPageWidth(40.0);
    document->setPageHeight(40.0);
    const auto inserted = picture(c.width, c.height);
    // Guards the setup: had the picture already been shrunk while it was being made, the fitting
    // during the insertion would go unexercised and the expected sizes would prove nothing.
    ASSERT_EQ(qint64(inserted->getWidth(1.0, 0)), c.width);
    document->setPageWidth(8.5);
    document->setPageHeight(11.0);
    // The page is back at its default size by now, so the limit of 468 × 648 applies at the moment
    // of insertion and not the one the picture was made under.
    document->insertPicture(inserted);

    ASSERT_EQ(control.insertImageCalls.size(), 1);
    EXPECT_EQ(control.insertImageCalls[0], inserted.get());
    EXPECT_EQ(qint64(inserted->getWidth(1.0, 0)), c.expectedWidth);
    EXPECT_EQ(qint64(inserted->getHeight(1.0)), c.expectedHeight);
    const auto p = document->getParagraph(0);
    // The caret stood at offset 1, inside the run, so the run is split around the picture. The
    // picture counts as one character, which moves the caret from 1 to 2.
    EXPECT_EQ(ParagraphNotation::print(*p), QStringLiteral("[a][PIC][b]"));
    EXPECT_EQ(pictureAt(*p, 1), inserted);
    EXPECT_EQ(document->getInsertionOffset().offset, 2);
}

// The smaller of the two ratios scales both sides, and fractions are cut off. 469 × 100 gives 100
// * 468 / 469 = 99.8, hence 99. For 2000 × 2500 the ratios are 468 / 2000 = 0.234 and 648 / 2500 =
// 0.2592; the width decides, and the height becomes 2500 * 0.234 = 585.
const FitCase kFitCases[] = {
    {"WideByTheWidthRatio", 800, 400, false, 468, 234},
    {"SmallUnscaled", 400, 300, false, 400, 300},
    {"ExactTextAreaUnscaled", 468, 648, false, 468, 648},
    {"OnePixelTooWide", 469, 100, false, 468, 99},
    {"TallByTheHeightRatio", 100, 1296, false, 50, 648},
    {"HostKeepsAnySize", 2000, 2500, true, 2000, 2500},
    {"WithoutTheHostShrinks", 2000, 2500, false, 468, 585},
};

INSTANTIATE_TEST_SUITE_P(Cases, PictureFitting, ::testing::ValuesIn(kFitCases),
                         [](const ::testing::TestParamInfo<FitCase>& param) { return param.param.name; });

TEST_F(RXDocumentPicturesTest, InsertingReplacesASelectionAcrossParagraphs) {
    paragraph(0, "[abc]");
    paragraph(1, "[def]");
    paragraph(2, "[ghi]");
    // Selects from behind "a" in the first paragraph to behind "h" in the third. What is left is
    // "a" and "i", with the middle paragraph gone completely.
    document->selectSegment(0, 1, 2, 2);
    ASSERT_TRUE(document->isSelected());
    const auto inserted = picture(10, 10);
    document->insertPicture(inserted);

    // The remains of the first and last paragraph are joined into one. The check is an ASSERT
    // because the lines after it read paragraph 0 as the merged result.
    ASSERT_EQ(document->getParagraphCount(), 1);
    EXPECT_EQ(ParagraphNotation::print(*document->getParagraph(0)), QStringLiteral("[a][PIC][i]"));
    EXPECT_EQ(document->getInsertionOffset().paragraph, 0);
    EXPECT_EQ(document->getInsertionOffset().offset, 2);
}

TEST_F(RXDocumentPicturesTest, APlainPictureIsWrappedAndANullOneIgnored) {
    paragraph(0, "[ab]");
    document->setInsertionPoint(0, 2, false);
    // There are two overloads, one for an image and one for a shared picture, and each has its own
    // empty value. Both must return before the host is asked, which the untouched call list shows.
    document->insertPicture(QImage());
    EXPECT_TRUE(control.insertImageCalls.isEmpty());
    document->insertPicture(std::shared_ptr<RXPicture>());
    EXPECT_TRUE(control.insertImageCalls.isEmpty());

    QImage image(800, 400, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // The image is wrapped while the default page is in force, so it is down to 468 pixels before
    // the host sees it. Returning false then leaves the fitting to the document, which finds
    // nothing more to shrink.
    control.onInsertImage = [](RXPicture& asked) {
        EXPECT_EQ(qint64(asked.getWidth(1.0, 0)), 468);
        return false;
    };
    document->insertPicture(image);
    ASSERT_EQ(control.insertImageCalls.size(), 1);
    const auto p = document->getParagraph(0);
    EXPECT_EQ(ParagraphNotation::print(*p), QStringLiteral("[ab][PIC]"));
    const auto inserted = pictureAt(*p, 1);
    ASSERT_TRUE(inserted);
    EXPECT_EQ(qint64(inserted->getWidth(1.0, 0)), 468);
    EXPECT_EQ(document->getInsertionOffset().offset, 3);
}

// The host is asked and the picture fitted even when there is nowhere to put it.
TEST_F(RXDocumentPicturesTest, ACaretInNoParagraphInsertsNothing) {
    ASSERT_EQ(document->getParagraphCount(), 0);
    // Only the width needs enlarging here, since a height of 400 is within the default 648. The
    // picture therefore keeps its 800 pixels until the insertion, where 468 can come only from the
    // fitting step.
    document->setPageWidth(40.0);
    const auto inserted = picture(800, 400);
    document->setPageWidth(8.5);
    document->insertPicture(inserted);
    EXPECT_EQ(control.insertImageCalls.size(), 1);
    EXPECT_EQ(qint64(inserted->getWidth(1.0, 0)), 468);
    EXPECT_EQ(document->getParagraphCount(), 0);
}

// Margins that leave no text area have nothing to fit a picture into.
TEST_F(RXDocumentPicturesTest, NoTextAreaLeavesThePictureAsItIs) {
    paragraph(0, "[ab]");
    // Margins of 5 + 5 inches exceed the page width of 8.5, so the text width comes out negative.
    // They are set before the picture is made, so neither making nor inserting it may scale by
    // that width.
    document->setLeftMargin(5.0);
    document->setRightMargin(5.0);
    const auto inserted = picture(300, 200);
    document->insertPicture(inserted);
    EXPECT_EQ(qint64(inserted->getWidth(1.0, 0)), 300);
    EXPECT_EQ(qint64(inserted->getHeight(1.0)), 200);
}

TEST_F(RXDocumentPicturesTest, CheckPictureSizesFitsEveryParagraphWithoutAskingTheHost) {
    paragraph(0, "[ab]");
    paragraph(1, "[cd]");
    document->setPageWidth(40.0);
    // Made while the page is wide, so it keeps its 936 pixels. Back on the default page the ratio
    // is 468 / 936 = 0.5, which also takes the height from 100 to 50.
    const auto big = picture(936, 100);
    document->setPageWidth(8.5);
    const auto small = picture(20, 20);
    // Inserting through the paragraph bypasses the document's own insertPicture, and with it both
    // the fitting and the question to the host. That leaves an oversized picture for
    // checkPictureSizes to find.
    document->getParagraph(0)->insertPicture(1, big);
    document->getParagraph(1)->insertPicture(0, small);
    document->checkPictureSizes();
    EXPECT_EQ(qint64(big->getWidth(1.0, 0)), 468);
    EXPECT_EQ(qint64(big->getHeight(1.0)), 50);
    EXPECT_EQ(qint64(small->getWidth(1.0, 0)), 20);
    EXPECT_TRUE(control.insertImageCalls.isEmpty());
}

// --- Finding ---

TEST_F(RXDocumentPicturesTest, FindsTheParagraphHoldingAPicture) {
    // The outcome for a null picture depends on the contents: an empty document has no paragraph
    // to search and gives null, while the same call further down, with paragraphs present, throws.
    EXPECT_EQ(document->findParagraphContainingPicture(nullptr), nullptr);
    paragraph(0, "[ab]");
    const auto p = paragraph(1, "[cd][PIC]");
    const auto held = pictureAt(*p, 1);
    EXPECT_EQ(document->findParagraphContainingPicture(held.get()), p);
    EXPECT_EQ(document->findParagraphContainingPicture(picture(3, 3).get()), nullptr);
    EXPECT_THROW(document->findParagraphContainingPicture(nullptr), NilObjectException);
}

TEST_F(RXDocumentPicturesTest, APositionLooksBeforeItAndResizeModeAfterIt) {
    const auto p = paragraph(0, "[ab][PIC][cd]");
    const auto held = pictureAt(*p, 1);
    ASSERT_TRUE(held);

    // Offset 2 stands in front of the picture.
    RXInsertionOffset front = document->newInsertionOffset(0, 2);
    EXPECT_EQ(document->getPictureAtOffset(&front), nullptr);
    document->setResizePictureAtOffset(&front);
    EXPECT_TRUE(document->isInResizeMode());
    EXPECT_EQ(document->getResizePicture(), held);
    EXPECT_EQ(document->getResizeParagraph(), p);
    EXPECT_EQ(document->getResizeHandle(), 0);
    EXPECT_TRUE(held->isResizeMode());
    // In resize mode the reported range spans the picture, although the selection stored
    // underneath is empty. Leaving resize mode uncovers the stored one.
    EXPECT_EQ(range(), (PictureRange{0, 2, 0, 3}));
    // The stored selection collapsed in front of the picture.
    document->clearResizePicture();
    EXPECT_EQ(range(), (PictureRange{0, 2, 0, 2}));

    // Offset 3 stands behind it.
    document->setResizePictureAtOffset(&front);
    RXInsertionOffset behind = document->newInsertionOffset(0, 3);
    EXPECT_EQ(document->getPictureAtOffset(&behind), held);
    // The item after offset 3 is the text "cd", so the document leaves resize mode and sets the
    // handle to -1. The picture's own flag stays on in this path, unlike with a character position
    // on text, where it is switched off.
    document->setResizePictureAtOffset(&behind);
    EXPECT_FALSE(document->isInResizeMode());
    EXPECT_EQ(document->getResizeHandle(), -1);
    EXPECT_TRUE(held->isResizeMode());

    RXInsertionOffset start = document->newInsertionOffset(0, 0);
    EXPECT_EQ(document->getPictureAtOffset(&start), nullptr);
    // Paragraph 5 doesn't exist. Creating such a position is allowed; the exception comes when it
    // is used to look something up.
    RXInsertionOffset nowhere = document->newInsertionOffset(5, 0);
    EXPECT_THROW(document->getPictureAtOffset(&nowhere), NilObjectException);
    EXPECT_THROW(document->getPictureAtOffset(nullptr), NilObjectException);
    EXPECT_THROW(document->setResizePictureAtOffset(&nowhere), NilObjectException);
}

TEST_F(RXDocumentPicturesTest, TheSamePictureAgainChangesNothingNotEvenTheSelection) {
    const auto p = paragraph(0, "[ab][PIC][cd]");
    paragraph(1, "[efgh]");
    RXInsertionOffset front = document->newInsertionOffset(0, 2);
    document->setResizePictureAtOffset(&front);
    // Entering resize mode collapsed the selection in front of the picture. A different one is
    // stored now, so that a second entry which repeated that step would be noticed.
    document->setSelectionRange(1, 1, 1, 3);
    document->setResizePictureAtOffset(&front);
    // Character positions count from 1, so 3 names the picture that lies between offsets 2 and 3:
    // the same one as before, reached through another overload.
    document->setResizePicture(p, 3, 0, 0);
    document->clearResizePicture();
    EXPECT_EQ(range(), (PictureRange{1, 1, 1, 3}));
}

// --- Pages and points ---

TEST_F(RXDocumentPicturesTest, FindsThePageShowingAPicture) {
    EXPECT_EQ(document->findPageContainingPicture(nullptr), nullptr);
    control.mode = 0;
    paragraph(0, "[ab]");
    const auto second = paragraph(1, "[cd][PIC]");
    // The break puts the second paragraph on a page of its own, so the expected answer is page 1
    // and a search that stopped at the first page would fail.
    second->setPageBreak(true);
    const auto held = pictureAt(*second, 1);
    // Pages get their contents from compose, so before it runs the picture is in a paragraph but
    // on no page.
    EXPECT_EQ(document->findPageContainingPicture(held.get()), nullptr);
    document->compose();
    ASSERT_EQ(document->getNumberOfPages(), 2);
    EXPECT_EQ(document->findPageContainingPicture(held.get()), document->getPage(1));
    EXPECT_EQ(document->findPageContainingPicture(picture(3, 3).get()), nullptr);
}

// Hit testing reads where the drawing put the items, so the page is drawn first.
TEST_F(RXDocumentPicturesTest, FindsThePictureUnderAPointOfTheDisplay) {
    control.mode = 0;
    const auto p = paragraph(0, "[ab]");
    const auto held = picture(40, 30);
    p->insertPicture(2, held);
    paragraph(1, "[below]");
    document->compose();
    document->draw(0, 0, control.displayHeight);
    qint64 x = 0;
    qint64 baseline = 0;
    ASSERT_TRUE(document->getPage(0)->findPictureCoordinates(held.get(), x, baseline));

    std::shared_ptr<RXParagraph> foundParagraph;
    std::shared_ptr<RXPicture> found;
    // The picture stands on the baseline, 40 wide and 30 high, so 20 to the right and 15 up is its
    // centre. Both results come back through the last two arguments.
    EXPECT_TRUE(document->isPointInPicture(x + 20, baseline - 15, 0, control.displayHeight, foundParagraph, found));
    EXPECT_EQ(found, held);
    EXPECT_EQ(foundParagraph, p);

    // Beside every picture: both null.
    EXPECT_FALSE(document->isPointInPicture(x - 15, baseline - 15, 0, control.displayHeight, foundParagraph, found));
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(foundParagraph, nullptr);

    // Below the last visible page: both as they were.
    found = held;
    foundParagraph = p;
    EXPECT_FALSE(document->isPointInPicture(x + 20, 5000, 0, control.displayHeight, foundParagraph, found));
    EXPECT_EQ(found, held);
    EXPECT_EQ(foundParagraph, p);
}

TEST_F(RXDocumentPicturesTest, ADocumentWithoutPagesHasNoPictureUnderAnyPoint) {
    paragraph(0, "[ab][PIC]");
    // The paragraph stays and the pages go, so the search has to cope with a document that has
    // content but nothing laid out.
    document->clearPages();
    std::shared_ptr<RXParagraph> foundParagraph;
    std::shared_ptr<RXPicture> found;
    EXPECT_FALSE(document->isPointInPicture(1, 1, 0, 480, foundParagraph, found));
    EXPECT_EQ(found, nullptr);
}

// --- Entering resize mode through a character position ---

TEST_F(RXDocumentPicturesTest, ACharacterPositionOnAPictureTextOrNothing) {
    const auto p = paragraph(0, "[ab][PIC][cd]");
    const auto held = pictureAt(*p, 1);

    // Past the last item: nothing changes.
    document->setResizePicture(p, 99, 0, 0);
    EXPECT_FALSE(document->isInResizeMode());
    // The handle still has its initial 0. A position on text would have set it to -1, so this
    // tells "ignored" apart from "ended".
    EXPECT_EQ(document->getResizeHandle(), 0);

    document->setResizePicture(p, 3, 0, 0);
    EXPECT_TRUE(document->isInResizeMode());
    EXPECT_EQ(document->getResizePicture(), held);
    EXPECT_TRUE(held->isResizeMode());
    document->clearResizePicture();
    EXPECT_EQ(range(), (PictureRange{0, 2, 0, 2}));

    // On a text run resize mode ends, and the paragraph's pictures drop their handles.
    document->setResizePicture(p, 3, 0, 0);
    document->setResizePicture(p, 1, 0, 0);
    EXPECT_FALSE(document->isInResizeMode());
    EXPECT_EQ(document->getResizeHandle(), -1);
    EXPECT_FALSE(held->isResizeMode());

    // The null pointer is given its type because overloads taking a picture first also exist. A
    // missing paragraph neither throws nor enters resize mode.
    document->setResizePicture(std::shared_ptr<RXParagraph>(), 3, 0, 0);
    EXPECT_FALSE(document->isInResizeMode());
}

// --- The handle under the pointer ---

struct HandleCase {
    const char* name;
    int mode;
    double scale;
    qint64 x, y;
    // Values used below: 5 for the middle of the right edge, 7 for the middle of the bottom edge,
    // 8 for the bottom right corner, and 0 for a point inside the picture that is on no handle.
    qint64 handle;
};

void PrintTo(const HandleCase& c, std::ostream* os) {
    *os << c.name;
}

class PictureHandles : public RXDocumentPicturesTest, public ::testing::WithParamInterface<HandleCase> {};

// A 100 × 60 picture whose corner stands at (10, 20) on its page; the page point is the
// display point in page view and at scale 1, and the unscaled point below scale 1 outside
// page view.
TEST_P(PictureHandles, ThePointFormStoresTheHandleUnderThePoint) {
    const HandleCase& c = GetParam();
    const auto p = paragraph(0, "[ab]");
    const auto held = picture(100, 60);
    p->insertPicture(2, held);
    control.mode = c.mode;
    control.scale = c.scale;
    // Stands in for a drawn page: the corner is reported directly, so no composing or drawing is
    // needed. The page argument is left as it came.
    control.onFindPictureCoordinates = [&](const RXPicture& asked, std::shared_ptr<RXPage>&, qint64& x,
                                           qint64& y) {
        EXPECT_EQ(&asked, held.get());
        x = 10;
        y = 20;
        return true;
    };
    // Passes the point through unchanged. A case in page view thus shows whether the document
    // takes the converted point as it is or scales it a second time.
    control.onConvertDisplayToPage = [](int x, int y, int& page, int& pageX, int& pageY) {
        page = 0;
        pageX = x;
        pageY = y;
    };
    document->setSelectionRange(0, 0, 0, 1);
    document->setResizePicture(held, p, c.x, c.y);

    EXPECT_TRUE(document->isInResizeMode());
    EXPECT_EQ(document->getResizeHandle(), c.handle);
    EXPECT_TRUE(held->isResizeMode());
    // The point form leaves the selection alone.
    document->clearResizePicture();
    EXPECT_EQ(range(), (PictureRange{0, 0, 0, 1}));
}

// (106, 76) lies 96 and 56 from the corner, 4 pixels inside the right and bottom edges. In normal
// view at half scale the click is at (53, 38) and 53 / 0.5 gives 106 again. In page view the
// converted point is final; unscaling it too would give (212, 152), outside the picture.
const HandleCase kHandleCases[] = {
    {"BottomRightCornerFourPixelsIn", 0, 1.0, 10 + 96, 20 + 56, 8},
    {"Middle", 0, 1.0, 10 + 50, 20 + 30, 0},
    {"RightMiddle", 0, 1.0, 10 + 96, 20 + 30, 5},
    {"BottomMiddle", 0, 1.0, 10 + 50, 20 + 56, 7},
    {"HalfScaleNormalViewUnscales", 1, 0.5, (10 + 96) / 2, (20 + 56) / 2, 8},
    {"HalfScalePageViewConverts", 0, 0.5, 10 + 96, 20 + 56, 8},
};

INSTANTIATE_TEST_SUITE_P(Cases, PictureHandles, ::testing::ValuesIn(kHandleCases),
                         [](const ::testing::TestParamInfo<HandleCase>& param) { return param.param.name; });

// A picture no page shows is taken at (0, 0).
TEST_F(RXDocumentPicturesTest, APictureOnNoPageIsMeasuredFromTheOrigin) {
    const auto p = paragraph(0, "[ab]");
    const auto held = picture(100, 60);
    p->insertPicture(2, held);
    control.mode = 0;
    control.onConvertDisplayToPage = [](int x, int y, int& page, int& pageX, int& pageY) {
        page = 0;
        pageX = x;
        pageY = y;
    };
    // No coordinate hook is set and nothing has been composed, so the corner falls back to (0, 0)
    // and the point is again 4 pixels inside the right and bottom edges.
    document->setResizePicture(held, p, 96, 56);
    EXPECT_EQ(document->getResizeHandle(), 8);
}

TEST_F(RXDocumentPicturesTest, FindResizeModePictureTakesTheFirstPictureShowingItsHandles) {
    paragraph(0, "[ab][PIC]");
    const auto second = paragraph(1, "[PIC][cd][PIC]");
    const auto wanted = pictureAt(*second, 2);
    // Set on the picture directly, behind the document's back. Two pictures without the flag come
    // earlier in the document, so the search has to pass over both.
    wanted->setResizeMode(true);
    document->findResizeModePicture(0, 0);
    EXPECT_TRUE(document->isInResizeMode());
    EXPECT_EQ(document->getResizePicture(), wanted);
    EXPECT_EQ(document->getResizeParagraph(), second);
    // A 3 × 3 picture is all corner handle.
    EXPECT_EQ(document->getResizeHandle(), 8);

    wanted->setResizeMode(false);
    // With no flagged picture left the document leaves resize mode, and the handle returns to 0
    // rather than to the -1 used when a click lands on text.
    document->findResizeModePicture(0, 0);
    EXPECT_FALSE(document->isInResizeMode());
    EXPECT_EQ(document->getResizeHandle(), 0);
}

// --- A read-only control ---

struct EntryCase {
    const char* name;
    // Each case wraps one way into resize mode behind a common signature, so a single test body
    // can run them in turn. Arguments a form doesn't need are ignored.
    std::function<void(RXDocument&, const std::shared_ptr<RXParagraph>&, const std::shared_ptr<RXPicture>&)> enter;
};

void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadOnlyEntry : public RXDocumentPicturesTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(ReadOnlyEntry, NeverEntersResizeMode) {
    const auto p = paragraph(0, "[ab][PIC][cd]");
    const auto held = pictureAt(*p, 1);
    // Set after the paragraph has been filled, so only the attempt to enter resize mode meets the
    // read-only state.
    control.readOnly = true;
    GetParam().enter(*document, p, held);
    EXPECT_FALSE(document->isInResizeMode());
    EXPECT_FALSE(held->isResizeMode());
    EXPECT_EQ(document->getResizeHandle(), 0);
    // Entering by position would make the range cover the picture, so the absence of a selection
    // shows that the refusal comes before that step.
    EXPECT_FALSE(document->isSelected());
}

// The overloads differ in argument order: picture first for the forms that are given the picture,
// paragraph first for the one that looks it up by character position. The generic lambdas receive
// shared pointers of the right types, so the order alone picks the overload.
const EntryCase kEntryCases[] = {
    {"PointForm", [](RXDocument& d, const auto& p, const auto& pic) { d.setResizePicture(pic, p, 5, 5); }},
    {"PictureAndParagraph", [](RXDocument& d, const auto& p, const auto& pic) { d.setResizePicture(pic, p); }},
    {"CharacterPosition", [](RXDocument& d, const auto& p, const auto&) { d.setResizePicture(p, 3, 5, 5); }},
    {"AtOffset",
     [](RXDocument& d, const auto&, const auto&) {
         RXInsertionOffset front = d.newInsertionOffset(0, 2);
         d.setResizePictureAtOffset(&front);
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadOnlyEntry, ::testing::ValuesIn(kEntryCases),
                         [](const ::testing::TestParamInfo<EntryCase>& param) { return param.param.name; });

} // namespace
