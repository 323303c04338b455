/*
 * Collects formatting calls in contexts and turns them into one RTF text at the end. A setter
 * changes the context that getContext picks: the open run's, else the current paragraph's, else
 * the default one that stands before the first paragraph. getRTF first gathers the fonts and
 * colours in use, then writes the tables that number them, and last the styles and paragraphs,
 * which refer to those numbers. The dictionaries and the style numbers are thus meaningful only in
 * that order.
 */
#include "richtext/rtf/RTFWriter.h"

#include "core/RuntimeException.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void appendHexEscape(QByteArray& out, unsigned byte) {
    out += "\\'";
    out += kHexDigits[(byte >> 4) & 0xF];
    out += kHexDigits[byte & 0xF];
}

// One UTF-16 unit in RTF form. Characters beyond U+FFFF arrive as their two halves, each
// written as its own signed "\u" word, which the reader joins again.
void appendUnit(QByteArray& out, char16_t unit, bool name) {
    // The semicolon matters only in names, where it would end the table entry. Names take the
    // hexadecimal form, while text takes a backslash before the character itself.
    if (unit == u'\\' || unit == u'{' || unit == u'}' || (name && unit == u';')) {
        if (name) {
            appendHexEscape(out, unit);
        } else {
            out += '\\';
            out += char(unit);
        }
    } else if (unit < 0x20 && name) {
        appendHexEscape(out, unit);
    } else if (unit < 0x80) {
        out += char(unit);
    } else if (unit >= 0xA0 && unit <= 0xFF) {
        // U+0080..U+009F stay out: read as windows-1252 they would come back as "€" and kin.
        appendHexEscape(out, unit);
    } else {
        out += "\\uc0\\u";
        out += QByteArray::number(qint16(unit));
        out += ' ';
    }
}

QByteArray escape(const QString& text, bool name) {
    QByteArray out;
    // The extra quarter is only an estimate for the escapes; the array still grows when more is
    // needed.
    out.reserve(text.size() + text.size() / 4);
    for (const QChar character : text)
        appendUnit(out, character.unicode(), name);
    return out;
}

} // namespace

// Until the first newParagraph the setters work on the default context, which is how its font
// becomes the document's.
RTFWriter::RTFWriter()
    : defaultContext(std::make_unique<RTFContext>()), currentContext(defaultContext.get()) {
}

QByteArray RTFWriter::escapeText(const QString& text) {
    return escape(text, false);
}

QByteArray RTFWriter::escapeName(const QString& name) {
    return escape(name, true);
}

void RTFWriter::addCharacterStyle(std::shared_ptr<RTFCharacterStyle> style) {
    characterStyles.push_back(std::move(style));
}

void RTFWriter::addParagraphStyle(std::shared_ptr<RTFParagraphStyle> style) {
    paragraphStyles.push_back(std::move(style));
}

void RTFWriter::addTabStop(double position) {
    getContext().addTabStop(position);
}

// Later setters reach the paragraph again. Without an open group this changes nothing.
void RTFWriter::endGroup() {
    subcontext = nullptr;
}

// The first style whose name matches in any case wins, and an unknown name gives an empty text.
// The style number is assigned by writeCharacterStyle, so the result is meant for the time after
// the stylesheet has been written.
QByteArray RTFWriter::getCharacterStyle(const QString& name) const {
    for (const auto& style : characterStyles) {
        if (checked(style.get(), "RTFCharacterStyle")->getStyleName().compare(name, Qt::CaseInsensitive) == 0)
            return "\\cs" + QByteArray::number(style->getStyleNumber()) + ' ' + style->getAttributes(this);
    }
    return {};
}

// The alpha byte is masked off to match the keys writeColorTable enters. The slower look-up by
// text is reached only for colours not in the hash, and its dictionary raises the exception.
QByteArray RTFWriter::getColorNumber(RTFColor color) const {
    const auto known = mColorNumbers.constFind(color & 0xFFFFFFu);
    if (known != mColorNumbers.constEnd())
        return *known;
    return colorList.value(RTFUtilities::colorToString(color));
}

RTFContext& RTFWriter::getContext() {
    return subcontext ? *subcontext : *currentContext;
}

QByteArray RTFWriter::getFontNumber(const QString& name) const {
    const auto known = mFontNumbers.constFind(name);
    if (known != mFontNumbers.constEnd())
        return *known;
    return fontList.value(name.toUtf8());
}

// Stays "-1" until writeColorTable has settled the position of blue.
QByteArray RTFWriter::GetHyperLinkColorNumber() const {
    return QByteArray::number(iHyperlinkColor);
}

QByteArray RTFWriter::getParagraphStyle(const QString& name) const {
    for (const auto& style : paragraphStyles) {
        if (checked(style.get(), "RTFParagraphStyle")->getStyleName().compare(name, Qt::CaseInsensitive) == 0)
            return "\\s" + QByteArray::number(style->getStyleNumber()) + ' ' + style->getAttributes(this);
    }
    return {};
}

// The two finders must run before the tables, which are written from their results. The tables
// precede the stylesheet because style attributes need font and colour numbers, and the stylesheet
// precedes the content because it numbers the styles. The closing brace matches the one opened by
// writeProlog.
QByteArray RTFWriter::getRTF() {
    findFontNames();
    findColors();
    writeProlog();
    writeFontTable();
    writeColorTable();
    writeStylesheet();
    writeInfogroup();
    writePreliminaries();
    writeContent();
    rtfData += '}';
    return rtfData;
}

// Each context is allocated on its own, so `currentContext` stays valid when the list grows. A
// group still open is left, or the next setters would change a run of the previous paragraph.
void RTFWriter::newParagraph() {
    contextList.push_back(std::make_unique<RTFContext>());
    currentContext = contextList.back().get();
    subcontext = nullptr;
}

// The new group always belongs to the paragraph, even when another is open: groups follow one
// another and do not nest.
void RTFWriter::startGroup() {
    subcontext = &currentContext->newSubcontext();
}

void RTFWriter::setAfterSpace(double inches) {
    getContext().afterSpace = inches;
}

void RTFWriter::setAlignment(qint64 alignment) {
    getContext().alignment = alignment;
}

// The flag is needed because every colour value, black as 0 included, is a valid choice and none
// can mean "not set".
void RTFWriter::setBackgroundColor(RTFColor color) {
    getContext().backgroundColor = color;
    getContext().useBackgroundColor = true;
}

void RTFWriter::setBeforeSpace(double inches) {
    getContext().beforeSpace = inches;
}

void RTFWriter::setBold() {
    getContext().bold = true;
}

void RTFWriter::setCharacterStyle(const QString& name) {
    getContext().characterStyleName = name;
}

// Inches are turned into twips at once: a margin of 1.25 is kept as 1800.
void RTFWriter::setDocumentMargins(double left, double right, double top, double bottom) {
    docAttributes.leftMargin = RTFUtilities::inchesToTWIPS(left);
    docAttributes.rightMargin = RTFUtilities::inchesToTWIPS(right);
    docAttributes.topMargin = RTFUtilities::inchesToTWIPS(top);
    docAttributes.bottomMargin = RTFUtilities::inchesToTWIPS(bottom);
}

void RTFWriter::setFirstIndent(double inches) {
    getContext().firstIndent = inches;
}

void RTFWriter::setFont(const QString& name) {
    getContext().font = name;
}

void RTFWriter::setFontSize(qint64 points) {
    getContext().fontSize = points;
}

void RTFWriter::setForegroundColor(RTFColor color) {
    getContext().foregroundColor = color;
    getContext().useForegroundColor = true;
}

void RTFWriter::setHyperLink(const QString& target) {
    getContext().HyperLink = target;
}

void RTFWriter::setItalic() {
    getContext().italic = true;
}

void RTFWriter::setLeftMargin(double inches) {
    getContext().leftMargin = inches;
}

void RTFWriter::setLineSpacing(double multiple) {
    getContext().lineSpacing = multiple;
}

void RTFWriter::setPageBreak() {
    getContext().pageBreak = true;
}

void RTFWriter::setPageSize(double width, double height) {
    docAttributes.pageWidth = RTFUtilities::inchesToTWIPS(width);
    docAttributes.pageHeight = RTFUtilities::inchesToTWIPS(height);
}

void RTFWriter::setParagraphBackgroundColor(RTFColor color) {
    getContext().paragraphBackgroundColor = color;
    getContext().useParagraphBackgroundColor = true;
}

void RTFWriter::setParagraphStyle(const QString& name) {
    getContext().paragraphStyleName = name;
}

void RTFWriter::setPicture(const QByteArray& pictureGroup) {
    getContext().pictData = pictureGroup;
}

void RTFWriter::setPlain() {
    getContext().plain = true;
}

void RTFWriter::setRightMargin(double inches) {
    getContext().rightMargin = inches;
}

void RTFWriter::setStrikeThrough() {
    getContext().strikeThrough = true;
}

void RTFWriter::setSubscript(qint64 points) {
    getContext().setSubscript(points);
}

void RTFWriter::setSuperscript(qint64 points) {
    getContext().setSuperscript(points);
}

// The text is escaped here and stored in RTF form. A second call in the same group replaces the
// first text.
void RTFWriter::setText(const QString& text) {
    getContext().text = escapeText(text);
}

void RTFWriter::setUnderline() {
    getContext().underline = true;
}

// The order of insertion decides the font numbers, since writeFontTable counts through the
// dictionary.
void RTFWriter::findFontNames() {
    fontList.clear();
    mFontNumbers.clear();
    defaultContext->findFontNames(fontList);
    for (const auto& context : contextList)
        context->findFontNames(fontList);
    // Styles name their fonts by number too, so their fonts join the table after the
    // contexts' (which keeps the contexts' numbers as they were).
    for (const auto& style : paragraphStyles) {
        if (!checked(style.get(), "RTFParagraphStyle")->getFontName().isEmpty())
            fontList.insert(style->getFontName().toUtf8());
    }
    for (const auto& style : characterStyles) {
        if (!checked(style.get(), "RTFCharacterStyle")->getFontName().isEmpty())
            fontList.insert(style->getFontName().toUtf8());
    }
    // The default font gets its own entry as number 0 in writeFontTable; left in the list, it
    // would be written a second time.
    if (!defaultContext->font.isEmpty())
        fontList.remove(defaultContext->font.toUtf8());
}

// Black goes in first and so is always colour 1, whatever the document uses. Contexts and styles
// add theirs behind it, and a colour met again keeps its first place.
void RTFWriter::findColors() {
    colorList.clear();
    mColorNumbers.clear();
    colorList.insert(RTFUtilities::colorToString(RTFUtilities::kBlack));
    defaultContext->findColors(colorList);
    for (const auto& context : contextList)
        context->findColors(colorList);
    for (const auto& style : characterStyles)
        checked(style.get(), "RTFCharacterStyle")->findColors(colorList);
    for (const auto& style : paragraphStyles)
        checked(style.get(), "RTFParagraphStyle")->findColors(colorList);
}

// "\deff0" makes font 0 the default, which is the default context's font or, when that is empty,
// the first one found.
void RTFWriter::writeProlog() {
    rtfData += "{\\rtf1 \\ansi \\deff0 ";
}

// With Arial as the default and Times found in a run, Arial becomes "\f0" and Times "\f1". Every
// name is entered with its number in both look-ups, for getFontNumber.
void RTFWriter::writeFontTable() {
    rtfData += "{\\fonttbl ";
    qint64 number = 0;
    const QString& defaultFont = defaultContext->font;
    if (!defaultFont.isEmpty()) {
        rtfData += "{\\f0\\fnil " + escapeName(defaultFont) + ";}";
        number = 1;
    }
    const QList<QByteArray> names = fontList.keys();
    for (const QByteArray& name : names) {
        const QByteArray word = "\\f" + QByteArray::number(number);
        rtfData += '{' + word + "\\fnil " + escapeName(QString::fromUtf8(name)) + ";}";
        fontList.insert(name, word);
        mFontNumbers.insert(QString::fromUtf8(name), word);
        ++number;
    }
    rtfData += '}';
    // The default font returns to the look-ups only after the list of names was taken, so that it
    // can be asked for without being written twice.
    if (!defaultFont.isEmpty()) {
        fontList.insert(defaultFont.toUtf8(), "\\f0");
        mFontNumbers.insert(defaultFont, "\\f0");
    }
}

// The lone semicolon is entry 0, the automatic colour, so the first key gets number 1. With black
// and red in use they are 1 and 2.
void RTFWriter::writeColorTable() {
    rtfData += "{\\colortbl ;";
    const QByteArray blue = RTFUtilities::colorToString(RTFUtilities::makeColor(0, 0, 255));
    const QList<QByteArray> keys = colorList.keys();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QList<QByteArray> parts = keys[i].split(' ');
        rtfData += "\\red" + parts.value(0) + "\\green" + parts.value(1) + "\\blue" + parts.value(2) + ';';
        const QByteArray number = QByteArray::number(i + 1);
        colorList.insert(keys[i], number);
        mColorNumbers.insert(
            RTFUtilities::makeColor(parts.value(0).toInt(), parts.value(1).toInt(), parts.value(2).toInt()),
            number);
        if (keys[i] == blue)
            iHyperlinkColor = i + 1;
    }
    // Links need blue even if nothing else uses it. It is then added behind the last key, as
    // number 3 in a table of two, and only GetHyperLinkColorNumber knows of it.
    if (iHyperlinkColor == -1) {
        rtfData += "\\red0\\green0\\blue255;";
        iHyperlinkColor = keys.size() + 1;
    }
    rtfData += '}';
}

void RTFWriter::writeStylesheet() {
    if (paragraphStyles.empty() && characterStyles.empty())
        return;
    rtfData += "{\\stylesheet ";
    // One counter serves both kinds, so numbers are never shared: after two paragraph styles, 0
    // and 1, the first character style is 2.
    qint64 counter = 0;
    for (const auto& style : paragraphStyles)
        writeParagraphStyle(*style, counter++);
    for (const auto& style : characterStyles)
        writeCharacterStyle(*style, counter++);
    rtfData += '}';
}

void RTFWriter::writeParagraphStyle(RTFParagraphStyle& style, qint64 number) {
    style.setStyleNumber(number);
    rtfData += "{\\s" + QByteArray::number(number) + ' ' + style.getAttributes(this) +
               escapeName(style.getStyleName()) + ";}";
}

void RTFWriter::writeCharacterStyle(RTFCharacterStyle& style, qint64 number) {
    style.setStyleNumber(number);
    // "\*" lets a reader that does not know the word skip the group, and "\additive" adds the
    // style to the paragraph's formatting instead of replacing it.
    rtfData += "{\\*\\cs" + QByteArray::number(number) + " \\additive " + style.getAttributes(this) +
               escapeName(style.getStyleName()) + ";}";
}

void RTFWriter::writeInfogroup() {
}

void RTFWriter::writePreliminaries() {
    // The blank ends the number, so that nothing following can be read as part of it. The values
    // are already twips.
    const auto word = [this](const char* name, qint64 value) {
        rtfData += name + QByteArray::number(value) + ' ';
    };
    word("\\margl", docAttributes.leftMargin);
    word("\\margr", docAttributes.rightMargin);
    word("\\margt", docAttributes.topMargin);
    word("\\margb", docAttributes.bottomMargin);
    word("\\paperw", docAttributes.pageWidth);
    word("\\paperh", docAttributes.pageHeight);
}

// Every paragraph is a group of its own that starts from reset formatting. "\par" stands inside
// the brace, because closing the group first would drop the paragraph's formatting before it takes
// effect. The last paragraph has none, which avoids an empty one at the end.
void RTFWriter::writeContent() {
    for (std::size_t i = 0; i < contextList.size(); ++i) {
        rtfData += "{\\pard ";
        contextList[i]->appendRTF(rtfData, this);
        rtfData += i + 1 < contextList.size() ? "\\par}" : "}";
    }
}
