/*
 * Checks a document's answers about its content: text, length, line and word counts, the character
 * or object at a position, and whether there is content at all. Most tests build their paragraphs
 * directly and then ask at positions given as a paragraph and an offset within it. Offsets count
 * UTF-16 units, and positions beyond a paragraph or the document are asked for on purpose, to pin
 * down the empty or null answer.
 */
#include "ModelFixture.h"

#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"

class RXDocumentQueriesTest : public ModelFixture {
protected:
    // Clears first, so a test can call it again and start over at paragraph 0.
    void setTexts(const QStringList& texts) {
        document->clearParagraphs();
        for (qint64 i = 0; i < texts.size(); ++i)
            paragraphWith(i, {std::make_shared<RXStyleRun>(&control, texts[i], true, -1)});
    }
    RXInsertionOffset at(qint64 paragraph, qint64 offset) { return RXInsertionOffset(document.get(), paragraph, offset, false); }
};

TEST_F(RXDocumentQueriesTest, TheTextJoinsParagraphsWithCarriageReturns) {
    EXPECT_EQ(document->getText(), QString());
    EXPECT_EQ(document->getLength(), 0);
    document->addNewParagraph();
    document->getInsertionPoint().setInsertionPoint(0, 0, true, true);
    // Both "\r\n" and "\n" end a paragraph and come back as a single "\r".
    document->insertString(QStringLiteral("ab\r\ncd\nef"), nullptr);
    EXPECT_EQ(document->getText(), QStringLiteral("ab\rcd\ref"));
    // The length leaves the paragraph ends out: 2 + 2 + 2, though the text above has 8 characters.
    EXPECT_EQ(document->getLength(), 6);
    document->compose();
    EXPECT_EQ(document->getLineCount(), 3);
}

TEST_F(RXDocumentQueriesTest, ARangesTextTakesItsEndsInOrder) {
    setTexts({QStringLiteral("Hello"), QStringLiteral("big"), QStringLiteral("World")});
    struct Case {
        qint64 sp, so, ep, eo;
        QString expected;
    };
    // From (0, 3) to (2, 2) the text is "lo" of Hello, all of "big" and "Wo" of World, and swapped
    // ends give the same. From (0, 5) to (1, 0) only the paragraph end is left. Paragraph 7 does
    // not exist, so that range is empty rather than cut short.
    const Case cases[] = {
        {0, 1, 0, 4, "ell"},          {0, 3, 2, 2, "lo\rbig\rWo"}, {0, 5, 1, 0, "\r"},
        {2, 2, 0, 3, "lo\rbig\rWo"},  {0, 2, 0, 2, ""},            {0, 0, 7, 1, ""},
        {1, 0, 1, 3, "big"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(document->getText(at(c.sp, c.so), at(c.ep, c.eo)), c.expected) << c.sp << "," << c.so;
}

TEST_F(RXDocumentQueriesTest, WordsCountPerParagraph) {
    // An apostrophe stays inside a word, while a hyphen and a comma divide: "it's a test" counts 3
    // and "well-known" 2.
    setTexts({QStringLiteral("it's a test"), QStringLiteral("well-known"), QString(), QStringLiteral("one,two")});
    EXPECT_EQ(document->getWordCount(), 3 + 2 + 0 + 2);
}

TEST_F(RXDocumentQueriesTest, TheCharacterAfterAPosition) {
    control.allowPictures = true;
    // One character made of two UTF-16 units, so it fills offsets 1 and 2 and the tab stands at 3.
    const QString pair = QString::fromUcs4(U"\U0001F600");
    paragraphWith(0, {std::make_shared<RXStyleRun>(&control, QStringLiteral("a") + pair, true, -1),
                      std::make_shared<RXTab>(&control, true),
                      std::make_shared<RXPicture>(&control, RXPicture::createNewPicture(4, 4), true, false)});
    struct Case {
        qint64 paragraph, offset;
        QString expected;
    };
    // Offset 1 gives both units of the pair. The picture at 4 answers with one zero character,
    // which differs from the empty string at the paragraph's end.
    const Case cases[] = {{0, 0, "a"}, {0, 1, pair}, {0, 3, "\t"}, {0, 4, QString(QChar(0))},
                          {0, 5, ""}, {0, 9, ""},    {3, 0, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(document->getCharacter(at(c.paragraph, c.offset)), c.expected) << c.paragraph << "," << c.offset;
    RXInsertionOffset unset(document.get());
    unset.clear();
    EXPECT_EQ(document->getCharacter(unset), QString());
}

TEST_F(RXDocumentQueriesTest, TheObjectAtAPositionIsACopyOfTheCharacterBeforeIt) {
    auto run = std::make_shared<RXStyleRun>(&control, QStringLiteral("hello"), true, -1);
    run->bold = true;
    auto paragraph = paragraphWith(0, {run, std::make_shared<RXTab>(&control, true)});
    // Offset 3 lies behind "hel", so the object is the "l" alone, with the run's formatting.
    const auto object = document->getObjectAtOffset(at(0, 3));
    const auto* copy = dynamic_cast<RXStyleRun*>(object.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(object, run);
    EXPECT_EQ(copy->getText(false), QStringLiteral("l"));
    EXPECT_TRUE(copy->bold);
    // Taking the copy has not split or shortened the run in the paragraph.
    EXPECT_EQ(paragraph->getText(false), QStringLiteral("hello\t"));
    // Nothing precedes offset 0, and the answer is an empty run; a position that does not exist
    // gives null instead.
    const auto atStart = document->getObjectAtOffset(at(0, 0));
    const auto* empty = dynamic_cast<RXStyleRun*>(atStart.get());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getText(false), QString());
    EXPECT_NE(dynamic_cast<RXTab*>(document->getObjectAtOffset(at(0, 6)).get()), nullptr);
    EXPECT_EQ(document->getObjectAtOffset(at(0, 9)), nullptr);
    EXPECT_EQ(document->getObjectAtOffset(at(4, 1)), nullptr);
}

TEST_F(RXDocumentQueriesTest, ContentIsJudgedOnTheFirstParagraph) {
    EXPECT_FALSE(document->HasContent());
    setTexts({QString(), QStringLiteral("text")});
    EXPECT_FALSE(document->HasContent());
    setTexts({QStringLiteral("x"), QString()});
    EXPECT_TRUE(document->HasContent());
}
