/*
 * Builds, shows and answers the context menu. A picture under the pointer is asked first, both for
 * the menu's entries and for the chosen action; the host's event handlers come second. Between the
 * two steps targetContextualMenuPicture and contextualInsertionOffset carry the picture and the
 * caret, so the menu must be constructed before an action is passed on.
 */
#include "richtext/control/RichText.h"

#include "core/EventGuard.h"
#include "core/RuntimeException.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXPicture.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

void RichText::contextMenuEvent(QContextMenuEvent* e) {
    e->accept();
    const QPoint point = e->pos();
    const QPoint global = e->globalPos();
    EventGuard::run([this, point, global] {
        QMenu menu(this);
        // Nothing is shown unless a handler accepts and the menu has at least one entry.
        if (!Event_ConstructContextualMenu(&menu, point.x(), point.y()) || menu.isEmpty())
            return;
        if (QAction* chosen = menu.exec(global))
            Event_ContextualMenuAction(chosen);
    });
}

bool RichText::Event_ConstructContextualMenu(QMenu* base, int x, int y) {
    return callConstructContexualMenu(base, x, y);
}

bool RichText::Event_ContextualMenuAction(QAction* hitItem) {
    return callContextualMenuAction(hitItem);
}

bool RichText::callConstructContexualMenu(QMenu* base, int x, int y) {
    RXDocument& document = *checked(doc.get(), "document");
    targetContextualMenuPicture.reset();
    // Kept in a member because the action arrives in a later call, which puts the caret back here.
    contextualInsertionOffset = std::make_unique<RXInsertionOffset>(document.getInsertionOffset());
    const RXInsertionOffset kept = document.getInsertionOffset();

    // The caret goes to the point only long enough to learn the paragraph under it.
    bool bias = false;
    document.findInsertionPoint(x, y, bias);
    int page = 0;
    int pageX = 0;
    int pageY = 0;
    convertDisplayToPageCoordinates(x, y, page, pageX, pageY);
    RXParagraph* paragraph = document.getInsertionPoint().getCurrentParagraph();
    // Restored before any menu handler runs, so none sees the moved caret.
    document.setInsertionPoint(&kept, false);

    if (paragraph) {
        // The picture is searched in page coordinates, but its menu gets the display ones.
        if (auto picture = paragraph->findPictureItem(qint64(pageX), qint64(pageY))) {
            targetContextualMenuPicture = picture;
            if (picture->callConstructContextualMenu(base, x, y))
                return true;
        }
    }
    // A picture that declined stays the target, so it is still asked first about the action.
    return events.ConstructContextualMenu ? events.ConstructContextualMenu(base, x, y) : false;
}

bool RichText::callContextualMenuAction(QAction* hitItem) {
    RXDocument& document = *checked(doc.get(), "document");
    if (!document.getParagraph(document.getInsertionPoint().getOffset().paragraph))
        return false;
    // A picture that handled the choice keeps its claim until the next menu.
    if (targetContextualMenuPicture && targetContextualMenuPicture->callContextualMenuAction(hitItem))
        return true;
    document.setInsertionPoint(contextualInsertionOffset.get(), false);
    const bool handled = events.ContextualMenuAction ? events.ContextualMenuAction(hitItem) : false;
    targetContextualMenuPicture.reset();
    return handled;
}
