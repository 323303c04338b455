/*
 * Picks the mouse cursor for a pointer position and starts the resizing of a picture. The cursor
 * tests run from the scrollbar strips through resize mode to hyperlinks, and the first that
 * applies decides. When a resize handle is caught, its shape is stored on the picture, where
 * setMousePointer reads it back while the button is held.
 */
#include "richtext/control/RichText.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXCustom.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"

namespace {

// The window's scale factor of the pointer coordinates: one here, where Qt already hands
// them over in the widget's logical pixels.
constexpr double kPointerScaleFactor = 1.0;

} // namespace

void RichText::setMousePointer(qint64 x, qint64 y) {
    if (!focusState)
        return;
    if (vScrollbar && x / kPointerScaleFactor >= width() - vScrollbar->width()) {
        setMouseCursor(std::nullopt);
        return;
    }
    // The bottom strip as the right one, while its bar shows.
    if (hScrollbar && isBarVisible(hScrollbar) && y / kPointerScaleFactor >= height() - hScrollbar->height()) {
        setMouseCursor(std::nullopt);
        return;
    }
    RXDocument* document = checked(doc.get(), "document");
    if (document->isInResizeMode()) {
        const std::shared_ptr<RXPicture> picture = document->getResizePicture();
        picture->callMouseMovement(x, y);
        // The shape of a handle stays while its button is held; a host object keeps its own.
        if (!std::dynamic_pointer_cast<RXCustom>(picture) && heldMouseButtons == Qt::NoButton)
            picture->setCursor(std::nullopt);
        else
            setMouseCursor(picture->getCurrentCursor());
        return;
    }
    // A point with no offset under it, or over something other than a style run, falls through to
    // the text cursor.
    if (const std::optional<RXInsertionOffset> under = document->findXYOffset(x, y)) {
        const auto run = std::dynamic_pointer_cast<RXStyleRun>(document->getObjectAtOffset(*under));
        if (run && !run->rare().HyperLink.isEmpty()) {
            setMouseCursor(Qt::PointingHandCursor);
            return;
        }
    }
    setMouseCursor(Qt::IBeamCursor);
}

void RichText::setHandleCursor(qint64 handle) {
    const std::shared_ptr<RXPicture> picture = checked(doc.get(), "document")->getResizePicture();
    if (!picture)
        return;
    // Handles without a case here leave the picture's cursor as it was.
    switch (handle) {
    case 5:
        picture->setCursor(Qt::SizeHorCursor);
        break;
    case 7:
        picture->setCursor(Qt::SizeVerCursor);
        break;
    case 8:
        picture->setCursor(Qt::SizeFDiagCursor);
        break;
    default:
        break;
    }
}

// Returns true when no handle was caught, and false once a resize has been prepared.
bool RichText::handlePictureResize(qint64 x, qint64 y) {
    RXDocument* document = checked(doc.get(), "document");
    // Resize mode, handle and picture are read after this lookup, so that they answer for this
    // point.
    document->findResizeModePicture(x, y);
    if (!document->isInResizeMode())
        return true;
    const qint64 handle = document->getResizeHandle();
    if (handle == 0)
        return true;
    setHandleCursor(handle);
    document->getResizePicture()->setDrawHandles(false);
    // The paragraph is marked dirty before the update, so that the update takes in the picture
    // without its handles.
    if (const std::shared_ptr<RXParagraph> paragraph = document->getResizeParagraph())
        paragraph->makeDirty();
    update(true, true);
    return false;
}
