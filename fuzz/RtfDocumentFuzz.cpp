#include "FuzzRichTextControl.h"
#include "FuzzTargets.h"

#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXStyleRun.h"

#include <cmath>
#include <memory>

namespace {

// A document on its own control, emptied as the control empties it before loading.
struct RtfHostedDocument {
    RtfHostedDocument() : document(&control) {
        control.doc = &document;
        document.deleteAll();
    }
    FuzzRichTextControl control;
    RXDocument document;
};

// What any load leaves: a paragraph to type into, a page with room for text, and the
// paragraphs' attributes and runs' sizes within their ranges.
void checkRtfLoadUsable(RXDocument& document) {
    FUZZ_CHECK(document.getParagraphCount() >= 1);
    const double width = document.getPageWidth();
    const double height = document.getPageHeight();
    FUZZ_CHECK(width > 0 && width <= 100 && height > 0 && height <= 100);
    FUZZ_CHECK(document.getLeftMargin() >= 0 && document.getRightMargin() >= 0);
    FUZZ_CHECK(document.getTopMargin() >= 0 && document.getBottomMargin() >= 0);
    FUZZ_CHECK(document.getLeftMargin() + document.getRightMargin() < width);
    FUZZ_CHECK(document.getTopMargin() + document.getBottomMargin() < height);
    for (qint64 i = 0; i < document.getParagraphCount(); ++i) {
        const auto paragraph = document.getParagraph(i);
        FUZZ_CHECK(paragraph != nullptr);
        FUZZ_CHECK(paragraph->getAlignment() >= 1 && paragraph->getAlignment() <= 3);
        FUZZ_CHECK(std::isfinite(paragraph->getLineSpacing()) && paragraph->getLineSpacing() > 0);
        FUZZ_CHECK(FuzzParagraphLengthsHeld(*paragraph));
        for (qint64 k = 0; k < paragraph->getItemCount(); ++k) {
            if (const auto* run = dynamic_cast<const RXStyleRun*>(paragraph->getItem(k).get()))
                FUZZ_CHECK(run->fontSize() >= 1 && run->fontSize() <= 1000);
        }
    }
}

// 7-bit and with every brace closed, as the writer promises.
bool isWrittenRtf(const QByteArray& rtf) {
    qint64 depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const auto c = static_cast<unsigned char>(rtf[i]);
        if (c > 0x7F)
            return false;
        if (c == '\\')
            ++i;
        else if (c == '{')
            ++depth;
        else if (c == '}' && --depth < 0)
            return false;
    }
    return depth == 0;
}

} // namespace

void FuzzTargets::RtfDocument(const std::uint8_t* data, std::size_t size) {
    const QByteArray rtf(reinterpret_cast<const char*>(data), qsizetype(size));
    const FuzzMeasuring measuring;

    // The whole document from the text, written again and read back.
    RtfHostedDocument loaded;
    loaded.document.setRTF(rtf);
    checkRtfLoadUsable(loaded.document);
    FuzzComposeAndDraw(loaded.document);
    const QByteArray written = loaded.document.getRTF();
    FUZZ_CHECK(isWrittenRtf(written));
    RtfHostedDocument again;
    again.document.setRTF(written);
    checkRtfLoadUsable(again.document);

    // The text inserted in the middle of a paragraph: what stood around the caret stays
    // at the ends, and the page stays the document's.
    RtfHostedDocument target;
    target.document.insertString(QStringLiteral("abcdef"), nullptr);
    target.document.setInsertionPoint(0, 3, false);
    const bool inserted = target.document.insertRtfString(rtf);
    FUZZ_CHECK(inserted == !rtf.isEmpty());
    checkRtfLoadUsable(target.document);
    FuzzComposeAndDraw(target.document);
    FUZZ_CHECK(target.document.getParagraph(0)->getText(false).startsWith(QStringLiteral("abc")));
    const auto last = target.document.getParagraph(target.document.getParagraphCount() - 1);
    FUZZ_CHECK(last->getText(false).endsWith(QStringLiteral("def")));
    FUZZ_CHECK(target.document.getPageWidth() == 8.5 && target.document.getPageHeight() == 11.0);
}
