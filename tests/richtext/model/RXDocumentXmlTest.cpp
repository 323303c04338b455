/*
 * Covers saving a document as XML, loading it back, and inserting XML at the caret. Saves are
 * compared with golden files and by a round trip into a second document; loads are fed odd, broken
 * and oversized input to fix what remains of the document afterwards. Loading replaces the
 * paragraphs and whatever other parts the text carries, while insertion reads nothing but
 * paragraphs and merges them into the caret's paragraph. Most results are read as short item
 * notations, one string per paragraph. Host callbacks for tags, unknown elements, saving and the
 * end of a load are set per test.
 */
#include "ModelFixture.h"
#include "ParagraphNotation.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXParagraphStyle.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTabStop.h"
#include "richtext/model/XmlElement.h"
#include "richtext/model/XmlElementTree.h"

#include <QFile>

namespace {

// The directory is a macro that must expand to a string literal, since it is joined to "/" at
// compile time.
QString goldenPath(const QString& name) {
    return QStringLiteral(FULGARA_MODEL_GOLDEN_DIR "/") + name + QStringLiteral(".xml");
}

// Compares the text with its golden file, byte for byte; FULGARA_UPDATE_GOLDEN=1 rewrites
// the file instead (then review the difference).
void expectGolden(const QString& name, const QString& text) {
    QFile file(goldenPath(name));
    // In this mode nothing is compared, so the test passes whatever was written.
    if (qEnvironmentVariable("FULGARA_UPDATE_GOLDEN") == QLatin1String("1")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        return;
    }
    // Opened without text mode, so line ends are not translated and a difference in them fails. A
    // failed ASSERT leaves only this helper; the calling test goes on with its next check.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "missing golden file; run with FULGARA_UPDATE_GOLDEN=1";
    EXPECT_EQ(QString::fromUtf8(file.readAll()), text);
}

class RXDocumentXmlTest : public ModelFixture {
protected:
    // Starts each test from the state deleteAll() leaves, in which paragraph 0 exists; several
    // tests use it straight away.
    RXDocumentXmlTest() { document->deleteAll(); }

    // The document's paragraphs in the item notation, one per entry, with the runs of one
    // format merged as a save merges them (splits leave empty runs that keep a format).
    static QStringList notation(const RXDocument& source) {
        QStringList result;
        for (qint64 i = 0; i < source.getParagraphCount(); ++i) {
            // This merges runs in the source itself although the parameter is const, so taking the
            // notation can change the item indexes of the document under test.
            source.getParagraph(i)->optimizeParagraph();
            result << ParagraphNotation::print(*source.getParagraph(i));
        }
        return result;
    }

    // Replaces the whole content with paragraphs given in the item notation, for example
    // "[abc][X|b]" for a plain run followed by a bold one.
    void setParagraphs(const QStringList& notations) {
        document->clearParagraphs();
        for (const QString& items : notations) {
            auto paragraph = document->addNewParagraph();
            // Drops whatever items the new paragraph starts with, so it holds exactly those of the
            // notation.
            paragraph->clearItems(-1);
            for (const auto& item : ParagraphNotation::read(control, items))
                paragraph->addObject(item);
            // Positions are brought up to date once the last item is in, since offsets depend on
            // the items before them.
            paragraph->updatePositions(false);
        }
        // Clearing the paragraphs leaves the caret in none of them, and an insertion would then do
        // nothing, so it is put back at the start.
        document->setInsertionPoint(qint64(0), qint64(0), false);
    }

    // A document with every kind of content the XML carries, under fixed ids.
    void buildRichDocument() {
        control.allowPictures = true;
        // Tags are free values of the host, so a save needs this callback to turn them into text.
        control.onXmlEncodeTag = [](RXBase& object) { return object.tag.toString(); };
        document->tag = QStringLiteral("the document");
        document->setXMLCreator(QStringLiteral("Fulgara"));
        document->setXMLFileType(QStringLiteral("rich"));
        document->setXMLFileVersion(QStringLiteral("2"));
        document->setXMLDocumentTag(QStringLiteral("alarm notes"));
        document->setPageWidth(8.25);
        document->setPageHeight(11.75);
        document->setLeftMargin(0.75);
        document->setTopMargin(0.5);

        auto loud = std::make_shared<RXCharacterStyle>(&control, QStringLiteral("Loud"));
        loud->setId(7);
        loud->setBold(true);
        loud->setTextColor(0xC00000);
        loud->tag = QStringLiteral("style tag");
        document->addCharacterStyle(loud);
        auto heading = std::make_shared<RXParagraphStyle>(&control, QStringLiteral("Heading"));
        // This id is what setParagraphStyle(11, ...) refers to further down, just as 7 is for
        // changeCharacterStyle().
        heading->setId(11);
        heading->setAlignment(2);
        heading->setFontSize(18);
        document->addParagraphStyle(heading);

        // The second text mixes markup characters with letters outside ASCII, so both escaping and
        // UTF-8 encoding show up in the golden file.
        setParagraphs({QStringLiteral("[Storm |b][warning|i][TAB][details|k]"), QStringLiteral("[<a&b> \u00e9\u20ac|u]")});
        auto first = document->getParagraph(0);
        first->setParagraphStyle(11, false);
        first->setAlignment(2);
        first->setAfterSpace(0.25);
        first->setBeforeSpace(0.125);
        first->addTabStop(0, 1.5);
        first->addTabStop(2, 3.0);
        first->tag = QStringLiteral("first paragraph");
        // Item 0 is the bold "Storm " run, which makes the cast valid; a change to the notation
        // above must keep a text run in front.
        auto* loudRun = dynamic_cast<RXStyleRun*>(first->getItem(0).get());
        loudRun->changeCharacterStyle(7);
        loudRun->ChangeShadow(true, 0x404040, 2, 3, 50, 45);
        loudRun->tag = QStringLiteral("run tag");

        auto second = document->getParagraph(1);
        second->setLeftMargin(0.5);
        second->setRightMargin(0.25);
        second->setFirstIndent(-0.25);
        second->setBackgroundColor(0xEEEEEE);
        second->setPageBreak(true);
        // Two pixels with six different channel values, so that a swapped channel or pixel order
        // would be visible in the saved data.
        QImage pixels(2, 1, QImage::Format_RGB32);
        pixels.setPixel(0, 0, qRgb(1, 2, 3));
        pixels.setPixel(1, 0, qRgb(4, 5, 6));
        second->addObject(std::make_shared<RXPicture>(&control, pixels, true, false));
    }
};

TEST_F(RXDocumentXmlTest, ANewDocumentWritesItsGoldenFile) {
    const QString xml = document->getXML();
    expectGolden(QStringLiteral("new_document"), xml);
    const XmlElement root = XmlElementTree::read(xml);
    // No tag was set, so the attribute is left out altogether instead of being written empty.
    EXPECT_FALSE(root.hasAttribute(u"tg"));
    ASSERT_EQ(root.childCount(), 5);
    // The paragraph's own values: it took the default style's space after.
    QStringList names;
    for (const auto& [name, value] : root.child(4)->child(0)->attributes())
        names << name;
    // The lists are compared in order, so the order in which attributes are written is fixed as
    // well.
    EXPECT_EQ(names, (QStringList{QStringLiteral("as"), QStringLiteral("ls"), QStringLiteral("a"), QStringLiteral("ps")}));
}

TEST_F(RXDocumentXmlTest, ARichDocumentWritesItsGoldenFile) {
    buildRichDocument();
    const QString xml = document->getXML();
    expectGolden(QStringLiteral("rich_document"), xml);
    // The base64 text of the bytes 1 to 6: red, green and blue of the left pixel and then of the
    // right one, with no padding between them.
    EXPECT_TRUE(xml.contains(QLatin1String("d=\"AQIDBAUG\"")));
}

TEST_F(RXDocumentXmlTest, ALoadedDocumentWritesTheSameTextAndComparesEqual) {
    buildRichDocument();
    const QString xml = document->getXML();

    // Declared before the document built on it, so it is destroyed after that document.
    FakeRichTextControl otherControl;
    otherControl.onXmlEncodeTag = control.onXmlEncodeTag;
    otherControl.allowPictures = true;
    // The counterpart of the encoding callback; without it the tags would have no way back into
    // the objects.
    otherControl.onXmlDecodeTag = [](const QString& text, RXBase& object) { object.tag = text; };
    RXDocument loaded(&otherControl);
    otherControl.doc = &loaded;
    loaded.setXML(xml);
    // Saving again shows that nothing written was lost on the way; the comparison below checks the
    // objects themselves.
    EXPECT_EQ(loaded.getXML(), xml);
    EXPECT_EQ(loaded.operator_compare(document.get()), 0);
    EXPECT_EQ(loaded.getPageWidth(), 8.25);
    EXPECT_EQ(loaded.getTopMargin(), 0.5);
    EXPECT_EQ(loaded.getXMLDocumentTag(), QStringLiteral("alarm notes"));
    EXPECT_EQ(loaded.tag.toString(), QStringLiteral("the document"));
    ASSERT_NE(loaded.getCharacterStyle(7), nullptr);
    EXPECT_EQ(loaded.getCharacterStyle(7)->tag.toString(), QStringLiteral("style tag"));
    EXPECT_EQ(loaded.getParagraph(0)->tag.toString(), QStringLiteral("first paragraph"));
}

TEST_F(RXDocumentXmlTest, DefinedStyleFlagsSurviveASaveAndLoad) {
    auto boldOnly = std::make_shared<RXCharacterStyle>(&control, QStringLiteral("Bold only"));
    boldOnly->setId(3);
    // Bold alone is set, so italic and font size must come back as undefined and not as defined
    // with their fallback values.
    boldOnly->setBold(true);
    document->addCharacterStyle(boldOnly);
    auto centred = std::make_shared<RXParagraphStyle>(&control, QStringLiteral("Centred"));
    centred->setAlignment(2);
    document->addParagraphStyle(centred);

    RXDocument loaded(&control);
    loaded.setXML(document->getXML());
    const auto style = loaded.getCharacterStyle(3);
    ASSERT_NE(style, nullptr);
    EXPECT_TRUE(style->isBoldDefined());
    EXPECT_FALSE(style->isItalicDefined());
    EXPECT_FALSE(style->isFontSizeDefined());
    const auto paragraphStyle = loaded.getParagraphStyle(QStringLiteral("Centred"));
    EXPECT_TRUE(paragraphStyle->isAlignmentDefined());
    EXPECT_EQ(paragraphStyle->getAlignment(), 2);
    // Line spacing was never set on this style. If the save wrote its fallback, the loaded style
    // would start to override the spacing of paragraphs that use it.
    EXPECT_FALSE(paragraphStyle->isLineSpacingDefined());
}

// A small valid document that other tests load to get a known state: creator "c" and the
// paragraphs "one" and "two".
constexpr const char* kTwoParagraphs = "<root><version c=\"c\" ft=\"t\" fv=\"1\" dt=\"d\"/>"
                                       "<Paragraphs><RXParagraph><RXStyleRun t=\"one\"/></RXParagraph>"
                                       "<RXParagraph><RXStyleRun t=\"two\"/></RXParagraph></Paragraphs></root>";

TEST_F(RXDocumentXmlTest, AFullLoadReadsChildrenOfAnyCaseUnderATopElementOfAnyName) {
    document->setInsertionPoint(qint64(0), qint64(0), false);
    int ends = 0;
    QStringList unknown;
    document->EndXMLLoad = [&ends] { ++ends; };
    document->LoadXMLItem = [&unknown](const XmlElement& element) { unknown << element.name(); };
    // The top element has a made-up name, and two known children are written in another case. The
    // two unknown ones go to LoadXMLItem in document order, while reading goes on past them.
    document->setXML(QStringLiteral("<saved><VERSION c=\"me\"/><Extra/><paragraphs><RXParagraph>"
                                    "<RXStyleRun t=\"abc\"/></RXParagraph></paragraphs><more/></saved>"));
    EXPECT_EQ(notation(*document), QStringList{QStringLiteral("[abc]")});
    EXPECT_EQ(document->getXMLCreator(), QStringLiteral("me"));
    // An attribute that is absent from the version element gives an empty value.
    EXPECT_TRUE(document->getXMLFileVersion().isEmpty());
    EXPECT_EQ(unknown, (QStringList{QStringLiteral("Extra"), QStringLiteral("more")}));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(document->getInsertionOffset().paragraph, 0);
    EXPECT_EQ(document->getInsertionOffset().offset, 0);

    // The second load runs without a handler. Its two paragraphs replace "abc" rather than follow
    // it, and the end callback fires once more.
    document->LoadXMLItem = nullptr;
    document->setXML(QString::fromLatin1(kTwoParagraphs));
    EXPECT_EQ(notation(*document), (QStringList{QStringLiteral("[one]"), QStringLiteral("[two]")}));
    EXPECT_EQ(ends, 2);
}

TEST_F(RXDocumentXmlTest, AnEmptyTextLeavesOneEmptyParagraphAndEverythingElse) {
    document->setXML(QString::fromLatin1(kTwoParagraphs));
    // Differs from the default of 1, so the check below can tell a kept margin from a reset one.
    document->setLeftMargin(2);
    int ends = 0;
    document->EndXMLLoad = [&ends] { ++ends; };
    // Text of nothing but white space is treated like no text: the paragraphs are replaced by an
    // empty one, the creator and margins stay, and EndXMLLoad is not called because nothing was
    // loaded.
    for (const QString& text : {QString(), QStringLiteral(" \n\t ")}) {
        document->setXML(text);
        EXPECT_EQ(notation(*document), QStringList{QStringLiteral("[]")});
        EXPECT_EQ(document->getXMLCreator(), QStringLiteral("c"));
        EXPECT_EQ(document->getLeftMargin(), 2.0);
    }
    EXPECT_EQ(ends, 0);
}

TEST_F(RXDocumentXmlTest, ALoadWithoutParagraphsStillLeavesOne) {
    // Three ways to have no paragraphs: no children at all, an empty list, and other content only.
    // A document must not end up without a paragraph, because the caret needs one to stand in.
    for (const char* text : {"<root/>", "<root><Paragraphs/></root>", "<root><version/></root>"}) {
        document->setXML(QString::fromLatin1(text));
        EXPECT_EQ(notation(*document), QStringList{QStringLiteral("[]")}) << text;
        EXPECT_EQ(document->getInsertionOffset().paragraph, 0) << text;
    }
}

TEST_F(RXDocumentXmlTest, AFailedLoadLeavesOneEmptyParagraphAndThrowsOn) {
    struct Case {
        const char* name;
        const char* text;
        bool nilObject;
    };
    // The entity text would expand to just 5 * 10 = 50 characters, so it is not refused for its
    // size. The last case is well-formed XML and fails later, while its styles are read, hence the
    // different exception type.
    const Case cases[] = {
        {"malformed", "<root><Paragraphs><RXParagraph>", false},
        {"not XML at all", "paragraphs", false},
        {"an entity bomb", "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]><root>&b;</root>",
         false},
        {"paragraph styles without children", "<root><ParagraphStyles/><Paragraphs><RXParagraph/></Paragraphs></root>",
         true},
    };
    int ends = 0;
    for (const Case& c : cases) {
        document->EndXMLLoad = nullptr;
        // Each case starts from two paragraphs, so the single empty one afterwards is the work of
        // the failed load and not a leftover.
        document->setXML(QString::fromLatin1(kTwoParagraphs));
        ends = 0;
        document->EndXMLLoad = [&ends] { ++ends; };
        // The exception type is a macro argument and has to be known at compile time, so the two
        // kinds need separate branches.
        if (c.nilObject)
            EXPECT_THROW(document->setXML(QString::fromLatin1(c.text)), NilObjectException) << c.name;
        else
            EXPECT_THROW(document->setXML(QString::fromLatin1(c.text)), XmlException) << c.name;
        EXPECT_EQ(notation(*document), QStringList{QStringLiteral("[]")}) << c.name;
        // The end callback reports success only; a host that waits for it must handle the
        // exception too.
        EXPECT_EQ(ends, 0) << c.name;
    }
}

TEST_F(RXDocumentXmlTest, AHostHandlerThatThrowsFailsTheLoadAfterWhatItStored) {
    document->LoadXMLItem = [](const XmlElement&) { throw KeyNotFoundException(QStringLiteral("host")); };
    // Elements are applied as they are met: the creator is stored before the handler throws on
    // "odd", and the two paragraphs after it are not read. The host's exception reaches the caller
    // with its own type.
    EXPECT_THROW(document->setXML(QStringLiteral("<root><version c=\"kept\"/><odd/>"
                                                 "<Paragraphs><RXParagraph/><RXParagraph/></Paragraphs></root>")),
                 KeyNotFoundException);
    EXPECT_EQ(document->getParagraphCount(), 1);
    EXPECT_EQ(document->getXMLCreator(), QStringLiteral("kept"));
}

TEST_F(RXDocumentXmlTest, ANestingHundredThousandDeepIsRefused) {
    // The tags are balanced, so the text is well formed and the depth alone is the reason for
    // refusing it.
    const QString deep = QStringLiteral("<a>").repeated(100000) + QStringLiteral("</a>").repeated(100000);
    EXPECT_THROW(document->setXML(deep), XmlException);
    EXPECT_EQ(document->getParagraphCount(), 1);
    // Insertion has the same limit, and the document keeps its one paragraph.
    EXPECT_THROW(document->insertXml(deep, false, false), XmlException);
    EXPECT_EQ(document->getParagraphCount(), 1);
}

TEST_F(RXDocumentXmlTest, PageSizeAndMarginsAreTakenOnlyAsAUsableSet) {
    struct Case {
        const char* name;
        const char* attributes;
        bool taken;
    };
    // Size and margins stand or fall together: one bad value keeps the defaults for the rest.
    // Margins may be missing, but they must leave some room: 3 + 3 on a width of 6 leaves none and
    // is refused, as is 5 + 4.5 on a height of 9.
    const Case cases[] = {
        {"a usable page", "pw=\"6\" ph=\"9\" lm=\"0.5\" rm=\"0.5\" tm=\"1\" bm=\"2\"", true},
        {"no margins", "pw=\"6\" ph=\"9\"", true},
        {"a page of 100 inches", "pw=\"100\" ph=\"100\" lm=\"1\"", true},
        {"no attributes", "", false},
        {"a width of 0", "pw=\"0\" ph=\"9\"", false},
        {"a billion inches", "pw=\"1000000000\" ph=\"9\"", false},
        {"1e300", "pw=\"1e300\" ph=\"9\"", false},
        {"nan and inf", "pw=\"nan\" ph=\"inf\"", false},
        {"margins wider than the page", "pw=\"6\" ph=\"9\" lm=\"3\" rm=\"3\"", false},
        {"margins taller than the page", "pw=\"6\" ph=\"9\" tm=\"5\" bm=\"4.5\"", false},
        {"a negative margin", "pw=\"6\" ph=\"9\" lm=\"-1\"", false},
        {"non-numeric", "pw=\"wide\" ph=\"tall\"", false},
    };
    for (const Case& c : cases) {
        RXDocument loaded(&control);
        loaded.setXML(QStringLiteral("<root><RXDocument %1 pbc=\"1 2 3\"/></root>").arg(QLatin1String(c.attributes)));
        // The background colour is read on its own: "1 2 3" becomes 0x010203 even where the page
        // size is refused.
        EXPECT_EQ(loaded.getPageBackgroundColor(), 0x010203u) << c.name;
        // A changed width serves as the sign that the set was taken, so no case may use 8.5 as its
        // width.
        EXPECT_EQ(loaded.getPageWidth() != 8.5, c.taken) << c.name;
        if (!c.taken) {
            EXPECT_EQ(loaded.getPageHeight(), 11.0) << c.name;
            // Four default margins of 1 inch add up to 4.
            EXPECT_EQ(loaded.getLeftMargin() + loaded.getRightMargin() + loaded.getTopMargin() +
                          loaded.getBottomMargin(),
                      4.0)
                << c.name;
        }
    }
    // With a usable set the values arrive one by one, and a missing colour leaves the page white.
    RXDocument loaded(&control);
    loaded.setXML(QString::fromLatin1("<root><RXDocument pw=\"6\" ph=\"9\" lm=\"0.5\" rm=\"0.25\" tm=\"1\" bm=\"2\"/></root>"));
    EXPECT_EQ(loaded.getPageHeight(), 9.0);
    EXPECT_EQ(loaded.getRightMargin(), 0.25);
    EXPECT_EQ(loaded.getBottomMargin(), 2.0);
    EXPECT_EQ(loaded.getPageBackgroundColor(), 0xFFFFFFu);
}

TEST_F(RXDocumentXmlTest, StyleSheetsAreReplacedWithTheLaterOfEqualKeys) {
    document->setXML(QStringLiteral(
        "<root><ParagraphStyles><RXParagraphStyle n=\"Base\" s=\"5000\"/>"
        "<RXParagraphStyle n=\"Note\" a=\"3\"/><RXParagraphStyle n=\"note\" a=\"2\"/></ParagraphStyles>"
        "<CharacterStyles><RXCharacterStyle n=\"A\" sid=\"4\"/><RXCharacterStyle n=\"B\" sid=\"4\"/>"
        "</CharacterStyles></root>"));
    // The first paragraph style of the list becomes the default and is not found by name. Its size
    // of 5000 is limited to 1000. "Note" and "note" are the same key, so the later one with
    // alignment 2 wins, as "B" does for id 4.
    EXPECT_EQ(document->getDefaultParagraphStyle()->getStyleName(), QStringLiteral("Base"));
    EXPECT_EQ(document->getDefaultParagraphStyle()->getFontSize(), 1000);
    EXPECT_FALSE(document->hasParagraphStyle(QStringLiteral("Base")));
    EXPECT_EQ(document->getParagraphStyle(QStringLiteral("Note"))->getAlignment(), 2);
    EXPECT_EQ(document->getCharacterStyle(4)->getStyleName(), QStringLiteral("B"));

    // Even a list of one style replaces the sheet: that style becomes the default, and "Note" is
    // gone.
    document->setXML(QStringLiteral("<root><ParagraphStyles><RXParagraphStyle n=\"Only\"/></ParagraphStyles></root>"));
    EXPECT_EQ(document->getDefaultParagraphStyle()->getStyleName(), QStringLiteral("Only"));
    EXPECT_FALSE(document->hasParagraphStyle(QStringLiteral("Note")));
    // Without a "CharacterStyles" element the sheet stays.
    EXPECT_NE(document->getCharacterStyle(4), nullptr);
}

TEST_F(RXDocumentXmlTest, TheDocumentsTagComesFromTheTopElementAndFromItsPageElement) {
    QStringList tags;
    control.onXmlDecodeTag = [&tags, this](const QString& text, RXBase& object) {
        // The callback also serves other objects that carry tags, so only calls for the document
        // itself are recorded.
        if (&object == document.get())
            tags << text;
    };
    const auto base64 = [](const char* text) { return QString::fromLatin1(QByteArray(text).toBase64()); };
    // Tags are base64 in the XML and reach the callback decoded. The document gets two calls, the
    // top element's first, so a host that simply assigns the text ends up with the page element's
    // tag.
    document->setXML(QStringLiteral("<root tg=\"%1\"><RXDocument tg=\"%2\"/></root>").arg(base64("top"), base64("page")));
    EXPECT_EQ(tags, (QStringList{QStringLiteral("top"), QStringLiteral("page")}));
}

TEST_F(RXDocumentXmlTest, ThreeInsertedParagraphsSurroundTheCaretsSplitText) {
    // Text just added, its items not yet numbered again.
    document->getParagraph(0)->addText(QStringLiteral("abcdef"), -1);
    document->getParagraph(0)->setAlignment(3);
    document->setInsertionPoint(qint64(0), qint64(3), false);
    document->insertXml(QStringLiteral("<root><Paragraphs>"
                                       "<RXParagraph a=\"2\"><RXStyleRun b=\"true\" t=\"P1\"/></RXParagraph>"
                                       "<RXParagraph><RXStyleRun t=\"P2\"/></RXParagraph>"
                                       "<RXParagraph><RXStyleRun i=\"true\" t=\"P3\"/></RXParagraph>"
                                       "</Paragraphs></root>"),
                        false, false);
    // The caret splits "abcdef" after "abc". The first inserted paragraph joins the front half,
    // the middle one stays alone, and the last takes "def" behind its own text.
    EXPECT_EQ(notation(*document),
              (QStringList{QStringLiteral("[abc][P1|b]"), QStringLiteral("[P2]"), QStringLiteral("[P3|i][def]")}))
        << notation(*document).join(QLatin1Char('/')).toStdString();
    // Not at offset 0: the caret's paragraph keeps its own attributes.
    EXPECT_EQ(document->getParagraph(0)->pa.alignment, 3);
    // The caret ends up behind the inserted text and before the old rest: paragraph 2, offset 2,
    // the length of "P3".
    EXPECT_EQ(document->getInsertionOffset().paragraph, 2);
    EXPECT_EQ(document->getInsertionOffset().offset, 2);
}

TEST_F(RXDocumentXmlTest, WhichAttributesTheCaretsParagraphTakes) {
    struct Case {
        const char* name;
        int paragraphs;
        qint64 offset;
        bool takeSingle;
        bool takeAlways;
        qint64 alignment;
    };
    // With one inserted paragraph either flag makes the caret's paragraph take its attributes.
    // With several, the first flag is ignored: they are taken when the caret is at offset 0 or
    // when the second flag is set.
    const Case cases[] = {
        {"one paragraph, both flags off", 1, 3, false, false, 3},
        {"one paragraph, the first flag", 1, 3, true, false, 2},
        {"one paragraph, the second flag", 1, 3, false, true, 2},
        {"two paragraphs at offset 0", 2, 0, false, false, 2},
        {"two paragraphs further on", 2, 3, true, false, 3},
        {"two paragraphs, the second flag", 2, 3, false, true, 2},
    };
    for (const Case& c : cases) {
        setParagraphs({QStringLiteral("[abcdef]")});
        // This pointer is used again after the insertion, which works because the caret's
        // paragraph is changed in place and not replaced.
        auto paragraph = document->getParagraph(0);
        paragraph->setAlignment(3);
        paragraph->addTabStop(0, 2.0);
        document->setInsertionPoint(qint64(0), c.offset, false);
        QString xml = QStringLiteral("<root><Paragraphs>");
        for (int i = 0; i < c.paragraphs; ++i)
            xml += QStringLiteral("<RXParagraph a=\"2\" ts=\"1:0.5\"><RXStyleRun t=\"x\"/></RXParagraph>");
        document->insertXml(xml + QStringLiteral("</Paragraphs></root>"), c.takeSingle, c.takeAlways);
        EXPECT_EQ(paragraph->pa.alignment, c.alignment) << c.name;
        const bool took = c.alignment == 2;
        // Tab stops go with the other attributes and are replaced, not merged: there is one stop
        // either way, at 0.5 if taken and at 2.0 if kept.
        ASSERT_EQ(paragraph->tabStops.size(), 1u) << c.name;
        EXPECT_EQ(paragraph->tabStops[0]->getTabStop(), took ? 0.5 : 2.0) << c.name;
    }
}

TEST_F(RXDocumentXmlTest, AnInsertionReplacesTheSelectionAndReadsNothingButParagraphs) {
    setParagraphs({QStringLiteral("[abcdef]")});
    const qint64 pageWidth = qint64(document->getPageWidth());
    RXInsertionOffset start = document->newInsertionOffset(0, 1);
    RXInsertionOffset end = document->newInsertionOffset(0, 5);
    // Selects "bcde", which the insertion removes first, so "X" lands between "a" and "f".
    document->selectSegment(&start, &end);
    document->insertXml(QStringLiteral("<root><version c=\"other\"/><RXDocument pw=\"3\" ph=\"3\"/>"
                                       "<CharacterStyles><RXCharacterStyle sid=\"9\"/></CharacterStyles>"
                                       "<Paragraphs><RXParagraph><RXStyleRun cs=\"9\" b=\"true\" t=\"X\"/></RXParagraph>"
                                       "</Paragraphs></root>"),
                        false, false);
    EXPECT_EQ(notation(*document), QStringList{QStringLiteral("[a][X|b][f]")});
    // The run keeps style id 9 although the style itself was not read in, so an inserted run can
    // name an id that the sheet does not have.
    EXPECT_EQ(dynamic_cast<RXStyleRun*>(document->getParagraph(0)->getItem(1).get())->getCharacterStyle(), 9);
    EXPECT_EQ(document->getCharacterStyle(9), nullptr);
    EXPECT_TRUE(document->getXMLCreator().isEmpty());
    EXPECT_EQ(qint64(document->getPageWidth()), pageWidth);
}

TEST_F(RXDocumentXmlTest, AnInsertionMarksTheChangedParagraphsForSpellingUnlessTheTextIsEmpty) {
    control.spellCheckWhileTyping = true;
    setParagraphs({QStringLiteral("[abc]")});
    auto paragraph = document->getParagraph(0);
    paragraph->spellingDirty = false;
    // The paragraph is already marked dirty, yet inserting an empty text must still leave the
    // spelling mark off; only the real insertion that follows may set it.
    document->setDirtyParagraph(0);
    document->insertXml(QString(), false, false);
    EXPECT_FALSE(paragraph->spellingDirty);
    document->insertXml(QStringLiteral("<root><Paragraphs><RXParagraph><RXStyleRun t=\"d\"/></RXParagraph>"
                                       "</Paragraphs></root>"),
                        false, false);
    EXPECT_TRUE(paragraph->spellingDirty);
}

TEST_F(RXDocumentXmlTest, AFailedInsertionThrowsWithTheDocumentAsFarAsItCame) {
    setParagraphs({QStringLiteral("[abcdef]")});
    RXInsertionOffset start = document->newInsertionOffset(0, 1);
    RXInsertionOffset end = document->newInsertionOffset(0, 5);
    document->selectSegment(&start, &end);
    // The selection is removed before the text is parsed, so "bcde" is lost although nothing is
    // inserted. There is no rollback here; a caller that needs one has to keep its own copy.
    EXPECT_THROW(document->insertXml(QStringLiteral("<root><Paragraphs>"), false, false), XmlException);
    EXPECT_EQ(notation(*document), QStringList{QStringLiteral("[af]")});
}

TEST_F(RXDocumentXmlTest, RangesWriteTheirPartOfTheDocumentWithTheHeader) {
    setParagraphs({QStringLiteral("[abcdef]"), QStringLiteral("[ghi]")});
    document->getParagraph(0)->addTabStop(1, 2.0);
    int saves = 0;
    document->SaveXML = [&saves](XmlElement&) { ++saves; };
    // Returns the element by value because the tree it comes from ends with the lambda. The five
    // children checked here show that a range carries the same top-level parts as a full save.
    const auto paragraphsOf = [](const QString& xml) {
        const XmlElement root = XmlElementTree::read(xml);
        EXPECT_EQ(root.childCount(), 5);
        return *root.firstChild(u"Paragraphs");
    };

    RXInsertionOffset from = document->newInsertionOffset(0, 1);
    RXInsertionOffset to = document->newInsertionOffset(0, 4);
    const XmlElement inside = paragraphsOf(document->getXML(&from, &to));
    ASSERT_EQ(inside.childCount(), 1);
    // The two arguments of addTabStop(1, 2.0) are written as "1:2", and a part of a paragraph
    // keeps its paragraph's stops.
    EXPECT_EQ(inside.child(0)->attribute(u"ts"), QStringLiteral("1:2"));
    RXDocument copy(&control);
    copy.setXML(document->getXML(&from, &to));
    // The end offset is not included: 1 to 4 of "abcdef" gives "bcd".
    EXPECT_EQ(notation(copy), QStringList{QStringLiteral("[bcd]")});

    // Ends in the wrong order are not swapped; like an empty range, they give a list without
    // paragraphs.
    EXPECT_EQ(paragraphsOf(document->getXML(&to, &from)).childCount(), 0);
    EXPECT_EQ(paragraphsOf(document->getXML(&from, &from)).childCount(), 0);
    // SaveXML is not called for ranges, so a host's extra data does not get into them.
    EXPECT_EQ(saves, 0);

    RXInsertionOffset selectedStart(document.get()), selectedEnd(document.get());
    document->setInsertionPoint(qint64(1), qint64(2), false);
    // Without a selection the text is empty, not a header without content, and both ends are set
    // to the caret at paragraph 1, offset 2.
    EXPECT_TRUE(document->getSelectedXML(selectedStart, selectedEnd).isEmpty());
    EXPECT_EQ(selectedStart.paragraph, 1);
    EXPECT_EQ(selectedStart.offset, 2);
    EXPECT_EQ(selectedEnd.offset, 2);

    RXInsertionOffset across = document->newInsertionOffset(1, 2);
    document->selectSegment(&from, &across);
    const QString selected = document->getSelectedXML(selectedStart, selectedEnd);
    EXPECT_EQ(selected, document->getXML(&from, &across));
    EXPECT_EQ(selectedEnd.paragraph, 1);
    copy.setXML(selected);
    // Each paragraph is cut at its own end of the range: "abcdef" from 1 on, and "ghi" up to 2.
    EXPECT_EQ(notation(copy), (QStringList{QStringLiteral("[bcdef]"), QStringLiteral("[gh]")}));
}

TEST_F(RXDocumentXmlTest, TheSaveEventSeesTheTreeBeforeItIsWritten) {
    document->SaveXML = [](XmlElement& root) { root.appendChild(QStringLiteral("HostData")).setAttribute(QStringLiteral("k"), QStringLiteral("v")); };
    const QString xml = document->getXML();
    // The host's element comes last, which shows that the callback gets the finished tree and that
    // its additions are still written.
    EXPECT_TRUE(xml.contains(QLatin1String("</Paragraphs><HostData k=\"v\"/></root>"))) << xml.toStdString();
}

TEST_F(RXDocumentXmlTest, ALoadedDocumentLaysOutAgainInEveryView) {
    for (int mode : {0, 1}) {
        control.mode = mode;
        setParagraphs({QStringLiteral("[one]"), QStringLiteral("[two]"), QStringLiteral("[three]")});
        document->markAllParagraphsDirty();
        // Laid out with three paragraphs first, so the load has to get rid of layout that belongs
        // to paragraphs no longer there.
        document->compose();
        document->setXML(QString::fromLatin1(kTwoParagraphs));
        document->markAllParagraphsDirty();
        document->compose();
        EXPECT_NO_THROW(document->audit()) << mode;
        EXPECT_EQ(notation(*document), (QStringList{QStringLiteral("[one]"), QStringLiteral("[two]")})) << mode;
        document->setXML(QStringLiteral("<root><Paragraphs/></root>"));
        // This time nothing is marked dirty by hand: the layout must already be consistent from
        // what the load itself leaves behind.
        document->compose();
        EXPECT_NO_THROW(document->audit()) << mode;
    }
}

TEST_F(RXDocumentXmlTest, AnInsertionWithTheCaretInNoParagraphReadsNothing) {
    document->clearParagraphs();
    // The text would throw if it were parsed, so the absence of an exception shows that the call
    // returns before reading it. No paragraph is created for the caret either.
    EXPECT_NO_THROW(document->insertXml(QStringLiteral("not even XML"), true, true));
    EXPECT_EQ(document->getParagraphCount(), 0);
}

} // namespace
