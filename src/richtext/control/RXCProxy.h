#pragma once

class QAction;
class QMenu;
class QPainter;
class QWidget;
class RichTextProxy;

// The binding through which a host drives a proxy control: position, size, focus, menu
// and drawing. It only uses the proxy, which outlives it; every operation but
// callDropObject raises NilObjectException on a binding made without a proxy.
class RXCProxy {
public:
    // Hands the proxy the host canvas (none is allowed).
    RXCProxy(QWidget* canvas, RichTextProxy* proxy);

    bool callConstructContexualMenu(QMenu* base, int x, int y);
    // The chosen item goes to the picture the menu was built for, else the proxy's host.
    bool callContextualMenuAction(QAction* hitItem);
    // Drops never reach a proxy.
    void callDropObject(const void* item, int action);
    void callGotFocus();
    void callLostFocus();
    bool isPointInControl(int x, int y);
    void resize();
    void setDimensions(int width, int height);
    void setPosition(int x, int y);
    // Always redraws.
    void update(bool compose);
    void update(QPainter* g, bool compose);

private:
    RichTextProxy& proxy() const;

    RichTextProxy* rxc;
};
