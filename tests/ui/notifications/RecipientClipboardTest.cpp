/*
 * Checks how one recipient's choices are carried to another through the clipboard, from the
 * context menu down to the profile object. Each test starts with an empty clipboard and an open
 * window over two stored rows, the source at row 0 and the target at row 1. The actions work on
 * the selected row, while the menu is built for a position in the list. Unusable clipboard data
 * must leave the target as it was.
 */
#include "NotificationWindowFixture.h"

#include "app/controls/AlternatingList.h"
#include "datafile/clsT_UserProfile.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMimeData>
#include <QTimeEdit>

namespace {

class RecipientClipboardTest : public NotificationWindowFixture {
protected:
    void SetUp() override {
        NotificationWindowFixture::SetUp();
        // The clipboard outlives a test, so a profile left by an earlier one would enable the
        // Apply entry.
        QApplication::clipboard()->clear();
        store("source@x.com", [](auto& p) {
            p.bAlarmExit = false;
            p.iAlarmStatusFrequency = 10;
            p.bFriday = false;
            p.iSundayBegin = 8;
            p.iSundayBeginMinutes = 30;
            p.iSundayEnd = 17;
            p.iSundayEndMinutes = 45;
        });
        store("target@x.com", [](auto& p) {
            p.bUseShortVersion = true;
            p.bUseHTML = true;
            p.bTestEmail = true;
        });
        open();
    }
    void putOnClipboard(const QByteArray& data) {
        auto* mime = new QMimeData;
        mime->setData("QfProfile", data);
        // The clipboard takes ownership of the mime object, so it is not deleted here.
        QApplication::clipboard()->setMimeData(mime);
    }
    QStringList menuEntries(int row, bool* shown = nullptr) {
        QMenu menu;
        // The menu is asked for by position, so the centre of the row's first cell plays the
        // mouse.
        const QRect cell = window->lstEmail->visualItemRect(window->lstEmail->item(row, 0));
        const bool built = window->lstEmail_ConstructContextualMenu(menu, cell.center());
        if (shown)
            *shown = built;
        QStringList out;
        for (QAction* a : menu.actions())
            out << a->text() + (a->isEnabled() ? "" : " (off)");
        return out;
    }
};

TEST_F(RecipientClipboardTest, CopyThenApplyGivesTheTargetTheHoursAndKeepsItsOwnValues) {
    winNotifications1& w = *window;
    EXPECT_EQ(menuEntries(0), (QStringList{"Copy User Profile", "Apply User Profile (off)"}));
    select(0);
    w.lstEmail_ContextualMenuAction("Copy User Profile");
    const QJsonObject copied =
        QJsonDocument::fromJson(QApplication::clipboard()->mimeData()->data("QfProfile")).object();
    // Eight enter and exit flags, the frequency, seven day flags and fourteen hours make 30; the
    // target keeps its own address, format flags, test flag and minutes.
    EXPECT_EQ(copied.size(), 30);
    EXPECT_EQ(menuEntries(1), (QStringList{"Copy User Profile", "Apply User Profile"}));

    select(1);
    const UserProfilePtr target = w.selectedUserProfile();
    w.lstEmail_ContextualMenuAction("apply user profile"); // entries compare without regard to case
    EXPECT_EQ(target->sEmail, "target@x.com");
    EXPECT_TRUE(target->bUseShortVersion);
    EXPECT_TRUE(target->bUseHTML);
    EXPECT_TRUE(target->bTestEmail);
    EXPECT_FALSE(target->bAlarmExit);
    EXPECT_FALSE(target->bFriday);
    EXPECT_EQ(target->iAlarmStatusFrequency, 10);
    // The hours come from the copy, the minutes stay the target's.
    EXPECT_EQ(w.tcSundayStart->time(), QTime(8, 0));
    // Hour 17 is the source's and minute 59 the target's default; the source's 17:45 does not come
    // across whole.
    EXPECT_EQ(w.tcSundayEnd->time(), QTime(17, 59));
    EXPECT_EQ(target->iSundayBeginMinutes, 0);
    EXPECT_EQ(target->iSundayEndMinutes, 59);
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

TEST_F(RecipientClipboardTest, NoMenuBelowTheRowsAndNothingWithoutASelection) {
    bool shown = true;
    QMenu menu;
    // With two rows in the list, y = 300 lies under the last one.
    EXPECT_FALSE(window->lstEmail_ConstructContextualMenu(menu, QPoint(5, 300)));
    menuEntries(0, &shown);
    EXPECT_TRUE(shown);
    window->lstEmail->clearSelection();
    window->lstEmail_ContextualMenuAction("Copy User Profile");
    const QMimeData* data = QApplication::clipboard()->mimeData();
    EXPECT_TRUE(!data || !data->hasFormat("QfProfile"));
}

struct BadClipboard {
    const char* name;
    QByteArray data;
};

class BadClipboardTest : public RecipientClipboardTest, public ::testing::WithParamInterface<BadClipboard> {};

TEST_P(BadClipboardTest, IsRefusedWholeWithAMessage) {
    select(1);
    const UserProfilePtr target = window->selectedUserProfile();
    // The copy text serves as a snapshot: a member taken over before the bad one was found would
    // show up as a difference.
    const QString before = target->CopyProfile();
    putOnClipboard(GetParam().data);
    window->lstEmail_ContextualMenuAction("Apply User Profile");
    EXPECT_EQ(boxes(), QStringList{"Paste Error / The clipboard does not hold a valid user profile."});
    EXPECT_EQ(target->CopyProfile(), before);
}

// Starts from the copy of a default profile so that one member alone is wrong; with `remove` set
// the value is ignored.
QByteArray profileWith(const char* member, const QJsonValue& value, bool remove = false) {
    QJsonObject json = QJsonDocument::fromJson(gDataFile::clsT_UserProfile().CopyProfile().toUtf8()).object();
    if (remove)
        json.remove(member);
    else
        json.insert(member, value);
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

// "[1,2]" is well-formed JSON but not an object. Of the hour cases, 24 is one past the last hour,
// 23, and 7.5 is not a whole hour. The names become part of the test names, so they hold letters
// and digits only.
INSTANTIATE_TEST_SUITE_P(
    Data, BadClipboardTest,
    ::testing::Values(BadClipboard{"OpenBrace", "{"}, BadClipboard{"NotJson", "hello"},
                      BadClipboard{"Array", "[1,2]"},
                      BadClipboard{"LacksSaturdayEnd", profileWith("iSaturdayEnd", {}, true)},
                      BadClipboard{"HourOf24", profileWith("iMondayBegin", 24)},
                      BadClipboard{"NegativeFrequency", profileWith("iAlarmStatusFrequency", -5)},
                      BadClipboard{"HalfAnHour", profileWith("iMondayEnd", 7.5)},
                      BadClipboard{"FlagAsText", profileWith("bSunday", "true")}),
    [](const ::testing::TestParamInfo<BadClipboard>& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
