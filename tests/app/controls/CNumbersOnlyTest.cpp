/*
 * Drives a line edit that filters what the user enters and checks which characters survive. User
 * input arrives as key events, pastes and drops sent to the widget, while program text comes
 * through setText, insert, the text property or a call by name and has to stay as given. Two
 * parameterised suites hold the filter cases as tables; the tests after them vary the route by
 * which text gets in. The pasting tests share the application's clipboard, so they fill it
 * themselves just before they paste.
 */
#include "app/controls/CNumbersOnly.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalBlocker>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {
// Types each character as a key of its own, non-ASCII ones included.
void type(QWidget* field, const QString& text) {
    // sendEvent delivers at once and straight to the widget, so the field needs neither focus nor
    // a visible window, and its text is up to date when the loop ends.
    for (QChar c : text) {
        // For ASCII letters and digits the Qt key code equals the upper-case character code, so
        // 'x' goes out as Qt::Key_X. Other characters have no such code and are carried by the
        // event's text alone.
        const int key = c.unicode() < 128 ? QChar(c).toUpper().unicode() : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &release);
    }
}

// One row of the typing table: comma and dot switch the separators on, start is in the field
// before the first key, and expected is the whole text afterwards.
struct KeyCase {
    const char* name;
    bool comma;
    bool dot;
    QString start;
    QString typed;
    QString expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyCase. Without it a failing case would be printed as raw bytes.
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
    // Moves the cursor to the end without selecting, so that typed keys append; a selection would
    // be replaced by the first accepted key.
    field.end(false);
    type(&field, c.typed);
    EXPECT_EQ(field.text(), c.expected);
}

// One separator of either kind is allowed in the whole text. Typing ".6" after "12.5" loses the
// dot and keeps the 6, giving "12.56", and with both separators enabled a dot is still refused
// after "12,5". U+0663 is a digit to Unicode but not an ASCII one, so it is dropped. The names end
// up in the test names, which GoogleTest limits to letters, digits and underscores.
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
    // The cursor stands before the 2 after Delete, so one step right puts the 9 between the two
    // digits: "23" becomes "293".
    QTest::keyClick(&field, Qt::Key_Right);
    type(&field, "9");
    EXPECT_EQ(field.text(), "293");

    // Editing keys bring a control character or no text at all. The filter has to let these
    // through, or Backspace and Delete would stop working, whereas a blank is printable and is
    // refused.
    for (const QString& text : {QString("\t"), QString("\b"), QString(QChar(127)), QString()})
        EXPECT_TRUE(field.acceptsKey(text));
    EXPECT_FALSE(field.acceptsKey(" "));
}

// One separator is enough for true, whether comma or dot, and the separator flags are not touched
// here. An empty field gives false.
TEST(CNumbersOnly, CheckIfTawiceSeesEitherSeparator) {
    CNumbersOnly field;
    EXPECT_FALSE(field.CheckIfTawice());
    field.setText("3,1");
    EXPECT_TRUE(field.CheckIfTawice());
    field.setText("3.1");
    EXPECT_TRUE(field.CheckIfTawice());
}

// One row of the paste table: cursor is the position in start at which the pasted text goes in.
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
    // Sends the platform's own paste shortcut to the field, so the paste takes the keyboard route
    // and not a direct call of the slot.
    QTest::keySequence(&field, QKeySequence::Paste);
    EXPECT_EQ(field.text(), c.expected);
}

// The filter looks at the pasted text together with what the field holds. "1.2.3" keeps its first
// dot and becomes "1.23", while ".6" pasted after "4.5" loses its dot because one is already
// there. "x0y" at position 1 of "19" shrinks to "0" and gives "109". If nothing is left, the field
// stays as it was.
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
    // The cursor advances by what was really inserted: one character of "a3b" is left, so it moves
    // from 1 to 2 and not to 4.
    EXPECT_EQ(field.cursorPosition(), 2);
}

TEST(CNumbersOnly, TextTheProgramAssignsIsKeptAndSurvivesLaterTyping) {
    CNumbersOnly field;
    field.setText("port 25");
    EXPECT_EQ(field.text(), "port 25");
    field.end(false);
    // Only the new character is judged, not the text already there: the x is dropped, the 7 is
    // appended, and the letters and the blank of "port 25" remain.
    type(&field, "x7");
    EXPECT_EQ(field.text(), "port 257");
}

// QLineEdit::setText and QLineEdit::insert are not virtual: the program's text must pass
// whichever class the caller holds the field as, and by every other way the program has.
TEST(CNumbersOnly, TextTheProgramPutsInIsKeptWhicheverWayItComes) {
    // Every row starts from a fresh, empty field and has to leave "port 25" in it, so a single
    // check after the call serves them all.
    const struct {
        const char* way;
        std::function<void(CNumbersOnly&)> put;
    } cases[] = {
        {"setText on the field",
         [](CNumbersOnly& f) {
             f.setText("port 25");
         }},
        {"setText through QLineEdit",
         [](CNumbersOnly& f) {
             static_cast<QLineEdit&>(f).setText("port 25");
         }},
        {"the text property",
         [](CNumbersOnly& f) {
             f.setProperty("text", QStringLiteral("port 25"));
         }},
        {"setText by its name",
         [](CNumbersOnly& f) {
             QMetaObject::invokeMethod(&f, "setText", Q_ARG(QString, QStringLiteral("port 25")));
         }},
        {"insert on the field",
         [](CNumbersOnly& f) {
             f.insert("port 25");
         }},
        {"insert through QLineEdit",
         [](CNumbersOnly& f) {
             static_cast<QLineEdit&>(f).insert("port 25");
         }},
        {"insert after typing",
         [](CNumbersOnly& f) {
             // Typing and program text are mixed: the user's "25" is filtered, then "port " is
             // inserted at the start, where the filter must not touch it.
             type(&f, "25");
             f.home(false);
             static_cast<QLineEdit&>(f).insert("port ");
         }},
        {"by a slot answering the user's typing",
         [](CNumbersOnly& f) {
             // textEdited reports the user's edits and not setText, so the slot does not call
             // itself again. The x of "2x5" is dropped, the text reaches "25" with the last key,
             // and the slot replaces it while that key is still being handled.
             QObject::connect(&f, &QLineEdit::textEdited, &f, [&f](const QString& typed) {
                 if (typed == u"25")
                     f.setText(QStringLiteral("port ") + typed);
             });
             type(&f, "2x5");
         }},
        {"with signals blocked",
         [](CNumbersOnly& f) {
             // With signals blocked, textChanged is not emitted, so telling program text from user
             // input cannot depend on receiving it.
             const QSignalBlocker blocker(f);
             static_cast<QLineEdit&>(f).setText("port 25");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        CNumbersOnly field;
        c.put(field);
        EXPECT_EQ(field.text(), "port 25");
        // The user's input after it is still filtered, and leaves the program's text alone.
        field.end(false);
        type(&field, "x7");
        EXPECT_EQ(field.text(), "port 257");
        // Only the 8 of "a8 " passes, which turns "port 257" into "port 2578".
        QGuiApplication::clipboard()->setText("a8 ");
        QTest::keySequence(&field, QKeySequence::Paste);
        EXPECT_EQ(field.text(), "port 2578");
    }
}

TEST(CNumbersOnly, UndoBringsBackTheProgramsTextUnfiltered) {
    CNumbersOnly field;
    static_cast<QLineEdit&>(field).setText("port 25");
    // Undo puts the deleted text back as a whole, with letters and a blank that the filter would
    // refuse from the keyboard. The first round undoes by shortcut, the second by calling the
    // slot.
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Delete);
    EXPECT_EQ(field.text(), "");
    QTest::keySequence(&field, QKeySequence::Undo);
    EXPECT_EQ(field.text(), "port 25");
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Backspace);
    field.undo();
    EXPECT_EQ(field.text(), "port 25");
}

// The other ways the user has of putting text in: the context menu, the Edit menu (which calls
// the focused field's paste slot by name) and dropping.
TEST(CNumbersOnly, PastingAndDroppingByTheUserAreFiltered) {
    const struct {
        const char* way;
        std::function<void(CNumbersOnly&)> put;
    } cases[] = {
        {"context menu",
         [](CNumbersOnly& f) {
             QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), f.mapToGlobal(QPoint(2, 2)));
             QApplication::sendEvent(&f, &event);
             QMenu* menu = nullptr;
             // The menu is a top-level widget of its own and the field hands out no pointer to it,
             // so it is looked up as the visible QMenu.
             for (QWidget* w : QApplication::topLevelWidgets()) {
                 if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
                     menu = m;
             }
             // ASSERT_NE leaves only this lambda; the loop below still compares the text and moves
             // on to the next row.
             ASSERT_NE(menu, nullptr);
             QAction* paste = nullptr;
             for (QAction* a : menu->actions()) {
                 // The caption may hold a mnemonic '&' and be followed by a shortcut, so the '&'
                 // is removed from a copy and only the beginning is compared.
                 if (a->text().remove('&').startsWith("Paste"))
                     paste = a;
             }
             ASSERT_NE(paste, nullptr);
             paste->trigger();
             menu->close();
         }},
        {"paste slot by name",
         [](CNumbersOnly& f) {
             // The name is looked up in the meta-object of the object's real class, so the cast to
             // QLineEdit does not decide which slot is found.
             QMetaObject::invokeMethod(static_cast<QLineEdit*>(&f), "paste");
         }},
        {"drop",
         [](CNumbersOnly& f) {
             QMimeData data;
             data.setText("a1b2 ");
             // Near the right edge, well past the "7", so that the dropped text lands at the end.
             const QPoint at(f.width() - 2, 2);
             // A drop is taken only after the drag has entered the field.
             QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(&f, &enter);
             QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(&f, &drop);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        CNumbersOnly field;
        // A fixed size keeps the event positions used by the rows inside the field, which is never
        // shown or laid out here.
        field.resize(200, 24);
        field.setText("7");
        field.end(false);
        QGuiApplication::clipboard()->setText("a1b2 ");
        c.put(field);
        EXPECT_EQ(field.text(), "712");
    }
}

TEST(CNumbersOnly, ReturnStillReportsTheEntry) {
    CNumbersOnly field;
    int returned = 0;
    QObject::connect(&field, &QLineEdit::returnPressed, [&] { ++returned; });
    type(&field, "25");
    // Return is no digit either, yet it has to reach QLineEdit, which emits returnPressed.
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(returned, 1);
}
} // namespace
