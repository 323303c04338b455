/*
 * Checks a pair of OK and Cancel buttons that also answers Return and Escape pressed elsewhere in
 * its window. The fixture builds a window with a text field, a notes field and the pair, and
 * counts the two signals. The typed tests run once in a QDialog and once in a plain QWidget, and
 * the keys have to mean the same in both.
 */
#include "app/controls/ccOKCancel.h"
#include "support/TimeRoom.h"

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {
// A window as the dialogs build it: a field and the button pair.
template <typename Window> class ccOKCancelTest : public ::testing::Test {
protected:
    Window window;
    // The children are made with the window as parent and are deleted by it, so the window has to
    // be declared before them.
    QLineEdit* field = new QLineEdit(&window);
    QPlainTextEdit* notes = new QPlainTextEdit(&window);
    ccOKCancel* buttons = new ccOKCancel(&window);
    int ok = 0;
    int cancel = 0;

    ccOKCancelTest() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(notes);
        layout->addWidget(buttons);
        QObject::connect(buttons, &ccOKCancel::OKClicked, [this] { ++ok; });
        QObject::connect(buttons, &ccOKCancel::CancelClicked, [this] { ++cancel; });
        window.show();
        // EXPECT_TRUE, because ASSERT_TRUE contains a return with a value of type void, which a
        // constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, TimeRoom::ms(5000)));
    }
};

using Windows = ::testing::Types<QDialog, QWidget>;
// QDialog has its own handling of Return and Escape and QWidget has none, so the pair must neither
// depend on it nor be overtaken by it.
TYPED_TEST_SUITE(ccOKCancelTest, Windows);

TYPED_TEST(ccOKCancelTest, ReturnMeansOkAndEscapeMeansCancelFromAnywhereInTheWindow) {
    QTest::keyClick(this->field, Qt::Key_Return);
    EXPECT_EQ(this->ok, 1);
    QTest::keyClick(this->field, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(this->ok, 2);
    // Return means OK even when it is pressed on the Cancel button.
    QTest::keyClick(this->buttons->pbRight(), Qt::Key_Return);
    EXPECT_EQ(this->ok, 3);
    QTest::keyClick(this->field, Qt::Key_Escape);
    EXPECT_EQ(this->cancel, 1);
    EXPECT_EQ(this->ok, 3);
    // The window's own key handling (a dialog's reject) never ran.
    EXPECT_TRUE(this->window.isVisible());
}

TYPED_TEST(ccOKCancelTest, AControlThatUsesReturnKeepsIt) {
    // A multi-line editor uses Return for a new line, so the key is spent there and raises no OK.
    QTest::keyClick(this->notes, Qt::Key_Return);
    EXPECT_EQ(this->ok, 0);
    EXPECT_EQ(this->notes->toPlainText(), "\n");
}

TYPED_TEST(ccOKCancelTest, ClicksRaiseTheirEvents) {
    this->buttons->pbLeft()->click();
    this->buttons->pbRight()->click();
    EXPECT_EQ(this->ok, 1);
    EXPECT_EQ(this->cancel, 1);
}

TYPED_TEST(ccOKCancelTest, DisabledPairLeavesTheKeysToTheWindow) {
    this->buttons->setEnabled(false);
    QTest::keyClick(this->field, Qt::Key_Return);
    EXPECT_EQ(this->ok, 0);
}

TEST(ccOKCancel, OkLeftCancelRightWithTheirCaptionsAndPlaces) {
    ccOKCancel buttons;
    // The width is two buttons of 80 with a gap of 12: the right one starts at 92 and ends at 172.
    EXPECT_EQ(buttons.sizeHint(), QSize(172, 27));
    EXPECT_EQ(buttons.pbLeft()->text(), "OK");
    EXPECT_EQ(buttons.pbRight()->text(), "Cancel");
    EXPECT_EQ(buttons.pbLeft()->geometry(), QRect(0, 4, 80, 20));
    EXPECT_EQ(buttons.pbRight()->geometry(), QRect(92, 4, 80, 20));
    EXPECT_TRUE(buttons.pbLeft()->isDefault());
    EXPECT_FALSE(buttons.pbRight()->isDefault());
    EXPECT_EQ(buttons.focusPolicy(), Qt::NoFocus);
    // Another size leaves the buttons where they are.
    buttons.resize(300, 60);
    EXPECT_EQ(buttons.pbRight()->geometry(), QRect(92, 4, 80, 20));
}
} // namespace
