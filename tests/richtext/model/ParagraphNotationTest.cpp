/*
 * Tests the notation helper itself, since other tests trust it for both their input and their
 * expected results. Reading and printing are checked against each other, then reading alone
 * against the fields of the runs, so that an error made alike in both directions would still show.
 */
#include "ModelFixture.h"

#include "ParagraphNotation.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"

#include <stdexcept>

namespace {

class ParagraphNotationTest : public ModelFixture {};

TEST_F(ParagraphNotationTest, readsAndPrintsBackTheSameItems) {
    for (const char* notation :
         {"[He][TAB][|b][llo]", "[]", "[a\\]b\\|c\\\\|biu][PIC][MARK][x|s^mk][y|_]", ""}) {
        const QString text = QString::fromLatin1(notation);
        EXPECT_EQ(ParagraphNotation::print(ParagraphNotation::read(control, text)), text) << notation;
    }
}

TEST_F(ParagraphNotationTest, itemsCarryTheirFormats) {
    const auto items = ParagraphNotation::read(control, QStringLiteral("[He|b][TAB][l\\]o|^]"));
    ASSERT_EQ(items.size(), 3u);
    const auto* bold = dynamic_cast<RXStyleRun*>(items[0].get());
    ASSERT_NE(bold, nullptr);
    EXPECT_TRUE(bold->bold);
    EXPECT_EQ(bold->text, QStringLiteral("He"));
    EXPECT_NE(dynamic_cast<RXTab*>(items[1].get()), nullptr);
    const auto* sup = dynamic_cast<RXStyleRun*>(items[2].get());
    EXPECT_EQ(sup->text, QStringLiteral("l]o"));
    EXPECT_EQ(sup->scriptLevel, 1);
    const auto paragraph =
        paragraphWith(0, ParagraphNotation::read(control, QStringLiteral("[ab][TAB][cd]")));
    EXPECT_EQ(ParagraphNotation::print(*paragraph), QStringLiteral("[ab][TAB][cd]"));
    // Two characters, one for the tab and two more.
    EXPECT_EQ(paragraph->getLength(), 5);
}

TEST_F(ParagraphNotationTest, malformedNotationsAreRefused) {
    // In turn: no opening bracket, no closing bracket, an unknown mark.
    for (const char* bad : {"x", "[open", "[a|z]"})
        EXPECT_THROW(ParagraphNotation::read(control, QString::fromLatin1(bad)), std::invalid_argument)
            << bad;
}

} // namespace
