#include "app/shell/FulgaraApplication.h"

#include "core/UnhandledExceptions.h"
#include "platform/gui/PlatformWindow.h"
#include "platform/gui/WindowSystemFocus.h"
#include "platform/paint/PaintThreads.h"

#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <exception>

FulgaraApplication::FulgaraApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Before anything is drawn, while threads can still be started.
    PaintThreads::keepStarted();
    PlatformWindow::activateWindowsAsTheyOpen();
    PlatformWindow::handOnKeyboardAsWindowsClose();
    PlatformWindow::keepModalWindowsInFront();
    PlatformWindow::followWindowSystemFocus();
}

bool FulgaraApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        UnhandledExceptions::handleCurrent();
        return true;
    }
}

namespace {
[[noreturn]] void onTerminate() {
    // Only the main thread may show the report; elsewhere the runtime's own message is all.
    const QCoreApplication* app = QCoreApplication::instance();
    if (std::current_exception() && app && QThread::currentThread() == app->thread())
        UnhandledExceptions::handleCurrent();
    else
        std::fputs("Fulgara Simulator: terminated\n", stderr);
    std::abort();
}
} // namespace

void FulgaraApplication::installTerminateHandler() {
    std::set_terminate(onTerminate);
}
