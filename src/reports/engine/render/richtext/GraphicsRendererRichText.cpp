#include "reports/engine/render/richtext/GraphicsRendererRichText.h"

#include "core/RuntimeException.h"
#include "reports/engine/model/RTFTextItem.h"
#include "reports/engine/model/View.h"
#include "reports/engine/render/GraphicsRenderer.h"
#include "reports/engine/render/PDFStyledText.h"
#include "reports/engine/render/richtext/TestProxyWindow.h"
#include "richtext/control/RXCProxy.h"
#include "richtext/control/RichTextProxy.h"
#include "richtext/control/UpdateHoldOff.h"
#include "richtext/model/RXDocument.h"

#include <QCoreApplication>
#include <QThread>

namespace GraphicsRendererRichText {

namespace {

// The hidden window and its control are widgets: a print worker must not reach them.
void requireMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        throw RuntimeException(QStringLiteral("Rich-text items are drawn on the main thread only"));
}

// The item's page in inches: the device width less 20 pixels, the height whole.
void setItemPageSize(RXDocument& document, const RenderGeometry::Box& box, double scale) {
    const double pixelsPerInch = 72.0 * scale;
    document.setPageSize(double(box.w - 20) / pixelsPerInch, double(box.h) / pixelsPerInch);
}

void clearDisplayMargins(RXDocument& document) {
    RXUtilities::DisplayMargins margins = document.getDisplayMargins();
    margins.top = 0;
    margins.bottom = 0;
    margins.left = 0;
    margins.right = 0;
    document.setDisplayMargins(margins);
}

} // namespace

void install() {
    PXR_Pagrin::GraphicsRenderer::installRichTextHook(&RTFText);
}

void RTFText(QPainter& g, PXR_Pagrin::RTFTextItem& item, const PXR_Pagrin::View& view,
             const RenderGeometry::Box& box) {
    requireMainThread();
    RichTextProxy* target = TestProxyWindow::tw().Target();
    RXCProxy proxy(nullptr, target);
    proxy.setPosition(int(box.x), int(box.y));
    proxy.setDimensions(int(box.w), int(box.h));
    RXDocument* document = nullptr;
    {
        // Each of these steps would otherwise compose and draw the whole item on its own, the
        // first ones at the previous item's page: held back, the item is composed once, below,
        // at its own page, margins and scale.
        UpdateHoldOff holdOff(*target);
        target->setRTF(PDFStyledText::readerBytes(item.RTFText()));
        document = checked(target->getDoc(), "document");
        setItemPageSize(*document, box, view.Scale);
        clearDisplayMargins(*document);
        target->setScale(view.Scale, true);
        proxy.resize();
    }
    // What the held-back steps would have asked for: every paragraph laid out afresh and the
    // background redrawn.
    document->markAllParagraphsDirty();
    target->invalidateBackground();
    proxy.update(&g, true);
}

} // namespace GraphicsRendererRichText
