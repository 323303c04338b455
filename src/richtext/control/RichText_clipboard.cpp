/*
 * Puts the selection on the clipboard and clears it on the Edit menu's command. Copying offers the
 * content in several formats at once, so the receiving program can choose. Both need a selection;
 * clearing is also barred in a read-only control, and the availability tests repeat these
 * conditions.
 */
#include "richtext/control/RichText.h"

#include "richtext/control/DragItem.h"

#include "core/EditMenu.h"
#include "core/EventGuard.h"
#include "core/RuntimeException.h"
#include "richtext/control/UpdateHoldOff.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXPicture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>


void RichText::copySelected() {
    RXDocument* document = checked(doc.get(), "document");
    if (!document->isSelected())
        return;
    auto data = std::make_unique<QMimeData>();
    RXInsertionOffset start(document);
    RXInsertionOffset end(document);
    document->getSelectionRange(start, end);
    data->setData(DragItem::kXmlMime, document->getXML(&start, &end).toUtf8());
    // A picture in resize mode goes out as XML and image, without RTF or text.
    if (document->isInResizeMode()) {
        data->setImageData(checked(document->getResizePicture().get(), "picture")->getOriginalPicture());
    } else {
        const QByteArray rtf = document->getRTF(&start, &end);
        data->setData(DragItem::kRtfMime, rtf);
        data->setData(DragItem::kRtfMimeAlias, rtf);
        // The document ends its paragraphs with carriage returns; Linux text uses "\n".
        QString text = document->getText(start, end);
        // The pair goes first: otherwise "a\r\nb" would end up with two line breaks.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        data->setText(text);
    }
    // The clipboard takes ownership of the data, hence release.
    QGuiApplication::clipboard()->setMimeData(data.release());
}

void RichText::editClearAction() {
    RXDocument* document = checked(doc.get(), "document");
    if (mReadOnly || !document->isSelected())
        return;
    {
        // The hold-off ends with this block, before the redraw below. The undo is saved while the
        // selection still exists.
        UpdateHoldOff holdOff(*this);
        saveUndoDelete(QStringLiteral("Clear"));
        deleteSelected();
    }
    update(true, true);
}

bool RichText::_EditClear_Action() {
    editClearAction();
    return true;
}

void RichText::registerEditClearHandler() {
    if (EditMenu* menu = EditMenu::installed())
        menu->setFocusHandler(QStringLiteral("EditClear"), this,
                              [this] { EventGuard::run([this] { _EditClear_Action(); }); });
}

bool RichText::isCopyActionAvailable() const {
    return checked(doc.get(), "document")->isSelected();
}

bool RichText::isClearActionAvailable() const {
    if (mReadOnly)
        return false;
    return checked(doc.get(), "document")->isSelected();
}
