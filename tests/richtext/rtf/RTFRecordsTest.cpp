// The reader's state records and its per-group character attributes.
#include "richtext/rtf/RTFDocumentAttributes.h"
#include "richtext/rtf/RTFParagraphAttributes.h"
#include "richtext/rtf/RTFStyleAttributes.h"

#include "OpenRTFReader.h"
#include "core/RuntimeException.h"

#include <gtest/gtest.h>

namespace {

TEST(RTFFontRecord, CharacterSetCloneAndReset) {
    RTFFont font;
    // -1 stands for "no character set". 0 is a real one, as the next lines check, so a test for a
    // non-zero value would be wrong.
    EXPECT_FALSE(font.hasCharSet());
    font.characterSet = 0;
    font.font = "Arial";
    EXPECT_TRUE(font.hasCharSet());
    const auto copy = font.clone();
    copy->font = "Other";
    EXPECT_EQ(font.font, "Arial");
    EXPECT_EQ(copy->characterSet, 0);
    font.reset();
    EXPECT_TRUE(font.font.isEmpty());
    EXPECT_EQ(font.characterSet, -1);
}

TEST(ParagraphAttributesRecord, StartAndResetDiffer) {
    RTFParagraphAttributes paragraph;
    EXPECT_EQ(paragraph.alignment, 0);
    EXPECT_EQ(paragraph.backgroundColor, RTFUtilities::kWhite);
    // Each field gets a value that differs from a new record's, so that the effect of the reset
    // can be seen.
    paragraph.tabStops = {720};
    paragraph.pageBreak = true;
    paragraph.leftMargin = 5;
    paragraph.reset();
    // The one field checked here where a reset record and a new one differ: 0 at the start, 4
    // after reset().
    EXPECT_EQ(paragraph.alignment, 4);
    EXPECT_EQ(paragraph.backgroundColor, RTFUtilities::kWhite);
    EXPECT_TRUE(paragraph.tabStops.isEmpty());
    EXPECT_FALSE(paragraph.pageBreak);
    EXPECT_EQ(paragraph.leftMargin, 0.0);
}

TEST(DocumentAttributesRecord, LetterWithInchMargins) {
    const RTFDocumentAttributes page;
    EXPECT_EQ(page.pageWidth, 12240);
    EXPECT_EQ(page.pageHeight, 15840);
    EXPECT_EQ(page.leftMargin + page.rightMargin + page.topMargin + page.bottomMargin, 4 * 1440);
}

TEST(StyleAttributes, NewObject) {
    const RTFStyleAttributes attributes;
    EXPECT_TRUE(attributes.font->font.isEmpty());
    EXPECT_EQ(attributes.font->characterSet, -1);
    EXPECT_EQ(attributes.unicodeSkipCount, 1);
    EXPECT_EQ(attributes.fontSize, 0);
    // Black on a new object but white after reset(), so the two states are not interchangeable.
    EXPECT_EQ(attributes.backgroundColor, RTFUtilities::kBlack);
}

TEST(StyleAttributes, CopyHasItsOwnFontAndEveryField) {
    RTFStyleAttributes source;
    source.bold = true;
    source.scriptLevel = 1;
    source.unicodeSkipCount = 3;
    source.hyperlink = "u";
    source.font->font = "Arial";
    // The copy gets a font record of its own. Were the pointer shared, renaming the copy's font
    // below would rename the source's too.
    RTFStyleAttributes copy(&source);
    EXPECT_TRUE(copy.bold);
    EXPECT_EQ(copy.scriptLevel, 1);
    EXPECT_EQ(copy.unicodeSkipCount, 3);
    EXPECT_EQ(copy.hyperlink, "u");
    copy.font->font = "Other";
    EXPECT_EQ(source.font->font, "Arial");
    EXPECT_THROW(copy.setStyle(nullptr), NilObjectException);
}

TEST(StyleAttributes, ResetKeepsTheSkipCount) {
    RTFStyleAttributes attributes;
    attributes.bold = attributes.italic = attributes.underline = attributes.strikeThrough = true;
    attributes.scriptLevel = -1;
    attributes.useBackgroundColor = attributes.useForegroundColor = true;
    attributes.hyperlink = "u";
    attributes.unicodeSkipCount = 2;
    attributes.font->font = "Arial";
    attributes.reset();
    EXPECT_FALSE(attributes.bold || attributes.italic || attributes.underline || attributes.strikeThrough);
    EXPECT_FALSE(attributes.useBackgroundColor || attributes.useForegroundColor);
    EXPECT_EQ(attributes.scriptLevel, 0);
    EXPECT_TRUE(attributes.hyperlink.isEmpty());
    // The skip count is a rule for reading fallback characters and not part of the look of the
    // text, so clearing the formatting leaves it at 2.
    EXPECT_EQ(attributes.unicodeSkipCount, 2);
    EXPECT_EQ(attributes.backgroundColor, RTFUtilities::kWhite);
    EXPECT_TRUE(attributes.font->font.isEmpty());
}

TEST(AttributeStack, SuperscriptStaysInNestedGroupsAndPlainClearsIt) {
    OpenRTFReader reader;
    QList<qint64> levels;
    reader.TextSegment = [&](const QByteArray&) {
        levels.append(reader.getCurrentStyle().scriptLevel);
    };
    reader.parse("{\\rtf1 \\super x{\\b y{\\plain z}}w}");
    // x is raised by \super, y inherits that from the enclosing group, \plain clears it for z, and
    // w has it back because the clearing ended with z's group.
    EXPECT_EQ(levels, (QList<qint64>{1, 1, 0, 1}));
}

} // namespace
