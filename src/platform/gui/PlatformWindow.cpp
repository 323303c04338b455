#include "platform/gui/PlatformWindow.h"

#include "platform/gui/KeyboardHolder.h"
#include "platform/gui/WindowManagerMinimize.h"
#include "platform/gui/WindowSystemFocus.h"
#include "platform/gui/WindowsAwayTogether.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {
// Edges and overlaps in 64 bits: an int left plus an int width cannot overflow there.
struct Span {
    qint64 start;
    qint64 length;
};

qint64 overlap(Span a, Span b) {
    return std::max<qint64>(0, std::min(a.start + a.length, b.start + b.length) - std::max(a.start, b.start));
}

// The area the window lands on: the one it overlaps most, the first on a tie or on none.
const QRect& landingArea(Span x, Span y, const QList<QRect>& areas) {
    qsizetype best = 0;
    qint64 bestOverlap = 0;
    for (qsizetype i = 0; i < areas.size(); ++i) {
        const QRect& a = areas[i];
        const qint64 covered = overlap(x, {a.left(), a.width()}) * overlap(y, {a.top(), a.height()});
        if (covered > bestOverlap) {
            best = i;
            bestOverlap = covered;
        }
    }
    return areas[best];
}

// Fits one dimension into the area's: no longer than it, and wholly inside it.
Span fitSpan(Span wanted, qint64 areaStart, qint64 areaLength) {
    const qint64 length = std::clamp<qint64>(wanted.length, 1, std::max<qint64>(1, areaLength));
    const qint64 start =
        std::clamp<qint64>(wanted.start, areaStart, areaStart + std::max<qint64>(0, areaLength - length));
    return {start, length};
}

// A popup, a tool tip, a splash screen or the desktop: no window a window manager activates.
bool passing(const QWidget& window) {
    const Qt::WindowType type = window.windowType();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop;
}

bool opensActive(const QWidget& window) {
    return !passing(window) && !window.testAttribute(Qt::WA_ShowWithoutActivating) &&
           !window.testAttribute(Qt::WA_DontShowOnScreen) &&
           !window.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus) &&
           !window.testAttribute(Qt::WA_X11DoNotAcceptFocus);
}

// The first control of the window's tab chain that takes the keyboard, as Tab would reach it.
QWidget* firstFocusStop(QWidget& window) {
    for (QWidget* w = window.nextInFocusChain(); w && w != &window; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() && w->isVisibleTo(&window) &&
            w->window() == &window && !w->focusProxy())
            return w;
    }
    return nullptr;
}

// The window's keyboard goes to its first focus stop when the window has no focus widget yet.
void focusFirstStop(QWidget& window) {
    if (!window.focusWidget()) {
        if (QWidget* first = firstFocusStop(window))
            first->setFocus(Qt::ActiveWindowFocusReason);
    }
}

void activate(QWidget& window) {
    PlatformWindow::keyboardWantedAgain(window);
    window.raise();
    // Before the window is mapped the window system cannot activate it yet; Qt keeps the
    // request and makes it once the window is on the screen.
    window.activateWindow();
    focusFirstStop(window);
}

// The window, about to be mapped (its show event comes first), opens without taking the keyboard:
// the window system is told so, and a window manager then leaves it where it is. Qt reads
// Qt::WA_ShowWithoutActivating off the widget only as it makes its window; the mark on the
// window that the attribute sets there it reads at each show. Taken off once shown: the next
// opening takes the keyboard again.
void openWithoutKeyboard(QWidget& window) {
    QWindow* handle = window.windowHandle();
    if (!handle)
        return;
    static const char* const kWithoutActivating = "_q_showWithoutActivating";
    handle->setProperty(kWithoutActivating, true);
    QTimer::singleShot(0, handle, [handle] { handle->setProperty(kWithoutActivating, QVariant()); });
    // Where the operator's click then gives it the keyboard.
    focusFirstStop(window);
}

// Set on a window whose urgency hint the program set, until the window is activated.
constexpr const char* kAskedForAttention = "_fulgara_askedForAttention";

// The windows that opened or were activated, the latest first: Qt keeps no stacking order of
// its own, and under a window manager that raises what it activates this is that order.
QList<QPointer<QWidget>>& activationOrder() {
    static QList<QPointer<QWidget>> order;
    return order;
}

// Puts `window` first in `order`, the windows gone since dropped.
void putFirst(QList<QPointer<QWidget>>& order, QWidget* window) {
    order.removeIf([window](const QPointer<QWidget>& known) { return known.isNull() || known == window; });
    order.prepend(window);
}

void noteInFront(QWidget* window) {
    putFirst(activationOrder(), window);
}

// A window never seen active ranks behind those that were, unless the window system says
// it has the keyboard now.
qsizetype activationRank(const QWidget* window) {
    const qsizetype place = activationOrder().indexOf(window);
    if (place >= 0)
        return place;
    return activationOrder().size() + (window == QApplication::activeWindow() ? 0 : 1);
}

QWidget* latestActivated(const QList<QWidget*>& windows) {
    return *std::min_element(windows.cbegin(), windows.cend(), [](const QWidget* a, const QWidget* b) {
        return activationRank(a) < activationRank(b);
    });
}

QWidget* widgetOf(const QWindow* handle) {
    if (!handle)
        return nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->windowHandle() == handle)
            return window;
    }
    return nullptr;
}

// The window that `window` stands over: its parent's, or the one it was made transient for.
QWidget* transientParentOf(const QWidget& window) {
    if (const QWidget* parent = window.parentWidget())
        return parent->window();
    const QWindow* handle = window.windowHandle();
    return widgetOf(handle ? handle->transientParent() : nullptr);
}

// The window of the program that had the keyboard last, while the program still has it. Qt
// forgets the active window as it hides it, before the window system has chosen another:
// this one remembers who had it. It is dropped when the keyboard goes to another program
// (the window is deactivated while still on the screen) and once a hand-over has acted.
QPointer<QWidget>& lastKeyboardHolder() {
    static QPointer<QWidget> holder;
    return holder;
}

// On the screen for the user: shown and not minimized (a minimized window counts as shown).
bool onScreen(const QWidget& window) {
    return window.isVisible() && !window.isMinimized();
}

// True when `window` is `under` or stands over it, directly or through other windows: it
// leaves the screen with `under` (a window manager minimizes a window's transients with it,
// though the program may not have heard of that yet).
bool standsOver(const QWidget& window, const QWidget* under) {
    if (!under)
        return false;
    // One step a window: a chain no longer than the windows cannot loop.
    const QWidget* step = &window;
    for (qsizetype left = QApplication::topLevelWidgets().size(); step && left >= 0; --left) {
        if (step == under)
            return true;
        step = transientParentOf(*step);
    }
    return false;
}

// Whether the window system is told that the window stands over its owner: Qt tells it so for
// the kinds of window that float (dialogs, tools and the like), not for a plain window that
// merely has a parent.
bool floatsOverItsOwner(const QWidget& window) {
    switch (window.windowType()) {
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
    case Qt::Drawer:
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
        return true;
    default:
        return false;
    }
}

// In sight for the user: on the screen, or a floating window taken off it while the window it
// floats over is on it. Window managers minimize a window with the windows floating over it and
// offer no minimize of a floating window alone; KWin takes a program's floating windows off the
// screen while neither they nor the window they float over has the keyboard, and shows them
// again once one of those has it.
bool standsInSight(const QWidget& window) {
    if (onScreen(window))
        return true;
    // A modal window minimized is away, not hidden: it takes the windows it holds with it.
    if (!window.isVisible() || window.isModal() || !floatsOverItsOwner(window))
        return false;
    const QWidget* owner = transientParentOf(window);
    return owner && onScreen(*owner);
}

// The window at the foot of the chain of windows that `window` floats over, as the window
// system knows the chain; `window` itself when it floats over none.
const QWidget* lowestOwnerOf(const QWidget& window) {
    const QWidget* owner = &window;
    // One step a window: a chain no longer than the windows cannot loop.
    for (qsizetype left = QApplication::topLevelWidgets().size(); left >= 0 && floatsOverItsOwner(*owner);
         --left) {
        const QWidget* next = transientParentOf(*owner);
        if (!next)
            break;
        owner = next;
    }
    return owner;
}

// ---- modal windows and the windows they block ----

// The modal windows in the order they were shown, the latest first: Qt asks them in that order
// which one keeps a window from input, and a modal window is kept from input only by those shown
// after it.
QList<QPointer<QWidget>>& modalOrder() {
    static QList<QPointer<QWidget>> order;
    return order;
}

void noteModalShown(QWidget* window) {
    putFirst(modalOrder(), window);
}

// A modal window whose show is under way, while its owner is chosen: it blocks nothing yet.
const QWidget*& modalBeingShown() {
    static const QWidget* window = nullptr;
    return window;
}

// The modal windows that hold input now, minimized ones included (Qt blocks input for them
// all the same), the latest shown first; one shown before the order was kept ranks last.
QList<QWidget*> modalWindowsLatestFirst() {
    QList<QWidget*> modals;
    for (const QPointer<QWidget>& known : std::as_const(modalOrder())) {
        if (known && known->isVisible() && known->isModal() && known != modalBeingShown())
            modals.append(known);
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->isModal() && !modals.contains(window) &&
            window != modalBeingShown())
            modals.append(window);
    }
    return modals;
}

const QWindow* familyParentOf(const QWindow& window) {
    return window.parent() ? window.parent() : window.transientParent();
}

// Whether a modal window of that modality keeps `window` from input, `window` standing neither
// over it nor being it: an application-modal one always, a window-modal one when the two share
// a window in their chains of parents.
bool modalityReaches(const QWindow& window, const QWindow& modal, Qt::WindowModality modality) {
    if (modality == Qt::ApplicationModal)
        return true;
    if (modality != Qt::WindowModal)
        return false;
    // One step a window: chains no longer than the windows cannot loop.
    const qsizetype steps = QGuiApplication::allWindows().size();
    const QWindow* w = &window;
    for (qsizetype left = steps; w && left >= 0; --left, w = familyParentOf(*w)) {
        const QWindow* m = &modal;
        for (qsizetype mLeft = steps; m && mLeft >= 0; --mLeft, m = familyParentOf(*m)) {
            if (m == w)
                return true;
        }
    }
    return false;
}

// The place of a modal window in the order of their shows, the latest first; one shown before
// the order was kept ranks last.
qsizetype modalRank(const QWidget& window) {
    const qsizetype place = modalOrder().indexOf(&window);
    return place >= 0 ? place : modalOrder().size();
}

// Whether `modal` keeps `window` from input while it is shown, or did until it ended: a window
// that went away with it or for it belongs with it.
bool holds(const QWidget& modal, const QWidget& window) {
    if (&modal == &window || !modal.isModal())
        return false;
    const QWindow* modalHandle = modal.windowHandle();
    const QWindow* handle = window.windowHandle();
    if (!modalHandle || !handle || modalHandle->isAncestorOf(handle, QWindow::IncludeTransients))
        return false;
    // A modal window shown after this one stands above it.
    if (window.isModal() && modalRank(window) < modalRank(modal))
        return false;
    return modalityReaches(*handle, *modalHandle, modal.windowModality());
}

// Whether `modal` keeps `window` from input, whatever other modal windows do.
bool blocks(const QWidget& modal, const QWidget& window) {
    return modal.isVisible() && holds(modal, window);
}

// ---- where the keyboard goes ----

// The windows in sight that may take the keyboard: held by no box, neither `leaving` nor over it.
QList<QWidget*> windowsTakingKeys(const QWidget* leaving) {
    QList<QWidget*> shown;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (standsInSight(*window) && opensActive(*window) && !standsOver(*window, leaving) &&
            !PlatformWindow::modalWindowBlocking(window))
            shown.append(window);
    }
    return shown;
}

// The window in front of `window` as a window system stacks them: the modal window that keeps it
// from input, else the latest of the windows of `shown` floating over it (kept in front of it), and
// so on up; `window` itself when none stands over it.
QWidget* inFrontOf(QWidget* window, const QList<QWidget*>& shown) {
    // One step a window: a chain no longer than the windows cannot loop.
    for (qsizetype left = QApplication::topLevelWidgets().size(); left >= 0; --left) {
        if (QWidget* box = PlatformWindow::modalWindowBlocking(window)) {
            window = box;
            continue;
        }
        QList<QWidget*> over;
        for (QWidget* w : shown) {
            if (w != window && transientParentOf(*w) == window)
                over.append(w);
        }
        if (over.isEmpty())
            break;
        window = latestActivated(over);
    }
    return window;
}

// The keyboard goes by the one rule (windowInFront); the caller has made sure that no other program
// has it. Asked even of the window Qt already counts active: the windows coming back with it are
// mapped after this, and a window manager that activates what it maps would take the keyboard from
// it unless the request is watched.
void keysToTheWindowInFront(QWidget* from, const QWidget* leaving = nullptr) {
    if (QWidget* front = PlatformWindow::windowInFront(leaving, from))
        PlatformWindow::bringToFront(front);
}

// Takes part in a minimize of the program's windows: a window on the screen of a kind that a
// window manager minimizes (not a popup, a tool tip or a window drawn off the screen).
bool minimizesWithOthers(const QWidget& window) {
    return !passing(window) && onScreen(window) && !window.testAttribute(Qt::WA_DontShowOnScreen);
}

// ---- windows that went away together ----

// Minimized and not ended: a minimized window counts as shown.
bool away(const QWidget& window) {
    return window.isVisible() && window.isMinimized();
}

QList<QWidget*> windowsAway() {
    QList<QWidget*> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (away(*window))
            windows.append(window);
    }
    return windows;
}

// Of one piece while away: a window manager minimizes a window's whole family with it (the
// windows it floats over and those floating over them), and a modal window goes and comes back
// with the windows it blocks. Ended windows count too: a window that ends has not yet let go of
// its owner nor of its modality.
bool linkedWhileAway(const QWidget& a, const QWidget& b) {
    return lowestOwnerOf(a) == lowestOwnerOf(b) || holds(a, b) || holds(b, a);
}

QList<QWidget*> windowsAwayWith(const QWidget& window) {
    return WindowsAwayTogether::awayWith(window, windowsAway(), linkedWhileAway);
}

// A modal window has been minimized: the windows it blocks on the screen go with it, so that none
// is left looking ready for input while its keys go nowhere. Read off the state the window system
// reports for the window now, never off what the window manager announces it allows: one that
// lists no minimize may carry the request out all the same (metacity), and one that refuses it
// reports no minimize at all (xfwm4). A window put back by now takes nothing.
void minimizeWhatItBlocks(QWidget* modal) {
    if (!modal || !away(*modal) || !modal->isModal())
        return;
    QList<QWidget*> taken;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (blocks(*modal, *window) && minimizesWithOthers(*window))
            taken.append(window);
    }
    for (QWidget* window : std::as_const(taken)) {
        if (!PlatformWindow::askWindowManagerToMinimize(*window))
            window->showMinimized();
    }
}

// True while the program brings windows back itself: their coming back asks for nothing more.
bool& bringingBack() {
    static bool active = false;
    return active;
}

// Back as it was: a maximized window comes back maximized. `quietly`, it comes back without
// taking the keyboard, which a window manager may give a window back from the minimized state.
void restoreFromMinimized(QWidget& window, bool quietly) {
    if (!away(window))
        return;
    if (quietly)
        PlatformWindow::readyToComeBackWithoutKeyboard(window);
    else
        PlatformWindow::keyboardWantedAgain(window);
    // A state with "active" in it would activate the window as well: the rule decides.
    window.setWindowState(window.windowState() & ~(Qt::WindowMinimized | Qt::WindowActive));
}

// Brings back, as they were, the windows that went away with `window`. `quietly`, none of them
// takes the keyboard as it comes back.
void bringBackAwayWith(const QWidget& window, bool quietly) {
    const bool wasBringingBack = std::exchange(bringingBack(), true);
    for (QWidget* with : windowsAwayWith(window))
        restoreFromMinimized(*with, quietly);
    bringingBack() = wasBringingBack;
}

// `window` came back or was activated: what went away with it comes back too, with the modal windows
// that hold it; not with the keyboard while another program has it.
void bringBackWith(QWidget* window) {
    if (!window || !window->isVisible())
        return;
    const bool alone = windowsAwayWith(*window).isEmpty();
    const bool quietly = PlatformWindow::keyboardInAnotherProgram();
    bringBackAwayWith(*window, quietly);
    // Up a box's chain: the operator's activation of a window no box holds stands, and a window
    // manager's choice of no window is the focus watch's to mend.
    if (!quietly && (PlatformWindow::modalWindowBlocking(window) || (window->isModal() && !alone)))
        keysToTheWindowInFront(window);
}

// The windows that went away with a window that has ended since, whatever ended it (closed by
// the program or by the window manager, answered, its own timer, hidden or destroyed): nothing
// else would bring them back, and the operator would be left with none of the program's windows
// on the screen.
QList<QPointer<QWidget>>& leftAway() {
    static QList<QPointer<QWidget>> windows;
    return windows;
}

// Once a pass of the event loop: a window hides before its destruction, a dialog before it
// answers. The window in front takes the keyboard, unless another program had it as each window
// that left them ended (by its own timer, say, or closed from a task bar while the operator
// works there): then they come back without it. Asked as the window ends, not later: a window
// that ends with the keyboard lets the window manager give it to another program meanwhile.
void bringBackLeftAwaySoon(bool keyboardElsewhere) {
    static bool scheduled = false;
    static bool quietly = false;
    quietly = scheduled ? quietly && keyboardElsewhere : keyboardElsewhere;
    if (std::exchange(scheduled, true))
        return;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        scheduled = false;
        const bool wasBringingBack = std::exchange(bringingBack(), true);
        for (const QPointer<QWidget>& window : std::exchange(leftAway(), {})) {
            if (window)
                restoreFromMinimized(*window, quietly);
        }
        bringingBack() = wasBringingBack;
        if (!quietly)
            keysToTheWindowInFront(nullptr);
    });
}

// `window` has ended: the windows that went away with it are left away. Read now, while the
// window still knows its owner and its modality.
void ended(const QWidget* window) {
    for (QWidget* with : windowsAwayWith(*window)) {
        if (!leftAway().contains(with))
            leftAway().append(with);
    }
    WindowsAwayTogether::noteBack(*window);
    if (!leftAway().isEmpty())
        bringBackLeftAwaySoon(PlatformWindow::keyboardInAnotherProgram());
}

// The windows to bring back with, at the next pass of the event loop: the window system tells of
// a family's windows one by one.
void bringBackSoon(QWidget* window) {
    static QList<QPointer<QWidget>> due;
    const bool scheduled = !due.isEmpty();
    if (!due.contains(window))
        due.append(window);
    if (!scheduled)
        QTimer::singleShot(0, QCoreApplication::instance(), [] {
            for (const QPointer<QWidget>& back : std::exchange(due, {}))
                bringBackWith(back);
        });
}

// A dialog or a box shown without an owner is given the window in front as its owner before the
// window system maps it, as a desktop program's boxes have one. Without one, the window system
// makes it float over the program as a whole: a window manager then keeps it in no family,
// minimizes none of the program's windows with it, or all of them, and reports those minimizes in
// an order of its own. Its modality stays as its caller asked. The program's tool windows are
// windows of their own, in its Window menu: they keep the owner they were given, or none.
void giveAnOwner(QWidget& window) {
    const Qt::WindowType type = window.windowType();
    QWindow* handle = window.windowHandle();
    if ((type != Qt::Dialog && type != Qt::Sheet) || window.parentWidget() || !handle ||
        handle->transientParent())
        return;
    const QWidget* wasBeingShown = std::exchange(modalBeingShown(), &window);
    const QWidget* owner = PlatformWindow::windowInFront(&window);
    modalBeingShown() = wasBeingShown;
    if (owner && owner->windowHandle())
        handle->setTransientParent(owner->windowHandle());
}

// The windows whose keyboard hand-over is queued: a window that closes meets the watcher twice,
// at its Close and at the Hide that follows, and must be handed on from once.
QSet<const QWidget*>& handOversDue() {
    static QSet<const QWidget*> due;
    return due;
}

class WindowWatcher final : public QObject {
public:
    using QObject::QObject;

    bool activateOnOpen = false;
    // Windows that open while another program has the keyboard open without it.
    bool leaveKeyboardElsewhere = false;
    bool handOnAtClose = false;
    bool keepModalsInFront = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::WindowActivate && type != QEvent::WindowDeactivate &&
            type != QEvent::Close && type != QEvent::Hide && type != QEvent::WindowStateChange)
            return QObject::eventFilter(watched, event);
        if (!watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow())
            return QObject::eventFilter(watched, event);
        auto* window = static_cast<QWidget*>(watched);
        switch (type) {
        case QEvent::Show:
            // A spontaneous show is the window system bringing a window back (from the
            // minimized state); it activates that window itself if it means to.
            if (!event->spontaneous() && keepModalsInFront) {
                giveAnOwner(*window);
                WindowsAwayTogether::noteShown(*window);
            }
            if (!event->spontaneous() && window->isModal())
                noteModalShown(window);
            if (!event->spontaneous() && opensActive(*window)) {
                noteInFront(window);
                // Opened while the operator works in another program: by the program's own doing
                // (a worker's result, a timer), not at the operator's act on one of its windows,
                // which would have given it the keyboard first.
                if (leaveKeyboardElsewhere && PlatformWindow::keyboardInAnotherProgram())
                    openWithoutKeyboard(*window);
                else if (activateOnOpen)
                    activate(*window);
            }
            break;
        case QEvent::WindowActivate:
            // The operator has come to the window the program asked attention for.
            if (window->property(kAskedForAttention).toBool()) {
                window->setProperty(kAskedForAttention, QVariant());
                PlatformWindow::setUrgencyHint(*window, false);
            }
            PlatformWindow::keyboardWantedAgain(*window);
            noteInFront(window);
            lastKeyboardHolder() = window;
            // A window that a modal window holds takes no input: the modal window comes
            // forward, back from the minimized state if need be, and takes the keyboard. A window
            // a window manager put back by mapping it again, with no minimize reported for it
            // (KWin, a transient that went with its owner), brings back what went away with it.
            if (keepModalsInFront &&
                (PlatformWindow::modalWindowBlocking(window) || !windowsAwayWith(*window).isEmpty()))
                bringBackSoon(window);
            break;
        case QEvent::WindowStateChange:
            if (keepModalsInFront)
                minimizedOrRestored(window);
            break;
        case QEvent::WindowDeactivate:
            // Another window of the program is activated before this one is deactivated; a
            // window that is leaving is no longer mapped by now.
            if (lastKeyboardHolder() == window && window->testAttribute(Qt::WA_Mapped) &&
                !window->isMinimized())
                lastKeyboardHolder() = nullptr;
            break;
        default:
            // However the window leaves: closed by the program or by the window manager (its
            // close box, a close it was asked for), hidden, or minimized (a spontaneous hide).
            // Left to the window system, the keyboard would go to the window it prefers, which
            // may be the main window behind an open dialog.
            if (handOnAtClose)
                PlatformWindow::handOnKeyboardFrom(window);
            // Hidden for good, not minimized (a minimized window is still visible).
            if (keepModalsInFront && type == QEvent::Hide && !window->isVisible())
                ended(window);
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Read off the window's state against what was noted of it, not off the state the event
    // says it had before: a window manager that minimizes and restores a window in quick turns
    // may have it delivered as two changes that each start from a state not minimized.
    static void minimizedOrRestored(QWidget* window) {
        const bool minimized = window->isMinimized();
        if (!window->isVisible() || minimized == WindowsAwayTogether::notedAway(*window))
            return;
        if (minimized) {
            WindowsAwayTogether::noteAway(*window);
            // Queued: not from within the delivery of this window's own change; one brought
            // straight back by then takes nothing with it.
            if (window->isModal())
                QTimer::singleShot(0, window,
                                   [gone = QPointer<QWidget>(window)] { minimizeWhatItBlocks(gone); });
            return;
        }
        WindowsAwayTogether::noteBack(*window);
        PlatformWindow::windowCameBack();
        if (bringingBack())
            return;
        // Put back by the window system, which puts it in front of the others; the program brings
        // windows back as they were.
        noteInFront(window);
        bringBackSoon(window);
    }
};

WindowWatcher* windowWatcher() {
    static QPointer<WindowWatcher> installed;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    if (!installed) {
        installed = new WindowWatcher(app);
        app->installEventFilter(installed);
    }
    return installed;
}

// An owner still being built. One shown before and hidden since may never come back: a
// window waiting for it would close on its own timer unseen.
bool neverShown(const QWidget& owner) {
    return !owner.windowHandle() || !owner.testAttribute(Qt::WA_WState_ExplicitShowHide);
}

// Shows a window over its owner once the owner's own show has gone to the window system, or
// alone once the owner is destroyed unshown.
class ShowAfterOwner final : public QObject {
public:
    ShowAfterOwner(QWidget* window, QWidget* owner) : QObject(window), mWindow(window), mOwner(owner) {
        owner->installEventFilter(this);
        // Queued: the window itself may be going with the owner, as its child.
        connect(owner, &QObject::destroyed, this,
                [this] { QTimer::singleShot(0, this, [this] { showNow(); }); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == mOwner && event->type() == QEvent::Show) {
            mOwner->removeEventFilter(this);
            // The owner is mapped right after its show event: queued behind that.
            QTimer::singleShot(0, this, [this] { showNow(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Once only, however the owner went: an owner hidden again by now has been shown, so
    // showAbove waits no longer.
    void showNow() {
        if (mDone)
            return;
        mDone = true;
        if (mWindow)
            PlatformWindow::showAbove(mWindow, mOwner);
        deleteLater();
    }

    QPointer<QWidget> mWindow;
    QPointer<QWidget> mOwner;
    bool mDone = false;
};
} // namespace

void PlatformWindow::activateWindowsAsTheyOpen() {
    if (WindowWatcher* watcher = windowWatcher())
        watcher->activateOnOpen = true;
}

void PlatformWindow::leaveTheKeyboardToOtherPrograms() {
    if (WindowWatcher* watcher = windowWatcher())
        watcher->leaveKeyboardElsewhere = true;
}

void PlatformWindow::handOnKeyboardAsWindowsClose() {
    if (WindowWatcher* watcher = windowWatcher())
        watcher->handOnAtClose = true;
}

void PlatformWindow::keepModalWindowsInFront() {
    if (WindowWatcher* watcher = windowWatcher())
        watcher->keepModalsInFront = true;
}

QWidget* PlatformWindow::modalWindowBlocking(const QWidget* widget) {
    if (!widget)
        return nullptr;
    const QWidget* window = widget->window();
    const QWindow* handle = window->windowHandle();
    if (!handle)
        return nullptr;
    // Qt's own order: the first modal window that stands over the window, or the window itself,
    // ends the search unblocked.
    for (QWidget* modal : modalWindowsLatestFirst()) {
        if (modal == window)
            return nullptr;
        const QWindow* modalHandle = modal->windowHandle();
        if (!modalHandle)
            continue;
        if (modalHandle->isAncestorOf(handle, QWindow::IncludeTransients))
            return nullptr;
        if (modalityReaches(*handle, *modalHandle, modal->windowModality()))
            return modal;
    }
    return nullptr;
}

QWidget* PlatformWindow::windowInFront(const QWidget* leaving, QWidget* from) {
    const QList<QWidget*> shown = windowsTakingKeys(leaving);
    if (from)
        return inFrontOf(from->window(), shown);
    return shown.isEmpty() ? nullptr : inFrontOf(latestActivated(shown), shown);
}

void PlatformWindow::handOnKeyboardFrom(QWidget* leaving) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!leaving || !app)
        return;
    leaving = leaving->window();
    // Qt learns of the window system's new choice only after the window has gone, and forgets
    // the active window as it hides it: a holder that is no longer on the screen is one that
    // just left (a box raised as the window closed, say).
    const QWidget* holder = QApplication::activeWindow();
    if (!holder)
        holder = lastKeyboardHolder();
    const bool hasKeyboard = holder && (holder == leaving || !onScreen(*holder));
    if (!hasKeyboard || handOversDue().contains(leaving))
        return;
    handOversDue().insert(leaving);
    // After the window has gone from the screen, when the window system has made its own
    // choice: this one overrides it.
    QTimer::singleShot(0, app, [leaving, gone = QPointer<QWidget>(leaving)] {
        handOversDue().remove(leaving);
        if (gone && onScreen(*gone))
            return;
        // Handed on: a window that closes later while none of the program's has the keyboard
        // (it went to another program meanwhile) takes nothing.
        if (const QWidget* last = lastKeyboardHolder(); last && !onScreen(*last))
            lastKeyboardHolder() = nullptr;
        // A window manager may minimize a window's whole family with it (the windows it stands
        // over and all that stand over them), and the program learns of each only in turn: a
        // hand-over to one of them would bring back what the user put away.
        keysToTheWindowInFront(nullptr, gone && gone->isMinimized() ? lowestOwnerOf(*gone) : gone.data());
    });
}

void PlatformWindow::showAbove(QWidget* window, QWidget* owner) {
    if (!window)
        return;
    owner = owner ? owner->window() : nullptr;
    if (!owner || owner == window) {
        window->show();
        return;
    }
    if (!owner->isVisible() || !owner->windowHandle()) {
        if (neverShown(*owner))
            new ShowAfterOwner(window, owner);
        else
            window->show();
        return;
    }
    // The window system reads the link as the window is mapped.
    window->winId();
    if (QWindow* handle = window->windowHandle())
        handle->setTransientParent(owner->windowHandle());
    window->show();
}

void PlatformWindow::centreOver(QWidget* window, const QWidget* over) {
    if (!window || !over)
        return;
    const QWidget* host = over->window();
    const QRect hostFrame = host->frameGeometry();
    // A window not yet shown has no frame: the window manager is likely to give it one like
    // the host's.
    QMargins frame;
    if (const QWindow* handle = window->windowHandle(); handle && !handle->frameMargins().isNull())
        frame = handle->frameMargins();
    else if (const QWindow* hostHandle = host->windowHandle())
        frame = hostHandle->frameMargins();
    QRect place(QPoint(0, 0), window->size().grownBy(frame));
    place.moveCenter(hostFrame.center());
    if (const QScreen* screen = QGuiApplication::screenAt(hostFrame.center()); screen) {
        const QRect area = screen->availableGeometry();
        place.moveLeft(
            std::clamp(place.left(), area.left(), std::max(area.left(), area.right() - place.width() + 1)));
        place.moveTop(
            std::clamp(place.top(), area.top(), std::max(area.top(), area.bottom() - place.height() + 1)));
    }
    window->move(place.topLeft());
}

void PlatformWindow::zoom(QWidget* widget) {
    if (!widget)
        return;
    QWidget* window = widget->window();
    if (window->isMaximized() && window->isVisible())
        return;
    window->showMaximized();
}

bool PlatformWindow::isMinimized(const QWidget* widget) {
    return widget && widget->window()->isMinimized();
}

void PlatformWindow::showInFrontByItself(QWidget* widget, Qt::WindowStates state) {
    if (!widget)
        return;
    QWidget* window = widget->window();
    const KeyboardHolder holder = keyboardHolder();
    // A holder in the program is where the operator works: this window comes back without the keys,
    // or a window manager that gives them to a window mapped (openbox) makes them sensor messages.
    const bool quietly = holder == KeyboardHolder::AnotherProgram ||
                         (holder == KeyboardHolder::ThisProgram && !window->isActiveWindow());
    if (quietly && away(*window))
        readyToComeBackWithoutKeyboard(*window);
    const bool wasBringingBack = std::exchange(bringingBack(), true);
    // A state with "active" in it would activate the window as well.
    window->setWindowState(state & ~(Qt::WindowMinimized | Qt::WindowActive));
    window->show();
    bringBackAwayWith(*window, quietly);
    bringingBack() = wasBringingBack;
    if (holder != KeyboardHolder::AnotherProgram) {
        const QWidget* active = QApplication::activeWindow();
        if (holder == KeyboardHolder::Nobody || !active || !onScreen(*active) || modalWindowBlocking(active))
            keysToTheWindowInFront(nullptr);
        return;
    }
    // The operator sees the change as a desktop program asks for attention: the window system
    // marks the window until the operator activates it.
    QApplication::alert(window);
    if (setUrgencyHint(*window, true))
        window->setProperty(kAskedForAttention, true);
}

void PlatformWindow::bringToFront(QWidget* window) {
    if (!window)
        return;
    // Shown, but not on the screen: minimized, or kept hidden by the window manager.
    const bool offScreen = window->isVisible() && !window->testAttribute(Qt::WA_Mapped);
    keyboardWantedAgain(*window);
    // Showing a minimized window alone leaves it minimized.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    watchKeyboardRequest(*window);
    // Qt would ask only once the window is mapped, which a window manager may do only once the
    // program is active.
    if (offScreen)
        PlatformWindow::askWindowManagerToActivate(*window);
}

QRect PlatformWindow::fitOnScreens(const WindowPlace& wanted, const QList<QRect>& areas, QSize fallback) {
    const QList<QRect> usable =
        areas.isEmpty() ? QList<QRect>{QRect(QPoint(0, 0), fallback.expandedTo(QSize(1, 1)))} : areas;
    // A size below 1 is no size: take the fallback's (1 only to choose the area by).
    Span x{wanted.left, wanted.width >= 1 ? wanted.width : std::max(fallback.width(), 0)};
    Span y{wanted.top, wanted.height >= 1 ? wanted.height : std::max(fallback.height(), 0)};
    const QRect& area = landingArea({x.start, std::max<qint64>(x.length, 1)},
                                    {y.start, std::max<qint64>(y.length, 1)}, usable);
    if (x.length < 1)
        x.length = area.width();
    if (y.length < 1)
        y.length = area.height();
    x = fitSpan(x, area.left(), area.width());
    y = fitSpan(y, area.top(), area.height());
    return {static_cast<int>(x.start), static_cast<int>(y.start), static_cast<int>(x.length),
            static_cast<int>(y.length)};
}

void PlatformWindow::placeOnScreen(QWidget* window, const WindowPlace& wanted) {
    if (!window)
        return;
    // The frame, once the window system has given the window one, must fit as well.
    const QMargins frame = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry().marginsRemoved(frame));
    const WindowPlace current = placeOf(*window);
    window->setGeometry(fitOnScreens(wanted, areas, QSize(current.width, current.height)));
}

PlatformWindow::WindowPlace PlatformWindow::placeOf(const QWidget& window) {
    const QRect r = window.geometry();
    // Unsigned differences wrap instead of overflowing; a real size always fits an int.
    const auto length = [](int first, int last) {
        return static_cast<int>(static_cast<std::uint32_t>(last) - static_cast<std::uint32_t>(first) + 1u);
    };
    return {r.left(), r.top(), length(r.left(), r.right()), length(r.top(), r.bottom())};
}
