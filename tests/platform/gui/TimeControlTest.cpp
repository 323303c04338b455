/*
 * Drives a TimeControl through its format function, its value and its keyboard input. The first
 * tests need no window: they compare strings, then the text and value of a control built under the
 * US locale. The typing tests build a window with a control and a second field for each case, give
 * the second field the focus, come into the control in the way the case names, type, and read back
 * the hours and minutes. Keyboard focus is needed for that, so the window must become active
 * before anything is typed.
 */
#include "platform/gui/TimeControl.h"
#include "support/TimeRoom.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct FormatCase {
    const char* shortFormat;
    const char* shown;
};

class TimeControlFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(TimeControlFormat, SecondsAreTakenOutWithTheirSeparator) {
    EXPECT_EQ(TimeControl::formatWithoutSeconds(QString::fromLatin1(GetParam().shortFormat)),
              QString::fromLatin1(GetParam().shown));
}

// "h:mm:ss AP" loses ":ss" but keeps the space and the AP after it. A format of seconds alone has
// nothing left once they go, and "HH:mm" is expected in its place.
INSTANTIATE_TEST_SUITE_P(Locales, TimeControlFormat,
                         testing::Values(FormatCase{"HH:mm", "HH:mm"}, FormatCase{"h:mm AP", "h:mm AP"},
                                         FormatCase{"HH:mm:ss", "HH:mm"}, FormatCase{"h:mm:ss AP", "h:mm AP"},
                                         FormatCase{"HH.mm.ss", "HH.mm"}, FormatCase{"ss", "HH:mm"}));

TEST(TimeControl, KeepsTheTimeItWasGivenAndShowsNoSeconds) {
    // Set before the control is built, because the expected text "11:59 PM" is the US form.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const TimeControl end(23, 59, 59);
    EXPECT_EQ(end.Hours(), 23);
    EXPECT_EQ(end.Minutes(), 59);
    // The seconds are hidden from the text, not from the value: 23:59:59 must not become 23:59:00.
    EXPECT_EQ(end.time(), QTime(23, 59, 59));
    EXPECT_FALSE(end.displayFormat().contains(QLatin1Char('s')));
    EXPECT_EQ(end.text(), QStringLiteral("11:59 PM"));
    // The default locale belongs to the whole process, so tests that run later would otherwise
    // inherit the US one.
    QLocale::setDefault(QLocale::c());
}

} // namespace

namespace {

// How the user gets into the field before typing.
enum class Entry {
    Focus,
    SelectAll,
    ClickAtStart,
    ClickOnHours,
    ClickOnMinutes,
    ClickPastTheText,
    DoubleClick
};

// A case that leaves out the last two fields types 17:30. A case that gives its own text must give
// the matching time with it, as "5:30 pm" goes with QTime(17, 30).
struct TypingCase {
    const char* name;
    const char* format;
    Entry entry;
    QTime shown;
    const char* typed = "17:30";
    QTime typedTime = QTime(17, 30);
};

// GoogleTest finds this by its name and argument type, and prints the case name instead of the
// bytes of the struct.
void PrintTo(const TypingCase& c, std::ostream* out) {
    *out << c.name;
}

class TimeControlTyping : public testing::TestWithParam<TypingCase> {
protected:
    // Clicks are sent to the line edit inside the control, since positions are measured in its
    // text; keys go to the control itself.
    void enter(TimeControl& control, Entry entry) {
        QLineEdit* edit = control.findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        const int middle = edit->height() / 2;
        switch (entry) {
        case Entry::Focus:
            control.setFocus(Qt::OtherFocusReason);
            break;
        case Entry::SelectAll:
            control.setFocus(Qt::OtherFocusReason);
            QTest::keyClick(&control, Qt::Key_A, Qt::ControlModifier);
            break;
        case Entry::ClickAtStart:
            QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(2, middle));
            break;
        case Entry::ClickOnHours:
            // One digit's width and two pixels more stays within the hours only when they have two
            // digits, so the cases that use it have the format HH:mm.
            QTest::mouseClick(edit, Qt::LeftButton, {},
                              QPoint(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) + 2, middle));
            break;
        case Entry::ClickOnMinutes:
            // Just short of the text's full width is its last part, which is the minutes only in a
            // format that ends in mm.
            QTest::mouseClick(edit, Qt::LeftButton, {},
                              QPoint(edit->fontMetrics().horizontalAdvance(edit->text()) - 1, middle));
            break;
        case Entry::ClickPastTheText:
            QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 3, middle));
            break;
        case Entry::DoubleClick:
            QTest::mouseDClick(edit, Qt::LeftButton, {}, QPoint(2, middle));
            break;
        }
        // Handles what entering the field left in the event queue before the first key arrives.
        QApplication::processEvents();
    }
};

// What is typed is the time, however the user came into the field and whatever it showed.
TEST_P(TimeControlTyping, TypingATimeGivesThatTime) {
    const TypingCase& c = GetParam();
    QWidget window;
    auto* control = new TimeControl(c.shown.hour(), c.shown.minute(), c.shown.second(), &window);
    control->setDisplayFormat(QString::fromLatin1(c.format));
    control->setGeometry(10, 10, 100, 23);
    auto* other = new QLineEdit(&window);
    other->setGeometry(10, 40, 100, 23);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, TimeRoom::ms(5000)));
    // With the focus elsewhere first, coming into the control is a real change of focus. Setting
    // the focus on a control that already has it would do nothing.
    other->setFocus();

    enter(*control, c.entry);
    QTest::keyClicks(control, QString::fromLatin1(c.typed));
    EXPECT_EQ(control->Hours(), c.typedTime.hour()) << control->text().toStdString();
    EXPECT_EQ(control->Minutes(), c.typedTime.minute()) << control->text().toStdString();
    // Typing goes on from where it stopped: a second field of minutes is typed over as usual.
    if (!QString::fromLatin1(c.format).endsWith(QLatin1String("mm")))
        return; // the cursor stopped in the part after the minutes
    // After 17:30 the result must be 17:45: the new digits replace the minutes and leave the hours
    // alone.
    QTest::keyClick(control, Qt::Key_Left);
    QTest::keyClicks(control, QStringLiteral("45"));
    EXPECT_EQ(control->Hours(), c.typedTime.hour()) << control->text().toStdString();
    EXPECT_EQ(control->Minutes(), 45) << control->text().toStdString();
}

// The last argument makes the case name part of the test name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Entries, TimeControlTyping,
    testing::Values(
        TypingCase{"focus", "H:mm", Entry::Focus, QTime(0, 0)},
        TypingCase{"select_all_at_midnight", "H:mm", Entry::SelectAll, QTime(0, 0)},
        TypingCase{"select_all_at_day_end", "H:mm", Entry::SelectAll, QTime(23, 59, 59)},
        TypingCase{"select_all_two_digit_hours", "HH:mm", Entry::SelectAll, QTime(9, 0)},
        TypingCase{"click_at_start", "H:mm", Entry::ClickAtStart, QTime(0, 0)},
        TypingCase{"click_at_start_at_day_end", "HH:mm", Entry::ClickAtStart, QTime(23, 59, 59)},
        TypingCase{"click_on_hours", "HH:mm", Entry::ClickOnHours, QTime(9, 0)},
        TypingCase{"double_click", "H:mm", Entry::DoubleClick, QTime(9, 0)},
        TypingCase{"click_on_minutes", "H:mm", Entry::ClickOnMinutes, QTime(0, 0)},
        TypingCase{"click_on_minutes_two_digit_hours", "HH:mm", Entry::ClickOnMinutes, QTime(9, 0)},
        TypingCase{"click_past_the_text", "H:mm", Entry::ClickPastTheText, QTime(23, 59, 59)},
        TypingCase{"click_past_the_text_twelve_hours", "h:mm AP", Entry::ClickPastTheText, QTime(23, 59, 59),
                   "5:30 pm", QTime(17, 30)},
        TypingCase{"one_digit_hour_over_day_end", "H:mm", Entry::SelectAll, QTime(23, 59, 59), "8:00",
                   QTime(8, 0)},
        TypingCase{"one_digit_hour_after_click_on_minutes", "H:mm", Entry::ClickOnMinutes, QTime(23, 59, 59),
                   "8:00", QTime(8, 0)},
        TypingCase{"one_digit_hour_after_click_on_hours", "HH:mm", Entry::ClickOnHours, QTime(23, 59, 59),
                   "8:00", QTime(8, 0)},
        TypingCase{"one_digit_hour_on_focus", "H:mm", Entry::Focus, QTime(23, 59, 59), "8:05", QTime(8, 5)}),
    [](const testing::TestParamInfo<TypingCase>& param) { return std::string(param.param.name); });

} // namespace
