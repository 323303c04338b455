#include "RTFWriterScripts.h"

#include "richtext/rtf/RTFContext.h"
#include "richtext/rtf/RTFReader.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

// Whatever the texts, names and link targets, the output stays 7-bit with balanced braces,
// the tables and fields stay whole, and texts and links read back as written.

using namespace rtfwriter_scripts;

namespace {

QString hostile(QRandomGenerator& random, int length) {
    static const char32_t pieces[] = {U'\\',      U'{',    U'}',    U'"',     U';',      U'\t',
                                      U'\n',      U'\r',   U'\0',   U'\x01',  U'\x7F',   U'\x80',
                                      U'\x9F',    U'\xE9', U'\xFF', U'\x100', U'\x20AC', U'\xFFFF',
                                      U'\x1F600', U'a',    U' ',    U'%',     U'\'',     U'*'};
    QString out;
    for (int i = 0; i < length; ++i) {
        const char32_t c = pieces[random.bounded(int(std::size(pieces)))];
        out += QString::fromUcs4(&c, 1);
    }
    return out;
}

bool namesReadBack(const QString& name) {
    for (const QChar c : name) {
        if (c.unicode() < 0x21 || (c.unicode() >= 0x7F && c.unicode() < 0xA0) || c.unicode() > 0xFF)
            return false;
    }
    return true;
}

struct Links {
    QByteArrayList targets;
    QByteArray text;
    QByteArrayList fonts;
};

Links readBack(const QByteArray& rtf) {
    Links out;
    RTFReader reader;
    const auto add = [&](const QByteArray& text) {
        out.text += text;
        const QByteArray link = reader.getCurrentStyle().hyperlink;
        if (!link.isEmpty() && (out.targets.isEmpty() || out.targets.last() != link))
            out.targets.append(link);
        const QByteArray font = reader.getCurrentStyle().font ? reader.getCurrentStyle().font->font : "";
        if (!font.isEmpty() && !out.fonts.contains(font))
            out.fonts.append(font);
    };
    reader.TextSegment = add;
    reader.EscapedCharacter = add;
    reader.parse(rtf);
    return out;
}

} // namespace

TEST(RTFWriterBadInput, MustShowNamesAndLinkStayWhole) {
    RTFWriter writer;
    auto style = std::make_shared<RTFCharacterStyle>(QStringLiteral("Big\\Bold"));
    style->setBold(true);
    writer.addCharacterStyle(style);
    writer.newParagraph();
    writer.startGroup();
    writer.setFont(QStringLiteral("A;B{x}"));
    writer.setCharacterStyle(QStringLiteral("Big\\Bold"));
    writer.setText(QStringLiteral("body"));
    writer.endGroup();
    writer.startGroup();
    writer.setHyperLink(QStringLiteral("http://x/a\"b"));
    writer.setText(QStringLiteral("link"));
    writer.endGroup();
    const QByteArray rtf = writer.getRTF();
    ASSERT_TRUE(isWellFormed(rtf)) << rtf.constData();
    EXPECT_TRUE(rtf.contains("{\\fonttbl {\\f0\\fnil A\\'3BB\\'7Bx\\'7D;}}")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("{\\stylesheet {\\*\\cs0 \\additive \\b Big\\'5CBold;}}")) << rtf.constData();
    EXPECT_TRUE(
        rtf.contains("{\\field{\\*\\fldinst{HYPERLINK \"http://x/a%22b\"}}{\\fldrslt \\ul \\cf2 link}}"))
        << rtf.constData();

    const Links back = readBack(rtf);
    EXPECT_EQ(back.text, "bodylink");
    EXPECT_EQ(back.fonts.value(0), "A;B{x}");
    EXPECT_EQ(back.targets, QByteArrayList{"http://x/a%22b"});
}

TEST(RTFWriterBadInput, HostileTextsNamesAndLinksGiveWellFormedOutput) {
    QRandomGenerator random(20261214);
    int namesCompared = 0;
    for (int round = 0; round < 200; ++round) {
        const QString text = hostile(random, 1 + round % 40);
        const QString font = hostile(random, 1 + round % 12);
        const QString name = hostile(random, 1 + round % 9);
        const QString link = QStringLiteral("L") + hostile(random, 1 + round % 20);
        RTFWriter writer;
        auto style = std::make_shared<RTFParagraphStyle>(name);
        style->setFontName(font);
        writer.addParagraphStyle(style);
        writer.newParagraph();
        writer.setParagraphStyle(name);
        writer.startGroup();
        writer.setFont(font);
        writer.setText(text);
        writer.endGroup();
        writer.startGroup();
        writer.setHyperLink(link);
        writer.setText(QStringLiteral("x"));
        writer.endGroup();
        const QByteArray rtf = writer.getRTF();
        ASSERT_TRUE(isWellFormed(rtf)) << rtf.constData();

        // The link reads back in its percent-encoded form, which decodes to the target
        // unless the target had a "%" of its own (kept as it is: links arrive encoded).
        const Links back = readBack(rtf);
        ASSERT_EQ(back.targets.size(), 1) << rtf.constData();
        EXPECT_EQ(back.targets[0], RTFContext::encodeHyperlink(link)) << rtf.constData();
        if (!link.contains(QLatin1Char('%'))) {
            EXPECT_EQ(QByteArray::fromPercentEncoding(back.targets[0]), link.toUtf8()) << rtf.constData();
        }

        // Names read back as written up to U+00FF (the reader drops "\\u" words in names);
        // control characters and blanks at the ends are left to the reader's clean-up.
        if (namesReadBack(font)) {
            ++namesCompared;
            EXPECT_EQ(back.fonts.value(0), font.toUtf8()) << rtf.constData();
        }

        // Text reads back as written; NUL and line breaks are left out of the comparison,
        // which the reader's input preparation treats as layout, not text.
        QByteArray expected = text.toUtf8() + "x";
        QByteArray got = back.text;
        for (QByteArray* bytes : {&expected, &got}) {
            bytes->replace('\0', "");
            bytes->replace('\n', "");
            bytes->replace('\r', "");
        }
        EXPECT_EQ(got, expected) << rtf.constData();
    }
    EXPECT_GE(namesCompared, 10) << "too few names to compare";
}
