/*
 * Checks what runs, tabs and markers write as RTF, and in which order. The items write into a
 * RecordingWriter, which notes a call as text and then passes it on to the real RTFWriter, so one
 * pass gives both a list of calls and a finished document. Most tests compare the whole list,
 * which also catches a call too many; a few look into the RTF bytes. A paragraph is opened on the
 * writer before an item writes to it. The last test covers the plain text dumps instead.
 */
#include "DocumentFixture.h"

#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXMarker.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"
#include "richtext/rtf/RTFWriter.h"

#include <QStringList>

namespace {

// A writer that also notes every call the items make, with its argument.
class RecordingWriter : public RTFWriter {
public:
    // Grows over the life of the writer; a test that wants a clean list for a second pass makes a
    // new writer.
    QStringList calls;

    // As in the other overrides, the call is noted first and then handed on. Without the second
    // step getRTF() would lack what the list claims was written.
    void startGroup() override {
        calls << QStringLiteral("startGroup");
        RTFWriter::startGroup();
    }
    void endGroup() override {
        calls << QStringLiteral("endGroup");
        RTFWriter::endGroup();
    }
    void setCharacterStyle(const QString& name) override {
        calls << QStringLiteral("setCharacterStyle ") + name;
        RTFWriter::setCharacterStyle(name);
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
    // The argument is the run's normal size, not the smaller size it is shown in.
    void setSuperscript(qint64 points) override {
        calls << QStringLiteral("setSuperscript %1").arg(points);
        RTFWriter::setSuperscript(points);
    }
    void setSubscript(qint64 points) override {
        calls << QStringLiteral("setSubscript %1").arg(points);
        RTFWriter::setSubscript(points);
    }
    void setHyperLink(const QString& target) override {
        calls << QStringLiteral("setHyperLink ") + target;
        RTFWriter::setHyperLink(target);
    }
    void setBackgroundColor(RTFColor color) override {
        // Six hex digits filled up with zeros, so 0x0000FF is noted as "0000ff" and can be
        // compared as text.
        calls << QStringLiteral("setBackgroundColor %1").arg(color, 6, 16, QLatin1Char('0'));
        RTFWriter::setBackgroundColor(color);
    }
    void setStrikeThrough() override {
        calls << QStringLiteral("setStrikeThrough");
        RTFWriter::setStrikeThrough();
    }
    void setUnderline() override {
        calls << QStringLiteral("setUnderline");
        RTFWriter::setUnderline();
    }
    void setForegroundColor(RTFColor color) override {
        calls << QStringLiteral("setForegroundColor %1").arg(color, 6, 16, QLatin1Char('0'));
        RTFWriter::setForegroundColor(color);
    }
    void setText(const QString& text) override {
        calls << QStringLiteral("setText ") + text;
        RTFWriter::setText(text);
    }
};

using RXObjectRtfTest = DocumentFixture;

// The defaults, Arial and 12, are written even though the test sets nothing. The group keeps the
// run's formatting from reaching the text after it.
TEST_F(RXObjectRtfTest, APlainRunWritesAGroupWithFontSizeAndText) {
    RXStyleRun run(&control, QStringLiteral("plain"), true, -1);
    RecordingWriter writer;
    writer.newParagraph();
    run.getRTF(writer);
    EXPECT_EQ(writer.calls,
              (QStringList{"startGroup", "setFont Arial", "setFontSize 12", "setText plain", "endGroup"}));
}

// The attributes are set in the order colour, underline, background but written as background,
// underline, colour: the order belongs to the writing code, not to the caller. They come after the
// font and size and before the text.
TEST_F(RXObjectRtfTest, TheSharedAttributesFollowTheRunsOwnInTheirOrder) {
    RXStyleRun run(&control, QStringLiteral("Blue"), true, -1);
    run.changeColor(0x0000FF);
    run.underline = true;
    run.changeBackgroundColor(0xFFFF00);
    RecordingWriter writer;
    writer.newParagraph();
    run.getRTF(writer);
    EXPECT_EQ(writer.calls,
              (QStringList{"startGroup", "setFont Arial", "setFontSize 12", "setBackgroundColor ffff00",
                           "setUnderline", "setForegroundColor 0000ff", "setText Blue", "endGroup"}));

    // End to end: one group with the underline, blue's colour number, the shading and the text.
    const QByteArray rtf = writer.getRTF();
    // A colour is written as its number in the document's colour table, so the test asks the
    // writer for that number instead of assuming one.
    const QByteArray blueNumber = writer.getColorNumber(0x0000FF);
    // The search starts at the paragraph, since the font table in the header can hold a group
    // beginning with the same font number.
    const qsizetype group = rtf.indexOf("{\\f0 ", rtf.indexOf("\\pard"));
    // An ASSERT, because the cut below means nothing without a found group.
    ASSERT_GE(group, 0) << rtf.constData();
    // Cutting at the first closing brace is enough as this run opens no group inside its own.
    const QByteArray body = rtf.mid(group, rtf.indexOf('}', group) - group);
    EXPECT_TRUE(body.contains("\\ul")) << body.constData();
    EXPECT_TRUE(body.contains("\\cf" + blueNumber)) << body.constData();
    EXPECT_TRUE(body.contains("\\chcbpat")) << body.constData();
    EXPECT_TRUE(body.contains("Blue")) << body.constData();
}

// A raised run has two sizes: 8, in which it is shown, and 12, its normal one. setFontSize gets
// the first and setSuperscript the second.
TEST_F(RXObjectRtfTest, ARaisedRunCarriesItsNormalSize) {
    RXStyleRun run(&control, QStringLiteral("up"), true, -1);
    run.originalFontSize = 12;
    run.setFontSize(8);
    run.scriptLevel = 1;
    RecordingWriter writer;
    writer.newParagraph();
    run.getRTF(writer);
    EXPECT_EQ(writer.calls, (QStringList{"startGroup", "setFont Arial", "setFontSize 8", "setSuperscript 12",
                                         "setText up", "endGroup"}));
    const QByteArray rtf = writer.getRTF();
    // RTF counts font sizes in half points, so the normal size of 12 appears as 24; the shown size
    // of 8 would be 16.
    EXPECT_TRUE(rtf.contains("\\fs24")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\super")) << rtf.constData();

    run.scriptLevel = -1;
    // The level is now negative, and the same normal size goes to setSubscript instead.
    RecordingWriter lowered;
    lowered.newParagraph();
    run.getRTF(lowered);
    EXPECT_TRUE(lowered.calls.contains(QStringLiteral("setSubscript 12")));
}

TEST_F(RXObjectRtfTest, CharacterStyleBoldItalicAndLinkComeInTheirPlaces) {
    auto style = std::make_shared<RXCharacterStyle>(&control, QStringLiteral("Emphasis"));
    // The run stores only the id of its style, and the name is looked up in the document, so the
    // style has to be added there first.
    document->addCharacterStyle(style);
    RXStyleRun run(&control, QStringLiteral("x"), true, -1);
    run.characterStyle = style->getId();
    run.bold = true;
    run.italic = true;
    run.scriptLevel = -1;
    // Differs from the font size of 12, which shows that the subscript call takes its number from
    // here.
    run.originalFontSize = 10;
    run.ChangeHyperLink(QStringLiteral("http://x/"), false);
    run.strikeThrough = true;
    RecordingWriter writer;
    writer.newParagraph();
    run.getRTF(writer);
    // Style, font and size come first, then bold, italic, the script level and the link, then the
    // shared lines and at last the text.
    EXPECT_EQ(writer.calls,
              (QStringList{"startGroup", "setCharacterStyle Emphasis", "setFont Arial", "setFontSize 12",
                           "setBold", "setItalic", "setSubscript 10", "setHyperLink http://x/",
                           "setStrikeThrough", "setText x", "endGroup"}));

    // An id the document has no style for writes no style.
    run.characterStyle = style->getId() + 1000;
    RecordingWriter missing;
    missing.newParagraph();
    run.getRTF(missing);
    // The list is joined first because a noted call also carries the style's name: contains on the
    // list itself would compare whole entries.
    EXPECT_FALSE(missing.calls.join(u'|').contains(QStringLiteral("setCharacterStyle")));
}

// A tab writes no font or size, just the shared attributes and its character inside a group.
TEST_F(RXObjectRtfTest, ATabIsAGroupWithOneTabCharacter) {
    RXTab tab(&control, true);
    tab.underline = true;
    RecordingWriter writer;
    writer.newParagraph();
    tab.getRTF(writer);
    EXPECT_EQ(writer.calls, (QStringList{"startGroup", "setUnderline", "setText \t", "endGroup"}));
}

// A marker has no text and opens no group of its own, so with default attributes nothing reaches
// the writer.
TEST_F(RXObjectRtfTest, AMarkerOnlySetsItsAttributesAndByDefaultNothing) {
    RXMarker marker(&control, 0);
    RecordingWriter writer;
    writer.newParagraph();
    marker.getRTF(writer);
    EXPECT_TRUE(writer.calls.isEmpty());
    // Alpha alone is no colour.
    marker.changeColor(0xFF000000u);
    marker.getRTF(writer);
    EXPECT_TRUE(writer.calls.isEmpty());
}

// The first six lines are checked by index, the font and size by search, so lines between them may
// move. Two characters from 3 on end at 4.
TEST_F(RXObjectRtfTest, TheDumpOfARunNamesItsTextAndFormat) {
    RXStyleRun run(&control, QStringLiteral("ab"), true, -1);
    run.setPosition(3);
    QStringList lines;
    run.dump(lines);
    // Stops the test before a short list is read by index.
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("Style Run"));
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines[2], QStringLiteral("Start Position: 3"));
    EXPECT_EQ(lines[3], QStringLiteral("End Position: 4"));
    EXPECT_EQ(lines[4], QStringLiteral("text: \"ab\""));
    EXPECT_EQ(lines[5], QStringLiteral("text length: 2"));
    EXPECT_TRUE(lines.contains(QStringLiteral("font: Arial")));
    EXPECT_TRUE(lines.contains(QStringLiteral("fontSize: 12")));
    EXPECT_EQ(lines.last(), QString());

    RXTab tab(&control, true);
    tab.setPosition(5);
    QStringList tabLines;
    tab.dump(tabLines);
    // A tab's dump holds just its positions, which are equal because it has a length of one.
    EXPECT_EQ(tabLines, (QStringList{"Start Position: 5", "End Position: 5"}));
}

} // namespace
