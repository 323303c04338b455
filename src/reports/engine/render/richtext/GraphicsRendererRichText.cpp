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
#include <QImage>
#include <QPainter>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace GraphicsRendererRichText {

namespace {

bool onMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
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

// The page and margins of the item, as the control lays it out.
void setItemPage(RXDocument& document, const RenderGeometry::Box& box, double scale) {
    setItemPageSize(document, box, scale);
    clearDisplayMargins(document);
}

// Lays the item out in the control of the hidden window and lets the control draw its
// display picture; with `g` the picture goes onto g at the item's corner. The display
// picture stays in the control.
void layOut(QPainter* g, const QString& source, double scale, const RenderGeometry::Box& box) {
    RichTextProxy* target = TestProxyWindow::tw().Target();
    RXCProxy proxy(nullptr, target);
    proxy.setPosition(int(box.x), int(box.y));
    proxy.setDimensions(int(box.w), int(box.h));
    RXDocument* document = checked(target->getDoc(), "document");
    {
        // Each of these steps would otherwise compose and draw the whole item on its own, the
        // first ones at the previous item's page: held back, the item is composed once, below,
        // at its own page, margins and scale.
        UpdateHoldOff holdOff(*target);
        // A picture is fitted into the page it is read on and keeps that size: read on the
        // previous item's page it would be shrunk to that page. Read on the item's own page,
        // at scale 1, where its points are counted, nothing the previous drawing left decides
        // this one, and an item is the same every time it is drawn at a scale, on screen as
        // on paper.
        target->setScale(1.0, false);
        setItemPage(*document, box, scale);
        target->setRTF(PDFStyledText::readerBytes(source));
        // The source's own page set-up, if it has one, gives way to the item's.
        setItemPage(*document, box, scale);
        target->setScale(scale, true);
        proxy.resize();
    }
    // What the held-back steps would have asked for: every paragraph laid out afresh and the
    // background redrawn.
    document->markAllParagraphsDirty();
    target->invalidateBackground();
    proxy.update(g, true);
}

// What a worker asked of the main thread: the control's display picture for one item.
struct Drawing {
    std::mutex mutex;
    std::condition_variable ready;
    bool done = false;
    bool abandoned = false;
    QImage picture;
    std::exception_ptr error;
};

// Set on the main thread when the application begins to quit: its event loop runs no
// more drawings, so a worker that waits for one stops waiting.
std::atomic<bool> quitting{false};
std::mutex waitingMutex;
std::vector<std::weak_ptr<Drawing>> waiting;

void abandonWaiting() {
    quitting = true;
    const std::lock_guard lock(waitingMutex);
    for (const auto& weak : waiting) {
        if (const auto drawing = weak.lock()) {
            const std::lock_guard drawingLock(drawing->mutex);
            drawing->abandoned = true;
            drawing->ready.notify_all();
        }
    }
    waiting.clear();
}

// Off the main thread: the widgets stay there. The item's source goes to the main thread,
// whose control lays it out and draws its display picture as it does on screen; the worker
// waits for a copy of that picture and draws it where the control would have. The main
// thread is never blocked by the worker: it runs the drawing from its event loop, between
// its own events.
void drawFromMainThread(QPainter& g, const QString& source, double scale, const RenderGeometry::Box& box) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        throw RuntimeException(QStringLiteral("Rich-text items are drawn by the application's control only"));
    static std::once_flag watchQuit;
    std::call_once(watchQuit, [app] { QObject::connect(app, &QCoreApplication::aboutToQuit, app, &abandonWaiting); });

    auto drawing = std::make_shared<Drawing>();
    {
        const std::lock_guard lock(waitingMutex);
        if (quitting)
            throw RuntimeException(QStringLiteral("The program is quitting: the rich-text item was not drawn"));
        std::erase_if(waiting, [](const std::weak_ptr<Drawing>& weak) { return weak.expired(); });
        waiting.push_back(drawing);
    }
    QMetaObject::invokeMethod(
        app,
        [drawing, source, scale, box] {
            {
                const std::lock_guard lock(drawing->mutex);
                if (drawing->abandoned)
                    return;
            }
            QImage picture;
            std::exception_ptr error;
            try {
                layOut(nullptr, source, scale, box);
                if (const QImage* display = TestProxyWindow::tw().Target()->getDisplayPicture())
                    picture = display->copy();
            } catch (...) {
                error = std::current_exception();
            }
            const std::lock_guard lock(drawing->mutex);
            drawing->picture = std::move(picture);
            drawing->error = error;
            drawing->done = true;
            drawing->ready.notify_all();
        },
        Qt::QueuedConnection);

    std::unique_lock lock(drawing->mutex);
    drawing->ready.wait(lock, [&drawing] { return drawing->done || drawing->abandoned; });
    if (!drawing->done)
        throw RuntimeException(QStringLiteral("The program is quitting: the rich-text item was not drawn"));
    if (drawing->error)
        std::rethrow_exception(drawing->error);
    if (!drawing->picture.isNull())
        g.drawImage(QPointF(QPoint(int(box.x), int(box.y))), drawing->picture);
}

} // namespace

void install() {
    PXR_Pagrin::GraphicsRenderer::installRichTextHook(&RTFText);
}

void RTFText(QPainter& g, PXR_Pagrin::RTFTextItem& item, const PXR_Pagrin::View& view,
             const RenderGeometry::Box& box) {
    if (onMainThread())
        layOut(&g, item.RTFText(), view.Scale, box);
    else
        drawFromMainThread(g, item.RTFText(), view.Scale, box);
}

} // namespace GraphicsRendererRichText
