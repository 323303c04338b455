// A window shown until it closes: its caller waits for the window's answer through a minimize,
// the window keeping what was typed into it; a close, or the program's own hide, ends the wait. To
// the window system it is a dialog, which a window manager keeps over its owner and minimizes
// with it.

#include "ui/dialogs/ModalLoop.h"

#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

namespace {

struct Ending {
    const char* name;
    std::function<void(QWidget&)> end;
};

class ShownUntilClosed : public ::testing::TestWithParam<Ending> {};

TEST_P(ShownUntilClosed, AMinimizeKeepsTheCallerWaitingAndTheWindowAsItWas) {
    QWidget window;
    auto* field = new QLineEdit(&window);
    bool returned = false;
    bool waitedWhileMinimized = false;
    QString kept;
    // Each step after the last was delivered; the window as context, so that nothing is left
    // to run once it is gone.
    QTimer::singleShot(0, &window, [&] {
        field->setText(QStringLiteral("ann@example.org"));
        window.showMinimized();
        QTimer::singleShot(0, &window, [&] {
            waitedWhileMinimized = !returned && window.isMinimized();
            window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
            QTimer::singleShot(0, &window, [&] {
                kept = field->text();
                GetParam().end(window);
            });
        });
    });
    showModalUntilClosed(window);
    returned = true;
    EXPECT_TRUE(waitedWhileMinimized) << "the minimize ended the wait";
    EXPECT_EQ(kept, QStringLiteral("ann@example.org"));
    EXPECT_FALSE(window.isVisible());
}

TEST(ShownUntilClosedWindow, IsADialogToTheWindowSystemWithItsTitleBarAsItWas) {
    QWidget window(nullptr,
                   Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Qt::WindowFlags shownAs;
    QTimer::singleShot(0, &window, [&] {
        shownAs = window.windowFlags();
        window.close();
    });
    showModalUntilClosed(window);
    EXPECT_EQ(shownAs & Qt::WindowType_Mask, Qt::Dialog);
    // Its title and close button, and no button it did not have.
    const Qt::WindowFlags bar = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint;
    EXPECT_EQ(shownAs & bar, Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    EXPECT_EQ(window.windowModality(), Qt::ApplicationModal);
}

INSTANTIATE_TEST_SUITE_P(Endings, ShownUntilClosed,
                         ::testing::Values(Ending{"Close",
                                                  [](QWidget& w) {
                                                      w.close();
                                                  }},
                                           Ending{"HiddenByTheProgram",
                                                  [](QWidget& w) {
                                                      w.hide();
                                                  }}),
                         [](const ::testing::TestParamInfo<Ending>& param) {
                             return std::string(param.param.name);
                         });
} // namespace
