/*
 * Runs background work through the document one paragraph per timer firing. `restart` switches the
 * timer on, and its firings reach `Action`, where a subclass can hand its paragraph work to
 * `tick`. The position and the restart flag are kept between firings, so a pass resumes where the
 * last firing left it.
 */
#include "richtext/model/RXBaseTimer.h"

#include "core/EventGuard.h"
#include "core/RuntimeException.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraph.h"

#include <QDebug>

RXBaseTimer::RXBaseTimer(RXDocument* document, int period) : doc(document) {
    stop();
    setInterval(period);
    // A firing is an entry point of the event loop: nothing thrown may cross it.
    connect(this, &QTimer::timeout, this, [this] { EventGuard::run([this] { Action(); }); });
}

void RXBaseTimer::kill() {
    stop();
    doc = nullptr;
}

void RXBaseTimer::restart() {
    // Set even when this call starts the timer; the firing at index 0 clears it, as that pass
    // already covers the request.
    needsRestart = true;
    if (!isActive())
        start();
}

void RXBaseTimer::tick(const std::function<void(RXParagraph&)>& work) {
    if (index == 0)
        needsRestart = false;
    if (!doc) {
        stop();
        return;
    }
    // With two paragraphs, indexes 0 and 1 do work and index 2 finds nothing, which ends the pass.
    // An empty document ends it on the first firing.
    if (const auto paragraph = doc->getParagraph(index)) {
        try {
            work(*paragraph);
        } catch (const RuntimeException& e) {
            qWarning() << "Background work on paragraph" << index << "failed:" << e.className() << e.Message();
        } catch (const std::exception& e) {
            qWarning() << "Background work on paragraph" << index << "failed:" << e.what();
        }
        // Reached after a caught exception too, so a failing paragraph cannot hold up those behind
        // it.
        ++index;
        return;
    }
    index = 0;
    if (needsRestart) {
        if (!isActive())
            start();
    } else {
        stop();
    }
    needsRestart = false;
}
