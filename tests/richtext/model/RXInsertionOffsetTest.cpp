/*
 * Checks how a position is constructed, cloned, cleared and compared, using the stored numbers
 * alone and adding no paragraphs. The tests reach the unset state through clear(), since neither
 * the constructor nor clone() yields it. That state matters most in comparison, where it breaks
 * the usual ordering.
 */
#include "DocumentFixture.h"

#include "richtext/model/RXInsertionOffset.h"

namespace {

using RXInsertionOffsetTest = DocumentFixture;

struct Place {
    qint64 paragraph;
    qint64 offset;
    bool bias;
};

void expectPlace(const RXInsertionOffset& position, Place expected, const char* what) {
    EXPECT_EQ(position.paragraph, expected.paragraph) << what;
    EXPECT_EQ(position.offset, expected.offset) << what;
    EXPECT_EQ(position.bias, expected.bias) << what;
}

// Negative numbers are raised to 0 but the given bias is kept, so (-1, -1, false) becomes (0, 0,
// false). Large numbers stay until something like set fits them to the text.
TEST_F(RXInsertionOffsetTest, ConstructorsStartAtTheBeginningAndNeverUnset) {
    expectPlace(RXInsertionOffset(document.get()), {0, 0, true}, "document only");
    expectPlace(RXInsertionOffset(document.get(), -1, -1, false), {0, 0, false}, "negative numbers");
    expectPlace(RXInsertionOffset(document.get(), 7, 99, true), {7, 99, true}, "not clamped");
}

TEST_F(RXInsertionOffsetTest, AClonesIsAnIndependentCopyAndAnUnsetOneClonesToTheStart) {
    RXInsertionOffset position(document.get(), 2, 3, true);
    RXInsertionOffset copy = position.clone();
    copy.offset = 9;
    EXPECT_EQ(position.offset, 3);
    EXPECT_EQ(copy.getDocument(), document.get());

    position.clear();
    EXPECT_FALSE(position.isSet());
    expectPlace(position, {-1, -1, false}, "cleared");
    // Cloning raises -1 to 0 as the constructor does and keeps the cleared bias, so the copy of an
    // unset position is set and differs from its source.
    const RXInsertionOffset fromUnset = position.clone();
    EXPECT_TRUE(fromUnset.isSet());
    expectPlace(fromUnset, {0, 0, false}, "clone of unset");
}

TEST_F(RXInsertionOffsetTest, ComparisonOrdersByParagraphThenOffsetAndIgnoresTheBias) {
    const RXInsertionOffset a(document.get(), 1, 4, true);
    const RXInsertionOffset b(document.get(), 1, 4, false);
    const RXInsertionOffset later(document.get(), 1, 5, true);
    const RXInsertionOffset nextParagraph(document.get(), 2, 0, true);
    RXInsertionOffset unset(document.get());
    unset.clear();

    EXPECT_EQ(a.operator_compare(&b), 0);
    EXPECT_EQ(a.operator_compare(&later), -1);
    EXPECT_EQ(later.operator_compare(&a), 1);
    EXPECT_EQ(later.operator_compare(&nextParagraph), -1);
    EXPECT_EQ(nextParagraph.operator_compare(&later), 1);
    // An unset position is below everything and equals nothing, itself included.
    EXPECT_EQ(unset.operator_compare(&unset), -1);
    EXPECT_EQ(unset.operator_compare(&a), -1);
    // The result is -1 whichever side is unset, and for null too, so -1 alone does not prove that
    // this position comes first.
    EXPECT_EQ(a.operator_compare(&unset), -1);
    EXPECT_EQ(a.operator_compare(nullptr), -1);
}

} // namespace
