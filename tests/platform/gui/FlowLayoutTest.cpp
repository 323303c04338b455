/*
 * Checks how FlowLayout places, wraps and measures items, using widgets with fixed size hints. The
 * fixture gives a host widget a layout without margins and with spacing 4, so expected positions
 * follow from the hints alone. Placement tests add widgets, call setGeometry directly and then
 * read back the rectangles; the width cases need no layout pass and call the static itemWidth.
 */
#include "platform/gui/FlowLayout.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {
// A widget of fixed hinted size that may choose its own width.
class Box : public QWidget, public FlowSizedItem {
public:
    Box(int hintWidth, int height, bool autoWidth = false, int optimal = 0, int min = 0, int max = 0)
        : mHint(hintWidth, height), mAuto(autoWidth), mOptimal(optimal), mMin(min), mMax(max) {}
    QSize sizeHint() const override { return mHint; }
    bool flowAutoWidth() const override { return mAuto; }
    int flowMinWidth() const override { return mMin; }
    int flowMaxWidth() const override { return mMax; }
    int flowOptimalWidth() const override { return mOptimal; }

private:
    QSize mHint;
    bool mAuto;
    int mOptimal, mMin, mMax;
};

// Does not implement FlowSizedItem, so its size hint is all it offers the layout.
class PlainBox : public QWidget {
public:
    PlainBox(int w, int h) : mHint(w, h) {}
    QSize sizeHint() const override { return mHint; }

private:
    QSize mHint;
};

class FlowLayoutTest : public ::testing::Test {
protected:
    QWidget host;
    FlowLayout* layout = new FlowLayout(&host);

    FlowLayoutTest() {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
    }
    template <typename W> W* add(W* widget) {
        layout->addWidget(widget);
        return widget;
    }
};

TEST_F(FlowLayoutTest, WrapsToANewLineWhenTheNextItemDoesNotFit) {
    auto* a = add(new PlainBox(40, 10));
    auto* b = add(new PlainBox(50, 20));
    auto* c = add(new PlainBox(30, 10));
    layout->setGeometry(QRect(0, 0, 100, 200));

    EXPECT_EQ(a->geometry(), QRect(0, 0, 40, 10));
    EXPECT_EQ(b->geometry(), QRect(44, 0, 50, 20));
    // The first line is as high as its highest item.
    EXPECT_EQ(c->geometry(), QRect(0, 24, 30, 10));
    // The first two end at 40 + 4 + 50 = 94; the third would end at 128. Width 100 thus gives 20 +
    // 4 + 10 = 34, while 200 holds one line.
    EXPECT_EQ(layout->heightForWidth(100), 34);
    EXPECT_EQ(layout->heightForWidth(200), 20);
}

TEST_F(FlowLayoutTest, ItemExactlyFillingTheLineStaysOnIt) {
    // 48 + 4 + 48 is exactly 100.
    add(new PlainBox(48, 10));
    auto* b = add(new PlainBox(48, 10));
    layout->setGeometry(QRect(0, 0, 100, 100));
    EXPECT_EQ(b->geometry().topLeft(), QPoint(52, 0));
}

TEST_F(FlowLayoutTest, SizedItemsChooseTheirWidthWithinTheirBounds) {
    struct Case {
        const char* name;
        bool autoWidth;
        int optimal, min, max;
        int expected;
    };
    // A bound of 0 means no limit: "auto" keeps 37 with max 0.
    const Case cases[] = {
        {"auto", true, 37, 0, 0, 37},
        {"autoCappedByMax", true, 90, 0, 60, 60},
        {"autoRaisedToMin", true, 8, 20, 0, 20},
        {"fixedUsesHint", false, 37, 0, 0, 25},
        {"fixedCappedByMax", false, 37, 0, 10, 10},
    };
    for (const Case& c : cases) {
        Box box(25, 10, c.autoWidth, c.optimal, c.min, c.max);
        // The box dies before the host at the end of each pass, which detaches it, so the host
        // never deletes this stack object.
        box.setParent(&host);
        QWidgetItem item(&box);
        EXPECT_EQ(FlowLayout::itemWidth(&item), c.expected) << c.name;
    }
}

TEST_F(FlowLayoutTest, HiddenItemsTakeNoPlace) {
    auto* a = add(new PlainBox(40, 10));
    a->hide();
    auto* b = add(new PlainBox(40, 10));
    layout->setGeometry(QRect(0, 0, 100, 100));
    // A counted hidden item would push this to x = 44.
    EXPECT_EQ(b->geometry().topLeft(), QPoint(0, 0));
}
TEST_F(FlowLayoutTest, HiddenItemsDoNotWidenTheMinimumSize) {
    add(new PlainBox(40, 10));
    // The hint of 25 could not widen 40; the optimal 300 could.
    auto* hidden = add(new Box(25, 30, true, 300));
    hidden->hide();
    EXPECT_EQ(layout->minimumSize().width(), 40);
}
} // namespace
