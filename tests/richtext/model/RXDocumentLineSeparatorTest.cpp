// A line end inside a paragraph keeps the words on either side apart: the document reads
// an RTF "\line", and a LINE SEPARATOR in pasted text, as the end of a paragraph.
#include "ModelFixture.h"

#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXLine.h"
#include "richtext/model/RXPage.h"

#include <QPainter>
#include <QStringList>

namespace {

class RXDocumentLineSeparatorTest : public ModelFixture {
protected:
    // Leaves one empty paragraph with the caret at its start, so that each case begins from the
    // same state and nothing of the previous one shows in the results.
    void empty() {
        document->clearParagraphs();
        document->addNewParagraph();
        document->setInsertionPoint(0, 0, false);
    }
    void read(const QByteArray& rtf) {
        empty();
        document->setRTF(rtf);
    }

    // The text as stored, before any composition; drawnLines gives the same text as laid out, and
    // the tests compare both with one expected list.
    QStringList paragraphTexts() {
        QStringList out;
        for (qint64 i = 0; i < document->getParagraphCount(); ++i)
            out << document->getParagraph(i)->getText(false);
        return out;
    }
    // Composes, paints page 0 into an off-screen picture and only then collects the lines, since
    // their tops are read as they stand after drawing. Equal or falling tops would mean that two
    // lines were painted over each other.
    QStringList drawnLines() {
        document->compose();
        QImage picture(800, 400, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        document->getPage(0)->drawNormalViewMode(&painter, document.get(), 0, 0,
                                                 &document->getInsertionPoint());
        QStringList out;
        // Starts below zero so that a first line at top 0 passes.
        qint64 above = -1;
        for (qint64 i = 0; i < document->getParagraphCount(); ++i) {
            const auto paragraph = document->getParagraph(i);
            for (qint64 k = 0; k < paragraph->getLineCount(); ++k) {
                const auto line = paragraph->getLine(k);
                // Each one below the one before.
                EXPECT_GT(line->top, above) << line->getText().toStdString();
                above = line->top;
                out << line->getText();
            }
        }
        return out;
    }
};

TEST_F(RXDocumentLineSeparatorTest, ALineEndStartsALineOfItsOwn) {
    struct Case {
        const char* rtf;
        QStringList lines;
    };
    // Two line ends in a row leave an empty paragraph between them. In the fourth case the break
    // falls inside a bold group: "b" and "c" differ in style but stay in one paragraph. In the
    // last one 8232 is the decimal form of 0x2028, and the question mark is the RTF fallback
    // character, which is skipped.
    const Case cases[] = {
        // The paragraph mark leaves an empty paragraph after it, as it does without the line end.
        {R"({\rtf1 first\line second\par})", {QStringLiteral("first"), QStringLiteral("second"), QString()}},
        // As a word processor writes a line break: the word and a blank after it.
        {R"({\rtf1 Line one\line Line two})", {QStringLiteral("Line one"), QStringLiteral("Line two")}},
        {R"({\rtf1 a\line\line b})", {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {R"({\rtf1 {\b a\line b}c})", {QStringLiteral("a"), QStringLiteral("bc")}},
        // Given as the character itself.
        {R"({\rtf1 x\u8232?y})", {QStringLiteral("x"), QStringLiteral("y")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf);
        read(QByteArray(c.rtf));
        // Each paragraph fits on one line here, so stored paragraphs and drawn lines have to be
        // the same list.
        EXPECT_EQ(paragraphTexts(), c.lines);
        EXPECT_EQ(drawnLines(), c.lines);
    }
}

TEST_F(RXDocumentLineSeparatorTest, BothHalvesKeepTheParagraphsLookAndAPasteSplitsAtTheCaret) {
    read(QByteArrayLiteral(R"({\rtf1\pard\qr\li720 right\line aligned})"));
    ASSERT_EQ(paragraphTexts(), QStringList({QStringLiteral("right"), QStringLiteral("aligned")}));
    // RTF's \qr is right alignment, held as 3, and \li720 is 720 twips, half an inch at 1440 to
    // the inch. Both apply to the paragraph as read, so the half after the break must have them
    // too.
    for (qint64 i = 0; i < 2; ++i) {
        EXPECT_EQ(document->getParagraph(i)->getAlignment(), 3);
        EXPECT_DOUBLE_EQ(document->getParagraph(i)->getLeftMargin(), 0.5);
    }

    read(QByteArrayLiteral(R"({\rtf1 xy})"));
    // Between "x" and "y", so the paste has text on both sides: "a" joins what stands before the
    // caret, "b" what stands after it.
    document->getInsertionPoint().setInsertionPoint(0, 1, true, false);
    ASSERT_TRUE(document->insertRtfString(QByteArrayLiteral(R"({\rtf1 a\line b})")));
    EXPECT_EQ(paragraphTexts(), QStringList({QStringLiteral("xa"), QStringLiteral("by")}));
    EXPECT_EQ(document->getInsertionPoint().getCurrentParagraph(), document->getParagraph(1).get());
    // The caret ends after the pasted "b" and before the old "y", in the second paragraph.
    EXPECT_EQ(document->getInsertionPoint().io.offset, 1);
}

TEST_F(RXDocumentLineSeparatorTest, PastedSeparatorsEndParagraphs) {
    struct Case {
        QString text;
        QStringList paragraphs;
    };
    // Each separator ends a paragraph, so n of them make n + 1 paragraphs. A trailing one leaves
    // an empty last paragraph, and two alone give three empty ones.
    const Case cases[] = {
        {QStringLiteral("one\u2028two"), {QStringLiteral("one"), QStringLiteral("two")}},
        {QStringLiteral("one\u2029two\u2028"), {QStringLiteral("one"), QStringLiteral("two"), QString()}},
        {QStringLiteral("\u2028\u2028"), {QString(), QString(), QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        empty();
        document->insertString(c.text, nullptr);
        EXPECT_EQ(paragraphTexts(), c.paragraphs);
        EXPECT_EQ(drawnLines(), c.paragraphs);
    }
}

TEST_F(RXDocumentLineSeparatorTest, ASeparatorInsideReadXmlKeepsTheWordsApartAsABlankDoes) {
    // The platform's fonts, whose shaping gives a separator no advance of its own.
    TextMeasurer::install(nullptr);
    for (const char* separator : {"&#x2028;", "&#x2029;"}) {
        SCOPED_TRACE(separator);
        // The separator goes in as a character reference, which the XML reader turns into the
        // character. The second paragraph has a plain blank at the same place and serves as the
        // measure for the first.
        document->setXML(QStringLiteral("<root><Paragraphs>"
                                        "<RXParagraph><RXStyleRun t=\"first%1second\"/></RXParagraph>"
                                        "<RXParagraph><RXStyleRun t=\"first second\"/></RXParagraph>"
                                        "</Paragraphs></root>")
                             .arg(QString::fromLatin1(separator)));
        ASSERT_EQ(document->getParagraphCount(), 2);
        // What was read stays as it was read, and is written back so.
        EXPECT_EQ(document->getParagraph(0)->getText(false).at(5).unicode(), separator[6] == '8' ? 0x2028 : 0x2029);
        document->compose();
        const auto read = document->getParagraph(0)->getLine(0);
        const auto blank = document->getParagraph(1)->getLine(0);
        ASSERT_TRUE(read && blank);
        // Without this the comparison below would also pass with two widths of zero.
        EXPECT_GT(blank->getWidth(1.0), 0.0);
        EXPECT_EQ(read->getWidth(1.0), blank->getWidth(1.0));

        // Drawn, the two lines have the same ink.
        QImage picture(800, 400, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        {
            // The block ends the painter before the picture is copied or saved; its drawing has to
            // be finished by then.
            QPainter painter(&picture);
            document->getPage(0)->drawNormalViewMode(&painter, document.get(), 0, 0, &document->getInsertionPoint());
        }
        // One height serves both cuts, since images of different sizes compare as unequal whatever
        // they show.
        const int height = int(blank->getHeight(1.0));
        ASSERT_GT(blank->top, read->top);
        const QImage readInk = picture.copy(0, int(read->top), picture.width(), height);
        const QImage blankInk = picture.copy(0, int(blank->top), picture.width(), height);
        // Written only when the two differ, so that a failed run leaves the picture to look at.
        if (readInk != blankInk)
            picture.save(QStringLiteral("separator_drawn.png"));
        EXPECT_TRUE(readInk == blankInk);
    }
}

} // namespace
