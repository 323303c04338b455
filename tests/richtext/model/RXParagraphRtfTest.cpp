/*
 * Checks how a paragraph turns into RTF, both as a sequence of writer calls and as finished bytes.
 * A recording writer notes the calls it receives and still passes them to RTFWriter, so one getRTF
 * run on a paragraph yields a call list and real output together. The readBack helper parses such
 * output with RTFReader and pairs each piece of text with the paragraph and character format
 * current when it arrived. The tests build paragraphs from bracketed item strings through the
 * fixture, set attributes on them, write them, and compare the calls, the raw control words or the
 * values read back.
 */
#include "ParagraphContentFixture.h"

#include "richtext/model/RXParagraphStyle.h"
#include "richtext/rtf/RTFReader.h"
#include "richtext/rtf/RTFWriter.h"

#include <QStringList>

namespace {

// A writer that notes the paragraph's calls and the items' groups and texts.
class ParagraphRecordingWriter : public RTFWriter {
public:
    // Kept in the order of the calls. Numbers go through QString::arg, so a tab stop at 1.0 is
    // noted as "addTabStop 1" and one at 2.5 as "addTabStop 2.5"; expected lists must use that
    // short form.
    QStringList calls;

    // As in the other overrides, the note is made before the base method runs, so an overridden
    // method that the base might call in turn would be listed after its caller. The forwarding is
    // what keeps getRTF() on this writer usable.
    void newParagraph() override {
        calls << QStringLiteral("newParagraph");
        RTFWriter::newParagraph();
    }
    void setPageBreak() override {
        calls << QStringLiteral("setPageBreak");
        RTFWriter::setPageBreak();
    }
    void setParagraphStyle(const QString& name) override {
        calls << QStringLiteral("setParagraphStyle ") + name;
        RTFWriter::setParagraphStyle(name);
    }
    void setAlignment(qint64 alignment) override {
        calls << QStringLiteral("setAlignment %1").arg(alignment);
        RTFWriter::setAlignment(alignment);
    }
    void setBeforeSpace(double inches) override {
        calls << QStringLiteral("setBeforeSpace %1").arg(inches);
        RTFWriter::setBeforeSpace(inches);
    }
    void setAfterSpace(double inches) override {
        calls << QStringLiteral("setAfterSpace %1").arg(inches);
        RTFWriter::setAfterSpace(inches);
    }
    void setLineSpacing(double multiple) override {
        calls << QStringLiteral("setLineSpacing %1").arg(multiple);
        RTFWriter::setLineSpacing(multiple);
    }
    void setLeftMargin(double inches) override {
        calls << QStringLiteral("setLeftMargin %1").arg(inches);
        RTFWriter::setLeftMargin(inches);
    }
    void setRightMargin(double inches) override {
        calls << QStringLiteral("setRightMargin %1").arg(inches);
        RTFWriter::setRightMargin(inches);
    }
    void setFirstIndent(double inches) override {
        calls << QStringLiteral("setFirstIndent %1").arg(inches);
        RTFWriter::setFirstIndent(inches);
    }
    void setParagraphBackgroundColor(RTFColor color) override {
        // Padded to six hex digits so that colours compare as fixed-width text: a value of 255
        // would be noted as 0000ff.
        calls << QStringLiteral("setParagraphBackgroundColor %1").arg(color, 6, 16, QLatin1Char('0'));
        RTFWriter::setParagraphBackgroundColor(color);
    }
    void addTabStop(double position) override {
        calls << QStringLiteral("addTabStop %1").arg(position);
        RTFWriter::addTabStop(position);
    }
    void setFont(const QString& name) override {
        calls << QStringLiteral("setFont ") + name;
        RTFWriter::setFont(name);
    }
    void setFontSize(qint64 points) override {
        calls << QStringLiteral("setFontSize %1").arg(points);
        RTFWriter::setFontSize(points);
    }
    void setBold() override {
        calls << QStringLiteral("setBold");
        RTFWriter::setBold();
    }
    void setItalic() override {
        calls << QStringLiteral("setItalic");
        RTFWriter::setItalic();
    }
    void setStrikeThrough() override {
        calls << QStringLiteral("setStrikeThrough");
        RTFWriter::setStrikeThrough();
    }
    void setUnderline() override {
        calls << QStringLiteral("setUnderline");
        RTFWriter::setUnderline();
    }
    void setSuperscript(qint64 points) override {
        calls << QStringLiteral("setSuperscript %1").arg(points);
        RTFWriter::setSuperscript(points);
    }
    void setSubscript(qint64 points) override {
        calls << QStringLiteral("setSubscript %1").arg(points);
        RTFWriter::setSubscript(points);
    }
    // Also serves as a boundary: paragraphCalls stops at this entry, because an item's group
    // follows the paragraph's own properties.
    void startGroup() override {
        calls << QStringLiteral("startGroup");
        RTFWriter::startGroup();
    }
    void setText(const QString& text) override {
        calls << QStringLiteral("setText ") + text;
        RTFWriter::setText(text);
    }
};

// What the reader gives back for each piece of text: its paragraph's attributes and its
// character format.
struct ReadText {
    QByteArray text;
    qint64 alignment = 0;
    // In twips, as the reader holds it, not in the inches that the model uses: 0.5 inch comes back
    // as 720.
    double leftMargin = 0;
    bool pageBreak = false;
    QList<qint64> tabStops;
    // In points, although RTF itself carries half points: 18 points is written as \fs36, and a run
    // of 20 points reads back here as 20.
    qint64 fontSize = 0;
    bool bold = false;
    bool italic = false;
};

// Parses the bytes and returns one entry for each TextSegment callback, so RTF that holds no text
// gives an empty list. The number of NewParagraph callbacks is stored only when the caller passes
// a pointer for it.
QList<ReadText> readBack(const QByteArray& rtf, int* paragraphs = nullptr) {
    QList<ReadText> texts;
    RTFReader reader;
    reader.TextSegment = [&](const QByteArray& text) {
        // The reader's state moves on as parsing continues, so the values are copied into the
        // entry at once; the references are not kept beyond this callback.
        const RTFParagraphAttributes& paragraph = reader.getCurrentParagraphAttributes();
        const RTFStyleAttributes& style = reader.getCurrentStyle();
        texts.append({text, paragraph.alignment, paragraph.leftMargin, paragraph.pageBreak,
                      paragraph.tabStops, style.fontSize, style.bold, style.italic});
    };
    int count = 0;
    reader.NewParagraph = [&count] {
        ++count;
    };
    // Both callbacks must be in place before this call, since the list and the count are used as
    // soon as it returns.
    reader.parse(rtf);
    if (paragraphs)
        *paragraphs = count;
    return texts;
}

class RXParagraphRtfTest : public ParagraphContentFixture {
protected:
    // Registers a named style under id 2, so that a paragraph whose paragraphStyle is 2 has a name
    // to write. The tests that expect "setParagraphStyle Quote" depend on this id.
    RXParagraphRtfTest() {
        auto quote = std::make_shared<RXParagraphStyle>(&control, QStringLiteral("Quote"));
        quote->setId(2);
        document->addParagraphStyle(quote);
    }

    // The calls up to the first one of the items or the character format.
    static QStringList paragraphCalls(const QStringList& calls) {
        QStringList head;
        for (const QString& call : calls) {
            // Two entries can end the paragraph part: a group opened for an item, or, for an empty
            // paragraph, the font written without a group. The space after "setFont" keeps
            // "setFontSize" from matching.
            if (call == QStringLiteral("startGroup") || call.startsWith(QStringLiteral("setFont ")))
                break;
            head << call;
        }
        return head;
    }
};

TEST_F(RXParagraphRtfTest, ThePropertiesComeInTheirOrderBeforeTheItems) {
    auto paragraph = paragraphOf(QStringLiteral("[Hi|b][TAB]"));
    // Starts from default attributes, so that the zero spacing, zero right margin and white
    // background expected below come from the defaults and not from anything the fixture set.
    paragraph->pa = RXUtilities::ParagraphAttributes();
    paragraph->pa.pageBreak = true;
    paragraph->pa.paragraphStyle = 2;
    // The model counts alignments from one and the writer from zero, so centred is 2 here and 1 in
    // the recorded call.
    paragraph->pa.alignment = 2;
    paragraph->pa.leftMargin = 0.5;
    paragraph->pa.firstIndent = -0.25;
    paragraph->pa.lineSpacing = 1.5;
    ParagraphRecordingWriter writer;
    paragraph->getRTF(writer);
    // Compares the whole list, so an added, dropped or moved call fails the test. Spacing, margins
    // and background are written even when they hold defaults, while the page break and the style
    // name come before all of them.
    EXPECT_EQ(
        paragraphCalls(writer.calls),
        (QStringList{"newParagraph", "setPageBreak", "setParagraphStyle Quote", "setAlignment 1",
                     "setBeforeSpace 0", "setAfterSpace 0", "setLineSpacing 1.5", "setLeftMargin 0.5",
                     "setRightMargin 0", "setFirstIndent -0.25", "setParagraphBackgroundColor ffffff"}));
    EXPECT_TRUE(writer.calls.contains(QStringLiteral("setText Hi")));
    EXPECT_TRUE(writer.calls.contains(QStringLiteral("setText \t")));

    const QByteArray rtf = writer.getRTF();
    // The position of the text is the yardstick: each paragraph control word has to stand before
    // it. Half an inch is 0.5 * 1440 = 720 twips, hence \li720.
    const qsizetype text = rtf.indexOf("Hi");
    ASSERT_GE(text, 0) << rtf.constData();
    for (const char* word : {"\\pagebb", "\\qc", "\\li720"}) {
        const qsizetype at = rtf.indexOf(word);
        EXPECT_GE(at, 0) << word;
        EXPECT_LT(at, text) << word;
    }

    const QList<ReadText> back = readBack(rtf);
    ASSERT_FALSE(back.isEmpty());
    EXPECT_EQ(back[0].text, QByteArray("Hi"));
    EXPECT_TRUE(back[0].bold);
    EXPECT_EQ(back[0].alignment, RTFUtilities::RTFAlignment::Center);
    EXPECT_EQ(back[0].leftMargin, 720.0);
    EXPECT_TRUE(back[0].pageBreak);
}

TEST_F(RXParagraphRtfTest, AlignmentsAndStylesMapToTheWritersOrNothing) {
    struct Case {
        qint64 alignment;
        qint64 style;
        QStringList expected;
    };
    // Alignments 1 to 3 reach the writer lowered by one, while 0 and 7 cause no call. Style 0
    // writes no name, but an unknown id such as 99 still does.
    const Case cases[] = {
        {1, 0, {"setAlignment 0"}},
        {3, 0, {"setAlignment 2"}},
        {2, 2, {"setParagraphStyle Quote", "setAlignment 1"}},
        {0, 0, {}},
        {7, 0, {}},
        // An id no style has falls back to the default style, which has a name of its own.
        {1,
         99,
         {"setParagraphStyle " + document->getDefaultParagraphStyle()->getStyleName(), "setAlignment 0"}},
    };
    for (const Case& c : cases) {
        auto paragraph = paragraphOf(QStringLiteral("[x]"));
        paragraph->pa.alignment = c.alignment;
        paragraph->pa.paragraphStyle = c.style;
        ParagraphRecordingWriter writer;
        paragraph->getRTF(writer);
        QStringList named;
        for (const QString& call : paragraphCalls(writer.calls)) {
            if (call.startsWith(QStringLiteral("setAlignment")) ||
                call.startsWith(QStringLiteral("setParagraphStyle")))
                named << call;
        }
        EXPECT_EQ(named, c.expected) << c.alignment << " " << c.style;
    }
}

TEST_F(RXParagraphRtfTest, AnEmptyParagraphKeepsTheFormatOfItsRun) {
    struct Case {
        const char* items;
        qint64 size;
        QStringList expected;
    };
    // A run without text writes its font, size and flags directly, with no group and no setText.
    // Superscript and subscript receive the run's own size, so 18 points gives "setSuperscript
    // 18".
    const Case cases[] = {
        {"[|b^]", 18, {"setFont Arial", "setFontSize 18", "setBold", "setSuperscript 18"}},
        {"[|isu_]",
         10,
         {"setFont Arial", "setFontSize 10", "setItalic", "setStrikeThrough", "setUnderline",
          "setSubscript 10"}},
        {"[]", 12, {"setFont Arial", "setFontSize 12"}},
        // Without a run there is no format to keep.
        {"[MARK]", 12, {}},
    };
    for (const Case& c : cases) {
        auto paragraph = paragraphOf(QString::fromUtf8(c.items));
        // A marker is not a style run, so the cast gives null for "[MARK]" and its size in the
        // table goes unused.
        if (auto* run = dynamic_cast<RXStyleRun*>(paragraph->getItem(0).get()))
            run->setFontSize(c.size);
        ParagraphRecordingWriter writer;
        paragraph->getRTF(writer);
        // Takes what follows the paragraph's own calls. If no call ended that part, the lengths
        // are equal and the rest is empty, as the marker case expects.
        const QStringList rest = writer.calls.mid(paragraphCalls(writer.calls).size());
        EXPECT_EQ(rest, c.expected) << c.items;
    }

    // The same format is checked in real output. The reader reports only text, and there is none
    // here, so the control words have to be looked up in the bytes.
    auto paragraph = paragraphOf(QStringLiteral("[|b^]"));
    runAt(*paragraph, 0).setFontSize(18);
    RTFWriter writer;
    paragraph->getRTF(writer);
    const QByteArray rtf = writer.getRTF();
    for (const char* word : {"\\fs36", "\\b", "\\super"})
        EXPECT_TRUE(rtf.contains(word)) << word << "\n" << rtf.constData();
    EXPECT_TRUE(readBack(rtf).isEmpty()) << "no text";
}

TEST_F(RXParagraphRtfTest, OnlyOwnTabStopsAreWrittenAndInOrder) {
    document->addDefaultTabStops(1, 0.5);
    auto paragraph = paragraphOf(QStringLiteral("[a][TAB][b]"));
    // Added in descending order on purpose: the expected 1 before 2.5 then shows that the stops
    // are written by position and not by time of adding.
    paragraph->addTabStop(1, 2.5);
    paragraph->addTabStop(1, 1.0);
    // Makes sure that the document's default stops really are in the paragraph's list; without
    // them the test could not show that they are left out of the RTF.
    ASSERT_GT(paragraph->getTabStops().size(), 2u);
    ParagraphRecordingWriter writer;
    paragraph->getRTF(writer);
    const QStringList head = paragraphCalls(writer.calls);
    EXPECT_EQ(head.mid(head.size() - 2), (QStringList{"addTabStop 1", "addTabStop 2.5"}));

    const QList<ReadText> back = readBack(writer.getRTF());
    ASSERT_FALSE(back.isEmpty());
    // The exact list proves that no default stop slipped in: 1.0 * 1440 = 1440 and 2.5 * 1440 =
    // 3600.
    EXPECT_EQ(back[0].tabStops, (QList<qint64>{1440, 3600}));
}

TEST_F(RXParagraphRtfTest, ParagraphsReadBackWithTheirRuns) {
    auto first = paragraphOf(QStringLiteral("[plain ][bold|b][ italic|i]"), 0);
    auto second = paragraphOf(QStringLiteral("[second]"), 1);
    runAt(*second, 0).setFontSize(20);
    second->pa.alignment = 3;
    // Both paragraphs share one writer, so the second one's size and alignment have to show up on
    // its own text, after the mixed formats of the first.
    RTFWriter writer;
    first->getRTF(writer);
    second->getRTF(writer);
    int paragraphs = 0;
    const QList<ReadText> back = readBack(writer.getRTF(), &paragraphs);
    // Three runs from the first paragraph and one from the second. This is an assertion that stops
    // the test, because the lines below index up to back[3].
    ASSERT_EQ(back.size(), 4);
    EXPECT_EQ(back[0].text, QByteArray("plain "));
    EXPECT_FALSE(back[0].bold);
    EXPECT_EQ(back[1].text, QByteArray("bold"));
    EXPECT_TRUE(back[1].bold);
    EXPECT_EQ(back[2].text, QByteArray(" italic"));
    EXPECT_TRUE(back[2].italic);
    EXPECT_EQ(back[3].text, QByteArray("second"));
    EXPECT_EQ(back[3].fontSize, 20);
    EXPECT_EQ(back[3].alignment, RTFUtilities::RTFAlignment::Right);
    EXPECT_GE(paragraphs, 1);
}

} // namespace
