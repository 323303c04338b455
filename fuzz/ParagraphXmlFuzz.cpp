#include "FuzzRichTextControl.h"
#include "FuzzTargets.h"

#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXScrollbar.h"
#include "richtext/model/RXSpellCheckWord.h"
#include "richtext/model/XmlElement.h"
#include "richtext/model/XmlElementTree.h"

#include <QStringDecoder>
#include <QStringList>

#include <cmath>
#include <memory>

namespace {

// Every unknown element is skipped.
using PasteControl = FuzzRichTextControl;

QString writtenText(RXParagraph& paragraph) {
    XmlElement element(QStringLiteral("RXParagraph"));
    paragraph.getXML(element);
    return XmlElementTree::write(element);
}

// The written text with the tab stops in one order. Reading places a stop in front of those
// at its position, as adding them one by one does, so stops at one position may change
// their order from one reading to the next; nothing tells such stops apart but their kind.
QString withStopsSorted(const QString& written) {
    XmlElement element = XmlElementTree::read(written);
    QStringList stops = element.attribute(u"ts").split(QLatin1Char(' '));
    stops.sort();
    if (element.hasAttribute(u"ts"))
        element.setAttribute(QStringLiteral("ts"), stops.join(QLatin1Char(' ')));
    return XmlElementTree::write(element);
}

} // namespace

void FuzzTargets::ParagraphXml(const std::uint8_t* data, std::size_t size) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    XmlElement root;
    try {
        root = XmlElementTree::read(text);
    } catch (const XmlException&) {
        return;
    }

    const FuzzMeasuring measuring;
    PasteControl control;
    RXDocument document(&control);
    control.doc = &document;
    const auto paragraph = document.addNewParagraph();
    paragraph->addXmlNode(root);
    FUZZ_CHECK(std::isfinite(paragraph->pa.lineSpacing) && paragraph->pa.lineSpacing > 0);
    FUZZ_CHECK(paragraph->pa.alignment >= 1 && paragraph->pa.alignment <= 3);
    FUZZ_CHECK(FuzzParagraphLengthsHeld(*paragraph));
    FUZZ_CHECK(!paragraph->getText(false).contains(QLatin1Char('\r')));
    FUZZ_CHECK(!paragraph->getText(false).contains(QLatin1Char('\n')));

    // Whatever was read writes out as XML that reads again with the same text, and from the
    // second writing on the XML stays the same: a document saved, opened and saved again
    // is saved the same way. (The first reading may still join runs that differed only in
    // values the XML does not carry, such as an unused background colour.)
    const QString first = writtenText(*paragraph);
    XmlElement again;
    try {
        again = XmlElementTree::read(first);
    } catch (const XmlException& e) {
        return FuzzFail("a written paragraph reads again",
                        qPrintable(e.Message() + QLatin1Char('\n') + first));
    }
    const auto copy = document.addNewParagraph();
    copy->addXmlNode(again);
    const QString second = writtenText(*copy);
    if (copy->getText(true) != paragraph->getText(true))
        FuzzFail("a paragraph read from its own XML holds the same text",
                 qPrintable(first + QLatin1Char('\n') + second));
    const auto third = document.addNewParagraph();
    third->addXmlNode(XmlElementTree::read(second));
    if (withStopsSorted(writtenText(*third)) != withStopsSorted(second))
        FuzzFail("a paragraph read from its own XML writes the same XML", qPrintable(second));

    // The paste form takes the same element at a caret offset inside what is there.
    const auto target = document.addNewParagraph();
    target->addText(QStringLiteral("paste here"), -1);
    const qint64 before = target->getLength();
    const qint64 inserted = target->insertXmlNode(again, 5, true);
    FUZZ_CHECK(inserted >= 0);
    FUZZ_CHECK(target->getLength() == before + inserted);
    FUZZ_CHECK(FuzzParagraphLengthsHeld(*target));
    FuzzComposeAndDraw(document);
}
