#include "richtext/model/RxcRtfReader.h"

#include "core/RuntimeException.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXParagraphStyle.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/rtf/RTFCharacterStyle.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Twips of the reader's attributes cut toward zero, in inches, held within what a page
// can hold.
double twipsInInches(double twips, bool mayBeNegative = false) {
    if (!std::isfinite(twips))
        return 0.0;
    // Beyond a billion twips every length is held at the largest anyway; the cut keeps the
    // conversion to whole twips defined.
    constexpr double kFarBeyond = 1e9;
    const double cut = std::trunc(std::clamp(twips, -kFarBeyond, kFarBeyond));
    return RXDocument::loadedLength(RTFUtilities::TWIPSToInches(qint64(cut)), mayBeNegative);
}

// The model's alignment codes for the reader's: the control has no justified alignment.
qint64 modelAlignment(qint64 rtfAlignment) {
    switch (rtfAlignment) {
    case RTFUtilities::RTFAlignment::Center:
        return 2;
    case RTFUtilities::RTFAlignment::Right:
        return 3;
    default:
        return 1;
    }
}

} // namespace

RxcRtfReader::RxcRtfReader(RXDocument* document, bool useDocumentAttributes, bool applyStyles)
    : RTFReader(applyStyles), doc(checked(document, "document")), useDocumentAttributes(useDocumentAttributes) {
    if (RXParagraph* caretParagraph = doc->getInsertionPoint().getCurrentParagraph())
        currentParagraph = doc->getParagraph(caretParagraph->getAbsoluteIndex());
    TextSegment = [this](const QByteArray& text) {
        if (!getPictureFlag())
            addLines(text);
    };
    EscapedCharacter = [this](const QByteArray& character) { addString(character); };
    NonbreakingHyphen = [this] { addString(QByteArrayLiteral("-")); };
    NonbreakingSpace = [this] { addString(QByteArrayLiteral(" ")); };
    // A discretionary hyphen adds nothing; unhandled, the reader would hand on a soft hyphen.
    HyphenationPoint = [] {};
    // A control that takes no pictures gets none decoded; the others draw each picture's
    // pixels from the load's budget before they are allocated, and a picture that could not
    // be made is refused as one beyond the budget is.
    if (checked(doc->parentControl, "control")->AllowPictures()) {
        AddPicture = [this](const QImage& picture) { addPicture(picture); };
        AllowPictureSize = [](qint64 width, qint64 height) {
            return RXPictureBudget::take(double(width), double(height));
        };
        PictureRefused = [](const QString& reason) { RXPictureBudget::refuse(reason); };
    }
    NewParagraph = [this] { createNewParagraph(false); };
    EndOfParsing = [this](const RTFDocumentAttributes& attributes) { finish(attributes); };
}

RxcRtfReader::~RxcRtfReader() {
    // A parse that stopped midway leaves the document whole: what went in, then what was
    // behind the caret.
    following.reset();
    items.clear();
    currentParagraph.reset();
    doc = nullptr;
}

void RxcRtfReader::addString(const QByteArray& utf8) {
    if (utf8.isEmpty())
        return;
    auto run = std::make_shared<RXStyleRun>(doc->parentControl, QString::fromUtf8(utf8), true, -1);
    run->copyStyleData(&getCurrentStyle());
    if (!run->getText(false).contains(QLatin1Char('\t'))) {
        items.push_back(std::move(run));
        return;
    }
    auto parts = run->splitOnTabs();
    for (auto& part : parts) {
        // A tab at a segment's edge (the tab word, or the writer's tab in a group of its
        // own) leaves an empty run there: a run of no text that would only stand
        // between the tab and its neighbours.
        if (parts.size() > 1 && part->getLength() == 0 && dynamic_cast<RXStyleRun*>(part.get()))
            continue;
        items.push_back(std::move(part));
    }
}

void RxcRtfReader::addLines(const QByteArray& utf8) {
    // The layout breaks lines only between paragraphs: a line end within one ("\line")
    // ends the paragraph, or the words on either side would run together.
    const QByteArrayView separator(kLineSeparatorCharacter);
    qsizetype from = 0;
    for (qsizetype at = utf8.indexOf(separator); at >= 0; at = utf8.indexOf(separator, from)) {
        addString(utf8.mid(from, at - from));
        createNewParagraph(false);
        from = at + separator.size();
    }
    addString(from == 0 ? utf8 : utf8.mid(from));
}

void RxcRtfReader::addPicture(const QImage& picture) {
    auto item = std::make_shared<RXPicture>(doc->parentControl, picture, true, false);
    item->copyStyleData(&getCurrentStyle());
    items.push_back(std::move(item));
}

qint64 RxcRtfReader::getInsertionLength() const {
    qint64 length = 0;
    for (const auto& item : items)
        length += item->getLength();
    return length;
}

void RxcRtfReader::createNewParagraph(bool last) {
    RXParagraph* paragraph = checked(currentParagraph.get(), "paragraph");
    RXInsertionPoint& caret = doc->getInsertionPoint();
    const RXInsertionOffset position = caret.getOffset();
    const qint64 lengthBefore = paragraph->getLength();
    // A caret just after the paragraph's end inserts at the end.
    const qint64 offset = std::clamp<qint64>(position.offset, 0, lengthBefore);
    if (!items.empty()) {
        paragraph->updatePositions(false);
        paragraph->insertObjects(offset, items);
        paragraph->updatePositions(false);
        paragraph->setComposeLinesHint(offset);
    }
    const RXInsertionOffset at = doc->newInsertionOffset(paragraph->getAbsoluteIndex(), offset);
    const std::optional<RXInsertionOffset> behind = at.operator_add(getInsertionLength());
    caret.setInsertionPoint(behind ? &*behind : &at, false);
    items.clear();
    if (firstParagraph) {
        // Text inserted into a paragraph anywhere but at its start leaves its attributes.
        if (lengthBefore == 0 || offset == 0)
            updateParagraphAttributes();
        firstParagraph = false;
    } else {
        updateParagraphAttributes();
    }
    if (last)
        return;
    // The paragraphs after the caret's wait aside while the new ones go in; the picture
    // budget counted them before.
    if (!following)
        following.emplace(*doc, paragraph->getAbsoluteIndex());
    currentParagraph = doc->insertNewParagraph(paragraph, caret.io.offset);
}

void RxcRtfReader::updateParagraphAttributes() {
    RXParagraph& paragraph = *checked(currentParagraph.get(), "paragraph");
    const RTFParagraphAttributes& attributes = getCurrentParagraphAttributes();
    paragraph.setBeforeSpace(twipsInInches(attributes.beforeSpace));
    paragraph.setAfterSpace(twipsInInches(attributes.afterspace));
    paragraph.setLineSpacing(RXDocument::loadedLineSpacing(attributes.lineSpacing / 240.0));
    paragraph.setFirstIndent(twipsInInches(attributes.firstIndent, true));
    paragraph.setLeftMargin(twipsInInches(attributes.leftMargin));
    paragraph.setRightMargin(twipsInInches(attributes.rightMargin));
    paragraph.setBackgroundColor(attributes.backgroundColor);
    paragraph.setAlignment(modelAlignment(attributes.alignment));
    paragraph.setPageBreak(attributes.pageBreak);
    paragraph.clearTabStops();
    for (const qint64 stop : attributes.tabStops)
        paragraph.addTabStop(1, RXDocument::loadedLength(RTFUtilities::TWIPSToInches(stop), true));
    paragraph.verifyAttibutes();
    paragraph.reset();
    updateStyleAttributes();
}

void RxcRtfReader::updateStyleAttributes() {
    RXParagraph& paragraph = *checked(currentParagraph.get(), "paragraph");
    if (paragraph.getLength() != 0)
        return;
    const RTFCharacterStyle rtfStyle(&getCurrentStyle());
    const RXCharacterStyle style(doc->parentControl, rtfStyle);
    paragraph.updateWithStyle(&style);
}

void RxcRtfReader::finish(const RTFDocumentAttributes& attributes) {
    if (!items.empty()) {
        createNewParagraph(true);
        items.clear();
    }
    // Back before the page set-up and the drawing, which take in every paragraph.
    following.reset();
    if (useDocumentAttributes)
        applyPageSetup(attributes);
    addStyleSheet();
    checked(doc->parentControl, "control")->update(true, true);
}

void RxcRtfReader::applyPageSetup(const RTFDocumentAttributes& attributes) {
    const double width = RTFUtilities::TWIPSToInches(attributes.pageWidth);
    const double height = RTFUtilities::TWIPSToInches(attributes.pageHeight);
    const double left = RTFUtilities::TWIPSToInches(attributes.leftMargin);
    const double right = RTFUtilities::TWIPSToInches(attributes.rightMargin);
    const double top = RTFUtilities::TWIPSToInches(attributes.topMargin);
    const double bottom = RTFUtilities::TWIPSToInches(attributes.bottomMargin);
    // A page of no size or margins that leave no text area would leave nothing to lay
    // out on: the document keeps its own page then.
    if (!RXDocument::isUsablePageSetup(width, height, top, bottom, left, right))
        return;
    doc->setLeftMargin(left);
    doc->setRightMargin(right);
    doc->setTopMargin(top);
    doc->setBottomMargin(bottom);
    doc->setPageSize(width, height);
}

void RxcRtfReader::addStyleSheet() {
    for (const auto& style : getParagraphStyles())
        doc->addParagraphStyle(std::make_shared<RXParagraphStyle>(doc->parentControl, *style));
    for (const auto& style : getCharacterStyles())
        doc->addCharacterStyle(std::make_shared<RXCharacterStyle>(doc->parentControl, *style));
}
