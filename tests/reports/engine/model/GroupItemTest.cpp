/*
 * Exercises a group's geometry, child list, change hook, rendering, cloning and named properties.
 * Children hold coordinates relative to the group's origin, so outer positions come from adding
 * origins on the way out. CountingGroup counts change notifications, rect() supplies shared
 * children and RecordingRenderer logs a render traversal. Each test builds its own groups, so the
 * tests can run in any order.
 */
#include "RecordingRenderer.h"

#include "core/RuntimeException.h"
#include "reports/engine/model/GroupItem.h"
#include "reports/engine/model/RectItem.h"

#include <gtest/gtest.h>

using namespace PXR_Pagrin;

namespace {
class CountingGroup : public GroupItem {
public:
    using GroupItem::GroupItem;
    int changes = 0;
    // Replaces the inherited hook without forwarding to it, so the count is the sole effect.
    void ItemChanged(PXR_Pagrin::Item&) override { ++changes; }
};

ItemPtr rect(double l, double t, double w, double h) {
    return std::make_shared<RectItem>(l, t, w, h);
}
} // namespace

TEST(GroupItem, BoundsAreTheChildrenMovedByTheOrigin) {
    GroupItem empty(30, 40);
    EXPECT_EQ(empty.Bounds(), Rect(30, 40, 0, 0));
    empty.Append(rect(5, 5, 10, 10));
    // The origin is not joined into the union: one child at 5,5 gives 35,45, not a box starting at
    // 30,40.
    EXPECT_EQ(empty.Bounds(), Rect(35, 45, 10, 10));

    const ItemList children{rect(-20, 0, 10, 10), rect(10, 30, 10, 10)};
    // The union spans x -20 to 20 and y 0 to 40, hence 40 by 40; adding the origin 100,100 puts
    // its corner at 80,100.
    EXPECT_EQ(GroupItem(100, 100, &children).Bounds(), Rect(80, 100, 40, 40));

    auto inner = std::make_shared<GroupItem>(10, 10);
    inner->Append(rect(1, 2, 3, 4));
    GroupItem outer(100, 0);
    outer.Append(inner);
    // Both origins add up: 100 + 10 + 1 = 111 and 0 + 10 + 2 = 12.
    EXPECT_EQ(outer.Bounds(), Rect(111, 12, 3, 4));

    const ItemList single{rect(10, 5, 20, 8)};
    EXPECT_EQ(GroupItem(100, 50, &single).Bounds(), Rect(110, 55, 20, 8));
}

TEST(GroupItem, ConstructorsFillInWhatIsMissing) {
    auto style = std::make_shared<StyleSet>();
    auto a = rect(0, 0, 1, 1);
    ItemList items{a, nullptr};
    GroupItem full(1, 2, &items, style);
    // Emptying the caller's list must not reach the group, which took its own copy, null entry
    // included.
    items.clear();
    EXPECT_EQ(full.Ubound(), 1);
    EXPECT_EQ(full.Item(0), a);
    EXPECT_EQ(full.Item(1), nullptr);
    EXPECT_EQ(full.Style(), style);
    EXPECT_EQ(GroupItem(style).Style(), style);
    EXPECT_EQ(GroupItem(3, 4, style).Left(), 3);
    EXPECT_EQ(GroupItem().Ubound(), -1);
    // The cast picks the list constructor. A null list means no children, while a null source
    // group two lines below raises.
    EXPECT_EQ(GroupItem(static_cast<const ItemList*>(nullptr)).Ubound(), -1);
    EXPECT_THROW(GroupItem(0, 0, nullptr, StyleSetPtr()), RuntimeException);
    EXPECT_THROW(GroupItem(static_cast<const GroupItem*>(nullptr)), NilObjectException);
}

TEST(GroupItem, ListOperationsReportChanges) {
    CountingGroup g(0, 0);
    auto a = rect(0, 0, 1, 1);
    auto b = rect(0, 0, 1, 1);
    g.Append(a);
    // One past the last index is a valid insert position and acts as an append.
    g.Insert(g.Ubound() + 1, b);
    g.Insert(0, b);
    EXPECT_EQ(g.Items(), (ItemList{b, a, b}));
    EXPECT_EQ(g.changes, 3);
    EXPECT_THROW(g.Remove(3), OutOfBoundsException);
    EXPECT_THROW(g.Insert(5, a), OutOfBoundsException);
    EXPECT_THROW(g.Item(-1), OutOfBoundsException);
    // The three refused calls must leave the count alone, so the range check comes before any
    // notification.
    EXPECT_EQ(g.changes, 3);
    g.Remove(0);
    EXPECT_EQ(g.changes, 4);
    // Left is already 0, and storing the same value is not a change.
    g.Left(0);
    EXPECT_EQ(g.changes, 4);
    g.Left(7);
    EXPECT_EQ(g.changes, 5);
    ItemList copy = g.Items();
    copy.clear();
    EXPECT_EQ(g.Ubound(), 1);
    EXPECT_THROW(CountingGroup().Remove(0), OutOfBoundsException);
}

TEST(GroupItem, MovingTheOriginMovesTheBoundsNotTheChildren) {
    auto child = std::make_shared<RectItem>(5, 5, 10, 10);
    GroupItem g(0, 0);
    g.Append(child);
    g.Left(20);
    g.Top(-5);
    // 20 + 5 = 25 and -5 + 5 = 0, while the child keeps its own 5.
    EXPECT_EQ(g.Bounds(), Rect(25, 0, 10, 10));
    EXPECT_EQ(child->Left(), 5);
}

TEST(GroupItem, SameItemTwiceRendersTwiceAndBoundsOnce) {
    auto a = rect(1, 1, 2, 2);
    GroupItem g(0, 0);
    g.Append(a);
    g.Append(a);
    EXPECT_EQ(g.Bounds(), Rect(1, 1, 2, 2));
    RecordingRenderer r;
    View view;
    g.Render(&r, view);
    EXPECT_EQ(r.ops(), (std::vector<QString>{"BeginGroup", "Rect", "Rect", "EndGroup"}));
    EXPECT_EQ(r.calls.front().object, &g);
    RecordingRenderer emptyRun;
    GroupItem().Render(&emptyRun, view);
    EXPECT_EQ(emptyRun.ops(), (std::vector<QString>{"BeginGroup", "EndGroup"}));
}

TEST(GroupItem, CloneCopiesTheTreeAndSharesStyles) {
    auto inner = std::make_shared<GroupItem>(1, 1);
    inner->Append(rect(0, 0, 1, 1));
    GroupItem outer(5, 5);
    outer.Append(inner);
    const auto copy = std::dynamic_pointer_cast<GroupItem>(outer.Clone());
    ASSERT_TRUE(copy);
    const auto innerCopy = std::dynamic_pointer_cast<GroupItem>(copy->Item(0));
    ASSERT_TRUE(innerCopy);
    EXPECT_NE(innerCopy, inner);
    EXPECT_NE(innerCopy->Item(0), inner->Item(0));
    EXPECT_EQ(innerCopy->Style(), inner->Style());
    EXPECT_EQ(innerCopy->Item(0)->Style(), inner->Item(0)->Style());
    EXPECT_EQ(copy->Style(), outer.Style());
    // The style is one shared object, so a colour set through the copy shows in the source as
    // well.
    copy->Style()->FillColor(Colour{1});
    EXPECT_EQ(outer.Style()->FillColor(), Colour{1});
    EXPECT_EQ(copy->Bounds(), outer.Bounds());
}

TEST(GroupItem, NullChildrenRaiseWhereTheyAreReached) {
    GroupItem g(0, 0);
    // Append accepts null; the error comes later, from whichever operation touches the child.
    g.Append(nullptr);
    EXPECT_THROW(g.Bounds(), NilObjectException);
    EXPECT_THROW(g.Clone(), NilObjectException);
    RecordingRenderer r;
    EXPECT_THROW(g.Render(&r, View()), NilObjectException);
    // The group is opened before its children are visited, so a failing child leaves a BeginGroup
    // without an EndGroup.
    EXPECT_EQ(r.ops(), (std::vector<QString>{"BeginGroup"}));
    EXPECT_THROW(g.Render(nullptr, View()), NilObjectException);
}

TEST(GroupItem, NamedProperties) {
    GroupItem g(3, 4);
    g.Append(rect(0, 0, 1, 1));
    EXPECT_EQ(g.Keys(), (QStringList{"type", "left", "top", "items", "metadata", "style"}));
    // Equal data pointers show that both groups hand out one implicitly shared list instead of
    // building it per call.
    EXPECT_EQ(g.Keys().constData(), GroupItem().Keys().constData());
    EXPECT_EQ(g.Lookup(QStringLiteral("TYPE"), Variant()), Variant("group"));
    EXPECT_THROW(g.Value(QStringLiteral("width")), KeyNotFoundException);
    // The key exists with a null value, so the fallback 5 is not used.
    EXPECT_TRUE(g.Lookup(QStringLiteral("metadata"), 5).isNull());
    // The list itself, not a copy: a later Append shows in it.
    const auto items = g.Value(QStringLiteral("items")).object<ItemList>();
    ASSERT_TRUE(items);
    g.Append(rect(0, 0, 1, 1));
    EXPECT_EQ(items->size(), 2u);
    EXPECT_EQ(g.Value(QStringLiteral("left")), Variant(3.0));
}
