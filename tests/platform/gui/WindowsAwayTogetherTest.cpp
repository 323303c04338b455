// Windows that went away together, fed the window manager's reports as each window manager sends
// them: a modal window minimized, its owner and the others of its family with it, the windows it
// blocks taken too, reported in every order, all in one batch or with the event loop run between
// them. Whatever the order, the same windows come back, in their state, when the modal window
// ends (closed, hidden, destroyed) or comes back; a window minimized alone stays so. And the boxes
// and dialogs shown without an owner get the window in front as theirs, which is what puts them
// in its family for the window manager.

#include "platform/gui/PlatformWindow.h"
#include "support/TimeRoom.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

// Its own names: the sources of this test program are compiled as one.
namespace away_together {
namespace {

bool passesQueue(const std::function<bool()>& done) {
    bool passed = false;
    QTimer::singleShot(0, [&passed] { passed = true; });
    return QTest::qWaitFor([&] { return passed && done(); }, TimeRoom::ms(5000));
}

bool away(const QWidget* window) {
    return window && window->isVisible() && window->isMinimized();
}

// What the window system tells the program when a window is minimized: the new state, any other
// state (maximized) kept. The offscreen platform delivers it at once.
void reportMinimized(QWidget* window) {
    window->setWindowState(window->windowState() | Qt::WindowMinimized);
}

void reportRestored(QWidget* window) {
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
}

// The modal windows a station shows, as the window manager sees them.
enum class Modal {
    // A question box shown without an owner: it is given the window in front, the main window.
    BoxWithoutOwner,
    // A modal window of the program's own (a chooser, the notifications window): a family of its
    // own, blocking every window.
    ModalWindow,
    // A dialog over its owner, modal to that window's family alone.
    WindowModalDialog,
};

// The ways a modal window stops being away, whatever the order of the reports before.
enum class Ending { CloseRequest, Hide, Delete, BroughtBack, OwnerBroughtBack };

struct Case {
    const char* name;
    Modal modal;
    Ending ending;
    // All reports before the event loop runs again, or the loop run after each.
    bool oneBatch;
};
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// A station: the main window, maximized, with a tool window over it; another window of the
// program; one more window that the operator minimized alone before the modal window opened.
class WindowsAwayTogetherReports : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        PlatformWindow::activateWindowsAsTheyOpen();
        PlatformWindow::handOnKeyboardAsWindowsClose();
        PlatformWindow::keepModalWindowsInFront();
    }

    void showStation() {
        main = std::make_unique<QWidget>();
        main->setObjectName(QStringLiteral("main"));
        main->showMaximized();
        tool = new QWidget(main.get(), Qt::Tool);
        tool->setObjectName(QStringLiteral("tool"));
        tool->show();
        other = std::make_unique<QWidget>();
        other->setObjectName(QStringLiteral("other"));
        other->show();
        loner = std::make_unique<QWidget>();
        loner->setObjectName(QStringLiteral("loner"));
        loner->show();
        ASSERT_TRUE(passesQueue([this] { return QApplication::activeWindow() == loner.get(); }));
        reportMinimized(loner.get());
        ASSERT_TRUE(passesQueue([this] { return QApplication::activeWindow() == other.get(); }));
        main->activateWindow();
        ASSERT_TRUE(passesQueue([this] { return QApplication::activeWindow() == main.get(); }));
    }

    // The modal window, shown from the main window, with the keyboard; the windows a minimize of
    // it takes, the modal window first.
    QList<QWidget*> showModal(Modal kind) {
        switch (kind) {
        case Modal::BoxWithoutOwner:
            modal = new QDialog(nullptr);
            modal->setWindowModality(Qt::ApplicationModal);
            break;
        case Modal::ModalWindow:
            modal = new QDialog(nullptr, Qt::Window);
            modal->setWindowModality(Qt::ApplicationModal);
            break;
        case Modal::WindowModalDialog:
            modal = new QDialog(main.get());
            modal->setWindowModality(Qt::WindowModal);
            break;
        }
        modal->setObjectName(QStringLiteral("modal"));
        modal->show();
        if (!passesQueue([this] { return QApplication::activeWindow() == modal.data(); }))
            return {};
        if (kind == Modal::WindowModalDialog)
            return {modal.data(), main.get(), tool};
        return {modal.data(), main.get(), tool, other.get()};
    }

    // Feeds the minimizes of `windows` in the order given.
    static void report(const QList<QWidget*>& windows, const QList<int>& order, bool oneBatch) {
        for (const int i : order) {
            reportMinimized(windows[i]);
            if (!oneBatch)
                QCoreApplication::processEvents();
        }
    }

    void end(Ending ending) {
        switch (ending) {
        case Ending::CloseRequest:
            // What a window manager's close request becomes: the window system asks the window.
            modal->windowHandle()->close();
            break;
        case Ending::Hide:
            modal->hide();
            break;
        case Ending::Delete:
            delete modal.data();
            break;
        case Ending::BroughtBack:
            reportRestored(modal);
            break;
        case Ending::OwnerBroughtBack:
            reportRestored(main.get());
            break;
        }
    }

    static std::string names(const QList<QWidget*>& windows, const QList<int>& order) {
        std::string text;
        for (const int i : order)
            text += (text.empty() ? "" : ", ") + windows[i]->objectName().toStdString();
        return text;
    }

    // Every window the modal window took is back, in its state; the one the operator minimized
    // alone is not; a window it did not take was left as it was.
    bool backAsTheyWere(Ending ending) const {
        const bool modalBack = ending == Ending::BroughtBack || ending == Ending::OwnerBroughtBack;
        return !away(main.get()) && main->isMaximized() && !away(tool) && !away(other.get()) &&
               other->isVisible() && (!modalBack || (!away(modal) && QApplication::activeWindow() == modal));
    }
    std::string state() const {
        std::string text;
        for (const QWidget* w :
             {main.get(), tool, other.get(), loner.get(), static_cast<QWidget*>(modal.data())}) {
            if (!w)
                continue;
            text += w->objectName().toStdString() +
                    (away(w)          ? " away"
                     : w->isVisible() ? " shown"
                                      : " hidden") +
                    (w->isMaximized() ? " maximized" : "") + "; ";
        }
        const QWidget* active = QApplication::activeWindow();
        return text + "active: " + (active ? active->objectName().toStdString() : "none");
    }

    void TearDown() override {
        delete modal.data();
        main.reset();
        other.reset();
        loner.reset();
    }

    std::unique_ptr<QWidget> main;
    QWidget* tool = nullptr;
    std::unique_ptr<QWidget> other;
    std::unique_ptr<QWidget> loner;
    QPointer<QDialog> modal;
};

TEST_P(WindowsAwayTogetherReports, TheSameWindowsComeBackWhateverTheOrder) {
    const Case& c = GetParam();
    QList<int> order;
    int orders = 0;
    for (bool more = true; more; more = std::next_permutation(order.begin(), order.end())) {
        ++orders;
        ASSERT_NO_FATAL_FAILURE(showStation());
        const QList<QWidget*> windows = showModal(c.modal);
        ASSERT_FALSE(windows.isEmpty()) << "the modal window did not open with the keyboard";
        if (order.isEmpty()) {
            order.resize(windows.size());
            std::iota(order.begin(), order.end(), 0);
        }
        SCOPED_TRACE("reported: " + names(windows, order));
        report(windows, order, c.oneBatch);
        ASSERT_TRUE(passesQueue([&] {
            return std::all_of(windows.cbegin(), windows.cend(), [](const QWidget* w) { return away(w); });
        })) << state();
        EXPECT_EQ(away(other.get()), c.modal != Modal::WindowModalDialog) << state();

        end(c.ending);
        EXPECT_TRUE(passesQueue([&] { return backAsTheyWere(c.ending); })) << state();
        EXPECT_TRUE(away(loner.get())) << "the window minimized alone came back: " << state();
        TearDown();
    }
    // Every order of the three or four reports.
    EXPECT_EQ(orders, c.modal == Modal::WindowModalDialog ? 6 : 24);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, WindowsAwayTogetherReports,
    ::testing::Values(
        Case{"BoxClosedAfterOneBatch", Modal::BoxWithoutOwner, Ending::CloseRequest, true},
        Case{"BoxClosedAfterReportsSpreadOut", Modal::BoxWithoutOwner, Ending::CloseRequest, false},
        Case{"BoxHiddenAfterOneBatch", Modal::BoxWithoutOwner, Ending::Hide, true},
        Case{"BoxDestroyedAfterOneBatch", Modal::BoxWithoutOwner, Ending::Delete, true},
        Case{"BoxDestroyedAfterReportsSpreadOut", Modal::BoxWithoutOwner, Ending::Delete, false},
        Case{"BoxBroughtBackAfterOneBatch", Modal::BoxWithoutOwner, Ending::BroughtBack, true},
        Case{"BoxOwnerBroughtBackAfterOneBatch", Modal::BoxWithoutOwner, Ending::OwnerBroughtBack, true},
        Case{"BoxOwnerBroughtBackAfterReportsSpreadOut", Modal::BoxWithoutOwner, Ending::OwnerBroughtBack,
             false},
        Case{"ModalWindowClosedAfterOneBatch", Modal::ModalWindow, Ending::CloseRequest, true},
        Case{"ModalWindowClosedAfterReportsSpreadOut", Modal::ModalWindow, Ending::CloseRequest, false},
        Case{"ModalWindowHiddenAfterReportsSpreadOut", Modal::ModalWindow, Ending::Hide, false},
        Case{"ModalWindowDestroyedAfterOneBatch", Modal::ModalWindow, Ending::Delete, true},
        Case{"ModalWindowBroughtBackAfterReportsSpreadOut", Modal::ModalWindow, Ending::BroughtBack, false},
        Case{"ModalWindowOwnerBroughtBackAfterOneBatch", Modal::ModalWindow, Ending::OwnerBroughtBack, true},
        Case{"DialogClosedAfterOneBatch", Modal::WindowModalDialog, Ending::CloseRequest, true},
        Case{"DialogHiddenAfterReportsSpreadOut", Modal::WindowModalDialog, Ending::Hide, false},
        Case{"DialogDestroyedAfterReportsSpreadOut", Modal::WindowModalDialog, Ending::Delete, false},
        Case{"DialogBroughtBackAfterOneBatch", Modal::WindowModalDialog, Ending::BroughtBack, true},
        Case{"DialogOwnerBroughtBackAfterReportsSpreadOut", Modal::WindowModalDialog,
             Ending::OwnerBroughtBack, false}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// The operator minimizes the main window alone: the window manager takes its tool window with it,
// reported in either order, at once or apart. Another window of the program that ends brings
// neither back.
TEST_F(WindowsAwayTogetherReports, AWindowMinimizedAloneStaysMinimized) {
    for (const bool oneBatch : {true, false}) {
        for (const bool mainFirst : {true, false}) {
            SCOPED_TRACE(std::string(oneBatch ? "one batch" : "apart") +
                         (mainFirst ? ", main first" : ", tool first"));
            ASSERT_NO_FATAL_FAILURE(showStation());
            report({main.get(), tool}, mainFirst ? QList<int>{0, 1} : QList<int>{1, 0}, oneBatch);
            ASSERT_TRUE(passesQueue([this] { return away(main.get()) && away(tool); })) << state();
            other->close();
            EXPECT_TRUE(passesQueue([this] { return !other->isVisible(); }));
            EXPECT_TRUE(away(main.get()) && away(tool) && away(loner.get())) << state();
            TearDown();
        }
    }
}

// ---- the owner of a box or dialog shown without one ----

class ShownWithoutAnOwner : public WindowsAwayTogetherReports {};

// The window in front as the box opens is its owner, before the window system maps it: the main
// window's tool window over it here, a dialog over the main window once one is open; the box
// stays as modal as its caller made it.
TEST_F(ShownWithoutAnOwner, ABoxOrDialogGetsTheWindowInFront) {
    ASSERT_NO_FATAL_FAILURE(showStation());
    for (const Qt::WindowModality modality : {Qt::ApplicationModal, Qt::NonModal}) {
        SCOPED_TRACE(modality == Qt::ApplicationModal ? "application-modal" : "modeless");
        QDialog box;
        box.setWindowModality(modality);
        const QWindow* ownerAtShow = nullptr;
        // What the window system is told as it maps the window.
        struct AtShow final : QObject {
            AtShow(QDialog& watched, const QWindow*& seen) : box(watched), owner(seen) {
                box.installEventFilter(this);
            }
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Show)
                    owner = box.windowHandle()->transientParent();
                return false;
            }
            QDialog& box;
            const QWindow*& owner;
        } atShow(box, ownerAtShow);
        box.show();
        EXPECT_EQ(ownerAtShow, tool->windowHandle());
        EXPECT_EQ(box.windowModality(), modality);
        ASSERT_TRUE(passesQueue([&] { return QApplication::activeWindow() == &box; }));
        box.hide();
        ASSERT_TRUE(passesQueue([this] { return QApplication::activeWindow() == tool; }));
    }

    QDialog over(main.get());
    over.setWindowModality(Qt::WindowModal);
    over.show();
    ASSERT_TRUE(passesQueue([&] { return QApplication::activeWindow() == &over; }));
    QDialog box;
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    EXPECT_EQ(box.windowHandle()->transientParent(), over.windowHandle());
}

// A window given an owner, a window with a parent and a tool window of the program's own keep
// what they have.
TEST_F(ShownWithoutAnOwner, OnlyADialogWithNoneGetsOne) {
    ASSERT_NO_FATAL_FAILURE(showStation());
    QDialog given;
    given.winId();
    given.windowHandle()->setTransientParent(other->windowHandle());
    given.show();
    EXPECT_EQ(given.windowHandle()->transientParent(), other->windowHandle());
    given.hide();

    QDialog child(other.get());
    child.show();
    EXPECT_EQ(child.windowHandle()->transientParent(), other->windowHandle());
    child.hide();

    QWidget toolWindow(nullptr, Qt::Tool);
    toolWindow.show();
    EXPECT_EQ(toolWindow.windowHandle()->transientParent(), nullptr);
    QWidget window;
    window.show();
    EXPECT_EQ(window.windowHandle()->transientParent(), nullptr);
}

} // namespace
} // namespace away_together
