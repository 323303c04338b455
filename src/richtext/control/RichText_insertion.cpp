/*
 * Feeds outside content into the document, replaces it whole, or deletes it, then tells the host
 * and repaints. Insertions and deletions of a part change the document first, raise the text
 * change next and repaint last. A whole replacement does its work under an UpdateHoldOff and
 * repaints in full afterwards. Where pictures can be refused, the document's refusal text is the
 * shared state: it is cleared before the content goes in and read at the end, so the result speaks
 * for that call alone.
 */
#include "richtext/control/RichText.h"

#include "core/RuntimeException.h"
#include "platform/PictureReader.h"
#include "platform/paint/PictureDrawing.h"
#include "richtext/control/UpdateHoldOff.h"
#include "richtext/model/RXCustom.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXTab.h"

#include <QPainter>

namespace {

// Text from outside may carry NUL bytes; the readers take the text as if they were absent.
QByteArray withoutNulBytes(QByteArray bytes) {
    // An empty replacement closes the gap, so five bytes with one NUL among them come back as
    // four.
    bytes.replace('\0', QByteArray());
    return bytes;
}

} // namespace

void RichText::insertText(const QString& text) {
    checked(doc.get(), "document")->insertString(text, nullptr);
    raiseTextChanged();
    update(true, true);
}

bool RichText::insertRTF(const QByteArray& rtf) {
    RXDocument* document = checked(doc.get(), "document");
    document->setPictureRefusal(QString());
    document->insertRtfString(withoutNulBytes(rtf));
    raiseTextChanged();
    update(true, true);
    // False means a picture was refused, not that nothing went in: whatever else was inserted
    // stays, and the host has already heard of the change.
    return document->getPictureRefusal().isEmpty();
}

bool RichText::insertXML(const QString& xml) {
    QString text = xml;
    text.remove(QChar(0));
    RXDocument* document = checked(doc.get(), "document");
    document->setPictureRefusal(QString());
    document->insertXml(text, false, false);
    raiseTextChanged();
    update(true, true);
    return document->getPictureRefusal().isEmpty();
}

void RichText::insertTab(qint64 count) {
    // A count of zero or less leaves before the text change is raised, so the host hears nothing.
    if (count < 1)
        return;
    RXDocument* document = checked(doc.get(), "document");
    // Each round needs a tab object of its own. A count of 3 makes three objects but only one text
    // change and one repaint.
    for (qint64 i = 0; i < count; ++i)
        document->insertObject(std::make_shared<RXTab>(this, true));
    raiseTextChanged();
    update(true, true);
}

void RichText::insertPageBreak() {
    RXDocument* document = checked(doc.get(), "document");
    RXInsertionOffset position = document->getInsertionOffset();
    // With a selection, position is overwritten by the selection's start. For a selection from
    // offset 3 to 8 the break goes in at 3, which still exists once the text after it is deleted.
    if (document->isSelected()) {
        RXInsertionOffset end(document);
        document->getSelectionRange(position, end);
        // The text about to go, as undo would keep it; no history takes it.
        const QString removed = document->getXML(&position, &end);
        Q_UNUSED(removed);
        document->deleteSelected();
    }
    document->insertPageBreak(position);
    raiseTextChanged();
    updatePages(true, true);
}

bool RichText::insertPicture(const QImage& picture, const QString& file) {
    // A null picture is turned away silently, unlike a refused one, which still raises the text
    // change below.
    if (picture.isNull())
        return false;
    RXDocument* document = checked(doc.get(), "document");
    const auto insertCopy = [&] {
        // The item keeps its own copy, never the caller's picture: opaque over white, as the
        // item shows every picture, so that the item takes it as it is. The item's shown
        // picture may find no memory too: it is made and inserted here.
        QImage copy(picture.size(), QImage::Format_RGB32);
        // QImage reports a failed allocation by being null, so this must be asked before anything
        // is filled or drawn.
        PictureMemoryError::raiseIfNull(copy, picture.size());
        // A new QImage has uninitialised pixels. Without the fill, a fully transparent spot in the
        // picture would show whatever the memory held instead of white.
        copy.fill(Qt::white);
        PictureDrawing::drawStretched(copy, copy.rect(), picture);
        auto item = std::make_shared<RXPicture>(this, copy, true, false);
        item->associatedFolderItem = file;
        document->insertPicture(item);
        return copy;
    };
    // Judged before any copy of its pixels exists; as with any insertion, the host hears of
    // it even when nothing went in.
    const bool admitted =
        admittedPicture(picture.size(), insertCopy).has_value() && document->getPictureRefusal().isEmpty();
    raiseTextChanged();
    update(true, true);
    return admitted;
}

// Passes the caller's item on with no copy made here and, unlike insertPicture, with no answer
// about a refusal.
void RichText::insertFTPicture(const std::shared_ptr<RXPicture>& picture) {
    insertObject(picture);
}

void RichText::insertObject(const std::shared_ptr<RXObject>& object) {
    checked(doc.get(), "document")->insertObject(object);
    raiseTextChanged();
    update(true, true);
}

void RichText::insertCustomObject(const std::shared_ptr<RXCustom>& object, const QString& /*text*/) {
    RXDocument* document = checked(doc.get(), "document");
    RXInsertionOffset start(document);
    RXInsertionOffset endBefore(document);
    const QString before = document->getSelectedXML(start, endBefore);
    const RXUtilities::ParagraphAttributes attributes =
        checked(document->getParagraph(start.paragraph).get(), "paragraph")->getParagraphAttributes();
    // The selected text and paragraph attributes are read before this call because it changes both
    // document and caret. It also raises the text change and repaints, so neither is repeated
    // here.
    insertObject(object);
    const RXInsertionOffset endAfter = document->getInsertionOffset();
    const QString after = document->getXML(&start, &endAfter);
    // No history receives the snapshot.
    Q_UNUSED(before);
    Q_UNUSED(attributes);
    Q_UNUSED(after);
}

void RichText::setText(const QString& text) {
    {
        // The inner scope destroys the hold-off before updateFull runs, so the full repaint comes
        // once, with text and size both settled.
        UpdateHoldOff holdOff(*this);
        checked(doc.get(), "document")->setText(text);
        resize();
        raiseTextChanged();
    }
    updateFull();
}

bool RichText::setRTF(const QByteArray& rtf) {
    RXDocument* document = checked(doc.get(), "document");
    {
        UpdateHoldOff holdOff(*this);
        document->setPictureRefusal(QString());
        // This is the document's deleteAll, not the control's: it skips the style reset, the
        // scrolling to the top and the extra text change.
        document->deleteAll();
        document->setRTF(rtf);
        resize();
        raiseTextChanged();
    }
    updateFull();
    return document->getPictureRefusal().isEmpty();
}

bool RichText::setXML(const QString& xml) {
    RXDocument* document = checked(doc.get(), "document");
    {
        UpdateHoldOff holdOff(*this);
        document->setPictureRefusal(QString());
        document->setXML(xml);
        resize();
        raiseTextChanged();
    }
    updateFull();
    return document->getPictureRefusal().isEmpty();
}

void RichText::deleteAll() {
    checked(doc.get(), "document")->deleteAll();
    // A style waiting for the next typed text came from content that is now gone.
    styleBinding.reset();
    resize();
    vScrollTo(0);
    hScrollTo(0);
    raiseTextChanged();
    updateFull();
}

// Saves no undo step itself; the deleting keys call saveUndoDelete before they come here. Without
// a selection it raises nothing.
void RichText::deleteSelected() {
    RXDocument* document = checked(doc.get(), "document");
    if (!document->isSelected())
        return;
    document->deleteSelected();
    raiseTextChanged();
    update(true, true);
}
