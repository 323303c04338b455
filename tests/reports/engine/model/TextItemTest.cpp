/*
 * Checks how a text item turns its text, stored geometry, own style and border into the bounds it
 * reports, and how its constructors, copies, setters, named properties and rendering behave. The
 * measuring tests install a measurer with fixed metrics, so expected heights can be worked out by
 * hand. Bounds is asked again after each change, so a measure kept too long shows as a wrong
 * height. One shared routine compares bounds computed on a worker thread with those from the main
 * thread, once with the fixed measurer and once without it.
 */
#include "RecordingRenderer.h"
#include "support/FixedTextMeasurer.h"

#include "core/RuntimeException.h"
#include "reports/engine/model/GroupItem.h"
#include "reports/engine/model/TextItem.h"

#include <QImage>

#include <gtest/gtest.h>

#include <thread>

using namespace PXR_Pagrin;

namespace {
// Overrides the change notification with a counter, so a test can tell how many setter calls were
// reported.
class CountingText : public TextItem {
public:
    using TextItem::TextItem;
    int changes = 0;
    void ItemChanged(Item&) override { ++changes; }
};

// The lines of a text that measures `lines` × 10 points in a 10-point font at any width of
// at least 5.
QString linesOf(int lines) {
    QStringList parts;
    for (int i = 0; i < lines; ++i)
        parts << QStringLiteral("w");
    // Joining puts a break between the parts but none at the end, so linesOf(3) holds two line
    // feeds and measures three lines, not four.
    return parts.join(u'\n');
}
} // namespace

// Fixed metrics: a 10-point character is 5 wide, a 10-point line 10 high.
class TextItemMeasure : public ::testing::Test {
protected:
    FixedTextMeasurer metrics;
    // Built from metrics, so it must be declared after it: members are destroyed in reverse order,
    // and the measurer then exists for as long as it is installed.
    InstalledTextMeasurer installed{metrics};

    std::shared_ptr<TextItem> cell(const QString& text, double width = 100, double height = 40) {
        auto style = std::make_shared<StyleSet>();
        // Size 10 is what makes the 5 by 10 character cell apply; an empty style set would measure
        // at the default of 13.
        style->TextSize(10);
        auto item = std::make_shared<TextItem>(text, 10, 20, width, height, style);
        item->AutoAdjustHeight(true);
        return item;
    }
};

TEST_F(TextItemMeasure, StoredGeometryWithoutAutoAdjust) {
    auto item = cell(linesOf(7));
    // Seven lines would need 70 + 5 points, but without adjusting the stored 40 is reported
    // unchanged.
    item->AutoAdjustHeight(false);
    EXPECT_EQ(item->Bounds(), Rect(10, 20, 100, 40));
    EXPECT_EQ(TextItem().Bounds(), Rect(0, 0, 0, 0));
}

TEST_F(TextItemMeasure, HeightIsTheLargerOfStoredAndMeasuredPlusFive) {
    // The 5 is added after the larger height is chosen: three lines measure 30, the stored 40 wins
    // and becomes 45, while seven lines give 70 + 5 = 75.
    EXPECT_EQ(cell(linesOf(3))->Bounds(), Rect(10, 20, 100, 45));
    EXPECT_EQ(cell(linesOf(7))->Bounds(), Rect(10, 20, 100, 75));
    // 25 characters of 5 points break into two lines at 100.
    EXPECT_EQ(cell(QString(25, u'x'), 100, 0)->Bounds().Height(), 25);
    // WrapLines plays no part in the measure.
    auto unwrapped = cell(QString(25, u'x'), 100, 0);
    unwrapped->WrapLines(false);
    EXPECT_EQ(unwrapped->Bounds().Height(), 25);
    // Empty text measures 0 high, not one line, so just the 5 remain.
    EXPECT_EQ(cell(QString(), 100, 0)->Bounds().Height(), 5);
}

TEST_F(TextItemMeasure, BorderAddsTwiceItsWholeWidthPlusTwo) {
    auto item = cell(linesOf(3));
    item->Border(true);
    EXPECT_EQ(item->Bounds().Height(), 51);
    // The set handed out must be the same one each time; otherwise a line width written through
    // BorderStyle(), as in the cases below, would be lost.
    const StyleSetPtr created = item->BorderStyle();
    EXPECT_EQ(item->BorderStyle(), created);
    auto tall = cell(linesOf(7));
    tall->Border(true);
    EXPECT_EQ(tall->Bounds().Height(), 81);
    struct Case {
        Variant lineWidth;
        double added;
    };
    // The addition is 2 × (whole width + 2): 3 gives 10, 3.7 is cut to 3 and gives 10 too, -1
    // gives 2. A width of 0, text that is no number and null all count as 1, hence 6.
    const Case cases[] = {{3, 10}, {0, 6}, {3.7, 10}, {-1, 2}, {"2", 8}, {"thick", 6}, {Variant(), 6}};
    for (const Case& c : cases) {
        auto boxed = cell(QString(), 100, 40);
        boxed->AutoAdjustHeight(false);
        boxed->Border(true);
        boxed->BorderStyle()->Value(StyleKey::LineWidth, c.lineWidth);
        EXPECT_EQ(boxed->Bounds().Height(), 40 + c.added) << c.lineWidth.toText().toStdString();
    }
}

TEST_F(TextItemMeasure, WrapWidthIsTheWidthTruncated) {
    const QString twenty(20, u'x'); // exactly 100 wide
    EXPECT_EQ(cell(twenty, 100, 0)->Bounds().Height(), 15);
    // For wrapping, 99.9 becomes 99, so 100 points of text no longer fit on one line and the
    // height grows to 2 × 10 + 5. The reported width keeps its fraction.
    const auto narrower = cell(twenty, 99.9, 0);
    EXPECT_EQ(narrower->Bounds(), Rect(10, 20, 99.9, 25));
}

TEST_F(TextItemMeasure, OnlyTheOwnStyleCountsAndSizesBelowOneAreOne) {
    auto small = cell(linesOf(10), 100, 0);
    // Both 0.5 and -3 measure as size 1, so ten lines are 10 points high.
    small->Style()->TextSize(0.5);
    EXPECT_EQ(small->Bounds().Height(), 10 + 5);
    small->Style()->TextSize(-3);
    EXPECT_EQ(small->Bounds().Height(), 10 + 5);

    auto groupStyle = std::make_shared<StyleSet>();
    groupStyle->TextSize(20);
    auto plain = std::make_shared<TextItem>("w", 0, 0, 100, 0);
    plain->AutoAdjustHeight(true);
    GroupItem group(0, 0, groupStyle);
    group.Append(plain);
    EXPECT_EQ(plain->Bounds().Height(), 13 + 5); // Arial at 13, whatever the group says
}

TEST_F(TextItemMeasure, MeasureFollowsEveryChange) {
    auto item = cell(linesOf(5), 100, 0);
    EXPECT_EQ(item->Bounds().Height(), 55);
    item->Text(linesOf(6));
    EXPECT_EQ(item->Bounds().Height(), 65);
    // The style set is changed in place, without a call on the item, and the next Bounds must
    // still see it: 6 × 20 + 5 = 125.
    item->Style()->TextSize(20);
    EXPECT_EQ(item->Bounds().Height(), 125);
    item->Text(QString(30, u'x')); // 300 wide at 20 points
    EXPECT_EQ(item->Bounds().Height(), 3 * 20 + 5);
    item->Width(150);
    EXPECT_EQ(item->Bounds().Height(), 2 * 20 + 5);
    item->Style(std::make_shared<StyleSet>());
    EXPECT_EQ(item->Bounds().Height(), 13 * 2 + 5); // Arial at 13: 23 of the 30 characters a line
    // Nothing in the item changes here, just the installed measurer. Lines are now 26 high and
    // fewer characters fit, so the same 30 characters take three lines.
    FixedTextMeasurer doubled({1.0, 0.8, 0.2, 2.0});
    InstalledTextMeasurer again(doubled);
    EXPECT_EQ(item->Bounds().Height(), 26 * 3 + 5);
}

namespace {
// 1,000 cells measured on a worker thread and the same cells on the main thread.
void expectSameBoundsOnAWorker() {
    const auto cell = [](const QString& text, double width, double height) {
        auto style = std::make_shared<StyleSet>();
        style->TextSize(10);
        auto item = std::make_shared<TextItem>(text, 10, 20, width, height, style);
        item->AutoAdjustHeight(true);
        return item;
    };
    // Each thread measures items of its own, so neither can answer from a measure that the other
    // left in a shared item.
    std::vector<std::shared_ptr<TextItem>> onMain;
    std::vector<std::shared_ptr<TextItem>> onWorker;
    for (int i = 0; i < 1000; ++i) {
        const QString text =
            QStringLiteral("Sensor %1 reported a strike at %2 km\n").arg(i).arg(i % 37).repeated(1 + i % 4);
        onMain.push_back(cell(text, 60 + i % 200, i % 50));
        onWorker.push_back(cell(text, 60 + i % 200, i % 50));
    }
    std::vector<Rect> workerBounds;
    std::thread worker([&] {
        for (const auto& item : onWorker)
            workerBounds.push_back(item->Bounds());
    });
    // Joining first makes the worker's results visible here, so the vector needs no lock. The main
    // thread measures its own cells after this point.
    worker.join();
    ASSERT_EQ(workerBounds.size(), onMain.size());
    for (size_t i = 0; i < onMain.size(); ++i)
        EXPECT_EQ(onMain[i]->Bounds(), workerBounds[i]) << i;
}
} // namespace

TEST_F(TextItemMeasure, SameBoundsOnAWorkerAsOnTheMainThread) {
    expectSameBoundsOnAWorker();
}

TEST(TextItemRealFonts, SameBoundsOnAWorkerAsOnTheMainThread) {
    expectSameBoundsOnAWorker();
}

TEST(TextItem, ConstructorsAndCopies) {
    const TextItem empty;
    EXPECT_TRUE(empty.Text().isEmpty());
    EXPECT_FALSE(empty.WrapLines() || empty.AutoAdjustHeight() || empty.Border());
    EXPECT_THROW(TextItem("x", 0, 0, -1, 0), RuntimeException);
    EXPECT_THROW(TextItem("x", 0, 0, 0, -1), RuntimeException);
    EXPECT_NO_THROW(TextItem("x", 0, 0, 0, 0));
    // A null style set is refused here, whereas BorderStyle accepts null and provides a set when
    // next read.
    EXPECT_THROW(TextItem("x", 0, 0, 1, 1, nullptr), RuntimeException);
    EXPECT_THROW(TextItem(static_cast<const TextItem*>(nullptr)), NilObjectException);

    TextItem source("text", 1, 2, 3, 4);
    source.WrapLines(true);
    source.Border(true);
    source.AddMetadata({{"a", 1}});
    // Asked for before cloning, so that the source already has a picture; the copy must still come
    // up with a different one.
    source.picString();
    const auto copy = std::dynamic_pointer_cast<TextItem>(source.Clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Text(), QStringLiteral("text"));
    EXPECT_TRUE(copy->WrapLines() && copy->Border() && !copy->AutoAdjustHeight());
    EXPECT_EQ(copy->Style(), source.Style());
    EXPECT_EQ(copy->Metadata, source.Metadata);
    // The border style set that the copy made in the source is shared by both.
    EXPECT_EQ(copy->BorderStyle(), source.BorderStyle());
    EXPECT_NE(copy->picString(), source.picString());
    copy->BorderStyle()->LineWidth(3);
    // The width of 3 was written through the copy, and the source grows by 2 × (3 + 2) = 10
    // because they share the border's set.
    EXPECT_EQ(source.Bounds().Height(), 4 + 10);
}

TEST(TextItem, SettersAndPictures) {
    CountingText item("Alarm", 0, 0, 10, 10);
    // Writing the value that is already there must not count as a change.
    item.Text(QStringLiteral("Alarm"));
    item.Left(0);
    EXPECT_EQ(item.changes, 0);
    item.Text(QStringLiteral("ALARM"));
    item.Width(20);
    item.WrapLines(true);
    item.Border(true);
    // Four setters ran but two notifications came, so a setter that starts or stops notifying
    // breaks this count.
    EXPECT_EQ(item.changes, 2);
    item.BorderStyle(nullptr);
    EXPECT_TRUE(item.BorderStyle());
    const PicturePtr picture = item.picString();
    EXPECT_EQ(picture->size(), QSize(1, 1));
    EXPECT_EQ(picture->depth(), 32);
    EXPECT_EQ(item.picString(), picture);
}

TEST(TextItem, NamedPropertiesAndRender) {
    TextItem item("x", 1, 2, 3, 40);
    item.AutoAdjustHeight(true);
    EXPECT_EQ(item.Keys(),
              (QStringList{"type", "text", "left", "top", "width", "height", "metadata", "style"}));
    // Equal data pointers show that two items share one list of names through Qt's implicit
    // sharing, instead of building it per call.
    EXPECT_EQ(item.Keys().constData(), TextItem().Keys().constData());
    // Unlike style names, these match in any case. The value is the stored height, although
    // adjusting is on and Bounds would report more.
    EXPECT_EQ(item.Lookup(QStringLiteral("HEIGHT"), 0), Variant(40.0));
    EXPECT_EQ(item.Lookup(QStringLiteral("Type"), 0), Variant("text"));
    EXPECT_THROW(item.Value(QStringLiteral("WrapLines")), KeyNotFoundException);
    RecordingRenderer r;
    View view;
    item.Render(&r, view);
    EXPECT_EQ(r.calls, (std::vector<RecordingRenderer::Call>{{"Text", &item, &view}}));
    EXPECT_THROW(item.Render(nullptr, view), NilObjectException);
}
