/*
 * Holds a tree of formatted pieces and writes it as RTF. Each context has its own formatting and
 * content and owns the children made by newSubcontext. findColors and findFontNames walk the tree
 * to gather entries for the writer's tables. appendRTF walks it in the same order, writing style
 * and paragraph words, then character words or a link field, then trailing words and content, and
 * last each child in braces.
 */
#include "richtext/rtf/RTFContext.h"

#include "core/RuntimeException.h"
#include "richtext/rtf/RTFWriter.h"
#include "richtext/rtf/RTFWriterDictionary.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QByteArray contextTwips(double inches) {
    return QByteArray::number(RTFUtilities::inchesToTWIPS(inches));
}

// Names that differ only in case count as the same, so the fonts "Arial" and "ARIAL" do not make
// two contexts unequal.
bool sameText(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

RTFContext::RTFContext() : alignment(RTFUtilities::kNoAlignment) {
}

void RTFContext::addTabStop(double position) {
    tabstops.append(position);
}

// The list matches the one in Operator_Compare, and the two must stay in step, or a copy could
// differ unnoticed from its source. Content, link, children, margins, line spacing, tab stops and
// script level keep their values.
void RTFContext::copyAttributes(const RTFContext& other) {
    afterSpace = other.afterSpace;
    alignment = other.alignment;
    backgroundColor = other.backgroundColor;
    beforeSpace = other.beforeSpace;
    bold = other.bold;
    characterStyleName = other.characterStyleName;
    font = other.font;
    fontSize = other.fontSize;
    paragraphBackgroundColor = other.paragraphBackgroundColor;
    foregroundColor = other.foregroundColor;
    italic = other.italic;
    pageBreak = other.pageBreak;
    paragraphStyleName = other.paragraphStyleName;
    plain = other.plain;
    strikeThrough = other.strikeThrough;
    underline = other.underline;
    useBackgroundColor = other.useBackgroundColor;
    useForegroundColor = other.useForegroundColor;
    useParagraphBackgroundColor = other.useParagraphBackgroundColor;
}

// Flags get a line only when set, names and numbers even when empty or zero. Children are left
// out.
QString RTFContext::dump() const {
    QString out;
    const auto line = [&out](const QString& item) {
        out += QStringLiteral("  ") + item + QLatin1Char('\n');
    };
    if (bold)
        line(QStringLiteral("bold"));
    if (italic)
        line(QStringLiteral("italic"));
    if (plain)
        line(QStringLiteral("plain"));
    if (strikeThrough)
        line(QStringLiteral("strikethrough"));
    if (underline)
        line(QStringLiteral("underline"));
    if (!pictData.isEmpty())
        line(QStringLiteral("picture"));
    line(QStringLiteral("font = ") + font);
    line(QStringLiteral("font size = ") + QString::number(fontSize));
    line(QStringLiteral("before space = ") +
         QString::number(beforeSpace, 'g', QLocale::FloatingPointShortest));
    line(QStringLiteral("after space = ") + QString::number(afterSpace, 'g', QLocale::FloatingPointShortest));
    line(QStringLiteral("alignment = ") + QString::number(alignment));
    line(QStringLiteral("character style name = ") + characterStyleName);
    line(QStringLiteral("paragraph style name = ") + paragraphStyleName);
    line(QStringLiteral("text = ") + QString::fromUtf8(text));
    return out;
}

void RTFContext::findColors(RTFWriterDictionary& colors) const {
    if (useBackgroundColor)
        colors.insert(RTFUtilities::colorToString(backgroundColor));
    if (useForegroundColor)
        colors.insert(RTFUtilities::colorToString(foregroundColor));
    if (useParagraphBackgroundColor)
        colors.insert(RTFUtilities::colorToString(paragraphBackgroundColor));
    for (const auto& child : contextList)
        checked(child.get(), "RTFContext")->findColors(colors);
}

void RTFContext::findFontNames(RTFWriterDictionary& fonts) const {
    if (!font.isEmpty())
        fonts.insert(font.toUtf8());
    for (const auto& child : contextList)
        checked(child.get(), "RTFContext")->findFontNames(fonts);
}

QByteArray RTFContext::getRTF(const RTFWriter* writer) const {
    QByteArray out;
    appendRTF(out, writer);
    return out;
}

void RTFContext::appendRTF(QByteArray& out, const RTFWriter* writer) const {
    // The writer is asked only for styles, fonts and colours: a context that needs none of
    // them writes without one, and the first lookup through a missing writer throws.
    qsizetype afterPageBreak = -1;
    // The length right after the word shows later whether anything followed it: the text "Hi"
    // alone gives "\pagebb Hi", with bold "\pagebb\b Hi". The initial -1 equals no length, so
    // without a page break no blank is added.
    if (pageBreak) {
        out += "\\pagebb";
        afterPageBreak = out.size();
    }
    if (!paragraphStyleName.isEmpty())
        out += checked(writer, "RTFWriter")->getParagraphStyle(paragraphStyleName);
    if (!characterStyleName.isEmpty())
        out += checked(writer, "RTFWriter")->getCharacterStyle(characterStyleName);
    appendParagraphWords(out, writer);
    // A link field brings its own text, underline and colour, so it replaces the character words,
    // and the text is not written again below.
    if (HyperLink.isEmpty())
        appendCharacterWords(out, writer);
    else
        appendHyperlinkField(out, writer);
    appendTrailingWords(out, writer);
    // "\pagebb" needs its delimiting blank unless a backslash or brace follows; every word
    // starts with a backslash, so only a text right after it can need one. With nothing
    // after it, the writer's own "\par}" or "}" or the parent's "}" follows.
    if (afterPageBreak == out.size() && pictData.isEmpty() && !text.isEmpty() && HyperLink.isEmpty() &&
        text[0] != '\\' && text[0] != '{' && text[0] != '}')
        out += ' ';
    // A picture takes the place of the text. Both are written byte for byte, so backslashes and
    // braces meant literally must already be escaped in the text.
    if (!pictData.isEmpty())
        out += pictData;
    else if (!text.isEmpty() && HyperLink.isEmpty())
        out += text;
    for (const auto& child : contextList) {
        // The braces end a child's formatting before its next sibling, while the words written
        // above stay in force inside them.
        out += '{';
        checked(child.get(), "RTFContext")->appendRTF(out, writer);
        out += '}';
    }
}

void RTFContext::appendParagraphWords(QByteArray& out, const RTFWriter* writer) const {
    switch (alignment) {
    case RTFUtilities::Left:
        out += "\\ql ";
        break;
    case RTFUtilities::Center:
        out += "\\qc ";
        break;
    case RTFUtilities::Right:
        out += "\\qr ";
        break;
    case RTFUtilities::Full:
        out += "\\qf ";
        break;
    default:
        break;
    }
    // Spacing counts only when positive, whereas margins and the first-line indent may be
    // negative, as in a hanging indent, so only zero is left out there.
    if (beforeSpace > 0)
        out += "\\sb" + contextTwips(beforeSpace) + ' ';
    if (afterSpace > 0)
        out += "\\sa" + contextTwips(afterSpace) + ' ';
    // With \slmult1 the number counts 240ths of a single line: a spacing of 1.5 writes "\sl360
    // \slmult1 ".
    if (lineSpacing > 0)
        out += "\\sl" + lineSpacingParameter(lineSpacing) + " \\slmult1 ";
    if (leftMargin != 0)
        out += "\\li" + contextTwips(leftMargin) + ' ';
    if (rightMargin != 0)
        out += "\\ri" + contextTwips(rightMargin) + ' ';
    if (firstIndent != 0)
        out += "\\fi" + contextTwips(firstIndent) + ' ';
    if (useParagraphBackgroundColor)
        out += "\\cbpat" + checked(writer, "RTFWriter")->getColorNumber(paragraphBackgroundColor) + ' ';
}

void RTFContext::appendCharacterWords(QByteArray& out, const RTFWriter* writer) const {
    if (!font.isEmpty())
        out += checked(writer, "RTFWriter")->getFontNumber(font) + ' ';
    if (fontSize > 0)
        out += "\\fs" + QByteArray::number(fontSize * 2) + ' ';
    if (bold)
        out += "\\b ";
    if (italic)
        out += "\\i ";
    if (underline)
        out += "\\ul ";
    if (strikeThrough)
        out += "\\strike ";
    if (useForegroundColor)
        out += "\\cf" + checked(writer, "RTFWriter")->getColorNumber(foregroundColor) + ' ';
}

void RTFContext::appendHyperlinkField(QByteArray& out, const RTFWriter* writer) const {
    // The quotes delimit the target, which is why encodeHyperlink escapes any quote inside it. The
    // blank after the colour number keeps the text apart: colour 2 and the text "10 km" would
    // otherwise read as \cf210. A link needs the writer even if nothing else in the context does.
    out += "{\\field{\\*\\fldinst{HYPERLINK \"" + encodeHyperlink(HyperLink) + "\"}}{\\fldrslt \\ul \\cf" +
           checked(writer, "RTFWriter")->GetHyperLinkColorNumber() + ' ' + text + "}}";
}

void RTFContext::appendTrailingWords(QByteArray& out, const RTFWriter* writer) const {
    // RTF readers differ in which background word they honour, so both carry the same number.
    // Being outside appendCharacterWords, this runs for links as well.
    if (useBackgroundColor) {
        const QByteArray number = checked(writer, "RTFWriter")->getColorNumber(backgroundColor);
        out += "\\chshdng0\\chcbpat" + number + " \\cb" + number + ' ';
    }
    if (scriptLevel > 0)
        out += "\\super ";
    else if (scriptLevel < 0)
        out += "\\sub ";
    for (const double position : tabstops)
        out += "\\tx" + contextTwips(position) + ' ';
}

RTFContext& RTFContext::newSubcontext() {
    // The child is allocated on its own, so the returned reference stays valid as more children
    // are added. It starts with default attributes, not those of its parent.
    contextList.push_back(std::make_unique<RTFContext>());
    return *contextList.back();
}

// Gives 0 for equal and -1 for different, never an order, so it cannot serve for sorting.
int RTFContext::Operator_Compare(const RTFContext& other) const {
    // A lone tab matches any other single byte whatever the formatting: a tab and a bold "a" give
    // 0, while a tab and "ab" go on to the attribute test.
    if (text.size() == 1 && other.text.size() == 1 && (text[0] == '\t' || other.text[0] == '\t'))
        return 0;
    const bool equal =
        afterSpace == other.afterSpace && alignment == other.alignment &&
        backgroundColor == other.backgroundColor && beforeSpace == other.beforeSpace && bold == other.bold &&
        sameText(characterStyleName, other.characterStyleName) && sameText(font, other.font) &&
        fontSize == other.fontSize && paragraphBackgroundColor == other.paragraphBackgroundColor &&
        foregroundColor == other.foregroundColor && italic == other.italic && pageBreak == other.pageBreak &&
        sameText(paragraphStyleName, other.paragraphStyleName) && plain == other.plain &&
        strikeThrough == other.strikeThrough && underline == other.underline &&
        useBackgroundColor == other.useBackgroundColor && useForegroundColor == other.useForegroundColor &&
        useParagraphBackgroundColor == other.useParagraphBackgroundColor;
    return equal ? 0 : -1;
}

void RTFContext::setSubscript(qint64 size) {
    scriptLevel = -1;
    fontSize = size;
}

void RTFContext::setSuperscript(qint64 size) {
    scriptLevel = 1;
    fontSize = size;
}

QByteArray RTFContext::lineSpacingParameter(double lineSpacing) {
    const double product = std::round(lineSpacing * 240.0);
    // Out-of-range or undefined spacings saturate rather than overflow the conversion.
    if (!(product == product))
        return "0";
    // A spacing of 1e9 would give 240000000000; it is held at 2147483647, the largest 32-bit
    // number.
    constexpr double kMax = double(std::numeric_limits<qint32>::max());
    return QByteArray::number(qint64(std::clamp(product, -kMax, kMax)));
}

// Percent-encodes the bytes that would end the quoted target, be read as RTF syntax or fall
// outside printable ASCII: "é" becomes "%C3%A9". A "%" passes unchanged, so a target already
// encoded, such as "a%20b", is not encoded twice.
QByteArray RTFContext::encodeHyperlink(const QString& target) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const QByteArray bytes = target.toUtf8();
    QByteArray out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        // char may be signed; as unsigned, 0xC3 is 195 and its two halves index kHex at 12 and 3.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\' || c == '{' || c == '}') {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}
