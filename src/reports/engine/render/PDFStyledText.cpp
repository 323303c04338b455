#include "reports/engine/render/PDFStyledText.h"

#include "richtext/rtf/RTFReader.h"

namespace {

// A text without a size is set at RTF's own default.
constexpr float kDefaultSize = 12;
const QString kDefaultFont = QStringLiteral("Arial");

int alignmentOf(qint64 rtfAlignment) {
    switch (rtfAlignment) {
    case RTFUtilities::RTFAlignment::Center:
        return PDFStyledText::Centred;
    case RTFUtilities::RTFAlignment::Right:
        return PDFStyledText::Right;
    default: // left, justified and none are written left-aligned
        return PDFStyledText::Left;
    }
}

} // namespace

QByteArray PDFStyledText::readerBytes(const QString& rtf) {
    // RTF is 7-bit text; a source that came in as Latin-1 bytes goes back out unchanged.
    return rtf.toLatin1();
}

PDFStyledText PDFStyledText::fromRTF(const QString& rtf) {
    PDFStyledText result;
    RTFReader reader;
    qsizetype length = 0;
    qsizetype paragraphStart = 0;

    auto styleNow = [&reader] {
        const RTFStyleAttributes& s = reader.getCurrentStyle();
        StyleRun run;
        run.font = s.font && !s.font->font.isEmpty() ? QString::fromUtf8(s.font->font) : kDefaultFont;
        run.size = s.fontSize == 0 ? kDefaultSize : float(s.fontSize);
        run.bold = s.bold;
        run.italic = s.italic;
        run.underline = s.underline;
        run.red = RTFUtilities::redOf(s.textColor);
        run.green = RTFUtilities::greenOf(s.textColor);
        run.blue = RTFUtilities::blueOf(s.textColor);
        return run;
    };
    auto sameStyle = [](const StyleRun& a, const StyleRun& b) {
        return a.font == b.font && a.size == b.size && a.bold == b.bold && a.italic == b.italic &&
               a.underline == b.underline && a.red == b.red && a.green == b.green && a.blue == b.blue;
    };
    auto append = [&](const QString& text) {
        if (text.isEmpty())
            return;
        StyleRun style = styleNow();
        if (result.mRuns.isEmpty() || !sameStyle(result.mRuns.last(), style)) {
            style.start = length;
            result.mRuns.append(style);
        }
        result.mRuns.last().text += text;
        length += text.size();
    };
    auto endParagraph = [&] {
        result.mParagraphs.append(
            {paragraphStart, alignmentOf(reader.getCurrentParagraphAttributes().alignment)});
        paragraphStart = length;
    };

    reader.TextSegment = [&](const QByteArray& text) {
        // A picture's data (hexadecimal, or binary data turned hexadecimal) reaches the text
        // events too. The PDF's text commands cannot place a picture, so it is left out here,
        // never written as text.
        if (reader.getPictureFlag())
            return;
        // A line end within the paragraph: the PDF's lines break at "\n", and the paragraph,
        // with its alignment, goes on.
        append(QString::fromUtf8(text).replace(QChar::LineSeparator, u'\n'));
    };
    reader.EscapedCharacter = [&](const QByteArray& character) {
        append(QString::fromUtf8(character));
    };
    reader.NonbreakingSpace = [&] {
        append(QString(QChar(0x00A0)));
    };
    reader.NonbreakingHyphen = [&] {
        append(QString(QChar(0x2011)));
    };
    reader.NewParagraph = [&] {
        // The mark belongs to the characters before it, whatever style is in force.
        if (result.mRuns.isEmpty()) {
            append(QStringLiteral("\n"));
        } else {
            result.mRuns.last().text += u'\n';
            ++length;
        }
        endParagraph();
    };
    reader.EndOfParsing = [&](const RTFDocumentAttributes&) {
        if (length > paragraphStart)
            endParagraph();
    };
    // RTF is bytes of its code pages; the text holds them one to a character.
    reader.parse(readerBytes(rtf));
    return result;
}
