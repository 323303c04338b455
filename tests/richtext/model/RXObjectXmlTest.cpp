/*
 * Exercises the XML form of rich text items in both directions. An item appends its element to a
 * paragraph element, the fixture passes that paragraph through written text and reads it again,
 * and the constructors that take an element rebuild the item for comparison. Other tests skip the
 * writing half and hand-build elements, so they can hold input that a run would not produce. The
 * fixture's control takes part in each direction: it supplies fallback link colours and the
 * callbacks for the host tag, so whatever a test changes there has to be set before the item is
 * written or read.
 */
#include "DocumentFixture.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXMarker.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"
#include "richtext/model/XmlElement.h"
#include "richtext/model/XmlElementTree.h"

#include <QStringList>

#include <limits>

namespace {

class RXObjectXmlTest : public DocumentFixture {
protected:
    // The item's element as a paragraph writes it, then through the text of a file.
    XmlElement written(RXObject& item) {
        XmlElement paragraph(QStringLiteral("RXParagraph"));
        item.getXML(paragraph);
        // A non-fatal check, because the fatal ASSERT form cannot be used in a function that
        // returns a value.
        EXPECT_EQ(paragraph.childCount(), 1);
        const XmlElement back = XmlElementTree::read(XmlElementTree::write(paragraph));
        // If the child was lost on the way, an empty element goes back and the caller's
        // comparisons fail, instead of a missing child being dereferenced. The result is a copy,
        // as the tree it came from ends with this function.
        return back.childCount() == 1 ? *back.child(0) : XmlElement();
    }

    std::shared_ptr<RXStyleRun> runFrom(const XmlElement& element) {
        return std::make_shared<RXStyleRun>(&control, element, true);
    }

    std::shared_ptr<RXStyleRun> runRoundTrip(RXStyleRun& run) { return runFrom(written(run)); }

    // Sets the attributes directly, with names taken as Latin-1 and values as UTF-8, so a test
    // decides exactly what the reader sees.
    static XmlElement runElement(std::initializer_list<std::pair<const char*, const char*>> attributes) {
        XmlElement element(QStringLiteral("RXStyleRun"));
        for (const auto& [name, value] : attributes)
            element.setAttribute(QString::fromLatin1(name), QString::fromUtf8(value));
        return element;
    }

    // Keeps the order in which the element holds its attributes, so comparing with a list checks
    // order as well as presence.
    static QStringList names(const XmlElement& element) {
        QStringList list;
        for (const auto& attribute : element.attributes())
            list << attribute.first;
        return list;
    }
};

TEST_F(RXObjectXmlTest, APlainBlackRunWritesOnlyItsFontSizeAndText) {
    RXStyleRun run(&control, QStringLiteral("Hi"), true, -1);
    const XmlElement element = written(run);
    EXPECT_EQ(element.name(), QStringLiteral("RXStyleRun"));
    // The opacity and original size are written even at zero, while the unset flags for bold,
    // underline and the like leave no attribute at all. A black text colour is left out too.
    EXPECT_EQ(names(element), (QStringList{"cuto", "f", "s", "os", "te", "t"}));
    // Compared as a number, so the test does not depend on whether zero is spelled with decimals.
    EXPECT_EQ(XmlElementTree::toNumber(element.attribute(u"cuto")), 0.0);
    EXPECT_EQ(element.attribute(u"f"), QStringLiteral("Arial"));
    EXPECT_EQ(element.attribute(u"s"), QStringLiteral("12"));
    EXPECT_EQ(XmlElementTree::toNumber(element.attribute(u"os")), 0.0);
    EXPECT_EQ(element.attribute(u"te"), QStringLiteral("true"));
    EXPECT_EQ(element.attribute(u"t"), QStringLiteral("SGk="));

    // Any colour other than black adds tc ahead of the rest, as decimal red, green and blue:
    // 0x0000FF becomes 0 0 255.
    run.changeColor(0x0000FF);
    const XmlElement blue = written(run);
    EXPECT_EQ(names(blue), (QStringList{"tc", "cuto", "f", "s", "os", "te", "t"}));
    EXPECT_EQ(blue.attribute(u"tc"), QStringLiteral("0 0 255"));
}

TEST_F(RXObjectXmlTest, RunTextComesBackUnchanged) {
    // These would suffer as plain attribute text: a parser turns line breaks and tabs in attribute
    // values into spaces, and XML 1.0 has no way to hold U+0001. Written as Base64 they pass
    // through. The empty string must come back empty as well.
    const QString texts[] = {
        QString::fromUtf8("caf\xC3\xA9 \"quoted\" <tag> & 'single'\nnext line\r\tend"),
        QString(),
        QString::fromUtf8("\xF0\x9F\x98\x80 emoji"),
        QString(QChar(0x0001)) + QStringLiteral("control"),
    };
    for (const QString& text : texts) {
        RXStyleRun run(&control, text, true, -1);
        const auto back = runRoundTrip(run);
        EXPECT_EQ(back->text, text) << text.toStdString();
        // Length is counted in UTF-16 units, so the emoji text has 8: two for the surrogate pair
        // and six for the rest.
        EXPECT_EQ(back->getLength(), text.size());
    }
}

TEST_F(RXObjectXmlTest, AFormattedRunComesBackWithItsFormat) {
    RXStyleRun run(&control, QStringLiteral("format"), true, -1);
    run.bold = true;
    run.italic = true;
    run.setFont(QStringLiteral("Courier New"));
    run.setFontSize(18);
    // Differs from the size of 18 set above, so a mix-up of the two sizes would show. Like the
    // other fractions here it is exact in binary, which lets the checks compare without a
    // tolerance.
    run.originalFontSize = 27.5;
    run.scriptLevel = 3;
    run.characterStyle = 44;
    run.changeBackgroundColor(0x102030);
    run.changeMark(0x405060);
    run.strikeThrough = true;
    run.underline = true;
    run.ChangeOpacity(37.25);
    run.ChangeShadow(true, 0x708090, 1.5, 2.25, 0.75, 45);

    const auto back = runRoundTrip(run);

    EXPECT_TRUE(back->bold);
    EXPECT_TRUE(back->italic);
    EXPECT_EQ(back->font(), QStringLiteral("Courier New"));
    EXPECT_EQ(back->fontSize(), 18);
    EXPECT_EQ(back->originalFontSize, 27.5);
    EXPECT_EQ(back->scriptLevel, 1); // the sign only
    EXPECT_EQ(back->characterStyle, 44);
    EXPECT_TRUE(back->useBackgroundColor());
    EXPECT_EQ(back->getBackgroundColor(), 0x102030u);
    EXPECT_TRUE(back->marked);
    EXPECT_EQ(back->markColor, 0x405060u);
    EXPECT_TRUE(back->strikeThrough);
    EXPECT_TRUE(back->underline);
    EXPECT_EQ(back->rare().colorOpacity, 37.25);
    EXPECT_TRUE(back->rare().hasShadow);
    EXPECT_EQ(back->rare().shadowColor, 0x708090u);
    EXPECT_EQ(back->rare().shadowOffset, 1.5);
    EXPECT_EQ(back->rare().shadowBlur, 2.25);
    EXPECT_EQ(back->rare().shadowOpacity, 0.75);
    EXPECT_EQ(back->rare().shadowAngle, 45.0);
    // Items read from XML never keep an identity from the text.
    EXPECT_NE(back->getId(), run.getId());

    // The script attributes are two flags, sps and sbs, with no room for a depth: -2 returns as
    // -1, just as 3 returned as 1.
    run.scriptLevel = -2;
    EXPECT_EQ(runRoundTrip(run)->scriptLevel, -1);
}

TEST_F(RXObjectXmlTest, CustomLinkColoursAndUnderlineFlagsSurvive) {
    RXStyleRun run(&control, QStringLiteral("link"), true, -1);
    run.ChangeHyperLink(QStringLiteral("http://x/A"), false);
    // The last four arguments say whether to underline in the normal, rollover, visited and
    // disabled states, but the item stores the opposite. False for normal therefore ends as
    // noHyperlinkUlNormal being true, and true for rollover as noHyperlinkUlRollover being false.
    run.ChangeHyperLinkColor(0x111111, 0x222222, 0x333333, 0x444444, false, true, false, true);
    // Checked before writing, since the round trip can only show that the flag survives if it was
    // set to begin with.
    ASSERT_TRUE(run.rare().useCustomHyperLinkColor);

    const auto back = runRoundTrip(run);

    EXPECT_EQ(back->rare().HyperLink, QStringLiteral("http://x/A"));
    EXPECT_TRUE(back->rare().useCustomHyperLinkColor);
    EXPECT_EQ(back->getHyperLinkColor(0), 0x111111u);
    EXPECT_EQ(back->hyperLinkColorRollover, 0x222222u);
    EXPECT_EQ(back->hyperLinkColorVisited, 0x333333u);
    EXPECT_EQ(back->hyperLinkColorDisabled, 0x444444u);
    EXPECT_TRUE(back->rare().noHyperlinkUlNormal);
    EXPECT_FALSE(back->rare().noHyperlinkUlRollover);
    EXPECT_TRUE(back->rare().noHyperlinkUlVisited);
    EXPECT_FALSE(back->rare().noHyperlinkUlDisabled);

    // A tab keeps its underline flags too.
    RXTab tab(&control, true);
    tab.ChangeHyperLink(QStringLiteral("mailto:a@b"), false);
    // Passing the tab's own colours back changes nothing but the underline flags, so these must
    // survive although no custom colours are in use.
    tab.ChangeHyperLinkColor(tab.hyperLinkColor, tab.hyperLinkColorRollover,
                             tab.hyperLinkColorVisited, tab.hyperLinkColorDisabled, false,
                             false, false, false);
    const RXTab tabBack(&control, written(tab), true);
    EXPECT_FALSE(tabBack.rare().useCustomHyperLinkColor);
    EXPECT_TRUE(tabBack.rare().noHyperlinkUlNormal && tabBack.rare().noHyperlinkUlRollover &&
                tabBack.rare().noHyperlinkUlVisited && tabBack.rare().noHyperlinkUlDisabled);
}

// Reading a file of plain runs must not cost each run a block of link and shadow attributes.
// The link colours an element leaves out come from the control (white for tabs), which
// differ from a new item's: they must not give every item read from a file a block.
TEST_F(RXObjectXmlTest, APlainRunReadBackHasNoBlockOfItsOwn) {
    control.hyperLinkColorDisabled = 0xCCCCCC;
    // Supplies the block that items without one of their own share. The checks below compare
    // addresses, not contents: an equal address means that reading allocated nothing for the item.
    const RXObject untouched(&control, true);
    EXPECT_EQ(&runFrom(runElement({{"t", "SGk="}, {"te", "true"}}))->rare(), &untouched.rare());
    const RXTab tab(&control, XmlElement(QStringLiteral("RXTab")), true);
    EXPECT_EQ(&tab.rare(), &untouched.rare());
    EXPECT_EQ(tab.hyperLinkColor, 0xFFFFFFu);
    // The counterpart: an element that does carry a link must still deliver it.
    const auto linked = runFrom(runElement({{"cushl", "http://x"}}));
    EXPECT_EQ(linked->rare().HyperLink, QStringLiteral("http://x"));
}

TEST_F(RXObjectXmlTest, MissingLinkColoursAreTheControlsForRunsAndWhiteForOtherItems) {
    const auto run = runFrom(runElement({{"cushl", "http://x"}}));
    EXPECT_EQ(run->hyperLinkColor, control.hyperLinkColor);
    EXPECT_EQ(run->hyperLinkColorRollover, control.hyperLinkColorRollover);
    EXPECT_EQ(run->hyperLinkColorVisited, control.hyperLinkColorVisited);
    EXPECT_EQ(run->hyperLinkColorDisabled, control.hyperLinkColorDisabled);
    // Colours filled in from the control do not count as custom ones.
    EXPECT_FALSE(run->rare().useCustomHyperLinkColor);

    XmlElement tabElement(QStringLiteral("RXTab"));
    tabElement.setAttribute(QStringLiteral("cushl"), QStringLiteral("http://x"));
    const RXTab tab(&control, tabElement, true);
    EXPECT_EQ(tab.hyperLinkColor, 0xFFFFFFu);
    EXPECT_EQ(tab.hyperLinkColorDisabled, 0xFFFFFFu);
    EXPECT_EQ(tab.rare().HyperLink, QStringLiteral("http://x"));
}

TEST_F(RXObjectXmlTest, RunAttributesFromOutsideReadAsTheRulesSay) {
    // Each row gives the attributes and what the run must hold afterwards. Where a row leaves an
    // attribute out, the expected value is the default: empty text, size 12 or script level 0.
    struct Case {
        const char* what;
        XmlElement element;
        QString text;
        qint64 size;
        qint64 scriptLevel;
    };
    // The text is decoded only when te says true, in whatever case, so SGk= stays literal without
    // it and becomes Hi with it. Sizes lose their fraction (12.9 gives 12, not 13), fall back to
    // 12 when zero, negative or not a number, and stop at 1000. With both script flags set
    // superscript wins, and Base64 that cannot be decoded yields empty text.
    const Case cases[] = {
        {"te missing: t literal", runElement({{"t", "SGk="}}), QStringLiteral("SGk="), 12, 0},
        {"te false: t literal", runElement({{"te", "false"}, {"t", "SGk="}}), QStringLiteral("SGk="), 12, 0},
        {"te in capitals", runElement({{"te", "TRUE"}, {"t", "SGk="}}), QStringLiteral("Hi"), 12, 0},
        {"fraction", runElement({{"s", "12.9"}}), QString(), 12, 0},
        {"zero size", runElement({{"s", "0"}}), QString(), 12, 0},
        {"negative size", runElement({{"s", "-5"}}), QString(), 12, 0},
        {"huge size", runElement({{"s", "1e12"}}), QString(), 1000, 0},
        {"not a number", runElement({{"s", "big"}}), QString(), 12, 0},
        {"NaN", runElement({{"s", "NaN"}}), QString(), 12, 0},
        {"both scripts", runElement({{"sps", "true"}, {"sbs", "true"}}), QString(), 12, 1},
        {"subscript", runElement({{"sbs", "True"}}), QString(), 12, -1},
        {"broken Base64", runElement({{"te", "true"}, {"t", "!!**"}}), QString(), 12, 0},
    };
    for (const Case& c : cases) {
        const auto run = runFrom(c.element);
        EXPECT_EQ(run->text, c.text) << c.what;
        EXPECT_EQ(run->fontSize(), c.size) << c.what;
        EXPECT_EQ(run->scriptLevel, c.scriptLevel) << c.what;
        // No row sets f, so this is the fallback font throughout.
        EXPECT_EQ(run->font(), QStringLiteral("Arial")) << c.what;
    }
}

TEST_F(RXObjectXmlTest, BadNumbersAndColoursGiveSafeValues) {
    const auto run = runFrom(runElement({{"tc", "999 -5 x"},
                                         {"bc", " 10"},
                                         {"bcd", "true"},
                                         {"mc", ""},
                                         {"cuto", "NaN"},
                                         {"cusb", "1e999"},
                                         {"os", "1e999"},
                                         {"cs", "-7.9"}}));
    // Each field is handled by itself: 999 is limited to 255, while -5 and the unreadable x become
    // 0, which leaves pure red.
    EXPECT_EQ(run->textColor, 0xFF0000u);
    EXPECT_EQ(run->getBackgroundColor(), 0xFFFFFFu); // an empty first field takes the default
    EXPECT_EQ(run->markColor, 0xFFFFFFu);
    // NaN becomes 0, whereas 1e999, too large for a double, is held to the upper limit of its
    // field: the largest double for the blur, 1000 for the original font size. The fraction of
    // -7.9 is cut towards zero, giving -7.
    EXPECT_EQ(run->rare().colorOpacity, 0.0);
    EXPECT_EQ(run->rare().shadowBlur, std::numeric_limits<double>::max());
    EXPECT_EQ(run->originalFontSize, 1000.0);
    EXPECT_EQ(run->characterStyle, -7);
}

TEST_F(RXObjectXmlTest, TheHostTagTravelsAsOneBase64Attribute) {
    RXStyleRun run(&control, QStringLiteral("t"), true, -1);
    EXPECT_FALSE(written(run).hasAttribute(u"tg"));

    // A callback that returns an empty tag has the same effect as no callback: the attribute is
    // left out.
    control.onXmlEncodeTag = [](RXBase&) {
        return QString();
    };
    EXPECT_FALSE(written(run).hasAttribute(u"tg"));

    // Long enough to reveal wrapped output: 80 bytes make 108 Base64 characters, more than the 76
    // that MIME allows on a line.
    const QString tag(80, u'x');
    control.onXmlEncodeTag = [&](RXBase&) {
        return tag;
    };
    const XmlElement element = written(run);
    EXPECT_EQ(element.attribute(u"tg"), QString::fromLatin1(tag.toUtf8().toBase64()));
    EXPECT_FALSE(element.attribute(u"tg").contains(u'\n'));

    QString decoded;
    RXBase* receiver = nullptr;
    // Has to be installed before the run is read, because the constructor itself makes the call.
    control.onXmlDecodeTag = [&](const QString& text, RXBase& object) {
        decoded = text;
        receiver = &object;
    };
    const auto back = runFrom(element);
    EXPECT_EQ(decoded, tag);
    // The callback receives the very object under construction, so a host can attach its data to
    // it.
    EXPECT_EQ(receiver, back.get());
}

TEST_F(RXObjectXmlTest, ATabWritesOnlyTheSharedAttributes) {
    RXTab tab(&control, true);
    EXPECT_EQ(written(tab).name(), QStringLiteral("RXTab"));
    // No font, size or text appears, as those belong to runs. Underline and text colour, set next,
    // are shared and do travel.
    EXPECT_EQ(names(written(tab)), (QStringList{"cuto"}));
    tab.underline = true;
    tab.changeColor(0x00FF00);
    const RXTab back(&control, written(tab), true);
    EXPECT_TRUE(back.underline);
    EXPECT_EQ(back.textColor, 0x00FF00u);
}

TEST_F(RXObjectXmlTest, AMarkerWritesNothing) {
    RXMarker marker(&control, 1);
    XmlElement paragraph(QStringLiteral("RXParagraph"));
    // Called directly because written() expects exactly one child, and here there must be none.
    marker.getXML(paragraph);
    EXPECT_EQ(paragraph.childCount(), 0);
}

TEST_F(RXObjectXmlTest, AMissingControlIsANilObject) {
    // The control supplies defaults during reading, so a null one is refused with an exception in
    // the constructor.
    EXPECT_THROW(RXStyleRun(nullptr, runElement({}), true), NilObjectException);
    EXPECT_THROW(RXTab(nullptr, XmlElement(QStringLiteral("RXTab")), true), NilObjectException);
}

} // namespace
