/*
 * Takes a rich text control from construction through opening to closing or destruction, and
 * checks what it holds and what its host hears at each stage. Settings and handlers go in before
 * the control is opened, because opening creates the document, display and timers and raises the
 * first events. Those events land in a shared log, which the tests compare as a whole or count by
 * name. The last tests never open the control: they check its defaults and how its setters correct
 * what they are given.
 */
#include "EditingFixture.h"

#include "core/UnhandledExceptions.h"

#include <QCoreApplication>
#include <QFocusEvent>

#include <stdexcept>

namespace {

class RichTextLifecycle : public ControlFixture {};

struct OpeningCase {
    int mode;
    QStringList events;
};

class RichTextOpening : public ControlFixture, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(RichTextOpening, RaisesItsEventsInOrderAndHoldsOneEmptyParagraph) {
    // The scroll bars, the log and the mode all have to be in place before open(), since the
    // expected events are raised during that call.
    giveScrollbars();
    recordEvents();
    control->setMode(GetParam().mode);
    open();
    EXPECT_EQ(log, GetParam().events);
    ASSERT_EQ(doc().getParagraphCount(), 1);
    EXPECT_EQ(doc().getParagraph(0)->getLength(), 0);
    EXPECT_EQ(control->Mode(), GetParam().mode);
}

// The requests common to every mode. Adding a list to it makes a new list, so this one stays as it
// is for the next case.
const QStringList kAsked{QStringLiteral("NewDocument"), QStringLiteral("GetHorizontalScrollbar"),
                         QStringLiteral("GetVerticalScrollbar")};

// Mode 0 expects five entries, with TextChanged just before Open; modes 1 to 3 expect four,
// without TextChanged. Open comes last in all of them.
INSTANTIATE_TEST_SUITE_P(EachMode, RichTextOpening,
                         ::testing::Values(OpeningCase{0, kAsked + QStringList{"TextChanged", "Open"}},
                                           OpeningCase{1, kAsked + QStringList{"Open"}},
                                           OpeningCase{2, kAsked + QStringList{"Open"}},
                                           OpeningCase{3, kAsked + QStringList{"Open"}}));

TEST_F(RichTextLifecycle, OpenedControlHasItsTimersMadeButNotRunning) {
    EXPECT_EQ(control->getDoc(), nullptr);
    EXPECT_EQ(control->getDisplay(), nullptr);
    open();
    // ASSERT rather than EXPECT, because the timers are dereferenced below and a null one would
    // crash the test instead of failing it.
    ASSERT_NE(control->getInsertionPointTimer(), nullptr);
    ASSERT_NE(control->getUpdateTimer(), nullptr);
    EXPECT_FALSE(control->getInsertionPointTimer()->isActive());
    EXPECT_FALSE(control->getUpdateTimer()->isActive());
    EXPECT_NE(control->getDisplay(), nullptr);
    EXPECT_FALSE(control->getInhibitUpdates());
}

TEST_F(RichTextLifecycle, ControlOpensOnlyOnce) {
    recordEvents();
    open();
    // Qt skips ensurePolished() on a widget that is already polished. The Polish event sent
    // directly gets past that check, so it is up to the control not to open a second time.
    control->ensurePolished();
    QEvent polish(QEvent::Polish);
    QCoreApplication::sendEvent(control, &polish);
    EXPECT_EQ(log.count(QStringLiteral("Open")), 1);
}

TEST_F(RichTextLifecycle, HostsDocumentIsUsedAndClearedWhileOpening) {
    RXDocument* given = nullptr;
    control->events.NewDocument = [&] {
        // Its paragraphs would reach it through the control, which has no document yet.
        auto document = std::make_unique<RXDocument>(control);
        // The raw pointer is noted before the unique_ptr is handed over, so the test can later
        // check that the control kept this very object and not a copy or a document of its own.
        given = document.get();
        return document;
    };
    open();
    EXPECT_EQ(control->getDoc(), given);
    EXPECT_EQ(doc().getParagraphCount(), 1);
}

TEST_F(RichTextLifecycle, OpeningInSingleViewGivesTheEditViewMargins) {
    // The page width and the margin are given to the control while it has no document yet; opening
    // has to carry them over. The exact comparisons hold because 5.0 and 0.25 have exact binary
    // values and are passed on without arithmetic.
    control->setMode(RichText::SingleView);
    control->setEditViewMargin(0.25);
    control->setPageWidth(5.0);
    open();
    EXPECT_EQ(doc().getPageWidth(), 5.0);
    EXPECT_EQ(doc().getLeftMargin(), 0.25);
    EXPECT_EQ(doc().getRightMargin(), 0.25);
    EXPECT_EQ(doc().getTopMargin(), 0.25);
    EXPECT_EQ(doc().getBottomMargin(), 0.25);
    EXPECT_EQ(control->getScale(), 1.0);
}

TEST_F(RichTextLifecycle, ClosesOnceWhenItsWindowClosesAndAgainNeverWhenDestroyed) {
    recordEvents();
    open();
    window->close();
    EXPECT_EQ(log.count(QStringLiteral("Close")), 1);
    EXPECT_EQ(control->getDoc(), nullptr);
    EXPECT_EQ(control->getDisplay(), nullptr);
    EXPECT_EQ(control->getUpdateTimer(), nullptr);
    EXPECT_EQ(control->getInsertionPointTimer(), nullptr);
    // Nothing draws after the close.
    control->update(true, true);
    // The display is already null here, so both drawing calls have to cope with a control that is
    // closed but still alive.
    control->updateDraw();
    // Destroying the window takes the control with it. The close has already been reported, so the
    // count must stay at 1.
    window.reset();
    EXPECT_EQ(log.count(QStringLiteral("Close")), 1);
}

TEST_F(RichTextLifecycle, ClosesOnceWhenDestroyedWithItsWindowOpen) {
    recordEvents();
    open();
    delete control;
    // Deleting a child widget removes it from its parent, so the window won't delete it again. The
    // pointer is cleared because it now refers to nothing.
    control = nullptr;
    EXPECT_EQ(log.count(QStringLiteral("Close")), 1);
}

// Close pairs with Open: a control that goes away without having been opened has nothing to
// report.
TEST_F(RichTextLifecycle, ControlNeverOpenedClosesWithoutEvents) {
    recordEvents();
    window.reset();
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(RichTextLifecycle, CloseHandlerThatThrowsReachesTheUnhandledExceptionsOnly) {
    QStringList handled;
    UnhandledExceptions::setHandler(
        [&](const std::exception* error) { handled << QString::fromUtf8(error ? error->what() : "?"); });
    control->events.Close = [] { throw std::runtime_error("host failed"); };
    open();
    // Destructors are noexcept by default, so an exception leaving the control's would end the
    // process before EXPECT_NO_THROW could report it. The control has to catch it and pass it to
    // the handler.
    EXPECT_NO_THROW(window.reset());
    // The handler refers to a local list, so it must be removed before the test returns.
    UnhandledExceptions::setHandler({});
    EXPECT_EQ(handled, QStringList{QStringLiteral("host failed")});
}

// A control that has the keyboard as its window closes: the platform takes the focus away
// after the close has let go of the timers and the document.
class RichTextClosingFocused : public EditingFixture {
protected:
    void SetUp() override {
        // Installed before opening, so an exception from any later stage is collected too, not
        // just one from the close.
        UnhandledExceptions::setHandler([this](const std::exception* error) {
            handled << QString::fromUtf8(error ? error->what() : "?");
        });
        openWith({QStringLiteral("typed")});
        ASSERT_NO_FATAL_FAILURE(showFocused());
        // Opening and gaining the focus may have logged events; the tests count from here.
        log.clear();
    }
    // The handler captures this fixture and must not outlive it.
    void TearDown() override { UnhandledExceptions::setHandler({}); }

    // The focus-out that follows the close, whether or not the platform sent one itself.
    void loseFocusAfterClose() {
        // sendEvent() delivers at once, so both events reach the closed control before the test's
        // checks, and they may live on the stack. The focus-in follows to show that a closed
        // control ignores that as well.
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(control, &out);
        QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(control, &in);
    }

    QStringList handled;
};

TEST_F(RichTextClosingFocused, ItsWindowClosingReportsNoException) {
    window->close();
    loseFocusAfterClose();
    // Comparing the joined texts, not just a count, makes a failure print what was thrown.
    EXPECT_EQ(handled.join(u'|').toStdString(), "");
    EXPECT_EQ(log.count(QStringLiteral("Close")), 1);
    // The host heard of the close, not of a focus change after it.
    EXPECT_EQ(log.count(QStringLiteral("LostFocus")), 0);
    EXPECT_EQ(log.count(QStringLiteral("GotFocus")), 0);
}

TEST_F(RichTextClosingFocused, BeingDestroyedReportsNoException) {
    delete control;
    control = nullptr;
    EXPECT_EQ(handled.join(u'|').toStdString(), "");
    EXPECT_EQ(log.count(QStringLiteral("Close")), 1);
}

struct FontCase {
    QString given;
    QString stored;
};

class RichTextDefaultFont : public ControlFixture, public ::testing::WithParamInterface<FontCase> {};

TEST_P(RichTextDefaultFont, IsStoredThroughTheFontNameRule) {
    control->setDefaultFont(GetParam().given);
    EXPECT_EQ(control->DefaultFont(), GetParam().stored);
}

// Surrounding blanks are dropped first: "  System " becomes "System" and then "Arial", while "   "
// ends up empty and also gives "Arial". The match is on the whole name, so "Systematic" stays.
INSTANTIATE_TEST_SUITE_P(Names, RichTextDefaultFont,
                         ::testing::Values(FontCase{"  System ", "Arial"}, FontCase{"smallsystem", "Arial"},
                                           FontCase{"", "Arial"}, FontCase{"   ", "Arial"},
                                           FontCase{" Times New Roman  ", "Times New Roman"},
                                           FontCase{"Systematic", "Systematic"}));

TEST_F(RichTextLifecycle, OutOfRangeSizesAndIntervalsAreCorrected) {
    const struct {
        int size;
        int stored;
    } sizes[] = {{0, 12}, {-4, 12}, {1, 1}, {9, 9}};
    for (const auto& c : sizes) {
        control->setDefaultFontSize(c.size);
        EXPECT_EQ(control->DefaultFontSize(), c.stored) << c.size;
    }
    const struct {
        double interval;
        // NaN has its own row because every ordering comparison with it is false: a test such as
        // interval <= 0 would let it through. It has to end at 0.5 like zero and negative
        // intervals.
        double stored;
    } intervals[] = {{0.0, 0.5}, {-1.0, 0.5}, {std::nan(""), 0.5}, {1.25, 1.25}};
    for (const auto& c : intervals) {
        control->setDefaultTabStop(c.interval);
        EXPECT_EQ(control->DefaultTabStop(), c.stored) << c.interval;
    }
}

TEST_F(RichTextLifecycle, NewControlHasTheDocumentedDefaults) {
    EXPECT_EQ(control->BackgroundColor(), 0xA0ADCDu);
    EXPECT_EQ(control->BorderColor(), 0xA0A0A0u);
    EXPECT_EQ(control->InvisiblesColor(), 0x526AFFu);
    EXPECT_EQ(control->MarginGuideColor(), 0xCACACAu);
    EXPECT_EQ(control->defaultHyperLinkColor(), 0x0000FFu);
    EXPECT_EQ(control->defaultHyperLinkColorRollover(), 0xFF0000u);
    EXPECT_EQ(control->defaultHyperLinkColorVisited(), 0x800080u);
    EXPECT_EQ(control->defaultHyperLinkColorDisabled(), 0xCCCCCCu);
    EXPECT_EQ(control->PageWidth(), 8.5);
    EXPECT_EQ(control->PageHeight(), 11.0);
    EXPECT_EQ(control->EditViewMargin(), 0.06);
    EXPECT_EQ(control->UndoLimit(), 128);
    EXPECT_EQ(control->Lastinsertion(), -1);
    EXPECT_EQ(control->Mode(), RichText::PageView);
    EXPECT_FALSE(control->AllowPictures());
    EXPECT_TRUE(control->AllowBackgroundUpdates());
    EXPECT_TRUE(control->DragAndDrop());
    EXPECT_TRUE(control->DrawControlBorder());
    EXPECT_EQ(control->GetResolution(), 72.0);
    EXPECT_EQ(control->focusPolicy(), Qt::StrongFocus);
    // With this attribute Qt doesn't erase the background before a paint event, so the control has
    // to cover its whole area itself.
    EXPECT_TRUE(control->testAttribute(Qt::WA_OpaquePaintEvent));
}

} // namespace
