/*
 * Exercises the helpers that fill a PopupMenuPXR with tagged rows, read the selected tag and
 * select a row by tag or by text, then the menu's Open signal and two presets for a QTimeEdit. The
 * table-driven cases set the current index before each call, so no case depends on the row its
 * predecessor left selected. Calls without a match must leave that index as it was, and a null
 * control must raise NilObjectException.
 */
#include "app/controls/modGlobals_popup.h"
#include "app/controls/PopupMenuPXR.h"
#include "core/RuntimeException.h"

#include <QTimeEdit>

#include <gtest/gtest.h>

namespace {
// Rows 0 to 3 carry the tags 1, 2, 3 and 3. The repeated tag shows which of two equal rows wins,
// and "Demo", being the start of "Demo again", shows that text is compared whole.
class PopupTags : public ::testing::Test {
protected:
    PopupMenuPXR menu;

    PopupTags() {
        modGlobals::AddRowAndTag(&menu, "Serial", 1);
        modGlobals::AddRowAndTag(&menu, "TCP/IP", 2);
        modGlobals::AddRowAndTag(&menu, "Demo", 3);
        modGlobals::AddRowAndTag(&menu, "Demo again", 3);
        menu.setCurrentIndex(-1);
    }
};

TEST_F(PopupTags, GetTagGivesTheSelectedRowsTagOrNothing) {
    EXPECT_FALSE(modGlobals::GetTag(&menu).isValid());
    menu.setCurrentIndex(1);
    EXPECT_EQ(modGlobals::GetTag(&menu), QVariant(2));
    // QVariant equality converts between numeric types, so the check above would also pass for a
    // 64-bit 2; the type id pins the tag to int.
    EXPECT_EQ(modGlobals::GetTag(&menu).typeId(), QMetaType::Int);
}

TEST_F(PopupTags, SetFromRowTagSelectsTheFirstEqualTagAndKeepsTheSelectionOtherwise) {
    struct Case {
        const char* name;
        int before;
        QVariant value;
        int after;
    };
    // The values are tags while before and after are row indexes: tag 3 sits on rows 2 and 3, so
    // "firstOfTwoEqual" must go from row 0 to row 2.
    const Case cases[] = {
        {"exact", -1, 2, 1},
        {"firstOfTwoEqual", 0, 3, 2},
        {"otherNumericType", -1, QVariant(qlonglong(2)), 1},
        {"doubleOfSameValue", -1, QVariant(1.0), 0},
        {"noMatchKeepsNone", -1, 9, -1},
        {"noMatchKeepsRow", 1, 9, 1},
        {"textNeverEqualsNumber", 0, QVariant(QStringLiteral("2")), 0},
    };
    for (const Case& c : cases) {
        menu.setCurrentIndex(c.before);
        modGlobals::SetFromRowTag(&menu, c.value);
        EXPECT_EQ(menu.currentIndex(), c.after) << c.name;
    }
}

TEST_F(PopupTags, SetFromTextAndSetTextIgnoreCaseAndKeepTheSelectionWithoutMatch) {
    struct Case {
        QString text;
        int before;
        int after;
    };
    const Case cases[] = {
        {"tcp/ip", -1, 1}, {"DEMO", 0, 2}, {"Demo again", 0, 3}, {"Dem", 1, 1}, {"", -1, -1}};
    for (const Case& c : cases) {
        menu.setCurrentIndex(c.before);
        modGlobals::SetFromText(&menu, c.text);
        EXPECT_EQ(menu.currentIndex(), c.after) << c.text.toStdString();
        menu.setCurrentIndex(c.before);
        modGlobals::SetText(&menu, c.text);
        EXPECT_EQ(menu.currentIndex(), c.after) << c.text.toStdString();
    }
}

TEST(PopupTagsFilling, AddingRowsSelectsNoneAndSignalsNoChange) {
    PopupMenuPXR menu;
    int changes = 0;
    // Connected before the first row goes in, because a QComboBox by itself selects the first row
    // inserted into an empty box, and that change would be counted here.
    QObject::connect(&menu, &QComboBox::currentIndexChanged, [&] { ++changes; });
    modGlobals::AddRowAndTag(&menu, "Miles", 1);
    modGlobals::AddRowAndTag(&menu, "Kilometers", 2);
    EXPECT_EQ(menu.currentIndex(), -1);
    EXPECT_EQ(changes, 0);
    // A stored value that no row carries leaves the menu without a choice.
    modGlobals::SetFromRowTag(&menu, 7);
    EXPECT_FALSE(modGlobals::GetTag(&menu).isValid());

    // Rows added to a menu with a choice leave that choice alone.
    modGlobals::SetFromRowTag(&menu, 2);
    // The one change is the step from -1 to row 1; the unmatched 7 raised no signal.
    EXPECT_EQ(changes, 1);
    modGlobals::AddRowAndTag(&menu, "Nautical miles", 3);
    EXPECT_EQ(menu.currentIndex(), 1);
    EXPECT_EQ(menu.itemText(2), "Nautical miles");
    EXPECT_EQ(menu.itemData(2), QVariant(3));
}

TEST(PopupMenuPXR, RaisesOpenOnceWhenItOpens) {
    PopupMenuPXR menu;
    int opened = 0;
    QObject::connect(&menu, &PopupMenuPXR::Open, [&] {
        ++opened;
        // The handler adds a row, so a second raise on the later show would be visible as a second
        // row as well as in the counter.
        modGlobals::AddRowAndTag(&menu, "Row", opened);
    });
    EXPECT_EQ(opened, 0);
    menu.show();
    menu.hide();
    menu.show();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(menu.count(), 1);
}

TEST(TimeControl, MidnightPresetsGiveTheFirstAndLastSecondOfTheDay) {
    QTimeEdit control;
    control.setTime(QTime(13, 14, 15));
    modGlobals::SetToMidnight(&control);
    EXPECT_EQ(control.time(), QTime(0, 0, 0));
    modGlobals::SetToMidnight24(&control);
    EXPECT_EQ(control.time(), QTime(23, 59, 59));
}

TEST(PopupTagsNil, AMissingControlThrowsNilObject) {
    EXPECT_THROW(modGlobals::GetTag(nullptr), NilObjectException);
    EXPECT_THROW(modGlobals::SetToMidnight(nullptr), NilObjectException);
}
} // namespace
