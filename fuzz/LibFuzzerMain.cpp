// The libFuzzer entry of one fuzz program; FULGARA_FUZZ_TARGET names its function in
// FuzzTargets.
#include "FuzzTargets.h"

#include <QGuiApplication>

#include <memory>

namespace {
void dropMessage(QtMsgType, const QMessageLogContext&, const QString&) {
    // Every rejected input logs why; at thousands of inputs a second that would bury the
    // one report that matters.
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The document programs draw what they load, and drawing text needs the fonts of a
    // GUI application; no screen is needed for it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Kept to the process's end, never destroyed: torn down among the exit's static
    // destructors it would leave the font engines of the drawing unreachable, and the
    // leak check would report them.
    static QGuiApplication* const app = new QGuiApplication(*argc, *argv);
    Q_UNUSED(app);
    qInstallMessageHandler(dropMessage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzTargets::FULGARA_FUZZ_TARGET(data, size);
    return 0;
}
