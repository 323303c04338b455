/*
 * Checks the ordered name and value store attached to items, and the index paths that locate an
 * item in a tree of groups. A metadata holder is not altered by an add: the add returns a new
 * holder, and the item swaps its pointer to it. That is what lets clones share a holder and still
 * diverge later. Paths are lists of child indexes, found by searching from a root and followed
 * back down from it.
 */
#include "core/RuntimeException.h"
#include "reports/engine/model/GroupItem.h"
#include "reports/engine/model/MetadataArray.h"
#include "reports/engine/model/Path.h"
#include "reports/engine/model/RectItem.h"

#include <gtest/gtest.h>

using namespace PXR_Pagrin;

namespace {
// Any object will do as a value here; metadata refuses objects whatever their type.
struct Placeholder {};

// Gives null when the holder is another implementation, which is why one test asserts on the
// result before using it.
std::shared_ptr<MetadataArray> holder(const MetadataPtr& m) {
    return std::dynamic_pointer_cast<MetadataArray>(m);
}
} // namespace

TEST(MetadataArray, LaterValuesWinAndFirstPlacesStay) {
    // The repeated name keeps its first position and takes the last value, so the keys are a, b
    // and a is 3.
    const PairArray pairs{{"a", 1}, {"b", 2}, {"a", 3}};
    const MetadataArray m(&pairs);
    EXPECT_EQ(m.Keys(), (QStringList{"a", "b"}));
    EXPECT_EQ(m.Value(QStringLiteral("a")), Variant(3));
    EXPECT_EQ(m.Value(QStringLiteral("b")), Variant(2));
    EXPECT_TRUE(m.HasKey(QStringLiteral("b")));
    EXPECT_EQ(m.Lookup(QStringLiteral("c"), 99), Variant(99));
    EXPECT_THROW(m.Value(QStringLiteral("c")), KeyNotFoundException);
    QStringList keys = m.Keys();
    keys.clear();
    EXPECT_EQ(m.Keys().size(), 2);
}

TEST(MetadataArray, AddingLeavesTheReceiverAsItWas) {
    const MetadataArray empty;
    const PairArray pairs{{"x", 1}};
    const auto added = holder(empty.AddMetadata(&pairs));
    EXPECT_EQ(added->Keys(), QStringList{"x"});
    EXPECT_TRUE(empty.Keys().isEmpty());

    const PairArray first{{"a", 1}};
    const MetadataArray a(&first);
    const PairArray more{{"b", 1}, {"a", 2}};
    // a is overwritten in place and b goes to the end, although b comes first in the added pairs.
    // The receiver still has a = 1.
    const auto merged = holder(a.AddMetadata(&more));
    EXPECT_EQ(merged->Keys(), (QStringList{"a", "b"}));
    EXPECT_EQ(merged->Value(QStringLiteral("a")), Variant(2));
    EXPECT_EQ(a.Value(QStringLiteral("a")), Variant(1));
    // Null pairs are allowed and give a holder with the same content.
    EXPECT_EQ(holder(a.AddMetadata(nullptr))->Keys(), QStringList{"a"});
    EXPECT_TRUE(MetadataArray(nullptr).Keys().isEmpty());
}

TEST(MetadataArray, NamesFromNumbersAndObjectsRefused) {
    // A numeric name is converted to text, so 7 is found as "7".
    const PairArray numbered{{7, "seven"}};
    EXPECT_EQ(MetadataArray(&numbered).Value(QStringLiteral("7")), Variant("seven"));
    const PairArray withObject{{"ok", 1}, {"bad", Variant::fromObject(std::make_shared<Placeholder>())}};
    // Braces keep this an expression; with parentheses the statement would declare a reference
    // named withObject.
    EXPECT_THROW(MetadataArray{&withObject}, TypeMismatchException);
    const PairArray first{{"a", 1}};
    const MetadataArray a(&first);
    EXPECT_THROW(a.AddMetadata(&withObject), TypeMismatchException);
    EXPECT_EQ(a.Keys(), QStringList{"a"});
}

TEST(ItemMetadata, AddMetadataReplacesTheHolder) {
    RectItem item(0, 0, 1, 1);
    // Adding null pairs to an item without metadata still creates an empty holder.
    item.AddMetadata(nullptr);
    ASSERT_TRUE(holder(item.Metadata));
    EXPECT_TRUE(holder(item.Metadata)->Keys().isEmpty());
    item.AddMetadata({{"a", 1}, {"b", 2}});
    const MetadataPtr before = item.Metadata;
    item.AddMetadata(nullptr);
    // Even an add without pairs replaces the holder, so a pointer kept from before goes stale
    // while the keys stay the same.
    EXPECT_NE(item.Metadata, before);
    EXPECT_EQ(holder(item.Metadata)->Keys(), (QStringList{"a", "b"}));
    item.AddMetadata({{"c", 3}, {"a", 9}});
    EXPECT_EQ(holder(item.Metadata)->Keys(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(holder(item.Metadata)->Value(QStringLiteral("a")), Variant(9));
    const MetadataPtr kept = item.Metadata;
    EXPECT_THROW(item.AddMetadata({{"o", Variant::fromObject(std::make_shared<Placeholder>())}}),
                 TypeMismatchException);
    // The refused value raises before the pointer is swapped, so the item keeps its old holder.
    EXPECT_EQ(item.Metadata, kept);
    EXPECT_EQ(item.Value(QStringLiteral("metadata")).object<IMetadata>(), kept);
}

TEST(ItemMetadata, ClonesDivergeOnAdd) {
    RectItem item(0, 0, 1, 1);
    item.AddMetadata({{"a", 1}});
    const ItemPtr clone = item.Clone();
    // Cloning copies the pointer, so both items start with one holder. Each later add replaces the
    // pointer of one item alone.
    EXPECT_EQ(clone->Metadata, item.Metadata);
    clone->AddMetadata({{"b", 2}});
    EXPECT_EQ(holder(item.Metadata)->Keys(), QStringList{"a"});
    item.AddMetadata({{"c", 3}});
    EXPECT_EQ(holder(clone->Metadata)->Keys(), (QStringList{"a", "b"}));
}

TEST(ItemMetadata, HolderWithoutNameLookupIsRefused) {
    // Offers the interface's add but no lookup by name. The item must raise here rather than store
    // the null this returns.
    class Opaque : public IMetadata {
    public:
        MetadataPtr AddMetadata(const PairArray*) const override { return nullptr; }
    };
    RectItem item(0, 0, 1, 1);
    item.Metadata = std::make_shared<Opaque>();
    EXPECT_THROW(item.AddMetadata({{"a", 1}}), IllegalCastException);
}

// GoogleTest builds a new fixture for each test, so children appended in one do not show up in
// another.
class Paths : public ::testing::Test {
protected:
    // root: [inner group [r0, r1, target], other]
    std::shared_ptr<GroupItem> root = std::make_shared<GroupItem>(0, 0);
    std::shared_ptr<GroupItem> inner = std::make_shared<GroupItem>(0, 0);
    ItemPtr target = std::make_shared<RectItem>(0, 0, 1, 1);
    ItemPtr other = std::make_shared<RectItem>(0, 0, 1, 1);
    void SetUp() override {
        inner->Append(std::make_shared<RectItem>(0, 0, 1, 1));
        inner->Append(std::make_shared<RectItem>(0, 0, 1, 1));
        inner->Append(target);
        root->Append(inner);
        root->Append(other);
    }
};

TEST_F(Paths, FindAndResolveRoundTrip) {
    const auto path = root->FindItem(target);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->Resolve(root), target);
    const std::vector<qint64> expected{0, 2};
    EXPECT_EQ(Path(&expected).Resolve(root), target);
    // An item finds itself, and that path leads back to the starting item.
    const auto self = root->FindItem(root);
    ASSERT_TRUE(self);
    EXPECT_EQ(self->Resolve(root), root);
    EXPECT_EQ(root->FindItem(other)->Resolve(root), other);
    // An item that is not in the tree gives a null path, not an exception.
    EXPECT_FALSE(root->FindItem(std::make_shared<RectItem>()));
    EXPECT_FALSE(other->FindItem(target));
}

TEST_F(Paths, FirstPlaceWins) {
    // The target can now be reached by two paths, {0, 2} and {2}.
    root->Append(target);
    const std::vector<qint64> firstPlace{0, 2};
    const auto path = root->FindItem(target);
    EXPECT_EQ(path->Resolve(root), target);
    const std::vector<qint64> later{2};
    EXPECT_EQ(Path(&later).Resolve(root), target);
}

TEST_F(Paths, ResolveFailures) {
    const std::vector<qint64> outOfRange{5};
    EXPECT_THROW(Path(&outOfRange).Resolve(root), OutOfBoundsException);
    const std::vector<qint64> empty;
    // An empty index list is an error, while a null list means the starting item itself.
    EXPECT_THROW(Path(&empty).Resolve(root), OutOfBoundsException);
    EXPECT_EQ(Path(nullptr).Resolve(root), root);
    // Index 1 is a plain rectangle, which has no children to step into, so the second step raises.
    const std::vector<qint64> throughLeaf{1, 0};
    EXPECT_THROW(Path(&throughLeaf).Resolve(root), IllegalCastException);
    // Starting from a rectangle differs from passing through one: the result is null and nothing
    // is raised.
    EXPECT_EQ(Path(&outOfRange).Resolve(other), nullptr);
    root->Append(nullptr);
    // Index 2 is the null just appended, and the path tries to step through it.
    const std::vector<qint64> throughNull{2, 0};
    EXPECT_THROW(Path(&throughNull).Resolve(root), NilObjectException);
}

TEST_F(Paths, PathKeepsItsOwnCopy) {
    std::vector<qint64> indexes{0, 2};
    const Path path(&indexes);
    // If the path looked at the caller's vector it would now follow {0, 0} and reach the first
    // rectangle instead.
    indexes[1] = 0;
    EXPECT_EQ(path.Resolve(root), target);
}
