/*
 * Exercises a control that draws into a picture of its own, which is then painted at a set
 * position on a host's painter, while a target widget is asked to repaint and is given the pointer
 * shapes. The fixture replaces the inherited control with the proxy, so both pointers mean one
 * object and the inherited helpers work on it. RXCProxy ties a target to a proxy; the tests call
 * through it in some places and directly in others, expecting the same answers.
 */
#include "ControlFixture.h"

#include "core/RuntimeException.h"
#include "richtext/control/RXCProxy.h"
#include "richtext/control/RichTextProxy.h"

#include <QApplication>
#include <QPainter>


namespace {

// A host canvas that counts its paint passes.
class CountingCanvas : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

bool hasInkOutside(const QImage& image, const QRect& inside, QRgb background) {
    // Stops at the first pixel outside the rectangle that differs from the background; the
    // comparison is exact and includes alpha.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!inside.contains(x, y) && image.pixel(x, y) != background)
                return true;
    return false;
}

int inkInside(const QImage& image, const QRect& inside, QRgb background) {
    int count = 0;
    // bottom() and right() of a QRect are the last row and column inside it, hence <=. The
    // rectangle must lie within the image.
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (image.pixel(x, y) != background)
                ++count;
    return count;
}

} // namespace

// A proxy control 120 × 40 drawn at (30, 20) of the host's pixels.
class RichTextProxyTest : public ControlFixture {
protected:
    RichTextProxyTest() {
        // Done in the constructor, so the swap is complete before SetUp runs and works with the
        // control.
        delete control;
        proxy = new RichTextProxy(window.get());
        control = proxy;
        control->setDefaultFontSize(10);
        control->setMode(RichText::NormalView);
        proxy->setDimensions(120, 40);
        proxy->setPosition(30, 20);
    }

    RichTextProxy* proxy = nullptr;
};

TEST_F(RichTextProxyTest, ANewProxyStandsAt100And100WithoutATarget) {
    RichTextProxy fresh;
    EXPECT_EQ(fresh.getXPos(), 100);
    EXPECT_EQ(fresh.getYPos(), 100);
    EXPECT_EQ(fresh.getTarget(), nullptr);
}

TEST_F(RichTextProxyTest, HostPointsShiftIntoTheControlWithTheFarEdgesInside) {
    struct Case {
        int x, y;
        bool inside;
    };
    // The far edges count as inside: 150 - 30 is 120, the full width, and 151 gives 121, which is
    // out. Likewise 60 - 20 is 40, the full height.
    const Case cases[] = {{30, 20, true}, {150, 60, true}, {151, 60, false}, {150, 61, false},
                          {29, 20, false}, {30, 19, false}, {90, 40, true}};
    for (const Case& c : cases) {
        int x = c.x;
        int y = c.y;
        EXPECT_EQ(proxy->adjustCoordinates(x, y), c.inside) << c.x << "," << c.y;
        // The arguments are shifted even when the point is outside: (29, 20) comes back as (-1,
        // 0).
        EXPECT_EQ(x, c.x - 30);
        EXPECT_EQ(y, c.y - 20);
        int keptX = c.x;
        int keptY = c.y;
        EXPECT_EQ(proxy->isPointInControl(keptX, keptY), c.inside);
        // Unlike adjustCoordinates, this query leaves the caller's coordinates as they were.
        EXPECT_EQ(std::make_pair(keptX, keptY), std::make_pair(c.x, c.y));
        RXCProxy binding(nullptr, proxy);
        EXPECT_EQ(binding.isPointInControl(keptX, keptY), c.inside);
    }
}

TEST_F(RichTextProxyTest, MouseAndMenuNeverReachTheEditor) {
    open();
    doc().setText(QStringLiteral("hello world"));
    control->update(true, true);
    const RXInsertionOffset before = doc().getInsertionOffset();
    // The point lies within the control, at (30, 10) of its own pixels, so the refusal is not due
    // to a miss.
    EXPECT_FALSE(proxy->callMouseDown(60, 30));
    proxy->callMouseDrag(100, 30);
    proxy->callMouseMove(100, 30);
    proxy->callMouseUp(100, 30);
    EXPECT_FALSE(proxy->callMouseWheel(60, 30, 0, 120));
    EXPECT_FALSE(proxy->callConstructContexualMenu(nullptr, 60, 30));
    RXCProxy binding(nullptr, proxy);
    EXPECT_FALSE(binding.callConstructContexualMenu(nullptr, 60, 30));
    EXPECT_FALSE(doc().isSelected());
    const RXInsertionOffset after = doc().getInsertionOffset();
    EXPECT_EQ(std::make_pair(after.paragraph, after.offset), std::make_pair(before.paragraph, before.offset));
}

TEST_F(RichTextProxyTest, UpdateWithAPainterDrawsThePictureAtThePositionOnly) {
    open();
    doc().setText(QStringLiteral("Hello"));
    proxy->resize();
    QImage host(300, 200, QImage::Format_ARGB32_Premultiplied);
    host.fill(Qt::gray);
    {
        // The inner scope ends the painter before the host image is saved and compared.
        QPainter g(&host);
        RXCProxy binding(nullptr, proxy);
        binding.update(&g, true);
    }
    savePicture(host);
    const QImage* picture = control->getDisplayPicture();
    ASSERT_NE(picture, nullptr);
    // Two pixels less each way than the 120 by 40 set for the proxy.
    EXPECT_EQ(picture->size(), QSize(118, 38));
    const QRect placed(30, 20, 118, 38);
    EXPECT_FALSE(hasInkOutside(host, placed, QColor(Qt::gray).rgb()));
    // Images of different formats never compare equal, so both sides are converted first.
    EXPECT_EQ(host.copy(placed).convertToFormat(QImage::Format_RGB32),
              picture->convertToFormat(QImage::Format_RGB32));
}

TEST_F(RichTextProxyTest, UpdateWithoutAPainterRedrawsThePictureAndPaintsNowhere) {
    open();
    doc().setText(QStringLiteral("Hello"));
    proxy->resize();
    // A colour the redraw does not use: every pixel still blue afterwards would be one that update
    // left untouched, and the count must equal the whole area.
    control->getDisplay()->fill(Qt::blue);
    proxy->update(nullptr, true, true);
    const QImage* picture = control->getDisplayPicture();
    EXPECT_EQ(inkInside(*picture, picture->rect(), QColor(Qt::blue).rgba()), picture->width() * picture->height());
}

TEST_F(RichTextProxyTest, InternalUpdatesAskTheTargetToRepaint) {
    open();
    CountingCanvas canvas;
    canvas.resize(50, 50);
    canvas.show();
    // Delivers the paint caused by show() before the count is taken. The later call is needed too,
    // because a widget's repaint request is only queued.
    QApplication::processEvents();
    RXCProxy binding(&canvas, proxy);
    EXPECT_EQ(proxy->getTarget(), &canvas);
    const int before = canvas.paints;
    control->update(true, true);
    QApplication::processEvents();
    EXPECT_GT(canvas.paints, before);
}

TEST_F(RichTextProxyTest, PointerShapesGoToTheTargetAndNeverToTheProxy) {
    open();
    QWidget canvas;
    // With no target yet the shape goes nowhere; WA_SetCursor would be on if the proxy had taken
    // it as its own cursor.
    proxy->setMouseCursor(Qt::IBeamCursor);
    EXPECT_FALSE(control->testAttribute(Qt::WA_SetCursor));
    proxy->setReferences(&canvas);
    proxy->setMouseCursor(Qt::PointingHandCursor);
    EXPECT_EQ(canvas.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(control->testAttribute(Qt::WA_SetCursor));
    // No shape given puts the target back to the arrow.
    proxy->setMouseCursor(std::nullopt);
    EXPECT_EQ(canvas.cursor().shape(), Qt::ArrowCursor);
}

TEST(RXCProxyTest, ABindingCannotBeMadeWithoutAProxy) {
    QWidget canvas;
    // A target does not make up for a missing proxy, while the other tests bind a proxy without a
    // target.
    EXPECT_THROW(RXCProxy(&canvas, nullptr), NilObjectException);
    EXPECT_THROW(RXCProxy(nullptr, nullptr), NilObjectException);
}
