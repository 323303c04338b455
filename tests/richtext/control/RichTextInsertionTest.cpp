/*
 * Exercises the control's inserting, replacing and deleting calls and compares what the document
 * holds afterwards with worked results. A test opens a document from a list of paragraph texts,
 * places a caret or a selection, makes the call, then reads back the texts, the caret, the log of
 * host events and the number of display draws. Insertions go in at the caret, while setText,
 * setXML, setRTF and deleteAll replace the whole document. The failure tests also require that a
 * read that throws leaves updates going and the control usable.
 */
#include "EditingFixture.h"

#include "richtext/model/RXTab.h"

#include <QGuiApplication>

#include <stdexcept>

namespace {

class RichTextInsertion : public EditingFixture {};

// An empty string still runs through to the event and the redraw, so a host must not take
// TextChanged as proof that the text differs.
TEST_F(RichTextInsertion, EmptyTextChangesNothingButStillTellsAndRedraws) {
    openWith({QStringLiteral("abc")});
    control->insertText(QString());
    EXPECT_EQ(texts(), QStringList{QStringLiteral("abc")});
    EXPECT_EQ(log, QStringList{QStringLiteral("TextChanged")});
    EXPECT_EQ(displayDraws, 1);
}

// Offsets 1 to 4 of "hello" cover "ell"; "X" takes their place, which gives "hXo" with the caret
// at 2, just past the new character.
TEST_F(RichTextInsertion, TextReplacesTheSelectionAndLeavesTheCaretAfterIt) {
    openWith({QStringLiteral("hello")});
    control->selectSegment(0, 1, 0, 4);
    control->insertText(QStringLiteral("X"));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("hXo")});
    EXPECT_EQ(caret(), QStringLiteral("(0, 2)"));
    EXPECT_EQ(selection(), QStringLiteral("none"));
}

// Read-only does not bind calls made by the host. The tab lands behind the "c" because insertText
// has moved the caret from 2 to 3.
TEST_F(RichTextInsertion, ReadOnlyStopsNoInsertion) {
    openWith({QStringLiteral("ab")});
    control->setReadOnly(true);
    control->setInsertionPoint(qint64(0), qint64(2), false);
    control->insertText(QStringLiteral("c"));
    control->insertTab(1);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("abc\t")});
}

struct TabCase {
    const char* name;
    qint64 count;
    const char* text;
    // Expected number of TextChanged events and, equally, of display draws.
    qsizetype events;
};

class TabInsertion : public RichTextInsertion, public ::testing::WithParamInterface<TabCase> {};

// The caret stands between "a" and "b". However many tabs go in, there is one event and one draw;
// a count of zero or less gives neither, unlike an empty insertText.
TEST_P(TabInsertion, PutsTabsOneAfterAnotherAndTellsOnce) {
    openWith({QStringLiteral("ab")});
    control->setInsertionPoint(qint64(0), qint64(1), false);
    control->insertTab(GetParam().count);
    EXPECT_EQ(texts(), QStringList{QLatin1String(GetParam().text)});
    EXPECT_EQ(count(QStringLiteral("TextChanged")), GetParam().events);
    EXPECT_EQ(displayDraws, GetParam().events);
}

const TabCase kTabCases[] = {
    {"Three", 3, "a\t\t\tb", 1},
    {"One", 1, "a\tb", 1},
    {"Zero", 0, "ab", 0},
    {"Negative", -3, "ab", 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, TabInsertion, ::testing::ValuesIn(kTabCases),
                         [](const ::testing::TestParamInfo<TabCase>& param) { return param.param.name; });

TEST_F(RichTextInsertion, RtfIsReadAsIfItsNulBytesWereAbsent) {
    openWith({QStringLiteral("[]")});
    control->setInsertionPoint(qint64(0), qint64(1), false);
    // The length is passed because the literal holds a NUL at its ninth byte: without it the
    // QByteArray would end there. The 17 bytes run up to and including the closing brace.
    control->insertRTF(QByteArray("{\\rtf1 a\0b\\par c}", 17));
    // The \par splits the paragraph at the caret, so "[" stays before "ab" and "]" follows "c".
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("[ab"), QStringLiteral("c]")}));
    EXPECT_EQ(log, QStringList{QStringLiteral("TextChanged")});
}

// Empty input is no error for the RTF call: it neither throws nor changes the text, and the event
// is raised as for an empty insertText.
TEST_F(RichTextInsertion, EmptyRtfInsertsNothingButStillTells) {
    openWith({QStringLiteral("ab")});
    control->insertRTF(QByteArray());
    EXPECT_EQ(texts(), QStringList{QStringLiteral("ab")});
    EXPECT_EQ(log, QStringList{QStringLiteral("TextChanged")});
}

TEST_F(RichTextInsertion, XmlOfARangeGoesInAtTheCaret) {
    openWith({QStringLiteral("hello"), QStringLiteral("world")});
    // From offset 3 of "hello" to offset 2 of "world" the range holds "lo", a paragraph break and
    // "wo".
    const RXInsertionOffset start = at(0, 3);
    const RXInsertionOffset end = at(1, 2);
    QString xml = doc().getXML(&start, &end);
    // Outside text may carry NUL characters; they are dropped before reading.
    xml.insert(xml.indexOf(QLatin1Char('>')) + 1, QChar(0));
    // At the end of "world" the first piece joins the caret's paragraph, giving "worldlo", and the
    // second piece becomes a paragraph of its own.
    control->setInsertionPoint(qint64(1), qint64(5), false);
    control->insertXML(xml);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("hello"), QStringLiteral("worldlo"), QStringLiteral("wo")}));
    EXPECT_EQ(log, QStringList{QStringLiteral("TextChanged")});
}

TEST_F(RichTextInsertion, MalformedXmlFromOutsideThrowsAndTheControlGoesOn) {
    openWith({QStringLiteral("ab")});
    // Neither element is closed, so the reader meets the end of the input inside Paragraphs.
    EXPECT_ANY_THROW(control->insertXML(QStringLiteral("<root><Paragraphs>")));
    EXPECT_FALSE(control->getInhibitUpdates());
    control->setInsertionPoint(qint64(0), qint64(0), false);
    control->insertText(QStringLiteral("x"));
    // Only the beginning is compared: the test leaves open what a failed insertion does to the
    // rest, and asks that typing at the start still works.
    EXPECT_TRUE(texts().join(QString()).startsWith(QLatin1Char('x')));
}

TEST_F(RichTextInsertion, XmlNestedPastTheReadersLimitIsRefusedAndTheDocumentKeepsItsText) {
    openWith({QStringLiteral("ab")});
    // Every element is closed, so the nesting is what gets this refused, not a missing end tag.
    // The innermost x lies 302 levels down, counting root and Paragraphs.
    const QString deep = QStringLiteral("<root><Paragraphs>") + QStringLiteral("<x>").repeated(300) +
                         QStringLiteral("</x>").repeated(300) + QStringLiteral("</Paragraphs></root>");
    EXPECT_ANY_THROW(control->insertXML(deep));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("ab")});
    EXPECT_FALSE(control->getInhibitUpdates());
}

// Depth is no reason to refuse RTF, as it is for XML. A reader that called itself for each group
// would need 5000 nested calls here, so a change to the group handling has to keep this input in
// mind.
TEST_F(RichTextInsertion, DeeplyNestedRtfGoesInAsItsText) {
    openWith({});
    const QByteArray rtf = "{\\rtf1 " + QByteArray(5000, '{') + "deep" + QByteArray(5000, '}') + "}";
    control->insertRTF(rtf);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("deep")});
}

TEST_F(RichTextInsertion, PictureGoesInAsACopyAfterTheHostWasAsked) {
    control->setAllowPictures(true);
    openWith({QStringLiteral("ab")});
    // Starts at a value no paragraph length can have, so a handler that is never called cannot
    // pass for one that was.
    qint64 lengthWhenAsked = -1;
    control->events.InsertImage = [&](RXPicture&) {
        log << QStringLiteral("InsertImage");
        lengthWhenAsked = doc().getParagraph(0)->getLength();
        return false;
    };
    // A null image is dropped before the host is asked, and not even TextChanged is raised.
    control->insertPicture(QImage());
    EXPECT_TRUE(log.isEmpty());

    control->setInsertionPoint(qint64(0), qint64(1), false);
    const QImage original = filledPicture(30, 20, qRgb(255, 0, 0));
    control->insertPicture(original);
    EXPECT_EQ(log, (QStringList{QStringLiteral("InsertImage"), QStringLiteral("TextChanged")}));
    // Still the length of "ab": the host is asked before the picture enters the paragraph.
    EXPECT_EQ(lengthWhenAsked, 2);
    const auto pictures = picturesOf(0);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0]->getOriginalPicture().size(), original.size());
    // QImage shares its pixels between copies until one is written to, so differing addresses show
    // a deep copy. The caller may change its own image later without touching the document.
    EXPECT_NE(pictures[0]->getOriginalPicture().constBits(), original.constBits());
    EXPECT_EQ(pictures[0]->getOriginalPicture().pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_TRUE(pictures[0]->associatedFolderItem.isEmpty());
    // A picture takes up one position, so the caret moves from 1 to 2, and the next picture goes
    // in behind the first.
    EXPECT_EQ(caret(), QStringLiteral("(0, 2)"));

    control->insertPicture(original, QStringLiteral("/tmp/picture.png"));
    EXPECT_EQ(picturesOf(0).at(1)->associatedFolderItem, QStringLiteral("/tmp/picture.png"));
}

// The handler would log its name if it were called. The log holds just one TextChanged for each
// call, so these two ways in bypass the question that insertPicture puts to the host.
TEST_F(RichTextInsertion, ObjectsGoInWithoutAskingTheHost) {
    control->setAllowPictures(true);
    openWith({QStringLiteral("ab")});
    control->events.InsertImage = [this](RXPicture&) {
        log << QStringLiteral("InsertImage");
        return true;
    };
    control->insertFTPicture(std::make_shared<RXPicture>(control, filledPicture(4, 4, qRgb(0, 0, 0)), true, false));
    control->insertObject(std::make_shared<RXTab>(control, true));
    EXPECT_EQ(log, (QStringList{QStringLiteral("TextChanged"), QStringLiteral("TextChanged")}));
    EXPECT_EQ(picturesOf(0).size(), 1u);
}

// Pictures are not allowed here because setAllowPictures is not called. Both calls drop the
// picture without an error, yet each raises TextChanged.
TEST_F(RichTextInsertion, WithoutPicturesAllowedAPictureIsDroppedButTheHostIsTold) {
    openWith({QStringLiteral("ab")});
    control->insertPicture(filledPicture(10, 10, qRgb(0, 0, 0)));
    control->insertFTPicture(std::make_shared<RXPicture>(control, filledPicture(4, 4, qRgb(0, 0, 0)), true, false));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("ab")});
    EXPECT_EQ(count(QStringLiteral("TextChanged")), 2);
}

// The handler's answer is passed on unchanged, and false stands in when there is no handler.
TEST_F(RichTextInsertion, CheckPictureWithoutAHandlerAnswersFalse) {
    openWith({});
    RXPicture picture(control, filledPicture(4, 4, qRgb(0, 0, 0)), true, false);
    EXPECT_FALSE(control->checkPicture(picture));
    control->events.InsertImage = [](RXPicture&) { return true; };
    EXPECT_TRUE(control->checkPicture(picture));
}

// The selection from 2 to 4 removes "cd" and the break falls in the gap. The page break is a
// property of the paragraph that follows it, which is also where the caret goes.
TEST_F(RichTextInsertion, PageBreakReplacesTheSelectionOrSplitsAtTheCaret) {
    openWith({QStringLiteral("abcdef")});
    control->selectSegment(0, 2, 0, 4);
    control->insertPageBreak();
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("ab"), QStringLiteral("ef")}));
    EXPECT_TRUE(doc().getParagraph(1)->getPageBreak());
    EXPECT_EQ(caret(), QStringLiteral("(1, 0)"));
    EXPECT_EQ(selection(), QStringLiteral("none"));

    control->setInsertionPoint(qint64(0), qint64(1), false);
    control->insertPageBreak();
    // The second break splits "ab" at offset 1, which pushes "ef" down to index 2.
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("ef")}));
    EXPECT_EQ(caret(), QStringLiteral("(1, 0)"));
    EXPECT_EQ(count(QStringLiteral("TextChanged")), 2);
}

// A replacement holds updates off while it works and must afterwards restore the state it found,
// not simply switch updates on. Otherwise it would end a hold-off that the host had set.
TEST_F(RichTextInsertion, ReplacementUnderTheHostsHoldOffWaitsForTheHost) {
    openWith({QStringLiteral("old")});
    control->setInhibitUpdates(true);
    control->setText(QStringLiteral("new\rtext"));
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("new"), QStringLiteral("text")}));
    EXPECT_EQ(log, QStringList{QStringLiteral("TextChanged")});
    EXPECT_TRUE(control->getInhibitUpdates());
    EXPECT_EQ(displayDraws, 0);
    control->setInhibitUpdates(false);
    control->setXML(doc().getXML());
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("new"), QStringLiteral("text")}));
    EXPECT_FALSE(control->getInhibitUpdates());
    // The count is not reset after the first replacement, so lifting the hold-off and the XML
    // replacement together account for a single draw.
    EXPECT_EQ(displayDraws, 1);
}

TEST_F(RichTextInsertion, SetRtfReplacesTheWholeDocument) {
    openWith({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    control->setRTF("{\\rtf1 alpha\\par beta}");
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("alpha"), QStringLiteral("beta")}));
    EXPECT_EQ(log, QStringList{QStringLiteral("TextChanged")});
    EXPECT_EQ(displayDraws, 1);
    // A replacement puts the caret at the start of the document, whereas an insertion leaves it
    // behind the new text.
    EXPECT_EQ(caret(), QStringLiteral("(0, 0)"));
}

// When the read fails the old paragraphs are already gone, so a host that needs them must keep its
// own copy. The control still has one paragraph for the caret to stand in.
TEST_F(RichTextInsertion, RejectedXmlLiftsTheHoldOffAndLeavesOneEmptyParagraph) {
    openWith({QStringLiteral("one"), QStringLiteral("two")});
    EXPECT_ANY_THROW(control->setXML(QStringLiteral("<root><Paragraphs>")));
    EXPECT_FALSE(control->getInhibitUpdates());
    EXPECT_EQ(texts(), QStringList{QString()});
    control->insertText(QStringLiteral("typed"));
    EXPECT_EQ(displayDraws, 1);
}

// An already empty document still raises TextChanged, and both scroll positions end at 0.
TEST_F(RichTextInsertion, DeleteAllLeavesOneEmptyParagraphAtTheTopLeft) {
    giveScrollbars();
    openWith({});
    control->deleteAll();
    EXPECT_EQ(texts(), QStringList{QString()});
    EXPECT_EQ(log, QStringList{QStringLiteral("TextChanged")});
    EXPECT_EQ(control->getYDisplayPosition(), 0);
    EXPECT_EQ(control->getXDisplayPosition(), 0);
}

// Without a selection the call does nothing at all: no event and no draw.
TEST_F(RichTextInsertion, DeleteSelectedActsOnlyOnASelection) {
    openWith({QStringLiteral("abcdef")});
    control->deleteSelected();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(displayDraws, 0);
    control->selectSegment(0, 1, 0, 3);
    // Selecting may draw too, so the count starts again to measure the deletion alone.
    displayDraws = 0;
    control->deleteSelected();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("adef")});
    EXPECT_EQ(caret(), QStringLiteral("(0, 1)"));
    EXPECT_EQ(log, QStringList{QStringLiteral("TextChanged")});
    EXPECT_EQ(displayDraws, 1);
}

// A control whose update fails on request: the readers update the control when they end,
// so a failing update stands for any step that throws halfway through a read.
class FailingUpdateControl : public RichText {
public:
    using RichText::RichText;
    using RichText::update;
    // Throws before the base class is reached, so a failing update neither composes nor draws. The
    // using-declaration for update keeps the base's other overloads visible, which this override
    // would otherwise hide.
    void update(bool compose, bool draw) override {
        if (failing)
            throw std::runtime_error("update failed");
        RichText::update(compose, draw);
    }
    // Off at first so that opening the document works; a test switches it on just around the call
    // that has to fail.
    bool failing = false;
};

class RichTextRejectedRead : public RichTextInsertion {
protected:
    // The base fixture has already made a plain control by now. It is replaced under the same
    // pointer, so that the inherited helpers act on the failing one, and it needs its geometry and
    // font set before a document is opened.
    RichTextRejectedRead() {
        delete control;
        failingControl = new FailingUpdateControl(window.get());
        control = failingControl;
        control->setGeometry(20, 10, 300, 200);
        control->setDefaultFont(QStringLiteral("Arial"));
        control->setDefaultFontSize(10);
    }
    // The same object as control, kept under its own type because RichText has no failing flag.
    FailingUpdateControl* failingControl = nullptr;
};

// The RTF itself is valid and the exception comes from the update. The half-finished result is
// thrown away all the same, leaving one empty paragraph instead of either document.
TEST_F(RichTextRejectedRead, LeavesOneEmptyParagraphAndTheDisplayUpdating) {
    openWith({QStringLiteral("one"), QStringLiteral("two")});
    failingControl->failing = true;
    EXPECT_THROW(control->setRTF("{\\rtf1 alpha\\par beta}"), std::runtime_error);
    failingControl->failing = false;
    EXPECT_FALSE(control->getInhibitUpdates());
    EXPECT_EQ(texts(), QStringList{QString()});
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    displayDraws = 0;
    control->insertText(QStringLiteral("typed"));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("typed")});
    // One draw for the typing shows that the hold-off was really lifted.
    EXPECT_EQ(displayDraws, 1);
}

TEST_F(RichTextRejectedRead, UndoableRtfTakesItsWaitCursorDown) {
    openWith({QStringLiteral("ab")});
    failingControl->failing = true;
    EXPECT_THROW(control->InsertRTFWithUndo("{\\rtf1 X}"), std::runtime_error);
    failingControl->failing = false;
    // Qt keeps override cursors on a stack for the whole application, so one left behind by the
    // exception would show over every window.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(control->getInhibitUpdates());
}

} // namespace
