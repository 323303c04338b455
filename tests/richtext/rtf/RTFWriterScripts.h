/*
 * Drives an RTFWriter through fixed sequences of calls and returns the RTF bytes, so that several
 * tests can share the same input. A Script pairs a name with a function that makes the calls;
 * run() hands that function a new writer and then asks the writer for its output, and all() holds
 * the table of scripts. The sample helpers supply texts and a picture that do not vary between
 * runs, and isWellFormed() checks output without using the writer or the reader. Since the golden
 * test compares bytes, changing a call, a value or the order of calls here also changes the golden
 * file that belongs to it.
 */
#pragma once

#include "richtext/rtf/RTFUtilities.h"
#include "richtext/rtf/RTFWriter.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// Fixed call scripts whose output is kept as golden files and read back by the round trip.
namespace rtfwriter_scripts {

// The writer adds black and pure blue to its colour table by itself, so kBlue shares an entry with
// the hyperlink colour, while a colour such as kRed gets an entry of its own.
inline constexpr RTFColor kRed = RTFUtilities::makeColor(255, 0, 0);
inline constexpr RTFColor kGreen = RTFUtilities::makeColor(0, 128, 0);
inline constexpr RTFColor kBlue = RTFUtilities::makeColor(0, 0, 255);
inline constexpr RTFColor kYellow = RTFUtilities::makeColor(255, 255, 0);
inline constexpr RTFColor kGrey = RTFUtilities::makeColor(200, 200, 200);

// A 2 x 1 PNG, red then blue, made once by hand so that no encoder version enters.
inline QByteArray fixedPng() {
    return QByteArray::fromHex(
        "89504E470D0A1A0A0000000D49484452000000020000000108020000007B40E8DD0000000D49444154"
        "78DA63F8CF0004FF01070001FF3D7D8C490000000049454E44AE426082");
}

// The size words have to agree with the picture in fixedPng(), 2 wide and 1 high. The group brings
// its own braces because setPicture() writes it unchanged.
inline QByteArray fixedPictureGroup() {
    return "{\\pict \\pngblip \\picw2 \\pich1 " + RTFUtilities::binaryToHex(fixedPng()) + "}";
}

// Characters beyond U+FFFF, written as two "\\uc0\\uN " halves.
inline QString astralSample() {
    const char32_t c = U'\x1F600';
    return QStringLiteral("smile ") + QString::fromUcs4(&c, 1);
}

// One text for each class of escape up to U+FFFF, with the characters it holds.
inline QString escapeSamples() {
    QString text = QStringLiteral("a\\b{c}\t");
    for (const char32_t c : {U'\x7F', U'\x80', U'\x9F', U'\xA0', U'\xE9', U'\xFF', U'\x100', U'\x20AC',
                             U'\x7FFF', U'\x8000', U'\xFFFD', U'\xFFFF'})
        text += QString::fromUcs4(&c, 1);
    return text;
}

struct Script {
    // Also the base name of the golden file, so "styles" is compared with styles.rtf, and renaming
    // a script means renaming its file.
    const char* name;
    std::function<void(RTFWriter&)> run;
};

inline void workedExample(RTFWriter& w) {
    w.setPageSize(8.5, 11);
    w.setDocumentMargins(1, 1, 1, 1);
    w.newParagraph();
    w.startGroup();
    w.setFont(QStringLiteral("Arial"));
    w.setFontSize(12);
    w.setBold();
    w.setForegroundColor(kRed);
    w.setText(QStringLiteral("Hello"));
    w.endGroup();
}

inline void escapes(RTFWriter& w) {
    w.newParagraph();
    w.startGroup();
    // A semicolon ends a font table entry and braces delimit groups, so this name would break the
    // table if it were written raw.
    w.setFont(QStringLiteral("A;B{x}"));
    w.setText(escapeSamples());
    w.endGroup();
    w.newParagraph();
    w.startGroup();
    w.setFont(QString::fromUtf8("Cafe\xC3\xA9 \\ {Sans}"));
    w.setText(QStringLiteral("plain ASCII"));
    w.endGroup();
    w.newParagraph();
    w.startGroup();
    w.setText(astralSample());
    w.endGroup();
}

inline void styles(RTFWriter& w) {
    auto heading = std::make_shared<RTFParagraphStyle>(QStringLiteral("Heading"));
    heading->setAlignment(RTFParagraphStyle::kAlignCentre);
    heading->setFontName(QStringLiteral("Georgia"));
    heading->setFontSize(14);
    heading->setBold(true);
    heading->setTextColor(kGreen);
    heading->setBeforeSpace(0.25);
    heading->setLineSpacing(1.5);
    auto big = std::make_shared<RTFCharacterStyle>(QStringLiteral("Big\\Bold"));
    // No run names this font directly; it reaches the font table through the style alone.
    big->setFontName(QStringLiteral("Style;Only"));
    big->setFontSize(20);
    big->setBold(true);
    big->setBackgroundColor(kYellow);
    w.addParagraphStyle(heading);
    w.addCharacterStyle(big);
    w.newParagraph();
    // Lower case on purpose: style names are found without regard to case, unlike font names.
    w.setParagraphStyle(QStringLiteral("heading"));
    w.startGroup();
    w.setFont(QStringLiteral("Georgia"));
    w.setFontSize(14);
    w.setBold();
    w.setForegroundColor(kGreen);
    w.setText(QStringLiteral("Title"));
    w.endGroup();
    w.newParagraph();
    w.startGroup();
    w.setCharacterStyle(QStringLiteral("Big\\Bold"));
    w.setText(QStringLiteral("styled"));
    w.endGroup();
}

inline void hyperlinks(RTFWriter& w) {
    w.newParagraph();
    w.startGroup();
    w.setText(QStringLiteral("see "));
    w.endGroup();
    w.startGroup();
    w.setHyperLink(QStringLiteral("http://x/a\"b"));
    w.setText(QStringLiteral("the link"));
    w.endGroup();
    w.newParagraph();
    w.startGroup();
    // Backslash, braces, a non-ASCII letter and a blank each mean something to RTF or to a link
    // target, so this target exercises the percent-encoding.
    w.setHyperLink(QString::fromUtf8("http://x/{\\}\xC3\xA9 q"));
    w.setText(QStringLiteral("odd"));
    w.endGroup();
}

inline void pageSetup(RTFWriter& w) {
    // Sizes are in inches and come out in twips, 1440 to the inch, with the fraction cut off: 8.27
    // gives 11908.8 and is written as 11908.
    w.setPageSize(8.27, 11.69);
    w.setDocumentMargins(0.7, 1.25, 0.5, 2);
    w.newParagraph();
    w.setAlignment(RTFUtilities::Center);
    w.setBeforeSpace(0.5);
    w.setAfterSpace(0.25);
    w.setLineSpacing(1.16);
    w.setLeftMargin(1);
    w.setRightMargin(0.5);
    w.setFirstIndent(-0.25);
    w.setParagraphBackgroundColor(kGrey);
    w.addTabStop(0.5);
    w.addTabStop(1.5);
    w.startGroup();
    w.setText(QStringLiteral("first\tsecond"));
    w.endGroup();
    w.newParagraph();
    w.setPageBreak();
    w.setAlignment(RTFUtilities::Right);
    w.startGroup();
    w.setText(QStringLiteral("right"));
    w.endGroup();
    w.newParagraph();
    w.setAlignment(RTFUtilities::Full);
    w.startGroup();
    w.setText(QStringLiteral("full"));
    w.endGroup();
    w.newParagraph();
    w.setAlignment(RTFUtilities::Left);
    w.startGroup();
    w.setText(QStringLiteral("left"));
    w.endGroup();
}

inline void runsAndPictures(RTFWriter& w) {
    w.newParagraph();
    w.startGroup();
    w.setFont(QStringLiteral("Courier New"));
    w.setFontSize(10);
    w.setItalic();
    w.setUnderline();
    w.setText(QStringLiteral("iu"));
    w.endGroup();
    // Character formatting ends with its group, so opening a new one keeps italic and underline
    // from reaching the struck text.
    w.startGroup();
    w.setStrikeThrough();
    w.setBackgroundColor(kYellow);
    w.setText(QStringLiteral("struck"));
    w.endGroup();
    w.startGroup();
    w.setSuperscript(8);
    w.setText(QStringLiteral("up"));
    w.endGroup();
    w.startGroup();
    w.setSubscript(7);
    w.setForegroundColor(kBlue);
    w.setText(QStringLiteral("down"));
    w.endGroup();
    w.startGroup();
    w.setPicture(fixedPictureGroup());
    w.endGroup();
}

inline const std::vector<Script>& all() {
    // Built on the first call and shared from then on. A new entry also needs a golden file, which
    // the golden test writes when its update variable is set.
    static const std::vector<Script> scripts = {
        {"worked_example", workedExample},
        {"empty_writer",
         [](RTFWriter&) {
         }},
        {"escapes", escapes},
        {"styles", styles},
        {"hyperlinks", hyperlinks},
        {"page_setup", pageSetup},
        {"runs_and_pictures", runsAndPictures},
    };
    return scripts;
}

inline QByteArray run(const Script& script) {
    // A new writer for each run keeps fonts, colours and styles of one script out of the tables of
    // the next.
    RTFWriter writer;
    script.run(writer);
    return writer.getRTF();
}

// 7-bit, and every brace that is not escaped closes one opened before it, all closed.
inline bool isWellFormed(const QByteArray& rtf) {
    qint64 depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (static_cast<unsigned char>(c) > 0x7F)
            return false;
        // The character after a backslash is skipped, so \{ and \} do not count as braces. In
        // "{\}}" the first closing brace is skipped and the second brings the depth from 1 back to
        // 0.
        if (c == '\\') {
            if (i + 1 < rtf.size() && static_cast<unsigned char>(rtf[i + 1]) > 0x7F)
                return false;
            ++i;
        } else if (c == '{') {
            // Failing as soon as the depth drops below zero rejects "}{", whose braces are equal
            // in number but in the wrong order.
            ++depth;
        } else if (c == '}' && --depth < 0) {
            return false;
        }
    }
    return depth == 0;
}

} // namespace rtfwriter_scripts
