#include "app/controls/CNumbersOnly.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// Types each character as a key of its own, non-ASCII ones included.
void type(QWidget* field, const QString& text) {
    for (QChar c : text) {
        const int key = c.unicode() < 128 ? QChar(c).toUpper().unicode() : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &release);
    }
}

struct KeyCase {
    const char* name;
    bool comma;
    bool dot;
    QString start;
    QString typed;
    QString expected;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class CNumbersOnlyTyping : public ::testing::TestWithParam<KeyCase> {};

TEST_P(CNumbersOnlyTyping, TypedKeysAreFiltered) {
    const KeyCase& c = GetParam();
    CNumbersOnly field;
    field.SeparatorIsComma = c.comma;
    field.SeparatorIsDot = c.dot;
    field.setText(c.start);
    field.end(false);
    type(&field, c.typed);
    EXPECT_EQ(field.text(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CNumbersOnlyTyping,
    ::testing::Values(KeyCase{"DigitsOnly", false, false, "", "1a2.-3", "123"},
                      KeyCase{"BlankMinusAndSeparatorsRejected", false, false, "", "4 -,.5", "45"},
                      KeyCase{"DotWhenEnabled", false, true, "", "12.5", "12.5"},
                      KeyCase{"SecondDotRejected", false, true, "12.5", ".6", "12.56"},
                      KeyCase{"DotRejectedAfterComma", true, true, "12,5", ".", "12,5"},
                      KeyCase{"CommaWhenEnabledNotDot", true, false, "", "1.2,3", "12,3"},
                      KeyCase{"NonAsciiDigitsRejected", false, false, "", QString::fromUtf8("7\u0663"), "7"}),
    [](const ::testing::TestParamInfo<KeyCase>& p) { return std::string(p.param.name); });

TEST(CNumbersOnly, ControlKeysStillEdit) {
    CNumbersOnly field;
    field.setText("1234");
    field.end(false);
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), "123");
    field.home(false);
    QTest::keyClick(&field, Qt::Key_Delete);
    EXPECT_EQ(field.text(), "23");
    QTest::keyClick(&field, Qt::Key_Right);
    type(&field, "9");
    EXPECT_EQ(field.text(), "293");

    for (const QString& text : {QString("\t"), QString("\b"), QString(QChar(127)), QString()})
        EXPECT_TRUE(field.acceptsKey(text));
    EXPECT_FALSE(field.acceptsKey(" "));
}

TEST(CNumbersOnly, CheckIfTawiceSeesEitherSeparator) {
    CNumbersOnly field;
    EXPECT_FALSE(field.CheckIfTawice());
    field.setText("3,1");
    EXPECT_TRUE(field.CheckIfTawice());
    field.setText("3.1");
    EXPECT_TRUE(field.CheckIfTawice());
}

struct PasteCase {
    const char* name;
    bool dot;
    QString start;
    int cursor;
    QString pasted;
    QString expected;
};

void PrintTo(const PasteCase& c, std::ostream* os) {
    *os << c.name;
}

class CNumbersOnlyPaste : public ::testing::TestWithParam<PasteCase> {};

TEST_P(CNumbersOnlyPaste, PastedTextIsFilteredToo) {
    const PasteCase& c = GetParam();
    CNumbersOnly field;
    field.SeparatorIsDot = c.dot;
    field.setText(c.start);
    field.setCursorPosition(c.cursor);
    QGuiApplication::clipboard()->setText(c.pasted);
    QTest::keySequence(&field, QKeySequence::Paste);
    EXPECT_EQ(field.text(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CNumbersOnlyPaste,
                         ::testing::Values(PasteCase{"IntoEmpty", false, "", 0, "1a2.-3", "123"},
                                           PasteCase{"TrailingBlank", false, "", 0, "6784 ", "6784"},
                                           PasteCase{"Middle", false, "19", 1, "x0y", "109"},
                                           PasteCase{"OneSeparatorKept", true, "", 0, "1.2.3", "1.23"},
                                           PasteCase{"NoSecondSeparator", true, "4.5", 3, ".6", "4.56"},
                                           PasteCase{"NothingLeft", false, "12", 2, "abc", "12"}),
                         [](const ::testing::TestParamInfo<PasteCase>& p) {
                             return std::string(p.param.name);
                         });

TEST(CNumbersOnly, PasteThroughTheFieldsOwnSlotIsFilteredAndLeavesTheCursorAfterIt) {
    CNumbersOnly field;
    field.setText("12");
    field.setCursorPosition(1);
    QGuiApplication::clipboard()->setText("a3b");
    field.paste();
    EXPECT_EQ(field.text(), "132");
    EXPECT_EQ(field.cursorPosition(), 2);
}

TEST(CNumbersOnly, TextTheProgramAssignsIsKeptAndSurvivesLaterTyping) {
    CNumbersOnly field;
    field.setText("port 25");
    EXPECT_EQ(field.text(), "port 25");
    field.end(false);
    type(&field, "x7");
    EXPECT_EQ(field.text(), "port 257");
}

TEST(CNumbersOnly, ReturnStillReportsTheEntry) {
    CNumbersOnly field;
    int returned = 0;
    QObject::connect(&field, &QLineEdit::returnPressed, [&] { ++returned; });
    type(&field, "25");
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(returned, 1);
}
} // namespace
