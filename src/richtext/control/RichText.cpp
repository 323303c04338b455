/*
 * Runs the editor control's life and its view settings. The first polish leads to Event_Open,
 * which obtains the document, applies the stored mode and margins through checkDisplayMode,
 * composes and then tells the host. Later changes of zoom, page size, margins or mode go to that
 * document and end in a refresh of the display. Event_Close lets the document and everything built
 * on it go, so methods that fetch the document through checked work only between the two.
 */
#include "richtext/control/RichText.h"

#include "core/EventGuard.h"
#include "core/RuntimeException.h"
#include "platform/gui/KeyboardState.h"
#include "richtext/control/RXInsertionPointTimer.h"
#include "richtext/control/RXUpdateTimer.h"
#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXDocument.h"

#include <QEvent>

#include <cmath>

RichText::RichText(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Paint copies the whole display picture: nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The pointer's shape follows it also while no button is held.
    setMouseTracking(true);
    // The caret keys ask which keys are held: the watcher must see the very first press.
    KeyboardState::instance();
}

RichText::~RichText() {
    // A control destroyed before its window closed still closes once; what a host's Close
    // handler throws must not leave the destructor.
    EventGuard::run([this] { Event_Close(); });
}

// --- Settings ---

void RichText::setDefaultFont(const QString& name) {
    mDefaultFont = checkFontName(name);
}

void RichText::setDefaultFontSize(int size) {
    mDefaultFontSize = size <= 0 ? 12 : size;
}

void RichText::setDefaultTabStop(double interval) {
    // Written as a negated comparison so that NaN, which compares false with everything, also
    // falls back to 0.5.
    if (!(interval > 0.0) || !std::isfinite(interval))
        interval = 0.5;
    mDefaultTabStop = interval;
    // Before opening there is no document; the interval is only stored, and Event_Open applies it.
    if (doc)
        doc->addDefaultTabStops(1, interval);
}

QString RichText::checkFontName(const QString& name) const {
    return checkedFontName(name);
}

// --- Document, lifecycle and view modes ---

std::unique_ptr<RXDocument> RichText::clone(RichText& other) {
    return checked(doc.get(), "document")->clone(&other);
}

void RichText::appendRXC(RichText& other) {
    checked(doc.get(), "document")->appendRXC(&other);
    update(true, true);
}

bool RichText::setInhibitUpdates(bool inhibit) {
    const bool previous = inhibitUpdates;
    inhibitUpdates = inhibit;
    return previous;
}

void RichText::raiseTextChanged() {
    if (events.TextChanged)
        events.TextChanged();
}

void RichText::setScale(double newScale, bool update) {
    if (!(newScale > 0.0) || !std::isfinite(newScale))
        return;
    // Edit and single view stay at zoom 1, which is why enterMarginView resets the zoom while the
    // old mode still holds.
    if (isEditViewMode() || isSingleViewMode())
        return;
    // The display scale never drops below 1: zoom 2 gives 2 for both values, zoom 0.5 gives a
    // display scale of 1 and a scale of 0.5.
    displayScale = newScale >= 1.0 ? newScale : 1.0;
    scale = newScale;
    // Without an update only the two fields change, so this path needs no document.
    if (!update)
        return;
    RXDocument* document = checked(doc.get(), "document");
    document->adjustClippingPage();
    document->scale();
    // The host hears of the change before the redraw, so its handler sees the new scale but not
    // yet the new picture.
    raiseTextChanged();
    updateFull();
}

double RichText::getDisplayScale() const {
    return IsHiDPT ? displayScale * 2.0 : displayScale;
}

double RichText::GetResolution() const {
    return IsHiDPT ? 144.0 : 72.0;
}

void RichText::setPageViewMode() {
    // Set first, because the mode queries answer from this field while the steps below run.
    mMode = PageView;
    checked(doc.get(), "document")->checkPictureSizes();
    updateFull();
    resize();
    vScrollTo(0);
    showHorizontalScrollbar(true);
    showVerticalScrollbar(true);
    raiseTextChanged();
}

void RichText::setNormalViewMode() {
    mMode = NormalView;
    checked(doc.get(), "document")->checkPictureSizes();
    updateFull();
    resize();
    vScrollTo(0);
    showHorizontalScrollbar(true);
    showVerticalScrollbar(true);
}

void RichText::setEditViewMode(double margin) {
    setEditViewMode(margin, margin, margin, margin);
}

void RichText::setEditViewMode(double left, double right, double top, double bottom) {
    enterMarginView(EditView, left, right, top, bottom, false);
    resize();
}

void RichText::setSingleViewMode(double margin) {
    setSingleViewMode(margin, margin, margin, margin);
}

void RichText::setSingleViewMode(double left, double right, double top, double bottom) {
    enterMarginView(SingleView, left, right, top, bottom, true);
    updateFull();
}

// Shared by edit and single view. The callers refresh the display themselves afterwards, edit view
// through resize and single view through updateFull.
void RichText::enterMarginView(ViewMode mode, double left, double right, double top, double bottom,
                               bool horizontalBar) {
    // Fetched before updates are held off, so a missing document raises with the hold-off
    // untouched.
    RXDocument* document = checked(doc.get(), "document");
    const bool saved = setInhibitUpdates(true);
    // Before the mode changes: from edit or single view the zoom is already 1.
    setScale(1.0, true);
    mMode = mode;
    document->setMargins(left, right, top, bottom);
    showHorizontalScrollbar(horizontalBar);
    showVerticalScrollbar(true);
    // Puts back the earlier state rather than false: inside Event_Open updates are already held
    // off and must stay so.
    setInhibitUpdates(saved);
}

void RichText::checkDisplayMode() {
    RXDocument* document = checked(doc.get(), "document");
    document->setPageSize(mPageWidth, mPageHeight);
    // Used by page and normal view only; the other two modes take all four margins from
    // mEditViewMargin.
    const auto applyMargins = [&] {
        document->setLeftMargin(mLeftMargin);
        document->setRightMargin(mRightMargin);
        document->setTopMargin(mTopMargin);
        document->setBottomMargin(mBottomMargin);
    };
    switch (mMode) {
    case PageView:
        applyMargins();
        setPageViewMode();
        break;
    case NormalView:
        applyMargins();
        setNormalViewMode();
        break;
    case EditView:
        setEditViewMode(mEditViewMargin);
        break;
    case SingleView:
        // Opening in single view gets its margins as a switch to it would.
        setSingleViewMode(mEditViewMargin);
        break;
    default:
        break;
    }
}

void RichText::setPageSize(double width, double height) {
    if (!std::isfinite(width) || !std::isfinite(height))
        return;
    RXDocument* document = checked(doc.get(), "document");
    if (width == document->getPageWidth() && height == document->getPageHeight())
        return;
    document->setPageSize(width, height);
    raiseTextChanged();
    updateFull();
}

void RichText::setMargins(double left, double right, double top, double bottom) {
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) || !std::isfinite(bottom))
        return;
    RXDocument* document = checked(doc.get(), "document");
    // Unchanged margins stop here, which spares the recomposition of every paragraph and a
    // needless TextChanged.
    if (left == document->getLeftMargin() && right == document->getRightMargin() &&
        top == document->getTopMargin() && bottom == document->getBottomMargin())
        return;
    document->setLeftMargin(left);
    document->setRightMargin(right);
    document->setTopMargin(top);
    document->setBottomMargin(bottom);
    // New margins change the width of the lines, so every paragraph must be laid out again by the
    // update below.
    document->markAllParagraphsDirty();
    raiseTextChanged();
    update(true, true);
}

void RichText::setPrintMarginOffsets(double left, double right, double top, double bottom) {
    checked(doc.get(), "document")->setPrintMarginOffsets(left, right, top, bottom);
}

void RichText::changeMarginGuides(bool show) {
    mShowMarginGuides = show;
    update(true, true);
}

// Opens the control in a fixed order: document, offsets made from it, scroll bars, view mode,
// timers, first composition. Updates and scrolling are held off while these parts are still
// incomplete.
void RichText::Event_Open() {
    RXUtilities::initialize();
    setInhibitUpdates(true);
    // Twice the double-click time, so 30 ticks for a double click leave 60 for a triple one.
    tripleClickTime = 2 * RXUtilities::getDoubleClickTime();
    inhibitScroll = true;
    adjustDisplayPicture();
    if (events.NewDocument)
        doc = events.NewDocument();
    // Covers both a host without a NewDocument handler and a handler that returned none.
    if (!doc)
        doc = std::make_unique<RXDocument>(this, mBackgroundColor);
    anchorLeft = std::make_unique<RXInsertionOffset>(doc->newInsertionOffset(0, 0));
    anchorRight = std::make_unique<RXInsertionOffset>(doc->newInsertionOffset(0, 0));
    anchorOffset = std::make_unique<RXInsertionOffset>(doc->newInsertionOffset(0, 0));
    lastEndPosition = std::make_unique<RXInsertionOffset>(doc->newInsertionOffset(0, 0));
    openScrollbars();
    checkDisplayMode();
    adjustScrollbars();
    adjustScrollbarParameters();
    doc->deleteAll();
    inhibitScroll = false;
    // Applies an interval set before the document existed, when setDefaultTabStop could only store
    // it.
    doc->addDefaultTabStops(1, mDefaultTabStop);
    setInhibitUpdates(false);
    insertionPointTimer = std::make_unique<RXInsertionPointTimer>(this);
    updateTimer = std::make_unique<RXUpdateTimer>(this);
    blinkCaret(false);
    initialized = true;
    doc->markAllParagraphsDirty();
    doc->compose();
    doc->resetInsertionCaret();
    registerEditClearHandler();
    setUpAcceptDrops();
    // Raised after the first composition with the control marked initialized, so the handler can
    // already work on the document.
    if (events.Open)
        events.Open();
    resize();
}

void RichText::Event_Close() {
    // A control that never opened has no document, so it goes without raising Close.
    if (closed || !doc)
        return;
    // Set before the host is called: a Close handler that closes the control again, or the
    // destructor later, returns at once.
    closed = true;
    doc->releaseThreads();
    // The document still exists here, which gives the host its last chance to read it.
    if (events.Close)
        events.Close();
    // Disposed of while the offsets and timers still exist; the document itself is freed a few
    // steps below.
    doc->dispose();
    anchorLeft.reset();
    anchorOffset.reset();
    anchorRight.reset();
    currentInsertionOffset.reset();
    picDisplay = QImage();
    doc.reset();
    imageResizeOffset.reset();
    insertionPointTimer.reset();
    lastEndPosition.reset();
    contextualInsertionOffset.reset();
    styleBinding.reset();
    updateTimer.reset();
    // Nothing draws any more: a late paint or timer finds no document.
    initialized = false;
    setVisibleCursorState(true);
}

bool RichText::event(QEvent* e) {
    if (e->type() == QEvent::Polish && !opened) {
        // Set before the open runs, so a later polish does not start a second one even if this one
        // fails.
        opened = true;
        EventGuard::run([this] {
            // Close runs with the window's close, which a child never sees by itself.
            if (window() != this)
                window()->installEventFilter(this);
            Event_Open();
        });
    } else if (e->type() == QEvent::Close && window() == this) {
        // A control that is its own window gets the close directly; a child learns of it through
        // eventFilter.
        EventGuard::run([this] { Event_Close(); });
    }
    return QWidget::event(e);
}

// Only watches: the base class answers false, so the window still handles its own close.
bool RichText::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::Close && watched == window())
        EventGuard::run([this] { Event_Close(); });
    return QWidget::eventFilter(watched, e);
}

// With false as the answer Qt delivers Tab and Backtab to keyPressEvent like other keys.
bool RichText::focusNextPrevChild(bool /*next*/) {
    return false;
}
