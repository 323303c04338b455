/*
 * Feeds the report model values it should not normally get: NaN and infinite geometry, groups
 * nested 10000 deep, huge or odd texts and style values of the wrong type. Most checks ask that a
 * call returns without raising, and some pin the exact fallback result. Text heights are measured
 * with a FixedTextMeasurer, so they can be worked out by hand from the text size.
 */
#include "RecordingRenderer.h"
#include "support/FixedTextMeasurer.h"

#include "core/RuntimeException.h"
#include "reports/engine/model/Document.h"
#include "reports/engine/model/GroupItem.h"
#include "reports/engine/model/LineItem.h"
#include "reports/engine/model/PXR_Pagrin.h"
#include "reports/engine/model/Page.h"
#include "reports/engine/model/Path.h"
#include "reports/engine/model/RectItem.h"
#include "reports/engine/model/TextItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace PXR_Pagrin;

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
} // namespace

TEST(BadInput, GeometryThatIsNoNumberOrHuge) {
    const double values[] = {kNaN, kInf, -kInf, 1e308, -1e308, 0.0, -0.0};
    for (double v : values) {
        RectItem rect(v, v, 1, 1);
        // Sizes go in through the setters because the constructor refuses values below 0, and the
        // list contains some.
        rect.Width(v);
        rect.Height(v);
        EXPECT_NO_THROW(rect.Bounds());
        EXPECT_NO_THROW(rect.ContainsPoint(0, 0));
        LineItem line(v, 0, 0, v);
        line.Left(v);
        line.Top(v);
        EXPECT_NO_THROW(line.Bounds());
        GroupItem group(v, v);
        group.Append(std::make_shared<RectItem>(v, v, 1, 1));
        EXPECT_NO_THROW(group.Bounds());
    }
    // Constructors refuse only what is below 0; NaN is no number below 0.
    EXPECT_NO_THROW(RectItem(0, 0, kNaN, kNaN));
    EXPECT_THROW(RectItem(0, 0, -kInf, 1), RuntimeException);
    // No edge test fails against NaN, so such an item or point is taken as inside.
    RectItem nan(kNaN, 0, 10, 10);
    EXPECT_TRUE(nan.ContainsPoint(0, 0));
    EXPECT_TRUE(RectItem(0, 0, 10, 10).ContainsPoint(kNaN, 5));
}

// NaN is unequal to itself, so a plain comparison of old and new value would report a change at
// every call. Going from 0 to NaN counts, setting NaN again must not.
TEST(BadInput, NaNSettersCountOnceAsAChange) {
    class Counting : public RectItem {
    public:
        using RectItem::RectItem;
        int changes = 0;
        void ItemChanged(Item&) override { ++changes; }
    } rect(0, 0, 1, 1);
    rect.Left(kNaN);
    rect.Left(kNaN);
    EXPECT_EQ(rect.changes, 1);
}

// Builds 10000 groups around one text item, from the inside out, each moved by 1 in both
// directions. It shows whether walks through the tree, such as bounds, rendering, hit test, search
// and cloning, can go that deep.
class DeepNesting : public ::testing::Test {
protected:
    static constexpr int kDepth = 10000;
    std::shared_ptr<GroupItem> root;
    ItemPtr leaf = std::make_shared<TextItem>("deep alarm", 0, 0, 10, 10);

    void SetUp() override {
        ItemPtr inner = leaf;
        for (int i = 0; i < kDepth; ++i) {
            auto group = std::make_shared<GroupItem>(1, 1);
            group->Append(inner);
            inner = group;
        }
        // The cast is valid because the loop runs at least once, so the outermost item is a group.
        root = std::static_pointer_cast<GroupItem>(inner);
    }
};

TEST_F(DeepNesting, EveryWalkReachesTheBottom) {
    // Each group adds its offset of 1, so the leaf at 0 ends up at 10000 and keeps its size of 10.
    EXPECT_EQ(root->Bounds(), Rect(kDepth, kDepth, 10, 10));

    auto page = std::make_shared<Page>(612, 792);
    page->Append(root);
    Document doc;
    doc.AppendPage(page);
    RecordingRenderer r;
    doc.Render(&r, View());
    // Each group makes a begin and an end call. The other five are the begin and end of document
    // and page, and the leaf itself: 20005 in all.
    EXPECT_EQ(r.calls.size(), size_t(2 * kDepth + 5));

    // The point lies 1 inside the leaf. All 10000 groups and the leaf are hit, with the leaf last.
    const ItemList hits = ItemsAtPoint(page.get(), kDepth + 1, kDepth + 1);
    ASSERT_EQ(hits.size(), size_t(kDepth + 1));
    EXPECT_EQ(hits.back(), leaf);
    // The search ignores case and returns page indexes counted from 0.
    EXPECT_EQ(doc.Search(QStringLiteral("ALARM")), QList<qint64>{0});

    const auto path = root->FindItem(leaf);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->Resolve(root), leaf);

    const ItemPtr copy = root->Clone();
    EXPECT_EQ(copy->Bounds(), root->Bounds());
}

// Each text is laid out with automatic height at widths that include 0, NaN and infinity. Layout
// must give at least the 5 of extra height and must leave the stored text as it was.
TEST(BadInput, HugeAndHostileTexts) {
    FixedTextMeasurer metrics;
    // Declared after metrics so that it is destroyed first, while the measurer it was given still
    // exists.
    InstalledTextMeasurer installed(metrics);
    auto style = std::make_shared<StyleSet>();
    style->TextSize(10);
    struct Case {
        QString text;
        double width;
    };
    QString megabyte;
    while (megabyte.size() < (1 << 20))
        megabyte += QStringLiteral("Message text from the sensor with some words\r\n");
    const Case cases[] = {
        {megabyte, 300},
        {QString(10000, u'W'), 100},
        {QStringLiteral("\n\n\n\r\r\n"), 100},
        {QStringLiteral("\t\t") + QChar(0) + QStringLiteral("\x01\x02\x7f"), 100},
        {QStringLiteral("\\FC[255] \\ul# <b>x</b>"), 100},
        {QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u0627\u0644\u0633\u0644\u0627\u0645"), 20},
        {QString::fromUtf8("\xF0\x9F\x8C\xA9\xEF\xB8\x8F\xF0\x9F\x98\x80") + QChar(0xD800), 1},
        {QStringLiteral("x"), 0},
        {QStringLiteral("x y"), kNaN},
        {QStringLiteral("x y"), kInf},
        {QStringLiteral("x y"), 1e300},
    };
    for (const Case& c : cases) {
        TextItem item(c.text, 0, 0, 0, 0, style);
        item.Width(c.width);
        item.AutoAdjustHeight(true);
        const Rect b = item.Bounds();
        EXPECT_GE(b.Height(), 5) << c.text.left(20).toStdString();
        EXPECT_EQ(item.Text(), c.text);
    }
    TextItem huge(megabyte, 0, 0, 300, 0, style);
    huge.AutoAdjustHeight(true);
    // Each line break starts a line of 10, the last break leaves one more empty line, and 5 is
    // added once. The formula has no term for wrapping, so the sentence must fit into 300.
    EXPECT_EQ(huge.Bounds().Height(), megabyte.count(u'\n') * 10 + 10 + 5);
}

// Setting a value does not check its type. The readers have to cope with it, so each getter and
// the layout are called for each wrong value.
TEST(BadInput, StyleValuesOfTheWrongKind) {
    FixedTextMeasurer metrics;
    InstalledTextMeasurer installed(metrics);
    struct Case {
        const QString& key;
        Variant value;
    };
    const Case cases[] = {
        {StyleKey::TextSize, "huge"}, {StyleKey::TextSize, true},      {StyleKey::TextSize, Colour{1}},
        {StyleKey::TextSize, kNaN},   {StyleKey::TextSize, 1e12},      {StyleKey::TextSize, Variant()},
        {StyleKey::TextFont, 12},     {StyleKey::TextFont, Variant()}, {StyleKey::TextBold, "yes"},
        {StyleKey::TextBold, 2.5},    {StyleKey::TextAlign, 3},        {StyleKey::TextItalic, Colour{0}},
    };
    for (const Case& c : cases) {
        auto item = std::make_shared<TextItem>("text", 0, 0, 100, 0);
        item->AutoAdjustHeight(true);
        item->Style()->Value(c.key, c.value);
        EXPECT_NO_THROW(item->Bounds()) << c.key.toStdString();
        EXPECT_NO_THROW(item->Style()->TextSize());
        EXPECT_NO_THROW(item->Style()->TextFont());
        EXPECT_NO_THROW(item->Style()->TextBold());
    }
    StyleSet s;
    s.Value(StyleKey::TextAlign, 3);
    EXPECT_EQ(s.TextAlign(), TextAlignment::Default); // the number 3 is no stored alignment text
    s.Value(StyleKey::TextSize, "huge");
    // A text size that cannot be read as a number falls back to 13, and layout uses the same
    // fallback: one line of 13 plus 5.
    EXPECT_EQ(s.TextSize(), 13);
    auto text = std::make_shared<TextItem>("text", 0, 0, 100, 0);
    text->AutoAdjustHeight(true);
    text->Style()->Value(StyleKey::TextSize, "huge");
    EXPECT_EQ(text->Bounds().Height(), 13 + 5);
}
