// Paragraph styles made from an RTF style sheet entry, an XML element and a paragraph, and
// written back to XML and RTF.
#include "core/RuntimeException.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXParagraphStyle.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/XmlElement.h"
#include "richtext/model/XmlElementTree.h"
#include "richtext/rtf/RTFParagraphStyle.h"
#include "richtext/rtf/RTFReader.h"
#include "richtext/rtf/RTFWriter.h"
#include "DocumentFixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace paragraphStyleSources {

constexpr quint32 kWhite = 0xFFFFFF;
constexpr quint32 kYellow = 0xFFFF00;

// Keeps the style records that getRTF hands over, so a test can look at their values and flags
// directly as well as at the text made from them.
class ParagraphStyleWriter : public RTFWriter {
public:
    // Only counted, since the test expects none: a paragraph style must go out as one paragraph
    // record, not as a character style too.
    void addCharacterStyle(std::shared_ptr<RTFCharacterStyle> style) override {
        ++characterStyles;
        RTFWriter::addCharacterStyle(style);
    }
    void addParagraphStyle(std::shared_ptr<RTFParagraphStyle> style) override {
        paragraphStyles.push_back(style);
        RTFWriter::addParagraphStyle(style);
    }
    int characterStyles = 0;
    std::vector<std::shared_ptr<RTFParagraphStyle>> paragraphStyles;
};

// The tests fill this by position, in the order after, alignment, before, first indent, left, line
// spacing, right. A field inserted in the middle would shift the meaning of those literals while
// they could still compile, so paragraphFlagsOf and the literals have to change together.
struct ParagraphFlags {
    bool after, alignment, before, firstIndent, left, lineSpacing, right;
    // Compares field by field, which lets one EXPECT_EQ check all seven flags, including those
    // that should have stayed false.
    bool operator==(const ParagraphFlags&) const = default;
};

ParagraphFlags paragraphFlagsOf(const RXParagraphStyle& style) {
    return {style.isAfterSpaceDefined(),  style.isAlignmentDefined(),   style.isBeforeSpaceDefined(),
            style.isFirstIndentDefined(), style.isLeftMarginDefined(),  style.isLineSpacingDefined(),
            style.isRightMarginDefined()};
}

constexpr ParagraphFlags kNoParagraphFlag{false, false, false, false, false, false, false};

class RXParagraphStyleSources : public DocumentFixture {};

TEST_F(RXParagraphStyleSources, AnRtfEntryKeepsItsParagraphValuesAndFlagsButNotItsBackground) {
    RTFParagraphStyle rtf(QStringLiteral("Title"));
    // The number in the style sheet becomes the id of the model style, so it is set to something
    // other than zero to be recognisable below.
    rtf.setStyleNumber(3);
    rtf.setBold(true);
    rtf.setAlignment(2);
    rtf.setBeforeSpace(0.25);
    rtf.setLeftMargin(0.5);
    rtf.setParagraphBackgroundColor(kYellow);

    const RXParagraphStyle style(&control, rtf);

    EXPECT_EQ(style.getId(), 3);
    EXPECT_EQ(style.getStyleName(), QStringLiteral("Title"));
    EXPECT_TRUE(style.getBold());
    EXPECT_TRUE(style.isBoldDefined());
    // Strike-through was never set on the record and still counts as defined. The character flags
    // checked here are true either way, unlike the paragraph flags, which follow the record.
    EXPECT_TRUE(style.isStrikeThroughDefined());
    EXPECT_EQ(style.getAlignment(), 2);
    EXPECT_DOUBLE_EQ(style.getBeforeSpace(), 0.25);
    EXPECT_DOUBLE_EQ(style.getLeftMargin(), 0.5);
    // The RTF record's own values where it defines nothing: 0 alignment aside, 0 spacing.
    EXPECT_DOUBLE_EQ(style.getLineSpacing(), 0.0);
    // Alignment, space before and left margin were set on the record, so the second, third and
    // fifth flags are true and the other four stay false.
    EXPECT_EQ(paragraphFlagsOf(style), (ParagraphFlags{false, true, true, false, true, false, false}));
    // The yellow background set on the record is dropped altogether: neither its flag nor its
    // value reaches the model style.
    EXPECT_FALSE(style.isBackgroundColorDefined());
    EXPECT_NE(style.getBackgroundColor(), kYellow);
}

TEST_F(RXParagraphStyleSources, AStyleSheetOfFiveThousandPointsGivesOneThousand) {
    RTFReader reader;
    // RTF gives font sizes in half points, so \fs10000 means 5000 points.
    reader.parse("{\\rtf1{\\stylesheet{\\s1\\qc\\b\\fs10000 Huge;}}Text\\par}");
    const auto sheet = reader.getParagraphStyles();
    ASSERT_FALSE(sheet.isEmpty());
    std::shared_ptr<RTFParagraphStyle> huge;
    // Searched by name, because the style sheet may hold entries besides the one written above.
    for (const auto& entry : sheet) {
        if (entry->getStyleName() == QStringLiteral("Huge"))
            huge = entry;
    }
    ASSERT_TRUE(huge);
    // The reader keeps the full 5000, which shows that the limit of 1000 is applied when the model
    // style is made and not during parsing.
    ASSERT_EQ(huge->getFontSize(), 5000);

    const RXParagraphStyle style(&control, *huge);

    EXPECT_EQ(style.getFontSize(), 1000);
    EXPECT_EQ(style.getAlignment(), 2);
    EXPECT_TRUE(style.getBold());

    // The size attribute of an XML element meets the same limit as the RTF entry does.
    XmlElement element(QStringLiteral("RXParagraphStyle"));
    element.setAttribute(QStringLiteral("s"), QStringLiteral("5000"));
    EXPECT_EQ(RXParagraphStyle(&control, element).getFontSize(), 1000);
}

TEST_F(RXParagraphStyleSources, AnElementWithoutParagraphAttributesReadsZeroes) {
    const RXParagraphStyle style(&control, XmlElement(QStringLiteral("RXParagraphStyle")));

    EXPECT_EQ(style.getAlignment(), 0);
    // Zero, not the 1.0 that a style made in code starts with: a missing attribute is read as a
    // number of zero and does not fall back to that starting value.
    EXPECT_DOUBLE_EQ(style.getLineSpacing(), 0.0);
    EXPECT_DOUBLE_EQ(style.getAfterSpace(), 0.0);
    EXPECT_DOUBLE_EQ(style.getBeforeSpace(), 0.0);
    EXPECT_DOUBLE_EQ(style.getFirstIndent(), 0.0);
    EXPECT_DOUBLE_EQ(style.getLeftMargin(), 0.0);
    EXPECT_DOUBLE_EQ(style.getRightMargin(), 0.0);
    EXPECT_EQ(paragraphFlagsOf(style), kNoParagraphFlag);
    // A missing flag is read differently in the two parts: the bold flag counts as defined when
    // its attribute is absent, while the seven paragraph flags count as not defined.
    EXPECT_TRUE(style.isBoldDefined());
    EXPECT_EQ(style.getTextColor(), kWhite);
}

TEST_F(RXParagraphStyleSources, AnElementOfTheOldFormLeavesTheFourUnwrittenFlagsUnset) {
    // This element carries flags for the first indent and both margins (fid, lmd, rmd) but none
    // for space after, alignment, space before or line spacing. The values must still be read,
    // whatever their flags say.
    const RXParagraphStyle style(
        &control, XmlElementTree::read(QStringLiteral(
                      R"(<RXParagraphStyle n="Quote" sid="4" b="false" f="Arial" s="10" as="0.1" a="3" bs="0.2" )"
                      R"(fi="0.3" fid="true" lm="0.4" lmd="false" rm="0.5" rmd="true" ls="1.5"/>)")));

    EXPECT_EQ(style.getStyleName(), QStringLiteral("Quote"));
    EXPECT_DOUBLE_EQ(style.getAfterSpace(), 0.1);
    EXPECT_EQ(style.getAlignment(), 3);
    EXPECT_DOUBLE_EQ(style.getBeforeSpace(), 0.2);
    EXPECT_DOUBLE_EQ(style.getFirstIndent(), 0.3);
    EXPECT_DOUBLE_EQ(style.getLeftMargin(), 0.4);
    EXPECT_DOUBLE_EQ(style.getRightMargin(), 0.5);
    EXPECT_DOUBLE_EQ(style.getLineSpacing(), 1.5);
    // Only fid and rmd are "true" in the element, so only the fourth and seventh flags are set;
    // lmd is present but "false".
    EXPECT_EQ(paragraphFlagsOf(style), (ParagraphFlags{false, false, false, true, false, false, true}));
    EXPECT_TRUE(style.isBoldDefined() && style.isFontNameDefined() && style.isFontSizeDefined());
}

TEST_F(RXParagraphStyleSources, TheElementCarriesTheCharacterPartThenEveryParagraphValueAndFlag) {
    RXParagraphStyle style(&control, QStringLiteral("Centred"));
    style.setAlignment(2);
    style.setLineSpacing(1.15);
    XmlElement element(QStringLiteral("RXParagraphStyle"));

    style.getXML(element);

    QStringList names;
    for (const auto& attribute : element.attributes())
        names << attribute.first;
    // The order matters as well as the names. The paragraph part starts at "as" and has fourteen
    // attributes, seven values and seven flags; asd, ad, bsd and lsd stand at the end, after ls,
    // and not beside their values.
    EXPECT_EQ(names, QStringList({"n",   "sid", "bc", "bcd", "b",  "f",   "s",   "i",   "mc", "mo",
                                  "md",  "sl",  "sld", "st", "tc", "tcd", "u",   "bd",  "fd", "sd",
                                  "id",  "std", "ud", "as",  "a",  "bs",  "fi",  "fid", "lm", "lmd",
                                  "rm",  "rmd", "ls", "asd", "ad", "bsd", "lsd"}));
    EXPECT_EQ(element.attribute(u"a"), QStringLiteral("2"));
    EXPECT_EQ(element.attribute(u"ls"), QStringLiteral("1.15"));
    // Flags are written even when false: alignment was set and gives "true", while the space after
    // was not set and gives "false".
    EXPECT_EQ(element.attribute(u"ad"), QStringLiteral("true"));
    EXPECT_EQ(element.attribute(u"asd"), QStringLiteral("false"));
}

TEST_F(RXParagraphStyleSources, ACentredStyleStaysCentredThroughSavingAndLoading) {
    RXParagraphStyle original(&control, QStringLiteral("Centred"));
    original.setAlignment(2);
    original.setAfterSpace(0.3);
    original.setFirstIndent(0.25);
    XmlElement element(QStringLiteral("RXParagraphStyle"));
    original.getXML(element);

    // Goes through text and back, so the number formatting and the parsing are tested too, not
    // just the attributes in memory.
    const RXParagraphStyle loaded(&control, XmlElementTree::read(XmlElementTree::write(element)));

    EXPECT_EQ(loaded.getAlignment(), 2);
    EXPECT_DOUBLE_EQ(loaded.getAfterSpace(), 0.3);
    EXPECT_DOUBLE_EQ(loaded.getFirstIndent(), 0.25);
    // Line spacing was never set, but its starting value of 1.0 was saved all the same, so it
    // returns as 1.0 with its flag still false.
    EXPECT_DOUBLE_EQ(loaded.getLineSpacing(), 1.0);
    EXPECT_EQ(paragraphFlagsOf(loaded), (ParagraphFlags{true, true, false, true, false, false, false}));
    // Nothing of the character part was set, and nothing comes back set.
    EXPECT_FALSE(loaded.isBoldDefined() || loaded.isFontNameDefined() || loaded.isFontSizeDefined());

    // Applied to a paragraph, the loaded style centres it as the original did.
    document->addParagraphStyle(std::make_shared<RXParagraphStyle>(&control, element));
    auto paragraph = document->addNewParagraph();
    // The document holds a copy built from the element, yet the paragraph asks for the original's
    // id. The id therefore has to survive in the element for the centring to arrive.
    paragraph->setParagraphStyle(original.getId(), false);
    EXPECT_EQ(paragraph->getAlignment(), 2);
}

TEST_F(RXParagraphStyleSources, BadParagraphNumbersReadWithoutFailing) {
    // Text that is not a finite number ("nan", "inf", empty, "x") gives 0, and a flag that is not
    // a known word gives false. Finite numbers that are far too large are held at a limit instead.
    const RXParagraphStyle style(
        &control, XmlElementTree::read(QStringLiteral(
                      R"(<RXParagraphStyle as="nan" a="1e300" bs="inf" fi="" lm="x" rm="-1e300" ls="1e300" ad="nope"/>)")));

    EXPECT_DOUBLE_EQ(style.getAfterSpace(), 0.0);
    // Alignment is a whole number, so 1e300 stops at the largest qint64. Reading does not narrow
    // it to the alignments in use, so code that takes this value must cope with unknown ones.
    EXPECT_EQ(style.getAlignment(), std::numeric_limits<qint64>::max());
    EXPECT_DOUBLE_EQ(style.getBeforeSpace(), 0.0);
    EXPECT_DOUBLE_EQ(style.getFirstIndent(), 0.0);
    EXPECT_DOUBLE_EQ(style.getLeftMargin(), 0.0);
    // Held within what a page can hold.
    EXPECT_DOUBLE_EQ(style.getRightMargin(), 0.0);
    EXPECT_DOUBLE_EQ(style.getLineSpacing(), 100.0);
    EXPECT_FALSE(style.isAlignmentDefined());
}

TEST_F(RXParagraphStyleSources, AParagraphGivesItsSevenValuesUndefinedAndItsBackgroundDefined) {
    auto paragraph = document->addNewParagraph();
    paragraph->setAfterSpace(0.1);
    paragraph->setAlignment(3);
    paragraph->setBeforeSpace(0.2);
    paragraph->setFirstIndent(0.3);
    paragraph->setLeftMargin(0.4);
    paragraph->setLineSpacing(2.0);
    paragraph->setRightMargin(0.5);
    paragraph->setBackgroundColor(kYellow);

    const RXParagraphStyle style(*paragraph);

    // This constructor takes no control, so the style belongs to no control or document and has
    // neither an id nor a name of its own.
    EXPECT_EQ(style.parentControl, nullptr);
    EXPECT_EQ(style.doc, nullptr);
    EXPECT_EQ(style.getId(), 0);
    EXPECT_TRUE(style.getStyleName().isEmpty());
    EXPECT_DOUBLE_EQ(style.getAfterSpace(), 0.1);
    EXPECT_EQ(style.getAlignment(), 3);
    EXPECT_DOUBLE_EQ(style.getBeforeSpace(), 0.2);
    EXPECT_DOUBLE_EQ(style.getFirstIndent(), 0.3);
    EXPECT_DOUBLE_EQ(style.getLeftMargin(), 0.4);
    EXPECT_DOUBLE_EQ(style.getLineSpacing(), 2.0);
    EXPECT_DOUBLE_EQ(style.getRightMargin(), 0.5);
    // The values are copied but not marked as defined, although each was set explicitly on the
    // paragraph. The background is the exception and keeps both value and flag.
    EXPECT_EQ(paragraphFlagsOf(style), kNoParagraphFlag);
    EXPECT_TRUE(style.isBackgroundColorDefined());
    EXPECT_EQ(style.getBackgroundColor(), kYellow);
    EXPECT_FALSE(style.isBoldDefined() || style.isFontNameDefined() || style.isTextColorDefined());
}

TEST_F(RXParagraphStyleSources, ARunGivesTheCharacterPartAndTheValuesOfANewStyle) {
    RXStyleRun run(&control, QStringLiteral("abc"), false, -1);
    run.bold = true;

    const RXParagraphStyle style(&control, run);

    EXPECT_TRUE(style.getBold());
    EXPECT_TRUE(style.isBoldDefined());
    // A new style starts with alignment -1, which differs from the 0 that an element without the
    // attribute gives.
    EXPECT_EQ(style.getAlignment(), -1);
    EXPECT_DOUBLE_EQ(style.getLineSpacing(), 1.0);
    EXPECT_EQ(paragraphFlagsOf(style), kNoParagraphFlag);
}

TEST_F(RXParagraphStyleSources, TheRtfEntryTakesIndentsOnlyWhenDefined) {
    RXParagraphStyle style(&control, QStringLiteral("Body"));
    style.setBold(true);
    style.setRightMargin(0.75);
    // Stored without its flag, as a style made from a paragraph holds it.
    auto fromParagraph = document->addNewParagraph();
    fromParagraph->setFirstIndent(0.5);
    // Holds a first indent of 0.5 with its flag unset, and has no control or document, so getRTF
    // must also work without them.
    const RXParagraphStyle undefinedIndent(*fromParagraph);
    ParagraphStyleWriter writer;

    style.getRTF(writer);

    EXPECT_EQ(writer.characterStyles, 0);
    ASSERT_EQ(writer.paragraphStyles.size(), 1u);
    const RTFParagraphStyle& rtf = *writer.paragraphStyles.front();
    EXPECT_EQ(rtf.getStyleName(), QStringLiteral("Body"));
    EXPECT_TRUE(rtf.getBold());
    // Alignment, the two spacings and line spacing are passed on as defined even though this style
    // never set them. Only the first indent and the margins depend on their flags, which is why
    // just the right margin appears below.
    EXPECT_TRUE(rtf.isAlignmentDefined());
    EXPECT_EQ(rtf.getAlignment(), -1);
    EXPECT_TRUE(rtf.isAfterSpaceDefined() && rtf.isBeforeSpaceDefined() && rtf.isLineSpacingDefined());
    EXPECT_DOUBLE_EQ(rtf.getLineSpacing(), 1.0);
    EXPECT_FALSE(rtf.isFirstIndentDefined());
    EXPECT_FALSE(rtf.isLeftMarginDefined());
    EXPECT_TRUE(rtf.isRightMarginDefined());
    EXPECT_DOUBLE_EQ(rtf.getRightMargin(), 0.75);

    ParagraphStyleWriter second;
    undefinedIndent.getRTF(second);
    ASSERT_EQ(second.paragraphStyles.size(), 1u);
    EXPECT_FALSE(second.paragraphStyles.front()->isFirstIndentDefined());
    // The stored indent of 0.5 must leave no trace in the text either, so the finished bytes are
    // searched for \fi.
    const QByteArray text = second.getRTF();
    EXPECT_FALSE(text.contains("\\fi")) << text.constData();
    // An alignment the style never had is written as left.
    const QByteArray first = writer.getRTF();
    // The trailing space is part of the match, so only the complete control word \ql counts and
    // not a longer word that begins the same way.
    EXPECT_TRUE(first.contains("\\ql ")) << first.constData();
}

TEST_F(RXParagraphStyleSources, TheConstructorsThatTakeAControlNeedOne) {
    const RTFParagraphStyle rtf(QStringLiteral("x"));
    const XmlElement element(QStringLiteral("RXParagraphStyle"));
    // The record and the element are valid, which leaves the null control as the one reason for
    // the exception.
    EXPECT_THROW(RXParagraphStyle(nullptr, rtf), NilObjectException);
    EXPECT_THROW(RXParagraphStyle(nullptr, element), NilObjectException);
}

} // namespace paragraphStyleSources
