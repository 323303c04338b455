/*
 * Checks which items lie under a point and which pages contain a text. Hit testing walks children
 * in list order, subtracts each group's origin from the point and puts a group ahead of the hits
 * inside it. Text search descends groups too, and a document turns matching pages into zero-based
 * page indexes. The two walks differ on null children: hit testing raises, search passes over
 * them.
 */
#include "core/RuntimeException.h"
#include "reports/engine/model/Document.h"
#include "reports/engine/model/GroupItem.h"
#include "reports/engine/model/OvalItem.h"
#include "reports/engine/model/PXR_Pagrin.h"
#include "reports/engine/model/Page.h"
#include "reports/engine/model/RTFTextItem.h"
#include "reports/engine/model/RectItem.h"
#include "reports/engine/model/TextItem.h"

#include <gtest/gtest.h>

using namespace PXR_Pagrin;

TEST(HitTest, ClosedBoundsContainTheirEdges) {
    RectItem r(10, 20, 30, 40);
    struct Case {
        double x, y;
        bool inside;
    };
    // The box covers x 10 to 40 and y 20 to 60 with both ends included, so 40,60 is inside and
    // 9.999 or 60.001 is not.
    const Case cases[] = {{10, 20, true}, {40, 60, true},     {40, 20, true},
                          {25, 60, true}, {9.999, 30, false}, {25, 60.001, false}};
    for (const Case& c : cases)
        EXPECT_EQ(r.ContainsPoint(c.x, c.y), c.inside) << c.x << "," << c.y;
    RectItem negative(0, 0, 0, 0);
    // The setter takes a negative width. The box is not flipped to cover -5 to 0, so it contains
    // no point, not even its own corner.
    negative.Width(-5);
    EXPECT_FALSE(negative.ContainsPoint(0, 0));
    EXPECT_FALSE(negative.ContainsPoint(-1, 0));
    // Ovals are tested by their bounding box: 1,1 lies outside the ellipse itself but still counts
    // as a hit.
    EXPECT_TRUE(OvalItem(0, 0, 100, 100).ContainsPoint(1, 1));
}

TEST(HitTest, GroupsComeBeforeTheirHits) {
    auto page = std::make_shared<Page>(612, 792);
    auto group = std::make_shared<GroupItem>(100, 100);
    auto first = std::make_shared<RectItem>(0, 0, 10, 10);
    group->Append(first);
    group->Append(std::make_shared<RectItem>(50, 0, 10, 10));
    page->Append(group);
    // The group's bounds run from x 100 to 160 and include the gap between its children, so a
    // point in the gap hits the group alone.
    EXPECT_EQ(ItemsAtPoint(page.get(), 130, 105), ItemList{group});
    // 105 - 100 = 5 on both axes, which falls inside the first child.
    EXPECT_EQ(ItemsAtPoint(page.get(), 105, 105), (ItemList{group, first}));
    EXPECT_TRUE(ItemsAtPoint(page.get(), 0, 0).empty());
}

TEST(HitTest, NestedOriginsSubtractInTurn) {
    auto page = std::make_shared<Page>(612, 792);
    auto outer = std::make_shared<GroupItem>(100, 100);
    auto inner = std::make_shared<GroupItem>(10, 10);
    auto rect = std::make_shared<RectItem>(0, 0, 5, 5);
    inner->Append(rect);
    outer->Append(inner);
    page->Append(outer);
    const ItemList expected{outer, inner, rect};
    // 112 - 100 - 10 = 2, inside the 5 by 5 rectangle. Subtracting just one of the origins would
    // miss it.
    EXPECT_EQ(ItemsAtPoint(page.get(), 112, 112), expected);
    EXPECT_EQ(page->ItemsAtPoint(112, 112), expected);
}

TEST(HitTest, OverlapsComeInDrawingOrder) {
    Page page(100, 100);
    auto below = std::make_shared<RectItem>(0, 0, 10, 10);
    auto above = std::make_shared<RectItem>(5, 5, 10, 10);
    page.Append(below);
    page.Append(above);
    // The item drawn last comes last, so the topmost hit is at the end of the list.
    EXPECT_EQ(page.ItemsAtPoint(7, 7), (ItemList{below, above}));
}

TEST(HitTest, NullsAndFailingBoundsRaise) {
    ItemList results;
    EXPECT_THROW(FindItemsAtPoint(nullptr, 0, 0, &results), NilObjectException);
    auto rect = std::make_shared<RectItem>(0, 0, 10, 10);
    // The result list is needed as soon as there is a hit to store, and not before.
    EXPECT_THROW(FindItemsAtPoint(rect, 1, 1, nullptr), NilObjectException);
    EXPECT_NO_THROW(FindItemsAtPoint(rect, 50, 50, nullptr)); // no hit, nothing to append
    EXPECT_THROW(ItemsAtPoint(nullptr, 0, 0), NilObjectException);
    // Has no bounds of its own, so asking for them raises. The rectangle ahead of it is a hit, yet
    // the whole query still fails.
    class Plain : public Item {};
    Page page(10, 10);
    page.Append(rect);
    page.Append(std::make_shared<Plain>());
    EXPECT_THROW(page.ItemsAtPoint(1, 1), RuntimeException);
    Page withNull(10, 10);
    withNull.Append(nullptr);
    EXPECT_THROW(withNull.ItemsAtPoint(1, 1), NilObjectException);
}

class Search : public ::testing::Test {
protected:
    static PagePtr pageWith(const QString& text) {
        auto page = std::make_shared<Page>(612, 792);
        page->Append(std::make_shared<TextItem>(text, 0, 0, 100, 10));
        return page;
    }
};

TEST_F(Search, CaseInsensitiveSubstrings) {
    const PagePtr page = pageWith(QStringLiteral("Lightning ALARM"));
    EXPECT_TRUE(page->Search(QStringLiteral("alarm")));
    // The match may run across the space between words.
    EXPECT_TRUE(page->Search(QStringLiteral("ning al")));
    EXPECT_FALSE(page->Search(QStringLiteral("alarms")));
    // Nothing searches for the empty text; it matches nothing.
    EXPECT_FALSE(page->Search(QString()));
}

TEST_F(Search, PagesListedOnceInOrderGroupsDescended) {
    Document d;
    auto first = pageWith(QStringLiteral("alarm"));
    // Gives the page five matching items, which must still list it once.
    for (int i = 0; i < 4; ++i)
        first->Append(std::make_shared<TextItem>("alarm", 0, 0, 1, 1));
    d.AppendPage(first);
    d.AppendPage(pageWith(QStringLiteral("quiet")));
    auto nested = std::make_shared<Page>(1, 1);
    auto outer = std::make_shared<GroupItem>(0, 0);
    auto inner = std::make_shared<GroupItem>(0, 0);
    // A null ahead of the match must not stop the search, in a group or directly on a page.
    inner->Append(nullptr);
    inner->Append(std::make_shared<TextItem>("ALARM!", 0, 0, 1, 1));
    outer->Append(inner);
    nested->Append(nullptr);
    nested->Append(outer);
    d.AppendPage(nested);
    // The quiet page at index 1 is left out and does not shift the index of the page after it.
    EXPECT_EQ(d.Search(QStringLiteral("alarm")), (QList<qint64>{0, 2}));
    EXPECT_TRUE(d.Search(QStringLiteral("nowhere")).isEmpty());
    EXPECT_TRUE(Document().Search(QStringLiteral("alarm")).isEmpty());
}

TEST_F(Search, RichTextNeverMatches) {
    Page page(1, 1);
    // The source contains the word, but rich text is not searched.
    page.Append(std::make_shared<RTFTextItem>("{\\rtf1 alarm}", 0, 0, 1, 1));
    page.Append(std::make_shared<RectItem>(0, 0, 1, 1));
    EXPECT_FALSE(page.Search(QStringLiteral("alarm")));
}
