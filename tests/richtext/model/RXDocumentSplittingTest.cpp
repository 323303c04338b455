/*
 * Splits paragraphs with insertNewParagraph and checks the texts, formats, numbering and caret
 * that result. There are two ways in: one takes a paragraph and an offset, the other an insertion
 * offset that names the paragraph by index. Both return the new paragraph, which follows the split
 * one and receives the items behind the offset, and the caret moves to its start. They differ when
 * the paragraph is missing: one throws and the other returns null.
 */
#include "ModelFixture.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"

class RXDocumentSplittingTest : public ModelFixture {
protected:
    std::shared_ptr<RXParagraph> textAt(qint64 index, const QString& text) {
        return paragraphWith(index, {std::make_shared<RXStyleRun>(&control, text, true, -1)});
    }
    // Reads the paragraphs in document order, so one comparison checks their number, order and
    // contents.
    QStringList texts() const {
        QStringList out;
        for (qint64 i = 0; i < document->getParagraphCount(); ++i)
            out << document->getParagraph(i)->getText(false);
        return out;
    }
};

TEST_F(RXDocumentSplittingTest, TheCharactersAfterTheOffsetMoveIntoANewParagraph) {
    struct Case {
        qint64 offset;
        QStringList expected;
    };
    // The text is five characters long, so 5 leaves the new paragraph empty and 0 the old one. 9
    // lies past the end and acts like 5.
    const Case cases[] = {
        {2, {QStringLiteral("ab"), QStringLiteral("cde")}},
        {5, {QStringLiteral("abcde"), QString()}},
        {0, {QString(), QStringLiteral("abcde")}},
        {9, {QStringLiteral("abcde"), QString()}},
    };
    for (const Case& c : cases) {
        // Each case starts from a single paragraph, which makes the new one paragraph 1.
        document->clearParagraphs();
        const auto first = textAt(0, QStringLiteral("abcde"));
        const auto second = document->insertNewParagraph(first.get(), c.offset);
        EXPECT_EQ(texts(), c.expected) << c.offset;
        EXPECT_EQ(document->getParagraph(1), second);
        // Even a new paragraph without text must hold an item, as after a split at 5.
        EXPECT_GE(second->getItemCount(), 1);
        const RXInsertionPoint& caret = document->getInsertionPoint();
        EXPECT_EQ(caret.io.paragraph, 1) << c.offset;
        EXPECT_EQ(caret.io.offset, 0) << c.offset;
        // The bias is false here although the caret stands at offset 0.
        EXPECT_FALSE(caret.io.bias) << c.offset;
        EXPECT_TRUE(first->isDirty());
        EXPECT_TRUE(second->isDirty());
    }
}

TEST_F(RXDocumentSplittingTest, TheNewHalfKeepsTheParagraphsFormatAndTheRunsTheirs) {
    // The split at 2 falls inside this bold run, so the run itself is divided: "ab" stays, and
    // "cd" moves along with the tab and "ef".
    auto run = std::make_shared<RXStyleRun>(&control, QStringLiteral("abcd"), true, -1);
    run->bold = true;
    const auto first = paragraphWith(0, {run, std::make_shared<RXTab>(&control, true),
                                         std::make_shared<RXStyleRun>(&control, QStringLiteral("ef"), true, -1)});
    // The values differ from one another, so a copy that mixed up two margins or spaces would be
    // noticed.
    first->setAlignment(2);
    first->setLeftMargin(0.5);
    first->setRightMargin(0.75);
    first->setAfterSpace(0.2);
    first->setPageBreak(true);

    const auto second = document->insertNewParagraph(first.get(), 2);

    EXPECT_EQ(first->getText(false), QStringLiteral("ab"));
    EXPECT_EQ(second->getText(false), QStringLiteral("cd\tef"));
    EXPECT_EQ(second->getAlignment(), 2);
    EXPECT_DOUBLE_EQ(second->getLeftMargin(), 0.5);
    EXPECT_DOUBLE_EQ(second->getRightMargin(), 0.75);
    EXPECT_DOUBLE_EQ(second->getAfterParagraphSpace(), 0.2);
    EXPECT_TRUE(second->getPageBreak()); // left to the callers
    // Items can be runs, tabs or other objects, so the cast has to be checked before the run's
    // format is read.
    const auto* tail = dynamic_cast<RXStyleRun*>(second->getItem(0).get());
    ASSERT_NE(tail, nullptr);
    EXPECT_TRUE(tail->bold);
    // Every item, moved or newly made, must name the new paragraph as its own and not the one it
    // came from.
    for (qint64 i = 0; i < second->getItemCount(); ++i)
        EXPECT_EQ(second->getItem(i)->getParagraph(), second.get());
}

TEST_F(RXDocumentSplittingTest, SplittingAMiddleParagraphRenumbersTheRest) {
    textAt(0, QStringLiteral("one"));
    textAt(1, QStringLiteral("two"));
    const auto last = textAt(2, QStringLiteral("three"));
    const RXInsertionOffset position(document.get(), 1, 1, false);
    const auto added = document->insertNewParagraph(position);
    // The checks below ask for paragraphs up to index 3, so the test stops here if the count is
    // wrong.
    ASSERT_EQ(document->getParagraphCount(), 4);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("one"), QStringLiteral("t"), QStringLiteral("wo"),
                                    QStringLiteral("three")}));
    for (qint64 i = 0; i < 4; ++i)
        EXPECT_EQ(document->getParagraph(i)->getAbsoluteIndex(), i);
    EXPECT_EQ(document->getParagraph(2), added);
    // The paragraph behind the split is the same object as before, and only its index rose from 2
    // to 3.
    EXPECT_EQ(document->getParagraph(3), last);
    // One split reports one caret move to the host.
    EXPECT_EQ(control.insertionPointChanges.size(), 1);
}

TEST_F(RXDocumentSplittingTest, AMissingParagraphSplitsNothing) {
    textAt(0, QStringLiteral("one"));
    // There is one paragraph, so index 4 names none. The result is null, and neither the
    // paragraphs nor the caret change.
    const RXInsertionOffset past(document.get(), 4, 1, false);
    EXPECT_EQ(document->insertNewParagraph(past), nullptr);
    EXPECT_EQ(document->getParagraphCount(), 1);
    EXPECT_TRUE(control.insertionPointChanges.isEmpty());
    EXPECT_THROW(document->insertNewParagraph(nullptr, 0), NilObjectException);
}
