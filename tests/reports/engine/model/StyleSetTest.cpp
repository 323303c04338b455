/*
 * Checks how a set of named style values stores, converts and resolves them. Typed accessors and
 * the untyped Value and Lookup work on the same entries, so many tests write through one and read
 * through the other. Typed reads such as TextSize fall back to a built-in default when the entry
 * is absent or does not convert, whereas TextAlign throws when nothing is stored. The Cascade
 * tests hand a list of sets, outermost first, to ResolveStyle and check which set answers.
 */
#include "reports/engine/model/StyleSet.h"
#include "core/RuntimeException.h"
#include "reports/engine/model/PXR_Pagrin.h"

#include <gtest/gtest.h>

using namespace PXR_Pagrin;

namespace {
// Has no content because it serves just to be wrapped by Variant::fromObject, which gives a value
// of the object kind that a style set refuses.
struct StylePlaceholder {};
} // namespace

TEST(StyleSet, NewSetHoldsNothingAndReadsTheDefaults) {
    StyleSet s;
    EXPECT_FALSE(s.HasStyle(StyleKey::TextFont));
    EXPECT_TRUE(s.Keys().isEmpty());
    // The top byte counts transparency, so the default fill is fully transparent while the default
    // line colour, 0, is opaque black.
    EXPECT_EQ(s.FillColor(), Colour{0xFF000000u});
    EXPECT_EQ(s.LineColor(), Colour{0});
    EXPECT_EQ(s.LineWidth(), 1.0);
    EXPECT_FALSE(s.TextBold());
    EXPECT_EQ(s.TextColor(), Colour{0});
    EXPECT_EQ(s.TextFont(), QStringLiteral("Arial"));
    EXPECT_FALSE(s.TextItalic());
    EXPECT_EQ(s.TextSize(), 13.0);
    EXPECT_FALSE(s.TextUnderline());
    EXPECT_THROW(s.TextAlign(), KeyNotFoundException);
    // The untyped read knows nothing of the typed defaults: TextSize() answers 13 on this same
    // set, yet Value throws for that name.
    EXPECT_THROW(s.Value(QStringLiteral("TextSize")), KeyNotFoundException);
}

TEST(StyleSet, TypedSettersStoreUnderTheirKeys) {
    StyleSet s;
    s.TextSize(10);
    EXPECT_TRUE(s.HasKey(QStringLiteral("TextSize")));
    // The integer 10 given to the typed setter is stored as a double, so the entry's kind does not
    // depend on how the caller wrote the number.
    const Variant v = s.Lookup(QStringLiteral("TextSize"), 0);
    EXPECT_EQ(v.kind(), Variant::Kind::Double);
    EXPECT_EQ(v.real(), 10.0);
    s.FillColor(Colour{0x00FF0000u});
    EXPECT_EQ(s.Value(QStringLiteral("FillColor")).kind(), Variant::Kind::Colour);
    s.TextFont(QStringLiteral("Courier New"));
    s.TextBold(true);
    // The names come back in the order in which they were written, not sorted.
    EXPECT_EQ(s.Keys(), (QStringList{"TextSize", "FillColor", "TextFont", "TextBold"}));
    // Names match exactly.
    EXPECT_FALSE(s.HasKey(QStringLiteral("textsize")));
}

TEST(StyleSet, TextAlignReadsStoredTextsAndIgnoresNumbersOutOfRange) {
    struct Case {
        const char* stored;
        TextAlignment read;
    };
    // Matching ignores case, and text that names no alignment, the empty text included, reads as
    // Default instead of throwing.
    const Case cases[] = {{"right", TextAlignment::Right},     {"RIGHT", TextAlignment::Right},
                          {"Center", TextAlignment::Center},   {"left", TextAlignment::Left},
                          {"default", TextAlignment::Default}, {"justify", TextAlignment::Default},
                          {"", TextAlignment::Default}};
    for (const Case& c : cases) {
        StyleSet s;
        s.Value(StyleKey::TextAlign, c.stored);
        EXPECT_EQ(s.TextAlign(), c.read) << c.stored;
    }
    StyleSet s;
    s.TextAlign(TextAlignment::Left);
    // Neither 7 nor -1 is an alignment, so both calls must leave the earlier entry as it was. The
    // setter stores lower-case text, not a number, hence "left" below.
    s.TextAlign(7);
    s.TextAlign(-1);
    EXPECT_EQ(s.Value(StyleKey::TextAlign).text(), QStringLiteral("left"));
    s.TextAlign(TextAlignment::Center);
    EXPECT_EQ(s.Value(StyleKey::TextAlign).text(), QStringLiteral("center"));
}

TEST(StyleSet, WritingNormalisesAndRefusesObjects) {
    StyleSet s;
    s.Value(QStringLiteral("i"), 42);
    EXPECT_EQ(s.Value(QStringLiteral("i")).kind(), Variant::Kind::Integer);
    s.Value(QStringLiteral("f"), 1.5f);
    EXPECT_EQ(s.Value(QStringLiteral("f")).kind(), Variant::Kind::Double);
    s.Value(QStringLiteral("o"), 1);
    // A refused write must not disturb what is there: the name still holds 1 afterwards. Under a
    // new name, as below, it must not leave an entry behind either.
    EXPECT_THROW(s.Value(QStringLiteral("o"), Variant::fromObject(std::make_shared<StylePlaceholder>())),
                 TypeMismatchException);
    EXPECT_EQ(s.Value(QStringLiteral("o")), Variant(1));
    EXPECT_THROW(s.Value(QStringLiteral("new"), Variant::fromObject(std::make_shared<StyleSet>())),
                 TypeMismatchException);
    EXPECT_FALSE(s.HasKey(QStringLiteral("new")));
}

TEST(StyleSet, CastValueAcceptsScalarsOnly) {
    const Variant scalars[] = {Variant(),    Variant(7),    Variant(2.5),
                               Variant("x"), Variant(true), Variant(Colour{5})};
    for (const Variant& v : scalars) {
        // 99 marks an untouched result: success overwrites it, even with null, and a refused
        // object leaves it standing.
        Variant out = 99;
        EXPECT_TRUE(CastValue(v, out));
        EXPECT_EQ(out, v);
    }
    Variant out = 99;
    EXPECT_FALSE(CastValue(Variant::fromObject(std::make_shared<StylePlaceholder>()), out));
    EXPECT_EQ(out, Variant(99));
}

TEST(StyleSet, RemoveAndCloneAreIndependent) {
    StyleSet s;
    s.LineWidth(2);
    s.TextFont(QStringLiteral("Arial"));
    s.Remove(QStringLiteral("absent"));
    // The copy gets entries of its own, so a later write or removal in one set does not show in
    // the other.
    const StyleSetPtr copy = s.Clone();
    EXPECT_EQ(copy->Keys(), s.Keys());
    copy->LineWidth(5);
    EXPECT_EQ(s.LineWidth(), 2.0);
    s.Remove(QStringLiteral("TextFont"));
    EXPECT_TRUE(copy->HasKey(QStringLiteral("TextFont")));
    EXPECT_FALSE(s.HasKey(QStringLiteral("TextFont")));
}

TEST(StyleSet, ValuesOfAnotherKindConvertOrGiveTheDefault) {
    struct Case {
        Variant stored;
        double size;
        bool bold;
    };
    // Each value is stored under both names, so a row shows two conversions at once: "abc" gives
    // no size and falls back to 13, but still counts as bold.
    const Case cases[] = {
        {Variant("12"), 12, true},      // text that is a number
        {Variant("abc"), 13, true},     // text that is not: the default size
        {Variant(9), 9, true},          // an integer
        {Variant(), 13, false},         // null: the defaults
        {Variant(Colour{20}), 20, true} // a colour's number
    };
    for (const Case& c : cases) {
        StyleSet s;
        s.Value(StyleKey::TextSize, c.stored);
        s.Value(StyleKey::TextBold, c.stored);
        EXPECT_EQ(s.TextSize(), c.size);
        EXPECT_EQ(s.TextBold(), c.bold);
    }
    StyleSet s;
    s.Value(StyleKey::FillColor, "not a colour");
    EXPECT_EQ(s.FillColor(), Colour{0xFF000000u});
    // A plain integer is taken as the colour's number, whereas text that is no colour gave the
    // default fill above.
    s.Value(StyleKey::FillColor, 255);
    EXPECT_EQ(s.FillColor(), Colour{255});
    s.Value(StyleKey::TextFont, 12);
    EXPECT_EQ(s.TextFont(), QStringLiteral("12"));
}

// Gives three levels to search. The document and group sets start empty and go into a stack built
// by each test; the item's own set is passed separately.
class Cascade : public ::testing::Test {
protected:
    StyleSetPtr document = std::make_shared<StyleSet>();
    StyleSetPtr group = std::make_shared<StyleSet>();
    StyleSet own;
    Variant resolveFont(const std::vector<StyleSetPtr>* stack) {
        return ResolveStyle(&own, StyleKey::TextFont, "Default", stack);
    }
};

TEST_F(Cascade, InnermostSetWinsAndTheOwnSetAlways) {
    document->TextFont(QStringLiteral("Times New Roman"));
    group->TextFont(QStringLiteral("Courier New"));
    // The search runs from the back of the list, so the group answers before the document. Taking
    // the group off with pop_back lets the document's font through.
    std::vector<StyleSetPtr> stack{document, group};
    EXPECT_EQ(resolveFont(&stack), Variant("Courier New"));
    stack.pop_back();
    EXPECT_EQ(resolveFont(&stack), Variant("Times New Roman"));
    own.TextFont(QStringLiteral("Arial"));
    stack.push_back(group);
    EXPECT_EQ(resolveFont(&stack), Variant("Arial"));
}

TEST_F(Cascade, DefaultWhenNoSetHoldsTheNameOrNoStack) {
    std::vector<StyleSetPtr> stack{document, group};
    EXPECT_EQ(resolveFont(&stack), Variant("Default"));
    EXPECT_EQ(resolveFont(nullptr), Variant("Default"));
    const std::vector<StyleSetPtr> empty;
    // With no own set and nothing to search, the default comes back with its kind kept, here the
    // integer 3.
    EXPECT_EQ(ResolveStyle(nullptr, StyleKey::TextFont, 3, &empty), Variant(3));
    EXPECT_EQ(ResolveStyle(nullptr, StyleKey::TextFont, 3, nullptr), Variant(3));
}

TEST_F(Cascade, StoredNullStopsTheSearch) {
    document->TextFont(QStringLiteral("Times New Roman"));
    // A stored null is still an entry, so the search ends at the group and reaches neither the
    // document's font nor "Default".
    group->Value(StyleKey::TextFont, Variant());
    EXPECT_TRUE(group->HasKey(StyleKey::TextFont));
    const std::vector<StyleSetPtr> stack{document, group};
    EXPECT_TRUE(resolveFont(&stack).isNull());
}
