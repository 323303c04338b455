/*
 * Checks the style objects of the rich text model: character styles, paragraph styles, which build
 * on them, and tab stops. A style keeps a flag beside each attribute that tells whether it was
 * set, so a value such as false, 0 or -1 can be a deliberate choice or merely the initial state.
 * The tests therefore read value and flag together, after construction, after each setter and
 * after cloning. They also hold that styles and tab stops cannot be made without a control.
 */
#include "core/RuntimeException.h"
#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXParagraphStyle.h"
#include "richtext/model/RXTabStop.h"
#include "support/FakeRichTextControl.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The colour that the setters without an argument leave behind; a new style reads 0 instead.
constexpr quint32 kWhite = 0xFFFFFF;

// Works for paragraph styles too, as they are passed by their base, and so also shows that
// paragraph setters leave the character flags alone.
void expectNoCharacterAttributeDefined(const RXCharacterStyle& style) {
    // Starts as true because isMarkDefined also writes to its argument: the check for false below
    // passes only if the call sets it even when no mark is defined.
    bool markOn = true;
    EXPECT_FALSE(style.isBackgroundColorDefined());
    EXPECT_FALSE(style.isBoldDefined());
    EXPECT_FALSE(style.isFontNameDefined());
    EXPECT_FALSE(style.isFontSizeDefined());
    EXPECT_FALSE(style.isItalicDefined());
    EXPECT_FALSE(style.isMarkDefined(markOn));
    EXPECT_FALSE(markOn);
    EXPECT_FALSE(style.isScriptLevelDefined());
    EXPECT_FALSE(style.isStrikeThroughDefined());
    EXPECT_FALSE(style.isTextColorDefined());
    EXPECT_FALSE(style.isUnderlineDefined());
}

TEST(RXCharacterStyle, ANamedStyleHasANewIdAndDefinesNothing) {
    FakeRichTextControl control;
    RXCharacterStyle first(&control, QStringLiteral("Emphasis"));
    RXCharacterStyle second(&control, QStringLiteral("Emphasis"));

    EXPECT_EQ(first.getStyleName(), QStringLiteral("Emphasis"));
    EXPECT_GT(first.getId(), 0);
    // Two styles of the same name remain different styles; the id tells them apart, not the name.
    EXPECT_NE(first.getId(), second.getId());
    EXPECT_EQ(first.parentControl, &control);
    expectNoCharacterAttributeDefined(first);
    // The getters of undefined attributes give zero, false or an empty name. As 0 is also a valid
    // colour, a reader has to ask the flag before using the value.
    EXPECT_EQ(first.getBackgroundColor(), 0u);
    EXPECT_EQ(first.getTextColor(), 0u);
    EXPECT_EQ(first.getMarkColor(), 0u);
    EXPECT_EQ(first.getFontSize(), 0);
    EXPECT_EQ(first.getScriptLevel(), 0);
    EXPECT_TRUE(first.getFontName().isEmpty());
    EXPECT_FALSE(first.getBold() || first.getItalic() || first.getUnderline() || first.getStrikeThrough());
}

// One row of the setter table: set makes a single change, valueStored reads it back and defined
// asks for the matching flag. The functions take the style as an argument, so each row can be
// applied to a fresh one.
struct SetterCase {
    const char* name;
    std::function<void(RXCharacterStyle&)> set;
    std::function<bool(const RXCharacterStyle&)> valueStored;
    std::function<bool(const RXCharacterStyle&)> defined;
};

TEST(RXCharacterStyle, EachSetterStoresItsValueAndDefinesOnlyItsAttribute) {
    // The "bold off" row matters most for its flag: false is also the initial value, so only the
    // flag shows that the setter ran. The rows for size and script level use negative numbers,
    // which are stored unchecked.
    const SetterCase cases[] = {
        {"bold", [](auto& s) { s.setBold(true); }, [](const auto& s) { return s.getBold(); },
         [](const auto& s) {
             return s.isBoldDefined();
         }},
        {"bold off", [](auto& s) { s.setBold(false); }, [](const auto& s) { return !s.getBold(); },
         [](const auto& s) {
             return s.isBoldDefined();
         }},
        {"italic", [](auto& s) { s.setItalic(true); }, [](const auto& s) { return s.getItalic(); },
         [](const auto& s) {
             return s.isItalicDefined();
         }},
        {"underline", [](auto& s) { s.setUnderline(true); }, [](const auto& s) { return s.getUnderline(); },
         [](const auto& s) {
             return s.isUnderlineDefined();
         }},
        {"strike", [](auto& s) { s.setStrikeThrough(true); },
         [](const auto& s) { return s.getStrikeThrough(); },
         [](const auto& s) {
             return s.isStrikeThroughDefined();
         }},
        {"font", [](auto& s) { s.setFontName(QStringLiteral("Courier New")); },
         [](const auto& s) { return s.getFontName() == QStringLiteral("Courier New"); },
         [](const auto& s) {
             return s.isFontNameDefined();
         }},
        {"size", [](auto& s) { s.setFontSize(-5); }, [](const auto& s) { return s.getFontSize() == -5; },
         [](const auto& s) {
             return s.isFontSizeDefined();
         }},
        {"script", [](auto& s) { s.setScriptLevel(-1); },
         [](const auto& s) { return s.getScriptLevel() == -1; },
         [](const auto& s) {
             return s.isScriptLevelDefined();
         }},
        {"text colour", [](auto& s) { s.setTextColor(0x0000FF); },
         [](const auto& s) { return s.getTextColor() == 0x0000FFu; },
         [](const auto& s) {
             return s.isTextColorDefined();
         }},
        {"background", [](auto& s) { s.setBackgroundColor(0x112233); },
         [](const auto& s) { return s.getBackgroundColor() == 0x112233u; },
         [](const auto& s) {
             return s.isBackgroundColorDefined();
         }},
        {"mark", [](auto& s) { s.setMarkColor(0x00FF00); },
         [](const auto& s) {
             // Setting a mark colour must also switch the mark on. That state comes back through
             // the argument, so the call is made for it and its result is left unused here.
             bool on = false;
             s.isMarkDefined(on);
             return on && s.getMarkColor() == 0x00FF00u;
         },
         [](const auto& s) {
             bool on = false;
             return s.isMarkDefined(on);
         }},
    };
    FakeRichTextControl control;
    for (const SetterCase& c : cases) {
        // A new style for each row, so that flags set by earlier rows cannot add to the count.
        RXCharacterStyle style(&control, QStringLiteral("s"));
        c.set(style);
        EXPECT_TRUE(c.valueStored(style)) << c.name;
        EXPECT_TRUE(c.defined(style)) << c.name;
        // Only the one flag: count the defined ones.
        bool on = false;
        // Adds up all ten character flags. Together with the check of the row's own flag, a sum of
        // 1 proves that no other attribute became defined.
        const int definedCount = int(style.isBackgroundColorDefined()) + int(style.isBoldDefined()) +
                                 int(style.isFontNameDefined()) + int(style.isFontSizeDefined()) +
                                 int(style.isItalicDefined()) + int(style.isMarkDefined(on)) +
                                 int(style.isScriptLevelDefined()) + int(style.isStrikeThroughDefined()) +
                                 int(style.isTextColorDefined()) + int(style.isUnderlineDefined());
        EXPECT_EQ(definedCount, 1) << c.name;
    }
}

// The two setters look alike but end differently. The background becomes undefined again, as if
// never set, while the mark stays defined with the value off. A mark thus has three states:
// undefined, defined as off and defined as on.
TEST(RXCharacterStyle, ArgumentlessSettersRemoveTheBackgroundButDefineTheMarkAsOff) {
    FakeRichTextControl control;
    RXCharacterStyle style(&control, QStringLiteral("s"));
    // Both colours are set first, so that the calls below have a flag to remove and a mark to
    // switch off.
    style.setBackgroundColor(0x123456);
    style.setMarkColor(0x654321);

    style.setBackgroundColor();
    style.setMarkColor();

    EXPECT_FALSE(style.isBackgroundColorDefined());
    // The value behind an undefined background is white here but 0 in a new style, so it cannot
    // serve as a test for undefined.
    EXPECT_EQ(style.getBackgroundColor(), kWhite);
    // Starts as true so that the off state has to be written by the call.
    bool markOn = true;
    EXPECT_TRUE(style.isMarkDefined(markOn));
    EXPECT_FALSE(markOn);
    EXPECT_EQ(style.getMarkColor(), kWhite);
}

// The id is not an attribute: giving one must not make the style look as if it set any formatting.
TEST(RXCharacterStyle, SetIdChangesNoFlag) {
    FakeRichTextControl control;
    RXCharacterStyle style(&control, QStringLiteral("s"));
    style.setId(42);
    EXPECT_EQ(style.getId(), 42);
    expectNoCharacterAttributeDefined(style);
}

TEST(RXCharacterStyle, ACloneCarriesEveryAttributeUnderANewId) {
    FakeRichTextControl control;
    RXCharacterStyle style(&control, QStringLiteral("Quote"));
    // A known id, so that the copy's id can be seen to differ from it.
    style.setId(5);
    style.setBold(true);
    // Off but defined. A clone that carried over only the attributes switched on would lose this
    // one.
    style.setItalic(false);
    style.setFontName(QStringLiteral("Times New Roman"));
    style.setFontSize(14);
    style.setTextColor(0x800000);
    style.setMarkColor(0x00FFFF);
    style.setScriptLevel(1);
    style.setUnderline(true);

    const std::shared_ptr<RXCharacterStyle> copy = style.clone();

    EXPECT_NE(copy->getId(), 5);
    EXPECT_EQ(copy->getStyleName(), QStringLiteral("Quote"));
    EXPECT_EQ(copy->parentControl, &control);
    EXPECT_TRUE(copy->getBold() && copy->isBoldDefined());
    EXPECT_TRUE(!copy->getItalic() && copy->isItalicDefined());
    EXPECT_EQ(copy->getFontName(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(copy->getFontSize(), 14);
    EXPECT_EQ(copy->getTextColor(), 0x800000u);
    bool markOn = false;
    EXPECT_TRUE(copy->isMarkDefined(markOn));
    EXPECT_TRUE(markOn);
    EXPECT_EQ(copy->getMarkColor(), 0x00FFFFu);
    EXPECT_EQ(copy->getScriptLevel(), 1);
    EXPECT_TRUE(copy->getUnderline());
    // Background and strikethrough were not set above; a clone made by calling each setter with
    // the current value would wrongly define them.
    EXPECT_FALSE(copy->isBackgroundColorDefined());
    EXPECT_FALSE(copy->isStrikeThroughDefined());

    // The copy shares no state with its source: a change to one must not reach the other.
    copy->setBold(false);
    EXPECT_TRUE(style.getBold());
}

// Cloning a paragraph style keeps the character part and the name but drops the paragraph part,
// here the alignment. The result is a plain RXCharacterStyle, so the cast back gives null, and
// code that needs a full paragraph style cannot get it from clone.
TEST(RXCharacterStyle, AParagraphStyleClonesIntoACharacterStyle) {
    FakeRichTextControl control;
    RXParagraphStyle style(&control, QStringLiteral("Body"));
    style.setAlignment(2);
    style.setFontSize(11);
    const std::shared_ptr<RXCharacterStyle> copy = style.clone();
    EXPECT_EQ(std::dynamic_pointer_cast<RXParagraphStyle>(copy), nullptr);
    EXPECT_EQ(copy->getFontSize(), 11);
    EXPECT_EQ(copy->getStyleName(), QStringLiteral("Body"));
}

// The constructors themselves throw, so no style or tab stop comes into being without a control,
// and the mistake shows where the object is made and not at a later use.
TEST(RXCharacterStyle, AMissingControlIsANilObject) {
    EXPECT_THROW(RXCharacterStyle(nullptr, QStringLiteral("s")), NilObjectException);
    EXPECT_THROW(RXParagraphStyle(nullptr, QStringLiteral("s")), NilObjectException);
    EXPECT_THROW(RXTabStop(nullptr, 1, 0.5, true), NilObjectException);
}

TEST(RXParagraphStyle, ANamedStyleHasNoAlignmentSingleSpacingAndNothingDefined) {
    FakeRichTextControl control;
    RXParagraphStyle style(&control, QStringLiteral("Body"));
    // -1 means that no alignment was chosen. Line spacing is the other value that does not start
    // at 0: it starts at 1.0, single spacing.
    EXPECT_EQ(style.getAlignment(), -1);
    EXPECT_EQ(style.getLineSpacing(), 1.0);
    EXPECT_EQ(style.getAfterSpace(), 0.0);
    EXPECT_EQ(style.getBeforeSpace(), 0.0);
    EXPECT_EQ(style.getFirstIndent(), 0.0);
    EXPECT_EQ(style.getLeftMargin(), 0.0);
    EXPECT_EQ(style.getRightMargin(), 0.0);
    EXPECT_FALSE(style.isAfterSpaceDefined() || style.isAlignmentDefined() || style.isBeforeSpaceDefined() ||
                 style.isFirstIndentDefined() || style.isLeftMarginDefined() ||
                 style.isLineSpacingDefined() || style.isRightMarginDefined());
    // The character attributes a paragraph style inherits start undefined as well.
    expectNoCharacterAttributeDefined(style);
}

TEST(RXParagraphStyle, SettersStoreUncheckedValuesAndDefineThem) {
    FakeRichTextControl control;
    RXParagraphStyle style(&control, QStringLiteral("Body"));
    // The same number as the initial one, so the value alone proves nothing; the flag checked
    // below is what changes.
    style.setAlignment(-1);
    style.setAfterSpace(0.25);
    style.setBeforeSpace(-1.5);
    style.setFirstIndent(0.5);
    style.setLeftMargin(-0.25);
    // Zero spacing is stored as given and not replaced by the initial 1.0. Negative margins and
    // spaces are kept in the same way, so code that lays out text cannot rely on the style for
    // sensible ranges.
    style.setLineSpacing(0);
    style.setRightMargin(99);

    EXPECT_EQ(style.getAlignment(), -1);
    EXPECT_TRUE(style.isAlignmentDefined());
    // Exact comparison of doubles is fine here: the numbers used have exact binary forms and are
    // stored without arithmetic.
    EXPECT_EQ(style.getAfterSpace(), 0.25);
    EXPECT_EQ(style.getBeforeSpace(), -1.5);
    EXPECT_EQ(style.getFirstIndent(), 0.5);
    EXPECT_EQ(style.getLeftMargin(), -0.25);
    EXPECT_EQ(style.getLineSpacing(), 0.0);
    EXPECT_EQ(style.getRightMargin(), 99.0);
    EXPECT_TRUE(style.isAfterSpaceDefined() && style.isBeforeSpaceDefined() && style.isFirstIndentDefined() &&
                style.isLeftMarginDefined() && style.isLineSpacingDefined() && style.isRightMarginDefined());
    // The two groups of flags are separate: after all seven paragraph setters no character
    // attribute is defined.
    expectNoCharacterAttributeDefined(style);
}

// A tab stop has no flags; type, position and the default mark are given to the constructor. The
// two stops differ in all three, so a constant returned by a getter would be noticed.
TEST(RXTabStop, AStopKeepsWhatItWasMadeWithAndSoDoesItsClone) {
    FakeRichTextControl control;
    const RXTabStop stop(&control, 4, 1.25, false);
    EXPECT_EQ(stop.getTabType(), 4);
    EXPECT_EQ(stop.getTabStop(), 1.25);
    EXPECT_FALSE(stop.isDefault());

    const RXTabStop defaultStop(&control, 1, 0.5, true);
    // Cloning works on a const stop and gives a new object with the same control, which keeps the
    // default mark too.
    const std::shared_ptr<RXTabStop> copy = defaultStop.clone();
    EXPECT_NE(copy.get(), &defaultStop);
    EXPECT_EQ(copy->parentControl, &control);
    EXPECT_EQ(copy->getTabType(), 1);
    EXPECT_EQ(copy->getTabStop(), 0.5);
    EXPECT_TRUE(copy->isDefault());
}

} // namespace
