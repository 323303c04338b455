// Shapes of a paragraph's XML that once took time in the square of their element count
// (many tabs, style runs of two formats alternating, style runs of one format that join):
// read with addXmlNode, they give the items, marks and caches that adding the same items
// one by one with addObject gives. Correctness only: nothing here is timed; the growth of
// the time is measured by the BM_GrowthXml... benchmarks.
#include "ParagraphContentFixture.h"

#include "richtext/model/RXMarker.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXTab.h"
#include "richtext/model/XmlElement.h"
#include "richtext/model/XmlElementTree.h"

#include <QStringList>

#include <algorithm>

namespace {

// A host's item that keeps a value until it is reset.
class CachingItem : public RXObject {
public:
    explicit CachingItem(IRichTextControl* parent) : RXObject(parent, true) {}
    void reset() override { cached = false; }
    // Starts true, so a true value after a read means that nothing called reset on the item;
    // stateOf prints it for the comparison.
    bool cached = true;
};

// The tests fill a paragraph in two ways: read goes through addXmlNode, while addedOneByOne builds
// the items itself and hands them to addObject. stateOf turns either result into text, with fields
// and caches, so that one string comparison covers the whole state and a failure shows which value
// differs.
class RXParagraphXmlShapesTest : public ParagraphContentFixture {
protected:
    RXParagraphXmlShapesTest() {
        // Both ways of filling a paragraph get their host items here, addedOneByOne by way of
        // callXmlObjectCreate. Each call makes a new item, so the two paragraphs never share one.
        // Null means that the host makes nothing of the element, as for Unknown.
        control.onXmlObjectCreate = [this](const XmlElement& element) -> std::shared_ptr<RXObject> {
            if (element.hasName(u"Caching"))
                return std::make_shared<CachingItem>(&control);
            if (element.hasName(u"Marker"))
                return std::make_shared<RXMarker>(&control, 1);
            return nullptr;
        };
    }

    // The children are raw markup joined as they stand, so the caller has to escape special
    // characters itself.
    static XmlElement paragraphElement(const QStringList& children) {
        return XmlElementTree::read(QStringLiteral("<RXParagraph ls=\"1\" a=\"1\">") +
                                    children.join(QString()) + QStringLiteral("</RXParagraph>"));
    }

    // Takes the units in turn until there are count entries: two units and a count of 6 give a b a
    // b a b. The units must not be empty, because the index is taken modulo their number.
    static QStringList cycled(const QStringList& units, int count) {
        QStringList out;
        for (int i = 0; i < count; ++i)
            out << units[i % units.size()];
        return out;
    }

    // A new paragraph of the document that has read the element.
    std::shared_ptr<RXParagraph> read(const XmlElement& element) {
        auto paragraph = document->addNewParagraph();
        // Cleared after the paragraph is added and before it reads, so that a dirty index found
        // later comes from the reading and not from the adding or from an earlier paragraph.
        document->clearDirtyParagraphs();
        paragraph->addXmlNode(element);
        return paragraph;
    }

    // A new paragraph of the document given the element's items one by one with addObject,
    // as the reading would make them.
    std::shared_ptr<RXParagraph> addedOneByOne(const XmlElement& element) {
        auto paragraph = document->addNewParagraph();
        document->clearDirtyParagraphs();
        for (qsizetype i = 0; i < element.childCount(); ++i) {
            const XmlElement& child = *element.child(i);
            std::shared_ptr<RXObject> item;
            if (child.hasName(u"RXStyleRun"))
                item = std::make_shared<RXStyleRun>(&control, child, true);
            else if (child.hasName(u"RXTab"))
                item = std::make_shared<RXTab>(&control, child, true);
            else if (child.hasName(u"RXPicture"))
                item = std::make_shared<RXPicture>(&control, child, true);
            else
                item = control.callXmlObjectCreate(child);
            // The host returns null for an element it does not know, and such an element adds no
            // item.
            if (item)
                paragraph->addObject(item);
        }
        return paragraph;
    }

    // What a paragraph holds and what it has marked, read without changing it; `reported`
    // whether the document was told.
    static QString stateOf(const RXParagraph& paragraph, bool reported) {
        // Takes the fields directly, because a getter may fill the very cache that is compared:
        // getSingleLineWidth, for one, stores its result in singleLineWidth.
        QStringList lines;
        lines << itemsOf(paragraph);
        lines << QStringLiteral("length %1, dirty %2, renumber %3, spelling %4, reported %5")
                     .arg(paragraph.length)
                     .arg(paragraph.dirty)
                     .arg(paragraph.positionsChanged)
                     .arg(paragraph.spellingDirty)
                     .arg(reported);
        // The two texts go into one arg call, which replaces both places in a single pass, so a
        // percent sign and digit inside the first text are not taken for a place to fill.
        lines << QStringLiteral("caches %1 %2 %3 %4 %5 [%6] [%7]")
                     .arg(paragraph.wrapWidthCache)
                     .arg(paragraph.beforeParagraphSpaceCache)
                     .arg(paragraph.afterParagraphSpaceCache)
                     .arg(paragraph.singleLineWidth)
                     .arg(paragraph.wordCountCache)
                     .arg(paragraph.currentText.value(), paragraph.currentTextWithPictures.value());
        for (const auto& item : paragraph.items) {
            // Runs and caching items add a line for what they keep themselves. Tabs, pictures and
            // markers show up only through itemsOf. Of the width cache just the size is compared,
            // which tells an emptied cache from a filled one.
            if (const auto* run = dynamic_cast<const RXStyleRun*>(item.get()))
                lines << QStringLiteral("run %1 %2 %3 %4 %5 %6")
                             .arg(run->length)
                             .arg(run->textHeight)
                             .arg(run->textAscent)
                             .arg(run->widthCache.size())
                             .arg(run->misspelled)
                             .arg(run->saveRun);
            else if (const auto* caching = dynamic_cast<const CachingItem*>(item.get()))
                lines << QStringLiteral("caching %1").arg(caching->cached);
        }
        return lines.join(QLatin1Char('\n'));
    }

    // Compares with a list of exactly one index, so it is false when the document was not told,
    // and also when another paragraph was reported or this one twice.
    bool reported(const RXParagraph& paragraph) const {
        return document->getDirtyIndexes() == QList<qint64>{paragraph.absoluteIndex};
    }

    // Reads the element both ways, with and without live spell checking, and expects the
    // same state; returns the items read.
    QString expectSameAsOneByOne(const XmlElement& element) {
        QString items;
        for (const bool spelling : {false, true}) {
            control.spellCheckWhileTyping = spelling;
            const auto reference = addedOneByOne(element);
            // The reference has to be put into words before read runs, since read clears the
            // document's dirty paragraphs and the reference would then count as not reported.
            const QString expected = stateOf(*reference, reported(*reference));
            const auto paragraph = read(element);
            EXPECT_EQ(stateOf(*paragraph, reported(*paragraph)), expected) << "spell checking " << spelling;
            // Overwritten in the second pass, so the items returned are those read with spell
            // checking on.
            items = itemsOf(*paragraph);
        }
        // Switched off again because tests go on to call read directly after this helper.
        control.spellCheckWhileTyping = false;
        return items;
    }
};

// Tabs cannot join a run or each other, so the paragraph's own empty run stays in front and 60
// tabs give 61 items. The empty run has no characters, which leaves the length at 60.
TEST_F(RXParagraphXmlShapesTest, ManyTabsFollowTheEmptyRun) {
    const XmlElement element = paragraphElement(cycled({QStringLiteral("<RXTab/>")}, 60));
    QString expected = QStringLiteral("[]");
    for (int i = 0; i < 60; ++i)
        expected += QStringLiteral("[TAB]");
    EXPECT_EQ(expectSameAsOneByOne(element), expected);
    const auto paragraph = read(element);
    EXPECT_TRUE(paragraph->isDirty());
    EXPECT_TRUE(document->getDirtyIndexes().contains(paragraph->absoluteIndex));
    EXPECT_EQ(paragraph->getLength(), 60);
}

TEST_F(RXParagraphXmlShapesTest, AlternatingRunsStayApart) {
    const QStringList units = {QStringLiteral("<RXStyleRun t=\"a\"/>"),
                               QStringLiteral("<RXStyleRun b=\"true\" t=\"b\"/>")};
    // The first run joins the paragraph's empty run, which is in its format.
    EXPECT_EQ(expectSameAsOneByOne(paragraphElement(cycled(units, 6))),
              QStringLiteral("[a][b|b][a][b|b][a][b|b]"));
    // The first of the 400 runs goes into the paragraph's empty run and each later one differs in
    // format from the one before it, so there are 400 items and not 401.
    const auto paragraph = read(paragraphElement(cycled(units, 400)));
    EXPECT_EQ(paragraph->getItemCount(), 400);
    EXPECT_EQ(paragraph->getLength(), 400);
    // The items on the right were read with spell checking off and those returned on the left with
    // it on, so this also shows that the setting does not change them.
    EXPECT_EQ(expectSameAsOneByOne(paragraphElement(cycled(units, 400))), itemsOf(*paragraph));
}

// The empty run of the new paragraph has the same format as well, so it takes in the first run and
// no empty item is left. Six runs make three pairs of ab and c, or nine characters; 400 runs make
// 200 pairs, or 600 characters in one item.
TEST_F(RXParagraphXmlShapesTest, RunsOfOneFormatJoinIntoOne) {
    const QStringList units = {QStringLiteral("<RXStyleRun t=\"ab\"/>"),
                               QStringLiteral("<RXStyleRun t=\"c\"/>")};
    EXPECT_EQ(expectSameAsOneByOne(paragraphElement(cycled(units, 6))), QStringLiteral("[abcabcabc]"));
    const auto paragraph = read(paragraphElement(cycled(units, 400)));
    ASSERT_EQ(paragraph->getItemCount(), 1);
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("abc");
    EXPECT_EQ(runAt(*paragraph, 0).text, text);
    EXPECT_EQ(paragraph->getLength(), 600);
    EXPECT_EQ(expectSameAsOneByOne(paragraphElement(cycled(units, 400))), itemsOf(*paragraph));
}

TEST_F(RXParagraphXmlShapesTest, MixedItemsKeepTheAdmissionRules) {
    // Empty runs go once two items are there, markers stay, pictures go (the control does
    // not allow them), line ends leave the runs.
    const QStringList units = {QStringLiteral("<RXStyleRun t=\"\"/>"),
                               QStringLiteral("<RXTab/>"),
                               QStringLiteral("<Marker/>"),
                               QStringLiteral("<RXPicture w=\"1\" h=\"1\" d=\"////\"/>"),
                               QStringLiteral("<RXStyleRun t=\"x&#10;y\"/>"),
                               QStringLiteral("<RXStyleRun i=\"true\" t=\"z\"/>"),
                               QStringLiteral("<Unknown/>")};
    // Fourteen entries are two turns of the seven units. The empty run of the second turn leaves
    // no trace between [z|i] and [TAB], while the one in front, there before any tab, stays.
    // Unknown gives no item in either turn.
    EXPECT_EQ(expectSameAsOneByOne(paragraphElement(cycled(units, 14))),
              QStringLiteral("[][TAB][MARK][xy][z|i][TAB][MARK][xy][z|i]"));
    control.allowPictures = true;
    EXPECT_EQ(expectSameAsOneByOne(paragraphElement(cycled(units, 14))),
              QStringLiteral("[][TAB][MARK][PIC][xy][z|i][TAB][MARK][PIC][xy][z|i]"));
}

TEST_F(RXParagraphXmlShapesTest, EveryItemIsResetOnceRead) {
    auto paragraph = document->addNewParagraph();
    paragraph->addText(QStringLiteral("before"));
    RXStyleRun& before = runAt(*paragraph, 0);
    // Gives the run that is already there a height and a width that only a reset takes away, to
    // show that reading resets the old items along with the new ones.
    before.textHeight = 7;
    before.widthCache.insert(1, 2.0);
    paragraph->addXmlNode(paragraphElement(cycled({QStringLiteral("<Caching/>"), QStringLiteral("<RXTab/>"),
                                                   QStringLiteral("<RXStyleRun b=\"true\" t=\"x\"/>")},
                                                  30)));
    EXPECT_EQ(before.textHeight, -1.0);
    EXPECT_TRUE(before.widthCache.isEmpty());
    // The 30 entries are ten turns of three. No two neighbours can join, as the bold run always
    // stands between a tab and a caching item, so they add 30 items to the run that was there.
    ASSERT_EQ(paragraph->getItemCount(), 31);
    for (const auto& item : paragraph->items) {
        if (const auto* caching = dynamic_cast<const CachingItem*>(item.get())) {
            EXPECT_FALSE(caching->cached);
        }
    }
    EXPECT_EQ(expectSameAsOneByOne(
                  paragraphElement(cycled({QStringLiteral("<Caching/>"), QStringLiteral("<RXTab/>"),
                                           QStringLiteral("<RXStyleRun b=\"true\" t=\"x\"/>")},
                                          30))),
              QStringLiteral("[]") +
                  cycled({QStringLiteral("[?]"), QStringLiteral("[TAB]"), QStringLiteral("[x|b]")}, 30)
                      .join(QString()));
}

TEST_F(RXParagraphXmlShapesTest, PastedItemsStandInTheirOrderAtTheCaret) {
    auto paragraph = paragraphOf(QStringLiteral("[paste here]"));
    // Offset 5 falls inside the only run, between paste and the blank before here, so the run is
    // split and the items go between its halves. The last argument, false, leaves the paragraph's
    // attributes and tab stops alone.
    const qint64 inserted = paragraph->insertXmlNode(
        paragraphElement({QStringLiteral("<RXTab/>"), QStringLiteral("<RXStyleRun t=\"a\"/>"),
                          QStringLiteral("<RXPicture w=\"1\" h=\"1\" d=\"////\"/>"),
                          QStringLiteral("<RXStyleRun b=\"true\" t=\"b\"/>"), QStringLiteral("<RXTab/>")}),
        5, false);
    // The picture is refused (the control does not allow pictures) but counted.
    EXPECT_EQ(inserted, 5);
    EXPECT_EQ(itemsOf(*paragraph), QStringLiteral("[paste][TAB][a][b|b][TAB][ here]"));
    EXPECT_TRUE(paragraph->isDirty());
    // Both halves of the split run and the pasted items must name this paragraph as their owner.
    for (const auto& item : paragraph->items)
        EXPECT_EQ(item->getParagraph(), paragraph.get());

    auto tabs = paragraphOf(QStringLiteral("[ab][TAB][cd]"), 1);
    // Offset 4 counts a, b, the tab and c, so the split falls inside [cd] and the 300 tabs stand
    // between c and d.
    EXPECT_EQ(tabs->insertXmlNode(paragraphElement(cycled({QStringLiteral("<RXTab/>")}, 300)), 4, false),
              300);
    QString expected = QStringLiteral("[ab][TAB][c]");
    for (int i = 0; i < 300; ++i)
        expected += QStringLiteral("[TAB]");
    EXPECT_EQ(itemsOf(*tabs), expected + QStringLiteral("[d]"));
    tabs->updatePositions(false);
    // Five characters were there before, two in each run and one for the tab, and 300 tabs came
    // in.
    EXPECT_EQ(tabs->getLength(), 305);
}

TEST_F(RXParagraphXmlShapesTest, AppendedTextGrowsTheRunAsSetTextDid) {
    // The count given, 5, differs on purpose from the three characters of the text. It shows that
    // appendText adds to the count, 5 + 2 = 7, and does not take it anew from the text, which
    // would give 5.
    RXStyleRun run(&control, QStringLiteral("abc"), true, 5);
    run.textHeight = 7;
    run.setSaveState(true);
    run.appendText(QStringLiteral("de"));
    EXPECT_EQ(run.text, QStringLiteral("abcde"));
    EXPECT_EQ(run.length, 7); // the count the run had, plus the characters appended
    EXPECT_EQ(run.textHeight, -1.0);
    EXPECT_FALSE(run.saveRun);
    // The argument is the run's own text, which changes while it is being appended. The text must
    // still come out exactly doubled, and the count grows by five, from 7 to 12.
    run.appendText(run.text);
    EXPECT_EQ(run.text, QStringLiteral("abcdeabcde"));
    EXPECT_EQ(run.length, 12);
}

} // namespace
