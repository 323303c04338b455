#include "reports/engine/render/richtext/TestProxyWindow.h"

#include "richtext/control/RichTextProxy.h"

#include <QCoreApplication>

namespace {

TestProxyWindow*& theWindow() {
    static TestProxyWindow* window = nullptr;
    return window;
}

// Runs at the start of the application object's destruction: a window and a control
// outliving it would close and let go of their timers without an application.
void destroyTheWindow() {
    delete theWindow();
    theWindow() = nullptr;
}

} // namespace

TestProxyWindow::TestProxyWindow() : QWidget(nullptr), target(new RichTextProxy(this)) {
    QWidget::resize(232, 181);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    setWindowTitle(QStringLiteral("Untitled"));
    applyTargetSettings();
    // Opens the control now: its document, picture and timers exist from here on, and its
    // edit-clear action is the Edit menu's "EditClear" while it has the focus (it never
    // gets the focus: the window is never shown).
    target->ensurePolished();
}

TestProxyWindow::~TestProxyWindow() = default;

void TestProxyWindow::applyTargetSettings() {
    RichTextProxy& t = *target;
    t.setObjectName(QStringLiteral("Target"));
    t.setMode(1);
    t.setDefaultFont(QStringLiteral("Arial"));
    t.setDefaultFontSize(12);
    t.setDefaultTabStop(0.5);
    t.setDefaultTextColor(0x000000);
    t.setDefaultHyperLinkColor(0xFF0000);
    t.setDefaultHyperLinkColorDisabled(0xCCCCCC);
    t.setDefaultHyperLinkColorRollover(0xFF0000);
    t.setDefaultHyperLinkColorVisited(0x800080);
    t.setBackgroundColor(0x000000);
    t.setBorderColor(0xA0A0A0);
    t.setCaretColor(0x000000);
    t.setInvisiblesColor(0x526AFF);
    t.setMarginGuideColor(0x000000);
    t.setLeftMargin(0);
    t.setRightMargin(0);
    t.setTopMargin(0);
    t.setBottomMargin(0);
    t.setPageWidth(0);
    t.setPageHeight(0);
    t.setEditViewMargin(0.06);
    t.setEditViewPrintMargin(0.06);
    t.setInhibitSelections(false);
    t.setAllowPictures(true);
    t.setAllowBackgroundUpdates(true);
    t.setAutoComplete(false);
    t.setSpellCheckWhileTyping(false);
    t.setUndoLimit(128);
    t.setShowInvisibles(false);
    t.setShowPilcrows(false);
    t.setDrawControlBorder(true);
    t.setDragAndDrop(true);
    t.setHScrollbarAutoHide(false);
    t.setVScrollbarAutoHide(false);
    t.setGeometry(20, 14, 192, 147);
    t.setFocusPolicy(Qt::NoFocus);
}

TestProxyWindow& TestProxyWindow::tw() {
    if (!theWindow()) {
        theWindow() = new TestProxyWindow;
        qAddPostRoutine(destroyTheWindow);
    }
    return *theWindow();
}

bool TestProxyWindow::isMade() {
    return theWindow() != nullptr;
}
