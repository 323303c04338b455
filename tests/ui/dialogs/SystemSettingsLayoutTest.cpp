/*
 * Checks what the settings dialog looks like right after opening: popup rows with their tags,
 * window flags and size, label texts, control positions and painted colours. Most tests only open
 * a dialog through the fixture and read its public controls. Popup contents go through
 * expectRows(), which compares a whole popup with a written-out list, so a row added, dropped or
 * moved fails. The last test goes through the installed opener instead, to see what remains after
 * a failed opening.
 */
#include "SystemSettingsFixture.h"

#include "app/controls/PopupMenuPXR.h"
#include "core/RuntimeException.h"
#include "core/modGlobals_time.h"
#include "ui/main/MonitorWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// One popup row. An invalid tag means that the row carries none, which differs from a tag of 0.
struct Row {
    QString text;
    QVariant tag;
};

QList<Row> rowsOf(const QComboBox* popup) {
    QList<Row> rows;
    for (int i = 0; i < popup->count(); ++i)
        rows.append({popup->itemText(i), popup->itemData(i)});
    return rows;
}

// Tags compare with their kind: an integer row must not hold a Boolean, nor the reverse.
void expectRows(const QComboBox* popup, const QList<Row>& expected, const char* name) {
    const QList<Row> actual = rowsOf(popup);
    // ASSERT leaves this function on a size mismatch, so the loop below cannot index past the
    // shorter list. The calling test goes on.
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].text, expected[i].text) << name << " row " << i;
        // Checked apart from the value, so that a missing tag is reported as such and untagged
        // rows skip the comparisons below.
        EXPECT_EQ(actual[i].tag.isValid(), expected[i].tag.isValid()) << name << " row " << i;
        if (expected[i].tag.isValid()) {
            // QVariant equality converts between numbers and Booleans: 1 would equal true. Only
            // this check tells an On/Off row tagged true from one tagged 1.
            EXPECT_EQ(actual[i].tag.typeId() == QMetaType::Bool, expected[i].tag.typeId() == QMetaType::Bool)
                << name << " row " << i;
            EXPECT_EQ(actual[i].tag, expected[i].tag) << name << " row " << i;
        }
    }
}

// Builds expected rows for popups whose text or position alone carries the value, such as the
// minutes of the mode change timer.
QList<Row> untagged(const QStringList& texts) {
    QList<Row> rows;
    for (const QString& text : texts)
        rows.append({text, QVariant()});
    return rows;
}

using LayoutTest = SystemSettingsFixture;

TEST_F(LayoutTest, EveryPopupHoldsExactlyItsRowsAndTagsOnEveryOpening) {
    // The tags run against the row order: "Repeated" is index 0 but tag 2. Code that takes the
    // index for the value would swap "Repeated" and "Off".
    const QList<Row> sounds = {{"Repeated", 2}, {"Once", 1}, {"Off", 0}};
    // A second dialog must not find rows left over from the first.
    for (int opening = 0; opening < 2; ++opening) {
        // The first dialog stays open during the second pass, since the fixture closes them only
        // at the end.
        winSystemSettings& d = Open();
        expectRows(d.pmDistanceUnit, {{"U.S. Miles", 0}, {"Kilometers", 1}}, "pmDistanceUnit");
        expectRows(d.cbDataRepeat,
                   {{"Off", 0}, {"Data Repeat", 1}, {"Mode Change", 2}, {"Data Repeat And Mode Change", 3}},
                   "cbDataRepeat");
        expectRows(d.cbModeChangeTimer,
                   untagged({"2", "5", "10", "15", "20", "25", "30", "35", "40", "45", "60", "90", "120"}),
                   "cbModeChangeTimer");
        expectRows(d.cbAlarmModeThreshold, untagged({"1", "2", "3", "4", "5", "6", "7", "8"}),
                   "cbAlarmModeThreshold");
        expectRows(
            d.cbAlarmRangeSetting,
            untagged({"Alarm Range Only", "Alarm and Warning Ranges", "Alarm, Warning and Caution Ranges"}),
            "cbAlarmRangeSetting");
        // Unlike the mode sounds, this popup has no "Off" row, so a value of 0 has nothing to
        // select.
        expectRows(d.cbSystemFailureAlert, {{"Repeated", 2}, {"Once", 1}}, "cbSystemFailureAlert");
        // The popups are cast to their common base because the loop needs a braced list of one
        // type.
        for (QComboBox* popup :
             {static_cast<QComboBox*>(d.cbAlarmModeActive), static_cast<QComboBox*>(d.cbAlarmModeCleared),
              static_cast<QComboBox*>(d.cbWarningModeActive), static_cast<QComboBox*>(d.cbWarningModeCleared),
              static_cast<QComboBox*>(d.cbCautionModeActive),
              static_cast<QComboBox*>(d.cbCautionModeCleared)})
            expectRows(popup, sounds, "mode sound popup");
        // These tags are Booleans, not 1 and 0; expectRows() tells them apart.
        expectRows(d.cbLightningAlert, {{"On", true}, {"Off", false}}, "cbLightningAlert");
        expectRows(d.chkAutoSize, {{"Max", 0}, {"Standard", 1}, {"None", 2}}, "chkAutoSize");
        expectRows(d.cbDataMode, {{"Demo", 1}, {"Simulation", 2}, {"TCP/IP Tunnel", 3}}, "cbDataMode");
    }
}

TEST_F(LayoutTest, WindowTitleSizeAndTitleBar) {
    winSystemSettings& d = Open();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Fulgara Simulator System Settings"));
    EXPECT_EQ(d.size(), QSize(850, 350));
    // Minimum and maximum both equal the size, which is what keeps the user from resizing the
    // window.
    EXPECT_EQ(d.minimumSize(), QSize(850, 350));
    EXPECT_EQ(d.maximumSize(), QSize(850, 350));
    // Open() only constructs the dialog, so being visible here means that construction shows it.
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(d.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(d.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // Window types share bits, so the type part is cut out and compared whole. testFlag(Qt::Tool)
    // would also accept a splash screen, whose bits include those of a tool window.
    EXPECT_TRUE((d.windowFlags() & Qt::WindowType_Mask) == Qt::Tool);
}

TEST_F(LayoutTest, LabelsShowTheirEnglishTexts) {
    winSystemSettings& d = Open();
    const QList<std::pair<QLabel*, QString>> labels = {{d.StaticText1, "General Settings"},
                                                       {d.StaticText2, "Location Name:"},
                                                       {d.StaticText20, "Unit of Distance:"},
                                                       {d.StaticText21, "Serial Port Data Repeat:"},
                                                       {d.StaticText5, "System Mode Settings"},
                                                       {d.StaticText6, "Mode Change Timer:"},
                                                       {d.StaticText7, "Minutes"},
                                                       {d.StaticText8, "Alarm Count Threshold:"},
                                                       {d.StaticText9, "Alarm Range Setting:"},
                                                       {d.StaticText10, "Alert Settings"},
                                                       {d.StaticText11, "System Failure:"},
                                                       {d.StaticText12, "Alarm Mode Active:"},
                                                       {d.StaticText13, "Alarm Mode Cleared:"},
                                                       {d.stWarningActiveLbl, "Warning Mode Active:"},
                                                       {d.stWarningClearedLbl, "Warning Mode Cleared:"},
                                                       {d.stCautionActiveLbl, "Caution Mode Active:"},
                                                       {d.stCautionClearedLbl, "Caution Mode Cleared:"},
                                                       {d.StaticText18, "Lightning Flash Beeper:"},
                                                       {d.StaticText19, "Auto Size:"},
                                                       {d.StaticText3, "Data Mode:"}};
    for (const auto& [label, text] : labels) {
        EXPECT_EQ(label->text(), text);
        // A label left on automatic format could read a text with markup in it as rich text.
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << text.toStdString();
    }
    EXPECT_EQ(d.pbRestoreDefaults->text(), QStringLiteral("Restore Defaults"));
    // The button shows only its icon, so the icon must be present and the text empty.
    EXPECT_TRUE(d.pbSerialSetup->text().isEmpty());
    EXPECT_FALSE(d.pbSerialSetup->icon().isNull());
    EXPECT_EQ(d.pbSerialSetup->size(), QSize(25, 22));
}

TEST_F(LayoutTest, DataModeControlsLieAboveTheWindowWhateverTheirVisibility) {
    winSystemSettings& d = Open();
    for (QWidget* control : {static_cast<QWidget*>(d.pbTunnel), static_cast<QWidget*>(d.cbDataMode),
                             static_cast<QWidget*>(d.StaticText3), static_cast<QWidget*>(d.pbCOMPort)}) {
        // Shown on purpose: the position has to keep these controls out of sight even when they
        // are visible.
        control->setVisible(true);
        // bottom() is top + height - 1, so a 24 pixel button at top -24 ends at -1. Below 0 means
        // that no pixel row reaches into the window.
        EXPECT_LT(control->geometry().bottom(), 0);
    }
    EXPECT_EQ(d.pbTunnel->height(), 24);
    EXPECT_EQ(d.pbCOMPort->height(), 24);
}

TEST_F(LayoutTest, UpTimeShowsTheProgramsStartNotTheDialogs) {
    const QDateTime started = clock.now().toLocalTime();
    // The start time is set before the clock moves on. The dialog opens an hour later, so one that
    // showed its own opening time would give another text.
    modGlobals::dtmAppOpened = started;
    clock.advance(3600);
    winSystemSettings& d = Open();
    // The expected text is built with the system's own short formats, so the test holds under any
    // regional setting.
    const QLocale locale = QLocale::system();
    EXPECT_EQ(d.stUpTime->text(),
              QStringLiteral("Running Since ") + locale.toString(started.date(), QLocale::ShortFormat) +
                  QLatin1Char(' ') + locale.toString(started.time(), QLocale::ShortFormat));
    EXPECT_EQ(d.stUpTime->font().pointSize(), 11);
}

TEST_F(LayoutTest, LocationFieldTakesFiftyCharacters) {
    winSystemSettings& d = Open();
    EXPECT_EQ(d.txtLocationName->maxLength(), 50);
    d.txtLocationName->setText(QString(50, QLatin1Char('a')));
    // Puts the cursor at the end with nothing selected; insert() would replace a selection and so
    // make room for the new letter.
    d.txtLocationName->end(false);
    d.txtLocationName->insert(QStringLiteral("b"));
    // The 51st character is dropped, and the first fifty stay as they were.
    EXPECT_EQ(d.txtLocationName->text(), QString(50, QLatin1Char('a')));
}

} // namespace

namespace {

TEST_F(LayoutTest, GroupsAreWhiteOnTheWindowBackground) {
    winSystemSettings& d = Open();
    const QImage picture = d.grab().toImage();
    // Leaves the picture in the working directory for a look by eye. The result of saving is not
    // checked.
    picture.save(QStringLiteral("winSystemSettings.png"));
    // On a scaled screen the picture has more pixels than the window has units: at ratio 2 it is
    // 1700 by 700. The points below are multiplied by the same ratio, so (480, 130) is read at
    // (960, 260).
    ASSERT_EQ(picture.size() / picture.devicePixelRatio(), QSize(850, 350));
    // Inside each group, clear of its controls.
    for (const QPoint inside : {QPoint(480, 130), QPoint(480, 280), QPoint(820, 280)})
        EXPECT_EQ(picture.pixelColor(inside * picture.devicePixelRatio()), QColor(Qt::white)) << inside.x();
    EXPECT_EQ(picture.pixelColor(QPoint(14, 70) * picture.devicePixelRatio()), QColor(0xCC, 0xCC, 0xCC));
}

TEST_F(LayoutTest, OpeningWithoutASettingsObjectLeavesNoDialog) {
    // Takes away the object that the dialog loads from, so that opening fails partway.
    host.settings.reset();
    installSystemSettingsOpener();
    EXPECT_THROW(MonitorWindows::openers().systemSettings(host), NilObjectException);
    // A half-built dialog must not stay registered among the open windows, where later code would
    // find it.
    for (WindowMenuWindow* w : WindowMenuWindow::openWindows())
        EXPECT_EQ(qobject_cast<winSystemSettings*>(w), nullptr);
    // Null means that no override cursor is left, so a wait cursor set for the opening would have
    // been taken back despite the exception.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The openers are shared by the whole program, so the entry is cleared for the tests that
    // follow. The checks above are EXPECTs, which do not end the test early.
    MonitorWindows::openers().systemSettings = nullptr;
}

} // namespace
