/*
 * Hands each host call on to the proxy control, fetching it through one checked accessor; only a
 * dropped object goes nowhere.
 */
#include "richtext/control/RXCProxy.h"

#include "core/RuntimeException.h"
#include "richtext/control/RichTextProxy.h"

// The checked accessor already runs here, so a null proxy raises during construction, while a null
// canvas is simply passed on.
RXCProxy::RXCProxy(QWidget* canvas, RichTextProxy* proxy) : rxc(proxy) {
    this->proxy().setReferences(canvas);
}

RichTextProxy& RXCProxy::proxy() const {
    return *checked(rxc, "proxy control");
}

bool RXCProxy::callConstructContexualMenu(QMenu* base, int x, int y) {
    return proxy().callConstructContexualMenu(base, x, y);
}

bool RXCProxy::callContextualMenuAction(QAction* hitItem) {
    return proxy().callContextualMenuAction(hitItem);
}

void RXCProxy::callDropObject(const void*, int) {
}

void RXCProxy::callGotFocus() {
    proxy().callGotFocus();
}

void RXCProxy::callLostFocus() {
    proxy().callLostFocus();
}

// Passes the point to adjustCoordinates by value or reference to these local copies, so the caller
// sees only the yes or no.
bool RXCProxy::isPointInControl(int x, int y) {
    return proxy().adjustCoordinates(x, y);
}

void RXCProxy::resize() {
    proxy().resize();
}

void RXCProxy::setDimensions(int width, int height) {
    proxy().setDimensions(width, height);
}

void RXCProxy::setPosition(int x, int y) {
    proxy().setPosition(x, y);
}

void RXCProxy::update(bool compose) {
    proxy().update(compose, true);
}

void RXCProxy::update(QPainter* g, bool compose) {
    proxy().update(g, compose, true);
}
