/*
 * Exercises the life of an RXDocument from construction to disposal: what a fresh one holds, what
 * a clone carries over, how two are compared, how one is appended to another, and what its dump
 * and audit report. The tests work on the fixture's document and control, and add a second
 * FakeRichTextControl where two owners matter. A control and its document point at each other, so
 * a test that makes a second document sets the control's doc itself. Disposal comes near the end
 * because it breaks that link: afterwards the collections are empty, the timers are gone, and work
 * that needs the control throws.
 */
#include "ModelFixture.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXPage.h"
#include "richtext/model/RXSpellCheckTimer.h"
#include "richtext/model/RXTabStop.h"
#include "richtext/model/RXUpdateDataTimer.h"

#include <string>
#include <vector>

namespace {

// A document of paragraphs with given texts, laid out with fixed metrics.
class RXDocumentLifecycleTest : public ModelFixture {
protected:
    // Goes through addNewParagraph, so a second call on the same document appends to what is
    // there; the dump test relies on this to grow from one paragraph to two.
    void fill(RXDocument& target, const QStringList& texts) {
        for (const QString& text : texts)
            target.addNewParagraph()->addText(text, -1);
    }

    // Gives one string per paragraph, so a single list comparison checks the number, the order and
    // the content of the paragraphs.
    static QStringList texts(RXDocument& source) {
        QStringList result;
        for (qint64 i = 0; i < source.getParagraphCount(); ++i)
            result << source.getParagraph(i)->getText(false);
        return result;
    }
};

TEST_F(RXDocumentLifecycleTest, ANewDocumentIsEmptyWithItsTimersOffAndNoHeaderStrings) {
    EXPECT_EQ(document->getParagraphCount(), 0);
    EXPECT_EQ(document->getNumberOfPages(), 0);
    EXPECT_EQ(document->getAnchor(), RXDocument::AnchorTag::None);
    EXPECT_FALSE(document->isInResizeMode());
    EXPECT_FALSE(document->getUpdateDataTimer()->isActive());
    EXPECT_FALSE(document->getSpellCheckTimer()->isActive());
    for (const QString& text : {document->getXMLCreator(), document->getXMLFileType(), document->getXMLFileVersion(),
                                document->getXMLDocumentTag()})
        EXPECT_TRUE(text.isEmpty());
    // These three hold callbacks, and one without a function converts to false; SaveXML gets a
    // function in the append test.
    EXPECT_FALSE(document->EndXMLLoad);
    EXPECT_FALSE(document->LoadXMLItem);
    EXPECT_FALSE(document->SaveXML);
}

// Records, in order, the host's default paragraph style being asked for and the
// control's resolution being read.
class ConstructionOrderControl : public FakeRichTextControl {
public:
    // A null style is a legal answer from the host: the construction below still completes.
    std::shared_ptr<RXParagraphStyle> callDefaultParagraphStyle() override {
        asked.push_back("style");
        return nullptr;
    }
    // Records the read and then answers as the base class does, so the 144 set on the host still
    // reaches the document.
    double GetResolution() const override {
        asked.push_back("resolution");
        return FakeRichTextControl::GetResolution();
    }
    // Mutable because GetResolution is const and still has to record its call.
    mutable std::vector<std::string> asked;
};

TEST_F(RXDocumentLifecycleTest, ConstructionAsksTheHostForItsParagraphStyleBeforeItSetsUpThePage) {
    ConstructionOrderControl host;
    host.resolution = 144.0;
    const RXDocument made(&host, 0x808080);
    // Guards the indexing below. Only the first two requests are pinned, so the constructor may
    // ask for more afterwards.
    ASSERT_GE(host.asked.size(), 2u);
    EXPECT_EQ(host.asked[0], "style");
    EXPECT_EQ(host.asked[1], "resolution");
    EXPECT_EQ(made.getResolution(), 144.0);
    // The paper size is in inches, so a host at 144 dots per inch leaves it at 8.5 by 11.
    EXPECT_EQ(made.getPageWidth(), 8.5);
    EXPECT_EQ(made.getPageHeight(), 11.0);
    EXPECT_EQ(made.getClippingPage(), nullptr);
    EXPECT_NE(made.getUpdateDataTimer(), nullptr);
    EXPECT_NE(made.getSpellCheckTimer(), nullptr);
}

TEST_F(RXDocumentLifecycleTest, ACloneCopiesTheParagraphsDeeplyAndNothingElse) {
    fill(*document, {QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")});
    // Each setting is moved off its default first; otherwise a copied value could not be told from
    // a default one. The clone must show 1.0 and 8.5 again, not 2.5 and 5.
    document->setLeftMargin(2.5);
    document->setPageWidth(5);
    document->addCharacterStyle(std::make_shared<RXCharacterStyle>(&control, QStringLiteral("Loud")));
    document->setXMLCreator(QStringLiteral("host"));

    FakeRichTextControl other;
    other.backgroundColor = 0x808080;
    // The copy is declared after its control and so is destroyed before it, which keeps its
    // parentControl pointer valid for its whole life.
    const auto copy = document->clone(&other);
    other.doc = copy.get();
    EXPECT_EQ(copy->operator_compare(document.get()), 0);
    EXPECT_EQ(copy->parentControl, &other);
    EXPECT_EQ(copy->getLeftMargin(), 1.0);
    EXPECT_EQ(copy->getPageWidth(), 8.5);
    EXPECT_EQ(copy->getCharacterStyle(QStringLiteral("Loud")), nullptr);
    EXPECT_TRUE(copy->getXMLCreator().isEmpty());
    EXPECT_EQ(copy->getNumberOfPages(), 0);
    // The page borders are shades of the new control's background.
    EXPECT_EQ(copy->getPageBorderColor(6), 0x707070u);

    // Changing the copy must leave the original's "beta" alone; a clone that shared its paragraph
    // objects would fail here.
    copy->getParagraph(1)->addText(QStringLiteral("!"), -1);
    EXPECT_EQ(texts(*document), (QStringList{QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}));
    EXPECT_NE(copy->getParagraph(1).get(), document->getParagraph(1).get());

    EXPECT_THROW(document->clone(nullptr), NilObjectException);
}

TEST_F(RXDocumentLifecycleTest, ComparisonIsAnEqualityTestOfTheParagraphs) {
    fill(*document, {QStringLiteral("one"), QStringLiteral("two")});
    struct Case {
        const char* name;
        QStringList texts;
        int expected;
    };
    // Each case is compared in both directions and gives the same number both ways. The -1
    // therefore means "different" and not "less", and the result cannot be used for sorting. The
    // extra paragraph in the fourth case is empty, so the count matters even where no text is
    // added.
    const Case cases[] = {
        {"same paragraphs", {QStringLiteral("one"), QStringLiteral("two")}, 0},
        {"letter case aside", {QStringLiteral("ONE"), QStringLiteral("Two")}, 0},
        {"one paragraph fewer", {QStringLiteral("one")}, -1},
        {"one paragraph more", {QStringLiteral("one"), QStringLiteral("two"), QString()}, -1},
        {"another text", {QStringLiteral("one"), QStringLiteral("too")}, -1},
    };
    for (const Case& c : cases) {
        RXDocument other(&control);
        fill(other, c.texts);
        EXPECT_EQ(document->operator_compare(&other), c.expected) << c.name;
        EXPECT_EQ(other.operator_compare(document.get()), c.expected) << c.name;
    }
    EXPECT_EQ(document->operator_compare(document.get()), 0);
    // A null document counts as a different one and does not throw.
    EXPECT_EQ(document->operator_compare(nullptr), -1);
}

TEST_F(RXDocumentLifecycleTest, AppendingAnotherControlsDocumentAddsItsParagraphsAtTheEnd) {
    fill(*document, {QStringLiteral("first"), QStringLiteral("abcd")});
    // Set to 2 so that the takeover of attributes shows: after the append this paragraph has the
    // appended one's 1.
    document->getParagraph(1)->setAlignment(2);

    FakeRichTextControl sourceControl;
    RXDocument source(&sourceControl);
    sourceControl.doc = &source;
    fill(source, {QStringLiteral("ef"), QStringLiteral("gh")});
    int saves = 0;
    // Counts how often the source is written out as XML; one append must do it once, not once per
    // paragraph.
    source.SaveXML = [&saves](XmlElement&) { ++saves; };

    document->appendRXC(&sourceControl);
    // The first appended paragraph is joined to the last one here, "abcd" and "ef" giving
    // "abcdef", and the rest follow as paragraphs of their own. Two and two paragraphs thus make
    // three.
    EXPECT_EQ(texts(*document), (QStringList{QStringLiteral("first"), QStringLiteral("abcdef"), QStringLiteral("gh")}));
    EXPECT_EQ(saves, 1);
    // Both options on: the paragraph at the end takes the first appended one's attributes.
    EXPECT_EQ(document->getParagraph(1)->pa.alignment, 1);
    // The caret ends behind the appended text: paragraph 2 is "gh", and offset 2 is its end.
    EXPECT_EQ(document->getInsertionOffset().paragraph, 2);
    EXPECT_EQ(document->getInsertionOffset().offset, 2);
}

TEST_F(RXDocumentLifecycleTest, AppendingNeedsAParagraphHereAndADocumentThere) {
    FakeRichTextControl sourceControl;
    // Both conditions fail here, an empty target and a source control without a document; the
    // exception type shows that the target is checked first.
    EXPECT_THROW(document->appendRXC(&sourceControl), OutOfBoundsException);
    fill(*document, {QStringLiteral("abc")});
    EXPECT_THROW(document->appendRXC(&sourceControl), NilObjectException);
    EXPECT_THROW(document->appendRXC(nullptr), NilObjectException);
    // The caret went to the end before the source was looked at.
    EXPECT_EQ(document->getInsertionOffset().offset, 3);
    EXPECT_EQ(texts(*document), QStringList{QStringLiteral("abc")});
}

TEST_F(RXDocumentLifecycleTest, TheDumpSeparatesParagraphsByAnEmptyLine) {
    EXPECT_EQ(document->dump(), QString());
    fill(*document, {QStringLiteral("one")});
    // The paragraph's own dump serves as the expected value, so this test depends on the
    // separators alone and not on the format of a paragraph.
    const QString first = document->getParagraph(0)->dump();
    EXPECT_EQ(document->dump(), first + QLatin1Char('\n'));
    fill(*document, {QStringLiteral("two")});
    const QString second = document->getParagraph(1)->dump();
    // Every paragraph's dump is closed by one newline, and a second one stands before the next
    // paragraph. The text therefore ends in a single newline, not in an empty line.
    EXPECT_EQ(document->dump(), first + QStringLiteral("\n\n") + second + QLatin1Char('\n'));
}

TEST_F(RXDocumentLifecycleTest, AnAuditPassesALaidOutDocumentAndFailsAParagraphWithoutAPart) {
    document->deleteAll();
    fill(*document, {QStringLiteral("one"), QStringLiteral("two")});
    document->compose();
    EXPECT_NO_THROW(document->audit());

    // Takes away the parts that composing gave paragraph 1. Its text is untouched, so the audit
    // fails on the missing placement alone.
    document->getParagraph(1)->clearProxies(-1);
    EXPECT_THROW(document->audit(), OutOfBoundsException);
}

TEST_F(RXDocumentLifecycleTest, DisposingEmptiesTheDocumentAndLetsGoOfItsControl) {
    document->deleteAll();
    fill(*document, {QStringLiteral("text")});
    // Tab stop, style, pages and clipping page are all filled first, so that finding them empty
    // afterwards is the work of dispose.
    document->addDefaultTabStop(0, 1.0);
    document->addCharacterStyle(std::make_shared<RXCharacterStyle>(&control, QStringLiteral("Loud")));
    document->compose();
    document->adjustClippingPage();
    ASSERT_NE(document->getClippingPage(), nullptr);

    document->dispose();
    EXPECT_EQ(document->getClippingPage(), nullptr);
    EXPECT_EQ(document->getParagraphCount(), 0);
    EXPECT_EQ(document->getNumberOfPages(), 0);
    EXPECT_TRUE(document->getDefaultTabStops().empty());
    EXPECT_EQ(document->getCharacterStyle(QStringLiteral("Loud")), nullptr);
    EXPECT_EQ(document->getDefaultParagraphStyle(), nullptr);
    EXPECT_EQ(document->getUpdateDataTimer(), nullptr);
    EXPECT_EQ(document->getSpellCheckTimer(), nullptr);
    EXPECT_EQ(document->parentControl, nullptr);
    EXPECT_FALSE(document->isSelected());
    // The timer is already gone here, so restarting it has to do nothing.
    EXPECT_NO_THROW(document->restartUpdateData());

    // A second disposal finds nothing left to release and must pass quietly.
    EXPECT_NO_THROW(document->dispose());
    // What needs the control fails as a missing object, never as a null dereference.
    EXPECT_THROW(document->addNewParagraph(), NilObjectException);
}

TEST_F(RXDocumentLifecycleTest, ANewParentControlChangesOnlyTheDocumentsOwnControl) {
    fill(*document, {QStringLiteral("text")});
    FakeRichTextControl other;
    // The paragraphs are not visited: they go on using the control they were made with, so that
    // control has to outlive them.
    document->setParentControl(&other);
    EXPECT_EQ(document->parentControl, &other);
    EXPECT_EQ(document->doc, nullptr);
    EXPECT_EQ(document->getParagraph(0)->parentControl, &control);
}

} // namespace
