// What inline items hand to the RTF writer, and their diagnostic dumps.
#include "richtext/model/RXObject.h"

#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"
#include "richtext/rtf/RTFUtilities.h"
#include "richtext/rtf/RTFWriter.h"

#include <cmath>

namespace {
QString rtfColorText(quint32 color) {
    return QStringLiteral("&h") + QString::number(color & 0xFFFFFF, 16).rightJustified(6, u'0').toUpper();
}
QString booleanText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}
} // namespace

void RXObject::getRTF(RTFWriter& writer) {
    writeCommonRTF(writer);
}

void RXObject::writeCommonRTF(RTFWriter& writer) const {
    if (useBackgroundColor())
        writer.setBackgroundColor(backgroundColor);
    if (strikeThrough)
        writer.setStrikeThrough();
    if (underline)
        writer.setUnderline();
    // Black sets no colour; the alpha byte is no colour either.
    if ((textColor & 0xFFFFFF) != 0)
        writer.setForegroundColor(textColor);
}

void RXObject::dump(QStringList& lines) const {
    lines << QStringLiteral("Start Position: %1").arg(startPosition)
          << QStringLiteral("End Position: %1").arg(endPosition);
}

void RXStyleRun::getRTF(RTFWriter& writer) {
    writer.startGroup();
    if (characterStyle != 0) {
        const RXDocument* document = control().getDoc();
        const auto style = document ? document->getCharacterStyle(characterStyle) : nullptr;
        if (style)
            writer.setCharacterStyle(style->getStyleName());
    }
    writer.setFont(font());
    writer.setFontSize(fontSize());
    if (bold)
        writer.setBold();
    if (italic)
        writer.setItalic();
    // A raised or lowered run carries its normal size: the reader shrinks it again.
    if (scriptLevel > 0)
        writer.setSuperscript(qint64(originalFontSize));
    else if (scriptLevel < 0)
        writer.setSubscript(qint64(originalFontSize));
    if (const QString& link = rare().HyperLink; !link.isEmpty())
        writer.setHyperLink(link);
    writeCommonRTF(writer);
    writer.setText(text);
    writer.endGroup();
}

void RXStyleRun::dump(QStringList& lines) const {
    lines << QStringLiteral("Style Run") << QString();
    RXObject::dump(lines);
    lines << QStringLiteral("text: \"%1\"").arg(text) << QStringLiteral("text length: %1").arg(text.size())
          << QStringLiteral("bold: ") + booleanText(bold) << QStringLiteral("font: ") + font()
          << QStringLiteral("italic: ") + booleanText(italic)
          << QStringLiteral("fontSize: %1").arg(fontSize())
          << QStringLiteral("textColor: ") + rtfColorText(textColor)
          << QStringLiteral("underline: ") + booleanText(underline)
          << QStringLiteral("scriptLevel: %1").arg(scriptLevel)
          << QStringLiteral("misspelled: ") + booleanText(misspelled)
          << QStringLiteral("strikeThrough: ") + booleanText(strikeThrough)
          << QStringLiteral("backgroundColor: ") + rtfColorText(getBackgroundColor()) << QString();
}

void RXTab::getRTF(RTFWriter& writer) {
    writer.startGroup();
    writeCommonRTF(writer);
    writer.setText(QStringLiteral("\t"));
    writer.endGroup();
}

bool RXPicture::callSaveRTF(RTFWriter&) {
    return false;
}

QByteArray RXPicture::getPictureRTFData() {
    if (!rtfPictData.isEmpty())
        return rtfPictData;
    // Judged by the shown size, not by a scaled picture: a copy of the item, or one whose
    // scaled picture is not made yet, is shown at that size all the same.
    const bool shownResized = scaledHeightFactor != 1.0 || scaledWidthFactor != 1.0;
    if (!shownResized) {
        rtfPictData = RTFUtilities::convertPNG(originalPicture);
        return rtfPictData;
    }
    // A resized picture goes out at its shown size in points, as a picture read from RTF is
    // shown: the scaled picture is that only at a display scale of 1.
    const QSize shown = newPictureSize(qint64(std::trunc(double(currentWidth) * scaledWidthFactor)),
                                       qint64(std::trunc(double(currentHeight) * scaledHeightFactor)));
    rtfPictData = RTFUtilities::convertPNG(scaledPicture.size() == shown ? scaledPicture
                                                                          : shownFrom(originalPicture, shown.width(),
                                                                                      shown.height()));
    return rtfPictData;
}

void RXPicture::getRTF(RTFWriter& writer) {
    if (callSaveRTF(writer))
        return;
    writer.startGroup();
    writeCommonRTF(writer);
    writer.setPicture(getPictureRTFData());
    writer.endGroup();
}

void RXPicture::dump(QStringList& lines) const {
    lines << QStringLiteral("Picture") << QString();
    RXObject::dump(lines);
    lines << QString();
}
