/*
 * Drives the document viewer inside a real window and checks its geometry, painting, paging, wheel
 * scrolling and hit testing against numbers worked out by hand. The fixture attaches both scroll
 * bars when the viewer opens and counts paints through the viewer's paint handler. A change takes
 * effect in the view only with a later, delayed paint, so the tests change something, call
 * settle() and then read the view, the bars or the drawn buffer. The last test uses a bare viewer
 * without window or bars and feeds it extreme sizes and scales.
 */
#include "reports/engine/model/Document.h"
#include "reports/engine/model/Page.h"
#include "reports/engine/model/RectItem.h"
#include "reports/engine/model/TextItem.h"
#include "reports/engine/viewer/PXR_PagrinViewer.h"
#include "support/TimeRoom.h"

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <limits>

using namespace PXR_Pagrin;

namespace {

// Builds pages of the given size in points. The band is appended before the text that lies on it,
// and the hit test relies on this order when it expects the band first.
std::shared_ptr<Document> pages(int count, double width = 612, double height = 792) {
    auto document = std::make_shared<Document>();
    for (int i = 0; i < count; ++i) {
        auto page = std::make_shared<Page>(width, height);
        auto band = std::make_shared<RectItem>(36, 72, 540, 30);
        band->Style()->FillColor(Colour{0x00E6E6E6});
        page->Append(band);
        page->Append(std::make_shared<TextItem>(QStringLiteral("Page %1 of the lightning log").arg(i + 1), 40,
                                                78, 400, 20));
        document->AppendPage(page);
    }
    return document;
}

// The preview's arrangement: a document viewer of 838 × 685 with both bars 16 pixels thick,
// attached when the viewer opens.
class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        mWindow.resize(838, 685);
        mViewer = new PXR_PagrinViewer(&mWindow);
        mViewer->setGeometry(0, 0, 838, 685);
        mH = new QScrollBar(Qt::Horizontal);
        mH->resize(100, 16);
        mV = new QScrollBar(Qt::Vertical);
        mV->resize(16, 100);
        // Both handlers are set before the window is shown, because showing it opens the viewer;
        // set later, the bars would not be attached and the first paints not counted.
        mViewer->Open = [this] {
            mViewer->HorizontalScrollbar(mH);
            mViewer->VerticalScrollbar(mV);
        };
        mViewer->Paint = [this](QPainter&) {
            ++mPaints;
        };
        mWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mWindow, TimeRoom::ms(5000)));
        settle();
    }
    // Waits until no paint comes for a while.
    void settle() {
        // Three spells of 30 ms without a paint must follow one another; a single paint sets the
        // count back to 0. Waiting runs the event loop, which lets the viewer's delayed paint
        // happen.
        for (int quiet = 0; quiet < 3;) {
            const int before = mPaints;
            QTest::qWait(30);
            quiet = mPaints == before ? quiet + 1 : 0;
        }
    }
    void save(const QString& name) {
        QDir().mkpath(QStringLiteral(FULGARA_SCREENSHOT_DIR));
        EXPECT_TRUE(mWindow.grab().save(QDir(QStringLiteral(FULGARA_SCREENSHOT_DIR)).filePath(name)));
    }

    QWidget mWindow;
    PXR_PagrinViewer* mViewer = nullptr;
    QScrollBar* mH = nullptr;
    QScrollBar* mV = nullptr;
    int mPaints = 0;
};

TEST_F(ViewerTest, TheWorkedExampleAtScaleOneAndFitted) {
    mViewer->Document(pages(3));
    settle();
    // The layout is the scaled page plus 10, rounded up: 612 + 10 = 622 here, and fitted to the
    // width 612 × 1.21928 + 10 = 756.2, so 757.
    EXPECT_EQ(mViewer->LayoutWidth(), 622);
    EXPECT_EQ(mViewer->LayoutHeight(), 802);
    // The view loses a bar of 16 and one pixel of frame on each axis: 838 - 17 = 821 and 685 - 17
    // = 668.
    EXPECT_EQ(mViewer->ViewWidth(), 821);
    EXPECT_EQ(mViewer->ViewHeight(), 668);
    ASSERT_TRUE(mViewer->View());
    // The layout is centred across the view, (821 - 622) / 2 rounded down to 99, while its top
    // starts at 10.
    EXPECT_EQ(mViewer->View()->ViewLeft, 99);
    EXPECT_EQ(mViewer->View()->ViewTop, 10);
    // The bar covers what does not fit, top offset included: 802 + 10 - 668 = 144.
    EXPECT_EQ(mV->maximum(), 144);
    EXPECT_TRUE(mV->isEnabled());
    EXPECT_FALSE(mH->isEnabled());
    EXPECT_EQ(mH->maximum(), 0);
    // The bars lie inside the one-pixel frame.
    EXPECT_EQ(mV->geometry(), QRect(821, 1, 16, 667));
    EXPECT_EQ(mH->geometry(), QRect(1, 668, 820, 16));
    save(QStringLiteral("viewer-scale-1.png"));

    mV->setValue(144);
    settle();
    // The view moves up by the bar's value: 10 - 144 = -134.
    EXPECT_EQ(mViewer->View()->ViewTop, -134);
    save(QStringLiteral("viewer-scale-1-bottom.png"));

    mViewer->SetScaleFitWidth();
    settle();
    EXPECT_NEAR(mViewer->Scale(), 1.21928, 5e-6);
    EXPECT_EQ(mViewer->LayoutWidth(), 757);
    EXPECT_EQ(mViewer->LayoutHeight(), 976);
    EXPECT_EQ(mViewer->View()->ViewLeft, 32);
    EXPECT_EQ(mV->maximum(), 318);
    save(QStringLiteral("viewer-fit-width.png"));

    mViewer->SetScaleFitPage();
    settle();
    EXPECT_NEAR(mViewer->Scale(), 0.81490, 5e-6);
    EXPECT_EQ(mViewer->LayoutWidth(), 509);
    EXPECT_EQ(mViewer->LayoutHeight(), 656);
    EXPECT_EQ(mViewer->View()->ViewLeft, 156);
    EXPECT_EQ(mViewer->View()->ViewTop, 10);
    // 656 + 10 is 666, which fits in 668, so there is nothing to scroll and both bars are off.
    EXPECT_FALSE(mV->isEnabled());
    EXPECT_FALSE(mH->isEnabled());
    EXPECT_EQ(mViewer->ScrollY(), 0);
    save(QStringLiteral("viewer-fit-page.png"));

    // The page is drawn where the view says, the surround grey, the frame light.
    const QImage& shown = mViewer->Buffer();
    EXPECT_EQ(shown.pixel(156 + 5, 10 + 5), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(100, 300), qRgb(0x7F, 0x7F, 0x7F));
    EXPECT_EQ(shown.pixel(0, 300), qRgb(0xC5, 0xC5, 0xC5));
    EXPECT_EQ(shown.pixel(830, 680), qRgb(0xC5, 0xC5, 0xC5)); // the corner between the bars
    // The mask is white where a bar lies and black over the view; 829 is inside the vertical bar,
    // which spans 821 to 836.
    EXPECT_EQ(mViewer->Mask().pixel(829, 300), qRgb(255, 255, 255));
    EXPECT_EQ(mViewer->Mask().pixel(100, 300), qRgb(0, 0, 0));
}

TEST_F(ViewerTest, ManyChangesBeforeTheTimerMakeOnePaint) {
    mViewer->Document(pages(3));
    settle();
    mPaints = 0;
    // Setting the scale the viewer already has must not ask for a paint.
    mViewer->Scale(1.0);
    settle();
    EXPECT_EQ(mPaints, 0);
    // No event loop runs between these twenty scales and the page change, so they all fall into
    // one pending paint.
    for (int i = 1; i <= 20; ++i)
        mViewer->Scale(1.0 + i / 100.0);
    mViewer->CurrentPage(1);
    settle();
    EXPECT_EQ(mPaints, 1);
}

TEST_F(ViewerTest, PagingStaysWithinTheDocumentAndOutOfRangeShowsNothing) {
    mViewer->Document(pages(3));
    mViewer->NextPage();
    mViewer->NextPage();
    EXPECT_EQ(mViewer->CurrentPage(), 2);
    mViewer->NextPage();
    EXPECT_EQ(mViewer->CurrentPage(), 2);
    // The index may be set outside the document and then shows no page. From there NextPage stays
    // put, while PreviousPage goes back by one, to 4, not to the last page.
    mViewer->CurrentPage(5);
    EXPECT_TRUE(mViewer->VisiblePages().empty());
    mViewer->NextPage();
    EXPECT_EQ(mViewer->CurrentPage(), 5);
    mViewer->PreviousPage();
    EXPECT_EQ(mViewer->CurrentPage(), 4);
    EXPECT_TRUE(mViewer->VisiblePages().empty());
    mViewer->CurrentPage(-1);
    mViewer->PreviousPage();
    EXPECT_EQ(mViewer->CurrentPage(), -1);
    mViewer->NextPage();
    EXPECT_EQ(mViewer->CurrentPage(), 0);
    EXPECT_EQ(mViewer->VisiblePages().size(), 1u);
    // A new document keeps the index; none empties the view.
    mViewer->CurrentPage(2);
    // Index 2 lies outside a document of one page, so nothing is visible although a document is
    // set.
    mViewer->Document(pages(1));
    EXPECT_TRUE(mViewer->VisiblePages().empty());
    mViewer->Document(nullptr);
    EXPECT_EQ(mViewer->CurrentPage(), 2);
    EXPECT_TRUE(mViewer->VisiblePages().empty());
    // With no page to fit, both fit calls must leave the scale as it was.
    const double scale = mViewer->Scale();
    mViewer->SetScaleFitWidth();
    mViewer->SetScaleFitPage();
    EXPECT_EQ(mViewer->Scale(), scale);
    settle();
    EXPECT_FALSE(mV->isEnabled());
    EXPECT_TRUE(mViewer->ItemsAtPoint(100, 100).empty());
    save(QStringLiteral("viewer-no-page.png"));
}

TEST_F(ViewerTest, TheWheelMovesTheBarsInPixels) {
    mViewer->Document(pages(3));
    mViewer->SetScaleFitWidth();
    settle();
    auto turn = [this](QPoint angle, QPoint pixels = {}) {
        QWheelEvent wheel(QPointF(400, 300), mViewer->mapToGlobal(QPointF(400, 300)), pixels, angle,
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(mViewer, &wheel);
    };
    // A notch is 120 angle units and moves the bar 60 pixels, so a double notch adds 120 and gives
    // 180. The bar follows at once; the view's top follows with the next paint.
    turn(QPoint(0, -120));
    EXPECT_EQ(mV->value(), 60);
    turn(QPoint(0, -240));
    EXPECT_EQ(mV->value(), 180);
    settle();
    EXPECT_EQ(mViewer->View()->ViewTop, -170);
    // A pixel delta wins over the angle: 180 - 25 = 155, where the notch alone would have given
    // 120.
    turn(QPoint(0, 120), QPoint(0, 25));
    EXPECT_EQ(mV->value(), 155);
    for (int i = 0; i < 200; ++i)
        turn(QPoint(0, -120));
    EXPECT_EQ(mV->value(), 318);
    settle();
    EXPECT_EQ(mViewer->View()->ViewTop, 10 - 318);
    // A handler that takes the wheel stops the scrolling.
    mViewer->MouseWheel = [](int, int, int, int) {
        return true;
    };
    // Had the handler not taken the wheel, this notch would bring the bar back to 258.
    turn(QPoint(0, 120));
    EXPECT_EQ(mV->value(), 318);
}

TEST_F(ViewerTest, HitsAreFoundWhereThePageWasDrawn) {
    mViewer->Document(pages(1));
    settle();
    // The band at (36, 72) points, drawn at scale 1 from (99, 10).
    const ItemList hits = mViewer->ItemsAtPoint(99 + 40, 10 + 80);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<RectItem>(hits[0]));
    EXPECT_TRUE(mViewer->ItemsAtPoint(5, 5).empty());
}

TEST(ViewerAlone, OddScalesSizesAndNoDocumentNeitherCrashNorThrow) {
    PXR_PagrinViewer viewer;
    EXPECT_TRUE(viewer.ItemsAtPoint(1, 1).empty());
    EXPECT_FALSE(viewer.View());
    EXPECT_EQ(viewer.LayoutWidth(), 0);
    viewer.resize(0, 0);
    viewer.show();
    QTest::qWait(30);
    // The pages are nearly without width and immensely high, so fitting them gives extreme scales
    // in either direction.
    viewer.Document(pages(2, 0.001, 1e9));
    for (double scale : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), 1e300, 1e-300}) {
        viewer.Scale(scale);
        viewer.resize(200, 100);
        viewer.repaint();
        viewer.SetScaleFitPage();
        viewer.SetScaleFitWidth();
        viewer.resize(0, 0);
        viewer.repaint();
        QTest::qWait(15);
    }
    SUCCEED();
}

} // namespace
