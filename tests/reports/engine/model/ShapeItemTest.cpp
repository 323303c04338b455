/*
 * Checks rectangles, ovals, rounded rectangles and lines: constructor checks, setters, bounds,
 * named keys, cloning and rendering. Sizes are checked at construction but not by the setters, and
 * a setter notifies the change hook just when the value really differs. Lines are stored as two
 * end points, so their bounds and their left and top follow rules of their own. ShapeCounting
 * observes the hook, Plain shows what the base class does alone, and RecordingRenderer captures
 * the render calls.
 */
#include "RecordingRenderer.h"

#include "core/RuntimeException.h"
#include "reports/engine/model/LineItem.h"
#include "reports/engine/model/OvalItem.h"
#include "reports/engine/model/RectItem.h"
#include "reports/engine/model/RoundRectItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace PXR_Pagrin;

namespace {
// Counts the change hook's calls and checks it is given the item itself.
template <typename Kind> class ShapeCounting : public Kind {
public:
    using Kind::Kind;
    int changes = 0;
    void ItemChanged(Item& item) override {
        // The cast gives the address of the Item part, which is what the hook's reference refers
        // to.
        EXPECT_EQ(&item, static_cast<Item*>(this));
        ++changes;
    }
};

// Overrides nothing, so its calls reach the base class's own behaviour.
class Plain : public Item {};
} // namespace

TEST(ShapeItems, ConstructorsCheckSizesAfterTheStyle) {
    EXPECT_NO_THROW(RectItem(0, 0, 0, 0));
    EXPECT_THROW(RectItem(0, 0, -1, 0), RuntimeException);
    EXPECT_THROW(RectItem(0, 0, 10, -0.5), RuntimeException);
    EXPECT_THROW(OvalItem(0, 0, -1, 0), RuntimeException);
    EXPECT_THROW(RoundRectItem(0, 0, 1, -1, 0, 0), RuntimeException);
    try {
        // Size and style are both bad here, and the message tells which check ran first.
        RectItem(0, 0, -1, -1, nullptr);
        FAIL();
    } catch (const RuntimeException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Style cannot be Nil"));
    }
    // Lines and corners are not checked.
    EXPECT_NO_THROW(LineItem(-1, -1, -2, -2));
    const RoundRectItem corners(0, 0, 10, 10, -4, 0);
    EXPECT_EQ(corners.CornerWidth(), -4);
    EXPECT_EQ(corners.CornerHeight(), 0);
}

TEST(ShapeItems, SettersStoreAnythingAndBoundsFollow) {
    RectItem r(1, 2, 3, 4);
    r.Width(-5);
    // The bounds carry the negative width as stored; they are not flipped into a positive box.
    EXPECT_EQ(r.Bounds(), Rect(1, 2, -5, 4));
    // Corners of 30 are far larger than the 3 by 4 shape, yet they do not affect its bounds.
    RoundRectItem rr(1, 2, 3, 4, 30, 30);
    EXPECT_EQ(rr.Bounds(), Rect(1, 2, 3, 4));
}

TEST(ShapeItems, SetterRuleCallsTheHookOnlyOnAChange) {
    ShapeCounting<RectItem> r(10, 20, 30, 40);
    r.Left(10);
    // Differs from 10 by about 1.8e-15. Setters compare with a tolerance, so rounding noise does
    // not count as a change.
    r.Left(std::nextafter(10.0, 11.0)); // one unit in the last place
    EXPECT_EQ(r.changes, 0);
    r.Left(11);
    EXPECT_EQ(r.changes, 1);
    r.Width(31);
    r.Height(41);
    r.Top(0);
    // One change from Left plus one each from Width, Height and Top.
    EXPECT_EQ(r.changes, 4);
    ShapeCounting<LineItem> line(0, 0, 1, 1);
    line.X2(1);
    line.Left(0);
    EXPECT_EQ(line.changes, 0);
    line.Y2(2);
    // Moving the top shifts both ends of the line but notifies once, which with Y2 makes two.
    line.Top(5);
    EXPECT_EQ(line.changes, 2);
    ShapeCounting<RoundRectItem> round(0, 0, 1, 1, 2, 2);
    round.CornerWidth(2);
    round.CornerHeight(3);
    EXPECT_EQ(round.changes, 1);
}

TEST(LineItem, BoundsAndMoving) {
    LineItem line(100, 50, 20, 80);
    // The smaller coordinates 20 and 50 form the corner, and the distances |100 - 20| and |50 -
    // 80| the size.
    EXPECT_EQ(line.Bounds(), Rect(20, 50, 80, 30));
    // Left is the first end point's x, not the left edge of the bounds, which is 20.
    EXPECT_EQ(line.Left(), 100);
    EXPECT_EQ(line.Top(), 50);
    // Moves the whole line by 0 - 100 = -100, so the second end goes from 20 to -80 and the size
    // stays 80 by 30.
    line.Left(0);
    EXPECT_EQ(line.X1(), 0);
    EXPECT_EQ(line.X2(), -80);
    EXPECT_EQ(line.Bounds(), Rect(-80, 50, 80, 30));
    // The same on the other axis: a shift of -50 takes the second end from 80 to 30.
    line.Top(0);
    EXPECT_EQ(line.Y2(), 30);
    // A horizontal line has height 0, and a line of one point has no extent on either axis.
    EXPECT_EQ(LineItem(0, 10, 300, 10).Bounds(), Rect(0, 10, 300, 0));
    EXPECT_EQ(LineItem(5, 5, 5, 5).Bounds(), Rect(5, 5, 0, 0));
}

TEST(ShapeItems, NamedProperties) {
    auto style = std::make_shared<StyleSet>();
    RectItem rect(1, 2, 3, 4, style);
    EXPECT_EQ(rect.Lookup(QStringLiteral("TYPE"), Variant()), Variant("rect"));
    EXPECT_EQ(rect.Value(QStringLiteral("Width")), Variant(3.0));
    // Properties of the style are not keys of the item; reach them through the style key.
    EXPECT_EQ(rect.Lookup(QStringLiteral("FillColor"), 7), Variant(7));
    EXPECT_THROW(rect.Value(QStringLiteral("FillColor")), KeyNotFoundException);
    // Metadata is a known key even while unset, so the result is null and not the fallback.
    EXPECT_TRUE(rect.Lookup(QStringLiteral("metadata"), 5).isNull());
    EXPECT_TRUE(rect.Value(QStringLiteral("metadata")).isNull());
    EXPECT_EQ(rect.Lookup(QStringLiteral("style"), Variant()).object<StyleSet>(), style);
    EXPECT_FALSE(rect.HasKey(QStringLiteral("corner-width")));

    RoundRectItem round(0, 0, 1, 1, 4, 5);
    EXPECT_TRUE(round.HasKey(QStringLiteral("Corner-width")));
    EXPECT_EQ(round.Value(QStringLiteral("corner-height")), Variant(5.0));
    EXPECT_EQ(round.Value(QStringLiteral("type")), Variant("round-rect"));
    EXPECT_EQ(OvalItem().Value(QStringLiteral("type")), Variant("oval"));
    LineItem line(1, 2, 3, 4);
    EXPECT_EQ(line.Value(QStringLiteral("type")), Variant("line"));
    EXPECT_EQ(line.Value(QStringLiteral("Y2")), Variant(4.0));
    // A line has a Left method but no such key; its geometry is named by its end points.
    EXPECT_FALSE(line.HasKey(QStringLiteral("left")));
}

TEST(ShapeItems, KeysPerKindAreOneSharedList) {
    // Two separate items of one kind with the keys expected of both, in order.
    struct Case {
        ItemPtr a, b;
        QStringList keys;
    };
    const Case cases[] = {
        {std::make_shared<RectItem>(),
         std::make_shared<RectItem>(),
         {"type", "left", "top", "width", "height", "metadata", "style"}},
        {std::make_shared<OvalItem>(),
         std::make_shared<OvalItem>(),
         {"type", "left", "top", "width", "height", "metadata", "style"}},
        {std::make_shared<RoundRectItem>(),
         std::make_shared<RoundRectItem>(),
         {"type", "left", "top", "width", "height", "corner-width", "corner-height", "metadata", "style"}},
        {std::make_shared<LineItem>(),
         std::make_shared<LineItem>(),
         {"type", "x1", "y1", "x2", "y2", "metadata", "style"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a->Keys(), c.keys);
        // Same data pointer, so the list is built once per kind and implicitly shared, not
        // assembled for each item.
        EXPECT_EQ(c.a->Keys().constData(), c.b->Keys().constData());
    }
    // Without keys, Lookup gives back the fallback and Value raises. Bounds and Clone raise as
    // well, so a new item kind must supply both.
    Plain plain;
    EXPECT_TRUE(plain.Keys().isEmpty());
    EXPECT_FALSE(plain.HasKey(QStringLiteral("type")));
    EXPECT_EQ(plain.Lookup(QStringLiteral("type"), 3), Variant(3));
    EXPECT_THROW(plain.Value(QStringLiteral("type")), KeyNotFoundException);
    EXPECT_THROW(plain.Bounds(), RuntimeException);
    EXPECT_THROW(plain.Clone(), RuntimeException);
}

TEST(ShapeItems, ClonesShareStyleAndMetadataButNotGeometry) {
    auto rect = std::make_shared<RectItem>(1, 2, 3, 4);
    // Gives the rectangle a real holder, so the pointer comparison below does not merely match two
    // nulls.
    rect->AddMetadata({{"a", 1}});
    const auto clone = std::dynamic_pointer_cast<RectItem>(rect->Clone());
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->Bounds(), rect->Bounds());
    EXPECT_EQ(clone->Style(), rect->Style());
    EXPECT_EQ(clone->Metadata, rect->Metadata);
    // Writes through the shared style, so the source rectangle changes colour too, whereas moving
    // the clone leaves the source at 1.
    clone->Style()->FillColor(Colour{0x00FF0000u});
    EXPECT_EQ(rect->Style()->FillColor(), Colour{0x00FF0000u});
    clone->Left(50);
    EXPECT_EQ(rect->Left(), 1);

    const RoundRectItem round(1, 2, 3, 4, 5, 6);
    const auto roundClone = std::dynamic_pointer_cast<RoundRectItem>(round.Clone());
    EXPECT_EQ(roundClone->CornerHeight(), 6);
    const LineItem line(1, 2, 3, 4);
    EXPECT_EQ(std::dynamic_pointer_cast<LineItem>(line.Clone())->X2(), 3);
    // The source is a temporary, and the clone is still cast back to its own kind.
    EXPECT_TRUE(std::dynamic_pointer_cast<OvalItem>(OvalItem(1, 1, 1, 1).Clone()));
    EXPECT_THROW(RectItem(static_cast<const RectItem*>(nullptr)), NilObjectException);
    EXPECT_THROW(LineItem(static_cast<const LineItem*>(nullptr)), NilObjectException);
}

TEST(ShapeItems, GeometryFormGivesEachItemItsOwnStyle) {
    auto style = std::make_shared<StyleSet>();
    EXPECT_EQ(RectItem(0, 0, 1, 1, style).Style(), style);
    EXPECT_EQ(OvalItem(0, 0, 1, 1, style).Style(), style);
    EXPECT_EQ(RoundRectItem(0, 0, 1, 1, 1, 1, style).Style(), style);
    // Without a style argument each item makes a new one. Both temporaries live until the
    // comparison ends, so their styles cannot share a reused address.
    EXPECT_NE(RectItem(0, 0, 1, 1).Style(), RectItem(0, 0, 1, 1).Style());
}

TEST(ShapeItems, RenderCallsOneOperation) {
    RecordingRenderer r;
    View view;
    RectItem rect;
    OvalItem oval;
    RoundRectItem round;
    LineItem line;
    rect.Render(&r, view);
    oval.Render(&r, view);
    round.Render(&r, view);
    line.Render(&r, view);
    // The full list is compared, so an extra call, a wrong order or another object would fail.
    EXPECT_EQ(r.calls, (std::vector<RecordingRenderer::Call>{{"Rect", &rect, &view},
                                                             {"Oval", &oval, &view},
                                                             {"RoundRect", &round, &view},
                                                             {"Line", &line, &view}}));
    EXPECT_THROW(rect.Render(nullptr, view), NilObjectException);
    EXPECT_THROW(line.Render(nullptr, view), NilObjectException);
    // The null renderer calls above added nothing to the four recorded entries.
    EXPECT_EQ(r.calls.size(), 4u);
}
