/*
 * Reads RTF back through the reader and checks that what the writer was given returns. ReadBack
 * connects the reader's callbacks, parses in its constructor and leaves runs, pictures, a count of
 * paragraph ends and the page for the tests to inspect. Most input comes from golden files named
 * after the writer scripts, while the font name test writes its RTF on the spot. A golden file
 * that cannot be opened reads as an empty text, so a separate test demands that each one has
 * content.
 */
#include "RTFWriterScripts.h"

#include "richtext/rtf/RTFReader.h"

#include <QFile>

#include <gtest/gtest.h>

// Each golden file read again: the runs, their attributes, the paragraphs, pictures and
// page set-up the writer was given come back.

using namespace rtfwriter_scripts;

namespace {

// A copy of the reader's character and paragraph attributes at the moment a text arrives. It has
// to be a copy, since the reader goes on changing its current records.
struct ReadRun {
    QByteArray text;
    QByteArray font;
    qint64 size = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    qint64 script = 0;
    RTFColor color = RTFUtilities::kBlack;
    bool useColor = false;
    RTFColor background = RTFUtilities::kBlack;
    bool useBackground = false;
    QByteArray link;
    qint64 alignment = 0;
    double before = 0;
    double after = 0;
    double lineSpacing = 0;
    double left = 0;
    double right = 0;
    double first = 0;
    bool pageBreak = false;
    RTFColor paragraphBackground = RTFUtilities::kWhite;
    QList<qint64> tabs;

    // Compares each field except the text. A field added to ReadRun must be added here too, or
    // runs that differ only in that field would be merged into one.
    bool sameAttributes(const ReadRun& o) const {
        return font == o.font && size == o.size && bold == o.bold && italic == o.italic &&
               underline == o.underline && strike == o.strike && script == o.script && color == o.color &&
               useColor == o.useColor && background == o.background && useBackground == o.useBackground &&
               link == o.link && alignment == o.alignment && before == o.before && after == o.after &&
               lineSpacing == o.lineSpacing && left == o.left && right == o.right && first == o.first &&
               pageBreak == o.pageBreak && paragraphBackground == o.paragraphBackground && tabs == o.tabs;
    }
};

// Reads a text and keeps what a document builder would: runs of equal attributes (escaped
// characters joined to their neighbours), paragraph ends, pictures and the page.
struct ReadBack {
    // The whole parse happens here. The callbacks refer to the local reader and to this object,
    // and end with the reader, so afterwards only the collected results remain.
    explicit ReadBack(const QByteArray& rtf) {
        RTFReader reader;
        const auto add = [this, &reader](const QByteArray& text) {
            // Text raised while a picture is being read belongs to the picture and would otherwise
            // appear as a run.
            if (reader.getPictureFlag())
                return;
            ReadRun run;
            const RTFStyleAttributes& style = reader.getCurrentStyle();
            const RTFParagraphAttributes& paragraph = reader.getCurrentParagraphAttributes();
            run.text = text;
            run.font = style.font ? style.font->font : QByteArray();
            run.size = style.fontSize;
            run.bold = style.bold;
            run.italic = style.italic;
            run.underline = style.underline;
            run.strike = style.strikeThrough;
            run.script = style.scriptLevel;
            run.color = style.textColor;
            run.useColor = style.useForegroundColor;
            run.background = style.backgroundColor;
            run.useBackground = style.useBackgroundColor;
            run.link = style.hyperlink;
            run.alignment = paragraph.alignment;
            run.before = paragraph.beforeSpace;
            run.after = paragraph.afterspace;
            run.lineSpacing = paragraph.lineSpacing;
            run.left = paragraph.leftMargin;
            run.right = paragraph.rightMargin;
            run.first = paragraph.firstIndent;
            run.pageBreak = paragraph.pageBreak;
            run.paragraphBackground = paragraph.backgroundColor;
            run.tabs = paragraph.tabStops;
            // Joins pieces that the reader delivers separately, such as "caf" and an escaped "é",
            // into one run. The paragraphEnded test keeps equal text on both sides of a paragraph
            // end apart: "a\par b" gives two runs even with the same attributes.
            if (!runs.isEmpty() && !paragraphEnded && runs.last().sameAttributes(run))
                runs.last().text += text;
            else
                runs.append(run);
            paragraphEnded = false;
        };
        // Plain text and escaped characters go through the same function, since both are text to
        // the caller and must be able to join.
        reader.TextSegment = add;
        reader.EscapedCharacter = add;
        // Counts ends, not paragraphs: a last paragraph without an end mark is not included.
        reader.NewParagraph = [this] {
            ++paragraphs;
            paragraphEnded = true;
        };
        reader.AddPicture = [this](const QImage& picture) {
            pictures.append(picture);
        };
        reader.EndOfParsing = [this](const RTFDocumentAttributes& attributes) {
            page = attributes;
        };
        // Must come after the assignments above, because the events are raised during this call.
        reader.parse(rtf);
    }

    QList<ReadRun> runs;
    QList<QImage> pictures;
    int paragraphs = 0;
    bool paragraphEnded = false;
    RTFDocumentAttributes page;
};

// The directory macro has to be a string literal, as it is joined to "/" at compile time. A file
// that cannot be opened gives an empty array and no failure of its own.
QByteArray golden(const char* name) {
    QFile file(QStringLiteral(FULGARA_RTF_GOLDEN_DIR "/") + QLatin1String(name) + QStringLiteral(".rtf"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void expectPage(const RTFDocumentAttributes& page, qint64 width, qint64 height, qint64 left, qint64 right,
                qint64 top, qint64 bottom) {
    EXPECT_EQ(page.pageWidth, width);
    EXPECT_EQ(page.pageHeight, height);
    EXPECT_EQ(page.leftMargin, left);
    EXPECT_EQ(page.rightMargin, right);
    EXPECT_EQ(page.topMargin, top);
    EXPECT_EQ(page.bottomMargin, bottom);
}

} // namespace

// Needed because a missing file can look like a good one: an empty text has no runs, no paragraphs
// and the default page, which is just what EmptyWriterGivesNoRunAndTheDefaultPage expects.
TEST(RTFRoundTrip, GoldenFilesAreThere) {
    for (const Script& script : all())
        EXPECT_FALSE(golden(script.name).isEmpty()) << script.name;
}

TEST(RTFRoundTrip, WorkedExample) {
    const ReadBack back(golden("worked_example"));
    // ASSERT rather than EXPECT, as the index below would be out of range on an empty list.
    ASSERT_EQ(back.runs.size(), 1);
    const ReadRun& run = back.runs[0];
    EXPECT_EQ(run.text, "Hello");
    EXPECT_EQ(run.font, "Arial");
    EXPECT_EQ(run.size, 12);
    EXPECT_TRUE(run.bold);
    EXPECT_FALSE(run.italic);
    EXPECT_TRUE(run.useColor);
    EXPECT_EQ(run.color, kRed);
    expectPage(back.page, 12240, 15840, 1440, 1440, 1440, 1440);
}

TEST(RTFRoundTrip, EmptyWriterGivesNoRunAndTheDefaultPage) {
    const ReadBack back(golden("empty_writer"));
    EXPECT_TRUE(back.runs.isEmpty());
    EXPECT_EQ(back.paragraphs, 0);
    expectPage(back.page, 12240, 15840, 1440, 1440, 1440, 1440);
}

TEST(RTFRoundTrip, EveryEscapeClassAndEscapedFontNames) {
    const ReadBack back(golden("escapes"));
    ASSERT_EQ(back.runs.size(), 3);
    EXPECT_EQ(back.runs[0].text, escapeSamples().toUtf8());
    // A ";" normally ends a font table entry and braces delimit groups, so this name only survives
    // if the writer escapes them and the reader undoes it.
    EXPECT_EQ(back.runs[0].font, "A;B{x}");
    EXPECT_EQ(back.runs[1].text, "plain ASCII");
    EXPECT_EQ(back.runs[1].font, QByteArray("Cafe\xC3\xA9 \\ {Sans}"));
    EXPECT_EQ(back.paragraphs, 2);
}

// The writer keeps U+0080..U+009F, and whatever lies beyond U+00FF, out of the code page
// as "\u" words: the font table must read them as the characters, with the text on both
// sides and the escaped characters beside them.
TEST(RTFRoundTrip, FontNamesKeepEveryCharacterWrittenAsAUnicodeWord) {
    QList<char32_t> characters;
    for (char32_t c = 0x80; c <= 0x9F; ++c)
        characters.append(c);
    characters.append({U'\x100', U'\x5B8B', U'\xFFFD', U'\x1F600'});
    for (const char32_t c : characters) {
        // The length of 1 is required, since c is a single character with no terminating zero. The
        // "é" after it and the ";" inside the name check that the characters beside the Unicode
        // word are neither skipped nor taken as the end of the entry.
        const QString name =
            QStringLiteral("Sans ") + QString::fromUcs4(&c, 1) + QStringLiteral(" \u00E9;Serif");
        RTFWriter writer;
        writer.newParagraph();
        writer.startGroup();
        writer.setFont(name);
        writer.setText(QStringLiteral("x"));
        writer.endGroup();
        const ReadBack back(writer.getRTF());
        ASSERT_EQ(back.runs.size(), 1) << "U+" << std::hex << quint32(c);
        // Both sides are converted to std::string, which gtest prints as text when they differ.
        EXPECT_EQ(back.runs[0].font.toStdString(), name.toUtf8().toStdString())
            << "U+" << std::hex << quint32(c);
    }
}

// The writer puts "\uc0" before each half of a character beyond U+FFFF; the halves must
// still join into one character.
TEST(RTFRoundTrip, CharactersBeyondU_FFFFJoinAgain) {
    const ReadBack back(golden("escapes"));
    ASSERT_EQ(back.runs.size(), 3);
    EXPECT_EQ(back.runs[2].text, astralSample().toUtf8());
}

TEST(RTFRoundTrip, StyleWordsApplyAfterTheirSelectors) {
    const ReadBack back(golden("styles"));
    ASSERT_EQ(back.runs.size(), 2);
    const ReadRun& title = back.runs[0];
    EXPECT_EQ(title.text, "Title");
    EXPECT_EQ(title.font, "Georgia");
    EXPECT_EQ(title.size, 14);
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(title.color, kGreen);
    EXPECT_EQ(title.alignment, RTFUtilities::Center);
    EXPECT_EQ(title.before, 360);
    EXPECT_EQ(title.lineSpacing, 360);
    const ReadRun& styled = back.runs[1];
    EXPECT_EQ(styled.text, "styled");
    EXPECT_EQ(styled.font, "Style;Only");
    EXPECT_EQ(styled.size, 20);
    EXPECT_TRUE(styled.bold);
    EXPECT_TRUE(styled.useBackground);
    EXPECT_EQ(styled.background, kYellow);
}

TEST(RTFRoundTrip, HyperlinksKeepTheirTargetsAndTexts) {
    const ReadBack back(golden("hyperlinks"));
    ASSERT_EQ(back.runs.size(), 3);
    EXPECT_EQ(back.runs[0].text, "see ");
    EXPECT_TRUE(back.runs[0].link.isEmpty());
    EXPECT_EQ(back.runs[1].text, "the link");
    // %22 is a double quote. Written plainly it would end the quoted target in the field
    // instruction after "a".
    EXPECT_EQ(back.runs[1].link, "http://x/a%22b");
    EXPECT_TRUE(back.runs[1].underline);
    EXPECT_EQ(back.runs[1].color, kBlue);
    EXPECT_EQ(back.runs[2].text, "odd");
    // %7B%5C%7D is "{\}" and %C3%A9 is the UTF-8 form of "é". The space stays as it is, which
    // works because the target is in quotes.
    EXPECT_EQ(back.runs[2].link, "http://x/%7B%5C%7D%C3%A9 q");
}

TEST(RTFRoundTrip, ParagraphAttributesAndPageSetUp) {
    const ReadBack back(golden("page_setup"));
    expectPage(back.page, 11908, 16833, 1007, 1800, 720, 2880);
    ASSERT_EQ(back.runs.size(), 4);
    const ReadRun& first = back.runs[0];
    // The tab arrives as a character of the text and does not split the run.
    EXPECT_EQ(first.text, "first\tsecond");
    EXPECT_EQ(first.alignment, RTFUtilities::Center);
    EXPECT_EQ(first.before, 720);
    EXPECT_EQ(first.after, 360);
    EXPECT_EQ(first.lineSpacing, 278);
    EXPECT_EQ(first.left, 1440);
    EXPECT_EQ(first.right, 720);
    EXPECT_EQ(first.first, -360);
    EXPECT_EQ(first.paragraphBackground, kGrey);
    EXPECT_EQ(first.tabs, (QList<qint64>{720, 2160}));
    EXPECT_FALSE(first.pageBreak);
    EXPECT_EQ(back.runs[1].text, "right");
    EXPECT_TRUE(back.runs[1].pageBreak);
    EXPECT_EQ(back.runs[1].alignment, RTFUtilities::Right);
    EXPECT_EQ(back.runs[2].text, "full");
    EXPECT_EQ(back.runs[2].alignment, RTFUtilities::Full);
    // The page break belongs to the paragraph before and must not carry over to this one.
    EXPECT_FALSE(back.runs[2].pageBreak);
    EXPECT_EQ(back.runs[3].text, "left");
    EXPECT_EQ(back.runs[3].alignment, RTFUtilities::Left);
    // The four runs have four different alignments and so lie in four paragraphs; the last one has
    // no paragraph end after it.
    EXPECT_EQ(back.paragraphs, 3);
}

TEST(RTFRoundTrip, RunAttributesAndPictures) {
    const ReadBack back(golden("runs_and_pictures"));
    ASSERT_EQ(back.runs.size(), 4);
    const ReadRun& iu = back.runs[0];
    EXPECT_EQ(iu.text, "iu");
    EXPECT_EQ(iu.font, "Courier New");
    EXPECT_EQ(iu.size, 10);
    EXPECT_TRUE(iu.italic);
    EXPECT_TRUE(iu.underline);
    EXPECT_FALSE(iu.bold);
    const ReadRun& struck = back.runs[1];
    EXPECT_EQ(struck.text, "struck");
    EXPECT_TRUE(struck.strike);
    EXPECT_TRUE(struck.useBackground);
    EXPECT_EQ(struck.background, kYellow);
    EXPECT_EQ(back.runs[2].text, "up");
    EXPECT_EQ(back.runs[2].script, 1);
    // Size and script level are separate: the raised run reads back with both its own size and
    // level 1, the lowered one with -1.
    EXPECT_EQ(back.runs[2].size, 8);
    EXPECT_EQ(back.runs[3].text, "down");
    EXPECT_EQ(back.runs[3].script, -1);
    EXPECT_EQ(back.runs[3].size, 7);
    EXPECT_EQ(back.runs[3].color, kBlue);
    ASSERT_EQ(back.pictures.size(), 1);
    // The pixel format of a decoded image depends on the decoder. Converting it to RGB32 gives
    // opaque pixels that can be compared with qRgb directly.
    const QImage picture = back.pictures[0].convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(picture.size(), QSize(2, 1));
    EXPECT_EQ(picture.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(picture.pixel(1, 0), qRgb(0, 0, 255));
}
