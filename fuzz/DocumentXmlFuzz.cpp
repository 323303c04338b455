#include "FuzzRichTextControl.h"
#include "FuzzTargets.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/XmlElement.h"
#include "richtext/model/XmlElementTree.h"

#include <QStringDecoder>
#include <QStringList>

namespace {

// A document as the control holds one after opening: one empty paragraph, the caret at
// its start.
struct LoadedDocument {
    FuzzRichTextControl control;
    RXDocument document{&control};

    LoadedDocument() {
        control.doc = &document;
        document.addNewParagraph();
        document.setInsertionPoint(qint64(0), qint64(0), false);
    }
};

// The rules every document holds, however its load went.
void checkUsable(const RXDocument& document) {
    FUZZ_CHECK(document.getParagraphCount() >= 1);
    FUZZ_CHECK(document.getPageWidth() > 0 && document.getPageWidth() <= 100);
    FUZZ_CHECK(document.getPageHeight() > 0 && document.getPageHeight() <= 100);
    FUZZ_CHECK(document.getMarginWidth() > 0 && document.getMarginHeight() > 0);
    for (qint64 i = 0; i < document.getParagraphCount(); ++i)
        FUZZ_CHECK(FuzzParagraphLengthsHeld(*document.getParagraph(i)));
}

// The saved text with each paragraph's tab stops in one order: stops at one position may
// change places from one reading to the next, and only their kind tells them apart.
QString withDocumentStopsSorted(const QString& saved) {
    XmlElement root = XmlElementTree::read(saved);
    for (qsizetype i = 0; i < root.childCount(); ++i) {
        XmlElement& child = *root.child(i);
        if (!child.hasName(u"Paragraphs"))
            continue;
        for (qsizetype j = 0; j < child.childCount(); ++j) {
            XmlElement& paragraph = *child.child(j);
            if (!paragraph.hasAttribute(u"ts"))
                continue;
            QStringList stops = paragraph.attribute(u"ts").split(QLatin1Char(' '));
            stops.sort();
            paragraph.setAttribute(QStringLiteral("ts"), stops.join(QLatin1Char(' ')));
        }
    }
    return XmlElementTree::write(root);
}

QStringList paragraphTexts(const RXDocument& document) {
    QStringList texts;
    for (qint64 i = 0; i < document.getParagraphCount(); ++i)
        texts << document.getParagraph(i)->getText(true);
    return texts;
}

void fullLoad(const QString& text) {
    LoadedDocument first;
    try {
        first.document.setXML(text);
    } catch (const RuntimeException&) {
        checkUsable(first.document);
        FUZZ_CHECK(first.document.getParagraphCount() == 1 && first.document.getParagraph(0)->getLength() == 0);
        return;
    }
    checkUsable(first.document);
    FUZZ_CHECK(first.document.getInsertionOffset().paragraph == 0);
    FuzzComposeAndDraw(first.document);

    // What was loaded saves as XML that loads again with the same paragraphs, and from the
    // second saving on the text stays the same: a document saved, opened and saved again
    // is saved the same way. (The first load may still join runs that differed only in
    // values the XML does not carry.)
    const QString saved = first.document.getXML();
    LoadedDocument second;
    try {
        second.document.setXML(saved);
    } catch (const RuntimeException& e) {
        return FuzzFail("a saved document loads again", qPrintable(e.Message() + QLatin1Char('\n') + saved));
    }
    if (paragraphTexts(second.document) != paragraphTexts(first.document))
        FuzzFail("a document loaded from its own XML holds the same text", qPrintable(saved));
    const QString savedAgain = second.document.getXML();
    LoadedDocument third;
    third.document.setXML(savedAgain);
    if (withDocumentStopsSorted(third.document.getXML()) != withDocumentStopsSorted(savedAgain))
        FuzzFail("a document loaded from its own XML saves the same XML", qPrintable(savedAgain));
}

void insertion(const QString& text, bool takeSingle, bool takeAlways) {
    LoadedDocument target;
    target.document.getParagraph(0)->addText(QStringLiteral("paste here"), -1);
    target.document.setInsertionPoint(qint64(0), qint64(5), false);
    try {
        target.document.insertXml(text, takeSingle, takeAlways);
    } catch (const RuntimeException&) {
        // Thrown with the document as far as the insertion had come.
    }
    checkUsable(target.document);
    FUZZ_CHECK(target.document.getInsertionPoint().getCurrentParagraph() != nullptr);
    FuzzComposeAndCheckMerged(target.document, QStringLiteral("paste"), QStringLiteral(" here"));
}

} // namespace

void FuzzTargets::DocumentXml(const std::uint8_t* data, std::size_t size) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    const FuzzMeasuring measuring;
    fullLoad(text);
    // The length chooses the insertion's options, so that every input tries one of them.
    insertion(text, (size & 1) != 0, (size & 2) != 0);
}
