/*
 * Plays the host control for the rich-text model, so that tests can steer its answers and see what
 * it asked for. Where a call is recorded, that happens before its handler runs, so a handler finds
 * its own call already in the list. Without a handler, a call ends there or returns an empty, null
 * or false result. Updates, scale changes, inhibit changes and page events also share one text
 * log, which shows their order relative to each other.
 */
#include "FakeRichTextControl.h"

#include "richtext/model/RXDocument.h"
#include "richtext/model/RXInsertionOffset.h"
#include "richtext/model/RXPage.h"

#include <QPainter>

#include <algorithm>
#include <utility>

QString FakeRichTextControl::checkFontName(const QString& name) const {
    return checkedFontName(name);
}

void FakeRichTextControl::drawMisspelledIndicator(QPainter& g, int x1, int y1, int x2, int y2) {
    misspelledMarks.append({x1, y1, x2, y2});
    drawMisspellingMark(g, x1, y1, x2, y2);
}

void FakeRichTextControl::convertDisplayToPageCoordinates(int x, int y, int& page, int& pageX,
                                                          int& pageY) const {
    // A handler replaces the conversion entirely; without the return, the default conversion would
    // run as well and could overwrite its results.
    if (onConvertDisplayToPage) {
        onConvertDisplayToPage(x, y, page, pageX, pageY);
        return;
    }
    convertDisplayToPage(*this, xDisplayAlignmentOffset, x, y, page, pageX, pageY);
}

void FakeRichTextControl::CallObjectDoubleClick(RXObject& object) {
    doubleClickedObjects.append(&object);
    if (onObjectDoubleClick)
        onObjectDoubleClick(object);
}

QString FakeRichTextControl::callXmlEncodeTag(RXBase& object) {
    return onXmlEncodeTag ? onXmlEncodeTag(object) : QString();
}

void FakeRichTextControl::callXmlDecodeTag(const QString& text, RXBase& object) {
    // Empty text is dropped even when a handler is set, so a handler isn't called for an object
    // without a tag.
    if (text.isEmpty() || !onXmlDecodeTag)
        return;
    onXmlDecodeTag(decodedXmlTag(text), object);
}

std::shared_ptr<RXObject> FakeRichTextControl::callXmlObjectCreate(const XmlElement& element) {
    return onXmlObjectCreate ? onXmlObjectCreate(element) : nullptr;
}

void FakeRichTextControl::callUnrecognizedXmlObject(const XmlElement& element) {
    if (onUnrecognizedXmlObject)
        onUnrecognizedXmlObject(element);
}

std::vector<std::shared_ptr<RXSpellCheckWord>>
FakeRichTextControl::callSpellCheckParagraphEvent(const QString& text) {
    if (!onSpellCheckParagraph)
        return {};
    return onSpellCheckParagraph(text);
}

void FakeRichTextControl::callDrawLine(RXParagraphProxy* proxy, RXLine& line, QPainter& g, bool drawBeforeSpace,
                                       qint64 firstIndent, qint64 page, double x, double y, qint64 left,
                                       qint64 right, qint64 alignment, bool useScale, double scale) {
    // The values follow the field order of DrawLineCall; neighbours of the same type, such as left
    // and right, could be swapped without a compile error. The handler gets this local copy, which
    // stays valid even if a nested call makes the list reallocate.
    const DrawLineCall call{proxy, &line, drawBeforeSpace, firstIndent, page, x,        y,
                            left,  right, alignment,       useScale,    scale};
    drawLineCalls.append(call);
    if (onDrawLine)
        onDrawLine(call, g);
}

void FakeRichTextControl::callInsertionPointChangedEvent(const RXInsertionOffset& previous,
                                                         RXInsertionOffset& current) {
    // Both places are copied by value before the handler runs, because it may move the current
    // position. The record thus keeps the place as it was raised, while the pointer lets a test
    // identify the live object.
    insertionPointChanges.append({{previous.paragraph, previous.offset, previous.bias},
                                  {current.paragraph, current.offset, current.bias},
                                  &current});
    if (onInsertionPointChanged)
        onInsertionPointChanged(previous, current);
}

void FakeRichTextControl::callSelectionChangedEvent() {
    ++selectionChanges;
    if (onSelectionChanged)
        onSelectionChanged();
}

void FakeRichTextControl::getAutoCompleteOptions(QString& word, QStringList& options) {
    // Copied first, since the handler receives the word by reference and may change it.
    autoCompleteWords.append(word);
    if (onAutoCompleteOptions)
        onAutoCompleteOptions(word, options);
}

// Pages, drawing and printing.
void FakeRichTextControl::update(bool compose, bool draw) {
    updates.append({compose, draw});
    log.append(QStringLiteral("update %1 %2").arg(int(compose)).arg(int(draw)));
    if (onUpdate)
        onUpdate(compose, draw);
}

void FakeRichTextControl::setScale(double newScale, bool update) {
    // A scale of zero or less, or a call in edit view (2) or single view (3), changes nothing and
    // leaves no log entry.
    if (newScale <= 0.0 || mode == 2 || mode == 3)
        return;
    log.append(QStringLiteral("scale %1 %2").arg(newScale).arg(int(update)));
    scale = newScale;
    // The display scale never drops below 1: a new scale of 0.5 gives 0.5 and 1, a new scale of 2
    // gives 2 and 2.
    displayScale = std::max(newScale, 1.0);
    if (!update)
        return;
    if (doc) {
        doc->adjustClippingPage();
        doc->scale();
    }
    // The parameter hides the method of the same name, hence this->. A call with 0.5 and true
    // therefore logs "scale 0.5 1" and, later, "update 1 1".
    this->update(true, true);
}

void FakeRichTextControl::invalidateBackground() {
    // Nothing here clears the flag again; displayMoved() reports true until a test resets it.
    hasMoved = true;
    log.append(QStringLiteral("invalidate"));
}

QImage* FakeRichTextControl::getDisplay() {
    const QSize size{int(displayWidth), int(displayHeight)};
    // The image is replaced only when the size differs, so earlier drawing survives repeated
    // calls. After a resize it is lost and the image is white again.
    if (display.size() != size) {
        display = QImage(size, QImage::Format_ARGB32_Premultiplied);
        display.fill(Qt::white);
    }
    return &display;
}

bool FakeRichTextControl::setInhibitUpdates(bool inhibit) {
    log.append(QStringLiteral("inhibit %1").arg(int(inhibit)));
    // Returns the previous state, so a caller can put it back: the first call with true returns
    // false.
    return std::exchange(inhibitUpdates, inhibit);
}

std::shared_ptr<RXPage> FakeRichTextControl::callNewPage() {
    log.append(QStringLiteral("NewPage"));
    pageEvents.append({PageEvent::NewPage, nullptr, false, 0.0});
    return onNewPage ? onNewPage() : nullptr;
}

void FakeRichTextControl::callPrePageDraw(QPainter& g, RXPage& page, bool printing, double printScale) {
    log.append(QStringLiteral("PrePageDraw %1 %2 %3")
                   .arg(page.getAbsolutePage())
                   .arg(printing ? QStringLiteral("printing") : QStringLiteral("screen"))
                   .arg(printScale));
    pageEvents.append({PageEvent::PrePageDraw, &page, printing, printScale});
    if (onPrePageDraw)
        onPrePageDraw(g, page, printing, printScale);
}

void FakeRichTextControl::callPostPageDraw(QPainter& g, RXPage& page, bool printing, double printScale) {
    log.append(QStringLiteral("PostPageDraw %1 %2 %3")
                   .arg(page.getAbsolutePage())
                   .arg(printing ? QStringLiteral("printing") : QStringLiteral("screen"))
                   .arg(printScale));
    pageEvents.append({PageEvent::PostPageDraw, &page, printing, printScale});
    if (onPostPageDraw)
        onPostPageDraw(g, page, printing, printScale);
}

bool FakeRichTextControl::findPictureCoordinates(const RXPicture& picture, std::shared_ptr<RXPage>& page, qint64& x,
                                                 qint64& y) {
    // The results are cleared before the handler is asked, so without one the caller gets false,
    // no page and 0, 0 instead of leftover values.
    page.reset();
    x = 0;
    y = 0;
    return onFindPictureCoordinates && onFindPictureCoordinates(picture, page, x, y);
}

bool FakeRichTextControl::checkPicture(RXPicture& picture) {
    // Recorded whether or not a handler is set; false means that nobody handled the picture or the
    // handler itself returned false.
    insertImageCalls.append(&picture);
    return onInsertImage && onInsertImage(picture);
}
