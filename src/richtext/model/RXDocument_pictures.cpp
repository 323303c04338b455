/*
 * Puts pictures into the document, fits them to the page, finds them by position or by point, and
 * tracks the one being resized. An inserted picture passes the pixel budget and then the size
 * check before the selection is deleted and the caret's paragraph receives it. The resize methods
 * share three fields, the picture, its paragraph and the grabbed handle, which are set together.
 * Lookups by character position refresh the paragraph's item positions first, because items are
 * found through them. In read-only mode the setResizePicture overloads and
 * setResizePictureAtOffset shown here change nothing.
 */
#include "richtext/model/RXDocument.h"

#include "core/RuntimeException.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXPage.h"
#include "richtext/model/RXParagraphProxy.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXUtilities.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPicturePixelsPerInch = 72.0;

// A length of inches in whole pixels at 72 to the inch and scale 1, cut toward zero.
qint64 wholePicturePixels(double inches) {
    return qint64(std::trunc(RXUtilities::getScaledLength(inches, 1.0, kPicturePixelsPerInch)));
}

// The item that holds character position `position` (counted from 1) of the paragraph, as
// a picture; null when it is no picture or there is none.
std::shared_ptr<RXPicture> pictureAtPosition(RXParagraph& paragraph, qint64 position) {
    paragraph.updatePositions(false);
    // One cast covers both cases: a missing item and an item of another kind come out as null.
    return std::dynamic_pointer_cast<RXPicture>(paragraph.getItem(paragraph.findPictureItem(position)));
}

} // namespace

qint64 RXDocument::getPicturePixels() const {
    qint64 pixels = 0;
    for (const auto& paragraph : paragraphs)
        pixels += checked(paragraph.get(), "paragraph")->getPicturePixels();
    return pixels;
}

// Turns an image into a picture item and hands it to the overload below. A null image, or a
// control that takes no pictures, ends here without any message.
void RXDocument::insertPicture(const QImage& picture) {
    // The paragraph would refuse it: no copies of its pixels are made first.
    if (picture.isNull() || !control().AllowPictures())
        return;
    {
        // Judged before the item copies its pixels.
        const RXPictureBudget pictures(*this);
        // Width and height are enough to judge the cost. The budget object ends with this block,
        // and the overload called below opens one of its own.
        if (!RXPictureBudget::take(picture.width(), picture.height()))
            return;
    }
    insertPicture(std::make_shared<RXPicture>(parentControl, picture, true, false));
}

// What can refuse the picture here, the budget and a missing caret paragraph, comes before
// deleteSelected, so in those cases the selected content stays in the document.
void RXDocument::insertPicture(const std::shared_ptr<RXPicture>& picture) {
    if (!picture)
        return;
    {
        // A picture that would take the document's pictures past their budget stays out:
        // what the document holds, it must read back whole.
        const RXPictureBudget pictures(*this);
        if (!RXPictureBudget::take(*picture))
            return;
    }
    checkPicture(*picture);
    if (!insertionPoint->getCurrentParagraph())
        return;
    if (isSelected())
        deleteSelected();
    // Asked for again because deleting the selection can leave the caret in another paragraph.
    RXParagraph& paragraph = *checked(insertionPoint->getCurrentParagraph(), "paragraph");
    // Measured after the deletion, so that the difference taken below counts the inserted picture
    // alone.
    const qint64 lengthBefore = paragraph.getLength();
    // A caret just after the paragraph's end inserts at the end.
    const qint64 offset = std::clamp<qint64>(insertionPoint->io.offset, 0, lengthBefore);
    paragraph.insertPicture(offset, picture);
    paragraph.updatePositions(false);
    paragraph.setComposeLinesHint(insertionPoint->io.offset);
    // Only past a picture that went in: a control without pictures keeps the caret.
    const qint64 inserted = paragraph.getLength() - lengthBefore;
    // The new caret place is built from the clamped offset, not from the caret's old one. With
    // offset 4 and a picture that adds 1 to the length, the caret goes to 5; if nothing went in,
    // it is set to 4.
    const RXInsertionOffset at = newInsertionOffset(paragraph.getAbsoluteIndex(), offset);
    if (const auto behind = at.operator_add(inserted))
        insertionPoint->setInsertionPoint(&*behind, true);
    markDirtyParagraphsForSpellCheck();
}

// The control is asked first, and when it returns true the picture keeps its size. Otherwise a
// picture larger than the text area is shrunk to fit; a smaller one is never enlarged.
void RXDocument::checkPicture(RXPicture& picture) {
    if (control().checkPicture(picture))
        return;
    // Width left between the margins: a page of 8.5 inches with margins of 1 inch leaves 6.5,
    // which is 468 pixels.
    const qint64 textWidth = wholePicturePixels(getPageWidth() - getRightMargin() - getLeftMargin());
    const qint64 textHeight = wholePicturePixels(getPageHeight() - getBottomMargin() - getTopMargin());
    const auto width = qint64(std::trunc(picture.getWidth(1.0, 0.0)));
    const auto height = qint64(std::trunc(picture.getHeight(1.0)));
    if (width <= textWidth && height <= textHeight)
        return;
    // Margins that leave no text area give nothing to fit into; the picture keeps its size
    // rather than vanish.
    if (textWidth <= 0 || textHeight <= 0)
        return;
    // A side of zero length gets factor 1, which avoids the division and leaves the decision to
    // the other side.
    const double byWidth = width > 0 ? double(textWidth) / double(width) : 1.0;
    const double byHeight = height > 0 ? double(textHeight) / double(height) : 1.0;
    // The smaller factor serves both sides, so the proportions stay. A picture of 936 by 700 in an
    // area of 468 by 648 has factors 0.5 and about 0.93, and comes out as 468 by 350.
    picture.scalePicture(std::min(byWidth, byHeight));
}

void RXDocument::checkPictureSizes() {
    for (const auto& paragraph : paragraphs)
        paragraph->checkPictureSizes();
}

std::shared_ptr<RXPicture> RXDocument::getPictureAtOffset(const RXInsertionOffset* position) const {
    checked(position, "position");
    const auto paragraph = getParagraph(position->paragraph);
    checked(paragraph.get(), "paragraph");
    // The item holding the character just before the position.
    return pictureAtPosition(*paragraph, position->offset);
}

// Asks the paragraphs in order and returns the first that holds the picture, or null when none
// does.
std::shared_ptr<RXParagraph> RXDocument::findParagraphContainingPicture(const RXPicture* picture) const {
    for (const auto& paragraph : paragraphs) {
        if (paragraph->containsPicture(picture))
            return paragraph;
    }
    return nullptr;
}

std::shared_ptr<RXPage> RXDocument::findPageContainingPicture(const RXPicture* picture) const {
    if (!picture)
        return nullptr;
    for (qint64 i = 0; i < getNumberOfPages(); ++i) {
        auto page = getPage(i);
        if (page && page->containsPicture(picture))
            return page;
    }
    return nullptr;
}

// `paragraph` and `picture` are meaningful only when the result is true. A failed call may clear
// them or leave them as they were, depending on how far it got.
bool RXDocument::isPointInPicture(qint64 x, qint64 y, qint64 yDisplayPosition, qint64 displayHeight,
                                  std::shared_ptr<RXParagraph>& paragraph, std::shared_ptr<RXPicture>& picture) {
    IRichTextControl& host = control();
    // The last page that reaches into the display, held to the pages that exist. A point that
    // falls on a later page counts as a miss.
    const qint64 lastVisible = std::min(findVisiblePage(yDisplayPosition + displayHeight), getNumberOfPages() - 1);
    const qint64 hit = findVisiblePage(yDisplayPosition + y);
    if (hit > lastVisible)
        return false;
    const auto page = getPage(hit);
    if (!page)
        return false;
    int pageIndex = 0;
    int pageXInt = 0;
    int pageYInt = 0;
    host.convertDisplayToPageCoordinates(int(x), int(y), pageIndex, pageXInt, pageYInt);
    qint64 pageX = pageXInt;
    qint64 pageY = pageYInt;
    const double scale = host.getDisplayScale();
    // Below full scale the point is brought back to unscaled page units: at scale 0.5, 100 becomes
    // 200. At 1 and above it is passed on as it is.
    if (scale < 1.0) {
        pageX = qint64(std::trunc(double(pageX) / scale));
        pageY = qint64(std::trunc(double(pageY) / scale));
    }
    const auto proxy = page->findParagraph(pageX, pageY, scale, true);
    if (!proxy) {
        paragraph.reset();
        picture.reset();
        return false;
    }
    // Outside page view the paragraph is looked up with the scroll position still in `pageY`, and
    // the picture within it without.
    if (!host.isPageViewMode())
        pageY -= yDisplayPosition;
    auto found = proxy->isPointInPicture(pageX, pageY, scale);
    RXParagraph* parent = proxy->getParent();
    if (!found || !parent) {
        paragraph.reset();
        picture.reset();
        return false;
    }
    picture = std::move(found);
    // The part knows its paragraph only as a plain pointer; the shared one the caller needs comes
    // from the document's list, through the index.
    paragraph = getParagraph(parent->getAbsoluteIndex());
    return true;
}

// Starts resizing with the handle that lies under the display point. The point is first made
// relative to the picture's top left corner, which the control supplies.
void RXDocument::setResizePicture(const std::shared_ptr<RXPicture>& picture,
                                  const std::shared_ptr<RXParagraph>& paragraph, qint64 x, qint64 y) {
    IRichTextControl& host = control();
    if (host.ReadOnly())
        return;
    RXPicture& item = *checked(picture.get(), "picture");
    std::shared_ptr<RXPage> page;
    qint64 cornerX = 0;
    qint64 cornerY = 0;
    host.findPictureCoordinates(item, page, cornerX, cornerY);
    const double scale = host.getScale();
    resizePicture = picture;
    resizeParagraph = paragraph;
    qint64 relativeX = 0;
    qint64 relativeY = 0;
    // Outside page view and below full scale the point is unscaled here: x 150 at scale 0.5 with
    // the corner at 40 gives 260. In all other cases the control converts it to page coordinates.
    if (scale < 1.0 && !host.isPageViewMode()) {
        relativeX = qint64(std::trunc(double(x) / scale - double(cornerX)));
        relativeY = qint64(std::trunc(double(y) / scale - double(cornerY)));
    } else {
        int pageIndex = 0;
        int pageX = 0;
        int pageY = 0;
        host.convertDisplayToPageCoordinates(int(x), int(y), pageIndex, pageX, pageY);
        relativeX = pageX - cornerX;
        relativeY = pageY - cornerY;
    }
    resizeHandle = item.isPointInHandle(relativeX, relativeY);
    item.setResizeMode(true);
}

// Starts resizing without a point, so no handle is looked up and `resizeHandle` is set to 0. The
// caret is then placed in front of the picture.
void RXDocument::setResizePicture(const std::shared_ptr<RXPicture>& picture,
                                  const std::shared_ptr<RXParagraph>& paragraph) {
    if (control().ReadOnly())
        return;
    RXPicture& item = *checked(picture.get(), "picture");
    RXParagraph& holder = *checked(paragraph.get(), "paragraph");
    resizePicture = picture;
    resizeParagraph = paragraph;
    resizeHandle = 0;
    item.setResizeMode(true);
    // Item positions count from 1: the caret place in front of the picture is one less.
    const qint64 index = holder.getAbsoluteIndex();
    const qint64 front = item.getStartPosition() - 1;
    // Both ends are the same place, so nothing becomes selected. A picture that starts at position
    // 8 puts the caret at 7.
    selectSegment(index, front, index, front);
}

// Picks the item at a character position of the paragraph. With no item there the resize state
// stays as it is, while an item that is no picture is passed to the overload without arguments.
void RXDocument::setResizePicture(const std::shared_ptr<RXParagraph>& paragraph, qint64 position, qint64 x,
                                  qint64 y) {
    if (control().ReadOnly() || !paragraph)
        return;
    paragraph->updatePositions(false);
    const auto item = paragraph->getItem(paragraph->findPictureItem(position));
    if (!item)
        return;
    const auto picture = std::dynamic_pointer_cast<RXPicture>(item);
    if (!picture) {
        setResizePicture();
        return;
    }
    // The picture is already the one being resized: leaving here keeps its current handle and the
    // caret.
    if (picture == resizePicture.lock())
        return;
    setResizePicture(picture, paragraph, x, y);
    picture->setResizeMode(true);
    const qint64 index = paragraph->getAbsoluteIndex();
    const qint64 front = picture->getStartPosition() - 1;
    selectSegment(index, front, index, front);
}

// Works on the character behind the caret place, where getPictureAtOffset takes the one in front:
// for offset 5 this looks at character 6, the other at character 5.
void RXDocument::setResizePictureAtOffset(const RXInsertionOffset* position) {
    if (control().ReadOnly())
        return;
    checked(position, "position");
    const auto paragraph = getParagraph(position->paragraph);
    checked(paragraph.get(), "paragraph");
    // The item holding the character just after the position.
    const auto picture = pictureAtPosition(*paragraph, position->offset + 1);
    if (!picture) {
        resizePicture.reset();
        resizeParagraph.reset();
        // No picture stands there, so the state is emptied. -1 differs from the 0 set when
        // resizing starts without a point.
        resizeHandle = -1;
        return;
    }
    if (picture == resizePicture.lock())
        return;
    setResizePicture(picture, paragraph);
    picture->setResizeMode(true);
}

// Takes up the first picture, in paragraph order, that is already in resize mode and looks up its
// handle under the given point. If there is none, the resize state is cleared.
void RXDocument::findResizeModePicture(qint64 x, qint64 y) {
    for (const auto& paragraph : paragraphs) {
        if (const auto picture = paragraph->hasResizeModePicture()) {
            setResizePicture(picture, paragraph, x, y);
            return;
        }
    }
    clearResizePicture();
}
