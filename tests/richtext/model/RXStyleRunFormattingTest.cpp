/*
 * Checks how formatting gets onto a text run and how runs are compared. Attributes arrive through
 * single changes, through character and paragraph styles, from another run or from the RTF reader,
 * and these routes differ in what they overwrite, clamp or leave alone. The comparison tests then
 * fix which differences separate two runs and which are ignored. Styles are referred to by id, so
 * those a run is to look up are first added to the document.
 */
#include "ModelFixture.h"

#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXParagraphStyle.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"
#include "richtext/rtf/RTFStyleAttributes.h"

#include <functional>

namespace {

class RXStyleRunFormatting : public ModelFixture {
protected:
    std::shared_ptr<RXStyleRun> run(const QString& text = QStringLiteral("text"), qint64 size = 12) {
        auto r = std::make_shared<RXStyleRun>(&control, text, true, -1);
        r->setFontSize(size);
        return r;
    }
    std::shared_ptr<RXCharacterStyle> style(const QString& name) {
        auto s = std::make_shared<RXCharacterStyle>(&control, name);
        document->addCharacterStyle(s);
        return s;
    }
};

// Code 5 is superscript, 6 subscript, 2 italic and 0 plain. A script level shrinks size 12 to 7
// and keeps 12 as the original size; switching from one level to the other works from that
// original, so the text does not shrink twice.
TEST_F(RXStyleRunFormatting, superscriptAndSubscriptKeepTheOriginalSize) {
    auto r = run();
    // A cached ascent would be wrong after a size change, so the style change has to put it back
    // to -1.0, the value for not measured.
    r->textAscent = 5;
    r->changeStyle(5, true);
    EXPECT_EQ(r->scriptLevel, 1);
    EXPECT_EQ(r->fontSize(), 7);
    EXPECT_EQ(r->originalFontSize, 12);
    EXPECT_EQ(r->textAscent, -1.0);
    r->changeStyle(6, true);
    EXPECT_EQ(r->scriptLevel, -1);
    EXPECT_EQ(r->fontSize(), 7);
    EXPECT_EQ(r->originalFontSize, 12);
    // Turning the active level off brings the original size back.
    r->changeStyle(6, false);
    EXPECT_EQ(r->scriptLevel, 0);
    EXPECT_EQ(r->fontSize(), 12);

    r->changeStyle(5, true);
    r->bold = r->italic = r->underline = true;
    r->changeColor(0x123456);
    // Plain clears the level, the attributes and the colour but, unlike switching superscript off,
    // does not restore size 12.
    r->changeStyle(0, false);
    EXPECT_EQ(r->scriptLevel, 0);
    EXPECT_EQ(r->fontSize(), 7) << "plain keeps the size";
    EXPECT_FALSE(r->bold || r->italic || r->underline);
    EXPECT_EQ(r->textColor, 0u);
    r->changeStyle(2, true);
    EXPECT_TRUE(r->italic);
    // A code that stands for no style leaves italic as it was.
    r->changeStyle(42, true);
    EXPECT_TRUE(r->italic);

    // A run still on the control's default size.
    auto unsized = std::make_shared<RXStyleRun>(&control, QStringLiteral("x"), true, -1);
    unsized->changeStyle(5, true);
    // The run had no size of its own, so the control's default of 12 becomes the original size.
    EXPECT_EQ(unsized->originalFontSize, 12);
    EXPECT_EQ(unsized->fontSize(), 7);
}

// Zero and negative sizes fall back to the control's default, sizes above 1000 become 1000, and
// growing or shrinking stops at either limit. The cases act on the same run in order, each
// starting from the size the one before left.
TEST_F(RXStyleRunFormatting, sizesStayWithinOneToAThousand) {
    // Differs from the run's own 12, so that falling back to the default can be told from leaving
    // the size unchanged.
    control.defaultFontSize = 11;
    auto r = run();
    const struct {
        std::function<void(RXStyleRun&)> change;
        qint64 expected;
    } cases[] = {
        {[](RXStyleRun& x) { x.changeSize(0); }, 11},
        {[](RXStyleRun& x) { x.changeSize(-5); }, 11},
        {[](RXStyleRun& x) { x.changeSize(1000000000000); }, 1000},
        {[](RXStyleRun& x) { x.makeFontBigger(); }, 1000},
        {[](RXStyleRun& x) { x.changeSize(1); }, 1},
        {[](RXStyleRun& x) { x.makeFontSmaller(); }, 1},
        {[](RXStyleRun& x) { x.makeFontBigger(); }, 2},
    };
    for (const auto& c : cases) {
        c.change(*r);
        EXPECT_EQ(r->fontSize(), c.expected);
    }
    // This name is not stored as given: the run ends up with Arial. The leading space belongs to
    // the name.
    r->changeFont(QStringLiteral(" SmallSystem"));
    EXPECT_EQ(r->font(), QStringLiteral("Arial"));
}

// Attributes that a style leaves undefined stay as they are on the run, with one exception: an
// undefined text colour turns the text black.
TEST_F(RXStyleRunFormatting, aStyleSetsWhatItDefinesAndBlackensUndefinedText) {
    auto r = run();
    r->italic = true;
    r->changeColor(0x00FF00);
    r->changeMark(0x0000FF);
    auto onlyBold = style(QStringLiteral("bold only"));
    onlyBold->setBold(true);
    r->updateWithStyle(onlyBold.get());
    EXPECT_TRUE(r->bold && r->italic && r->marked);
    EXPECT_EQ(r->textColor, 0u);
    EXPECT_EQ(r->fontSize(), 12);
    EXPECT_EQ(r->markColor, 0x0000FFu);
    // A null style is accepted and leaves the run bold.
    r->updateWithStyle(static_cast<const RXCharacterStyle*>(nullptr));
    EXPECT_TRUE(r->bold);

    auto full = std::make_shared<RXParagraphStyle>(&control, QStringLiteral("Body"));
    full->setFontName(QStringLiteral("Courier New"));
    full->setFontSize(20);
    full->setTextColor(0x112233);
    full->setScriptLevel(1);
    // Called without a colour, this defines the mark as absent, so applying the style clears it.
    // The first style left the mark undefined, and there it stayed.
    full->setMarkColor();
    full->setBackgroundColor(0x445566);
    r->updateWithStyle(full.get());
    EXPECT_EQ(r->font(), QStringLiteral("Courier New"));
    EXPECT_EQ(r->fontSize(), 20) << "the level alone: the size is not reduced";
    EXPECT_EQ(r->scriptLevel, 1);
    EXPECT_EQ(r->textColor, 0x112233u);
    EXPECT_FALSE(r->marked);
    EXPECT_TRUE(r->useBackgroundColor());
}

// Applying a style remembers the attributes the run had just before. Only one such state is kept:
// B found the run bold, red and at size 12, so removing B returns to that and not to the look
// before A.
TEST_F(RXStyleRunFormatting, removingACharacterStyleRestoresWhatTheLastOneFound) {
    auto r = run();
    auto a = style(QStringLiteral("A"));
    a->setBold(true);
    a->setTextColor(0xAA0000);
    auto b = style(QStringLiteral("B"));
    b->setItalic(true);
    b->setFontSize(30);
    r->changeCharacterStyle(a->getId());
    EXPECT_EQ(r->getCharacterStyle(), a->getId());
    r->changeCharacterStyle(b->getId());
    EXPECT_TRUE(r->italic);
    EXPECT_EQ(r->fontSize(), 30);
    r->changeCharacterStyle(0);
    EXPECT_EQ(r->getCharacterStyle(), 0);
    EXPECT_FALSE(r->defaultCharacterStyle());
    EXPECT_TRUE(r->bold) << "A's attributes stay";
    EXPECT_FALSE(r->italic);
    EXPECT_EQ(r->fontSize(), 12);
    EXPECT_EQ(r->textColor, 0xAA0000u);

    // An id that belongs to no style is still stored, while the look of the run stays the same.
    r->changeCharacterStyle(987654);
    EXPECT_EQ(r->getCharacterStyle(), 987654);
    EXPECT_TRUE(r->bold);
    EXPECT_EQ(r->textColor, 0xAA0000u);
    auto plain = run();
    // No style was applied before, so there is no remembered state to return to and size 12 has to
    // survive.
    plain->changeCharacterStyle(0);
    EXPECT_EQ(plain->fontSize(), 12);
}

// Copying to a style or to another run takes over font attributes, but the background and the mark
// stay behind although the source has both. A copy to a run also brings the link, its colours and
// the shadow.
TEST_F(RXStyleRunFormatting, copiesIntoAStyleAnotherRunAndFromTheReader) {
    auto r = run(QStringLiteral("source"), 14);
    r->bold = true;
    r->underline = true;
    r->changeColor(0x010203);
    r->ChangeHyperLink(QStringLiteral("http://x/"), true);
    r->ChangeHyperLinkColor(1, 2, 3, 4, false, true, true, true);
    r->ChangeShadow(true, 5, 1, 2, 3, 4);
    r->changeBackgroundColor(0x777777);
    r->changeMark(0x888888);
    auto target = std::make_shared<RXCharacterStyle>(&control, QStringLiteral("t"));
    r->copyStyleData(target.get());
    EXPECT_TRUE(target->isBoldDefined() && target->getBold());
    EXPECT_EQ(target->getFontSize(), 14);
    EXPECT_EQ(target->getTextColor(), 0x010203u);
    EXPECT_FALSE(target->isBackgroundColorDefined());
    bool markOn = false;
    EXPECT_FALSE(target->isMarkDefined(markOn));

    auto other = run(QStringLiteral("other"), 9);
    r->copyStyleData(other.get());
    // Only the formatting is copied; the target keeps its own text.
    EXPECT_EQ(other->text, QStringLiteral("other"));
    EXPECT_EQ(other->fontSize(), 14);
    EXPECT_EQ(other->rare().HyperLink, QStringLiteral("http://x/"));
    // The single false passed to ChangeHyperLinkColor switches the normal underline off, which is
    // stored the other way round as noHyperlinkUlNormal being true.
    EXPECT_TRUE(other->rare().useCustomHyperLinkColor && other->rare().noHyperlinkUlNormal &&
                other->rare().hasShadow);
    // The source link opens in a new window, but that flag is not copied along with the target
    // address.
    EXPECT_FALSE(other->rare().inNewWindow);
    EXPECT_FALSE(other->useBackgroundColor());
    EXPECT_FALSE(other->marked);

    RTFStyleAttributes attributes;
    attributes.bold = true;
    attributes.fontSize = 12;
    attributes.scriptLevel = 1;
    attributes.characterStyle = 3;
    attributes.font = std::make_shared<RTFFont>();
    attributes.font->font = QByteArray("Times New Roman");
    attributes.hyperlink = QByteArray("http://y/");
    attributes.useForegroundColor = true;
    attributes.textColor = 0x0000FF;
    auto fromRtf = run(QStringLiteral("rtf"), 30);
    fromRtf->copyStyleData(&attributes);
    // From the reader, a script level does reduce the size: 12 becomes 7 with 12 as the original.
    // Applying a style with a level leaves the size alone.
    EXPECT_EQ(fromRtf->fontSize(), 7);
    EXPECT_EQ(fromRtf->originalFontSize, 12);
    EXPECT_EQ(fromRtf->font(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(fromRtf->getCharacterStyle(), 3);
    EXPECT_EQ(fromRtf->rare().HyperLink, QStringLiteral("http://y/"));
    EXPECT_EQ(fromRtf->textColor, 0x0000FFu);
    attributes.scriptLevel = 0;
    attributes.fontSize = 1000000000000;
    attributes.font.reset();
    fromRtf->copyStyleData(&attributes);
    // Reader sizes have the same upper limit of 1000.
    EXPECT_EQ(fromRtf->fontSize(), 1000);
    // Attributes without a font reset the run to Arial instead of keeping the Times New Roman set
    // by the previous copy.
    EXPECT_EQ(fromRtf->font(), QStringLiteral("Arial"));
}

// Each row changes one thing on the second run and says whether the two still match. A mark colour
// is ignored while the mark is off, but a background colour counts even when it is not in use.
// Font names match without regard to case; link targets do not.
TEST_F(RXStyleRunFormatting, sameStyleIsWhatLooksAlike) {
    using Change = std::function<void(RXStyleRun&)>;
    const struct {
        const char* what;
        Change change;
        bool same;
    } cases[] = {
        {"nothing", [](RXStyleRun&) {}, true},
        {"text case and font name case", [](RXStyleRun& r) { r.setFont(QStringLiteral("ARIAL")); }, true},
        {"character style", [](RXStyleRun& r) { r.characterStyle = 4; }, true},
        {"original size", [](RXStyleRun& r) { r.originalFontSize = 99; }, true},
        {"mark colour while unmarked", [](RXStyleRun& r) { r.markColor = 0x123456; }, true},
        {"marked", [](RXStyleRun& r) { r.changeMark(0); }, false},
        {"bold", [](RXStyleRun& r) { r.bold = true; }, false},
        {"font", [](RXStyleRun& r) { r.setFont(QStringLiteral("Courier New")); }, false},
        {"size", [](RXStyleRun& r) { r.setFontSize(13); }, false},
        {"colour", [](RXStyleRun& r) { r.changeColor(1); }, false},
        {"script", [](RXStyleRun& r) { r.scriptLevel = -1; }, false},
        {"misspelled", [](RXStyleRun& r) { r.misspelled = true; }, false},
        {"background colour", [](RXStyleRun& r) { r.backgroundColor = 0x111111; }, false},
        {"background in use", [](RXStyleRun& r) { r.useBackgroundColorFlag = true; }, false},
        {"link target case", [](RXStyleRun& r) { r.rareForWrite().HyperLink = QStringLiteral("http://x/a"); },
         false},
        {"new window", [](RXStyleRun& r) { r.rareForWrite().inNewWindow = true; }, false},
        {"own link colours",
         [](RXStyleRun& r) { r.ChangeHyperLinkColor(9, 9, 9, 9, true, true, true, true); }, false},
        {"link underline", [](RXStyleRun& r) { r.rareForWrite().noHyperlinkUlVisited = true; }, false},
        {"shadow", [](RXStyleRun& r) { r.rareForWrite().shadowAngle = 1; }, false},
        {"opacity", [](RXStyleRun& r) { r.rareForWrite().colorOpacity = 10; }, false},
    };
    // The texts differ only in case, which isSame accepts, so both comparisons must give the same
    // answer in every row. A fresh pair per row keeps one change from leaking into the next.
    for (const auto& c : cases) {
        auto a = run(QStringLiteral("Word"));
        a->rareForWrite().HyperLink = QStringLiteral("http://x/A");
        auto b = run(QStringLiteral("wORD"));
        b->rareForWrite().HyperLink = QStringLiteral("http://x/A");
        c.change(*b);
        EXPECT_EQ(a->isSameStyle(b.get()), c.same) << c.what;
        EXPECT_EQ(a->isSame(b.get()), c.same) << c.what;
    }
    // Unused own link colours do not tell runs apart.
    auto a = run();
    auto b = run();
    b->hyperLinkColorVisited = 0x010101;
    EXPECT_TRUE(a->isSameStyle(b.get()));
    auto tab = std::make_shared<RXTab>(&control, true);
    // Unlike isSameStyle, isSame also looks at the kind of item and at the text.
    EXPECT_FALSE(a->isSame(tab.get()));
    EXPECT_FALSE(a->isSame(run(QStringLiteral("other")).get()));
}

// A style that defines nothing matches this bold, marked run, and every attribute defined later
// adds one more condition. Font names are compared without regard to case.
TEST_F(RXStyleRunFormatting, characterStyleMatchLooksOnlyAtDefinedAttributes) {
    auto r = run();
    r->bold = true;
    r->changeMark(0x00FF00);
    auto s = style(QStringLiteral("S"));
    EXPECT_TRUE(r->isSameCharacterStyle(s.get()));
    s->setBold(true);
    s->setFontName(QStringLiteral("arial"));
    EXPECT_TRUE(r->isSameCharacterStyle(s.get()));
    s->setMarkColor(0x00FF00);
    r->marked = false;
    EXPECT_TRUE(r->isSameCharacterStyle(s.get())) << "only the mark colour is compared";
    s->setFontSize(13);
    EXPECT_FALSE(r->isSameCharacterStyle(s.get()));
}

// Lists every compared attribute, equal or not, as its name, the value of the run asked and the
// value of the run passed in. Comparing a run with itself therefore gives twelve lines too.
TEST_F(RXStyleRunFormatting, differencesListTwelveLines) {
    auto a = run();
    auto b = run();
    b->bold = true;
    const QStringList lines = a->findDifference(b.get()).split(QLatin1Char('\n'));
    // Stops the test here on a wrong count, because the checks below index into the list.
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[0], QStringLiteral("bold: false true"));
    EXPECT_EQ(lines[3], QStringLiteral("fontSize: 12 12"));
    EXPECT_TRUE(lines[11].startsWith(QLatin1String("hyperlinkcolor: ")));
    EXPECT_EQ(a->findDifference(a.get()).split(QLatin1Char('\n')).size(), 12);
}

} // namespace
