// The recipient list and the profile editor.
#include "ui/notifications/winNotifications1.h"

#include "app/controls/AlternatingList.h"
#include "app/controls/PopupMenuPXR.h"
#include "app/controls/modGlobals_popup.h"
#include "core/RuntimeException.h"
#include "datafile/clsT_UserProfile.h"
#include "datafile/clsT_UserProfile_fields.h"
#include "monitor/cSystemSettings.h"
#include "monitor/itrMain.h"
#include "strings/mStrings.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QToolButton>

#include <cmath>

using gDataFile::clsT_UserProfile;

namespace {

// Fills the recipient table from the stored profiles and ties the editor controls to the selected
// one. Each row carries a pointer to its record, and a selection change makes that record current
// before its values are shown. Edits then go straight into the current record through the control
// handlers. A control's enabled state doubles as the write gate: loading disables the controls,
// sets them and enables them again, so that order must hold.
enum Column { kColumnEmail = 0, kColumnUseShort = 1, kColumnUseHTML = 2 };

// The flags leave out Qt::ItemIsEditable: the cell can be ticked but not typed into.
QTableWidgetItem* checkCell(bool checked) {
    auto* item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

void setHeadingColour(QLabel* label, QRgb colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(colour));
    label->setPalette(palette);
}

// The popup's row text read as a number, cut to an integer: "Off" reads as 0.
qint64 rowNumber(const QString& text) {
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(number) ? qint64(std::trunc(number)) : 0;
}

} // namespace

void winNotifications1::lstEmail_Open() {
    lstEmail->setHorizontalHeaderItem(kColumnUseShort, new QTableWidgetItem(kUseShort()));
    lstEmail->setHorizontalHeaderItem(kColumnUseHTML, new QTableWidgetItem(kUseHTML()));
}

// "Off" must stay the first row, because LoadUserProfile picks index 0 for a frequency of 0. The
// other rows must read as plain whole numbers, since rowNumber turns their text into the stored
// value.
void winNotifications1::pmAlarmState_Open() {
    pmAlarmState->clear();
    pmAlarmState->addItems({mStrings::Off(), QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("10"),
                            QStringLiteral("15"), QStringLiteral("20"), QStringLiteral("25")});
}

// The new row's index is the old row count, so with three rows it becomes row 3. The table takes
// ownership of the items given to it. The index holds only while the table isn't sorting itself,
// since a sorted QTableWidget may move a row as soon as a cell is set.
void winNotifications1::AppendRow(const UserProfilePtr& profile) {
    const int row = lstEmail->rowCount();
    lstEmail->insertRow(row);
    auto* address = new QTableWidgetItem(profile->sEmail);
    address->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    address->setData(Qt::UserRole, QVariant::fromValue(profile));
    lstEmail->setItem(row, kColumnEmail, address);
    lstEmail->setItem(row, kColumnUseShort, checkCell(profile->bUseShortVersion));
    lstEmail->setItem(row, kColumnUseHTML, checkCell(profile->bUseHTML));
}

void winNotifications1::LoadEmailList() {
    // A rebuilt list shows the data file again: removals still pending would delete
    // recipients it shows.
    aroDeleted.clear();
    lstEmail->clearSelection();
    lstEmail->setRowCount(0);
    gDataFile::UserProfiles profiles = clsT_UserProfile::List();
    {
        // The rows are added without the selection handler; the selection below raises it once.
        const QSignalBlocker quiet(lstEmail);
        lstEmail->setRowCount(0);
        for (auto& profile : profiles)
            AppendRow(UserProfilePtr(std::move(profile)));
    }
    // Selecting the first row raises the selection handler. An empty list has nothing to select,
    // so the handler is called directly to switch off the buttons and blank the editor.
    if (lstEmail->rowCount() > 0)
        lstEmail->selectRow(0);
    else
        lstEmail_Change();
}

void winNotifications1::lstEmail_Change() {
    const QList<QTableWidgetItem*> selected = lstEmail->selectedItems();
    // selectedItems gives one entry per selected cell, not per row; the row of the first entry
    // decides.
    const int row = selected.isEmpty() ? -1 : selected.first()->row();
    const bool shown = row >= 0;
    oSelectedUserProfile = shown ? profileOfRow(row) : UserProfilePtr();
    btnEmailEdit->setEnabled(shown);
    btnEmailDelete->setEnabled(shown);
    btnDefaultTimes->setEnabled(shown);
    // Must come after oSelectedUserProfile is set, since the load may clear flags in that record.
    LoadUserProfile();
}

void winNotifications1::LoadUserProfile() {
    const QList<QCheckBox*> choices = {chkAlarmEnter,   chkAlarmExit,   chkWarningEnter, chkWarningExit,
                                       chkCautionEnter, chkCautionExit, chkFailureEnter, chkFailureExit};
    QList<QCheckBox*> boxes = choices;
    for (int day = 0; day < 7; ++day)
        boxes.append(dayCheckBox(day));
    boxes.append(chkTestEmail);

    // Disabled controls write nothing back: the values set below stay out of the record.
    for (QCheckBox* box : boxes)
        box->setEnabled(false);
    pmAlarmState->setEnabled(false);
    for (QCheckBox* box : boxes)
        box->setChecked(false);
    pmAlarmState->setCurrentIndex(-1);
    for (int day = 0; day < 7; ++day) {
        dayStart(day)->setEnabled(false);
        dayEnd(day)->setEnabled(false);
    }

    // With no selection the editor stays as the steps above left it: blank and disabled.
    const QList<QTableWidgetItem*> selected = lstEmail->selectedItems();
    if (selected.isEmpty())
        return;
    const UserProfilePtr profile = profileOfRow(selected.first()->row());
    const clsT_UserProfile& p = *checked(profile.get(), "winNotifications1.oSelectedUserProfile");

    chkAlarmEnter->setChecked(p.bAlarmEnter);
    chkAlarmExit->setChecked(p.bAlarmExit);
    chkWarningEnter->setChecked(p.bWarningEnter);
    chkWarningExit->setChecked(p.bWarningExit);
    chkCautionEnter->setChecked(p.bCautionEnter);
    chkCautionExit->setChecked(p.bCautionExit);
    chkFailureEnter->setChecked(p.bFailureEnter);
    chkFailureExit->setChecked(p.bFailureExit);
    chkTestEmail->setChecked(p.bTestEmail);
    // Zero is chosen by position because its row shows the word "Off", not "0"; a frequency of 15
    // is looked up as the text "15".
    if (p.iAlarmStatusFrequency == 0)
        pmAlarmState->setCurrentIndex(0);
    else
        modGlobals::SetText(pmAlarmState, QString::number(p.iAlarmStatusFrequency));
    // The same day index picks the check box, the time fields and the entry in Days(), so all of
    // them must keep one order.
    const auto& days = gDataFile::UserProfileFields::Days();
    for (int day = 0; day < 7; ++day)
        dayCheckBox(day)->setChecked(p.*days[day].flag);
    for (int day = 0; day < 7; ++day) {
        const auto& d = days[day];
        dayStart(day)->setTime(QTime(int(p.*d.begin), int(p.*d.beginMinutes)));
        dayEnd(day)->setTime(QTime(int(p.*d.end), int(p.*d.endMinutes)));
    }

    // Enabled only now that every value is in place; from here a change reaches the record.
    for (QCheckBox* box : boxes)
        box->setEnabled(true);
    pmAlarmState->setEnabled(true);
    // The times are enabled whatever the day's flag: only a click on the day switches them.
    for (int day = 0; day < 7; ++day) {
        dayStart(day)->setEnabled(true);
        dayEnd(day)->setEnabled(true);
    }

    const cSystemSettings* settings = checked(oMain, "winNotifications1.oMain")->GetSysSettings();
    const qint64 range = checked(settings, "winNotifications1.oMain.GetSysSettings")->iAlarmRangeSetting;
    // A label keeps its colour between loads, so range 0 has to put the normal one back.
    if (range == 0) {
        chkWarningEnter->setEnabled(true);
        chkWarningExit->setEnabled(true);
        setHeadingColour(lblWarning, kHeadingColour);
        chkCautionEnter->setEnabled(true);
        chkCautionExit->setEnabled(true);
        setHeadingColour(lblCaution, kHeadingColour);
    } else if (range == 1 || range == 2) {
        // Warning-range flashes count toward Alarm: the Warning e-mails are never due.
        chkWarningEnter->setEnabled(false);
        chkWarningEnter->setChecked(false);
        chkWarningExit->setEnabled(false);
        chkWarningExit->setChecked(false);
        setHeadingColour(lblWarning, kWithdrawnHeadingColour);
        // The boxes were disabled before they were unticked, so WriteBack stores nothing for them
        // and the flags are cleared here. Merely showing a recipient under range 1 or 2 therefore
        // changes its record.
        if (oSelectedUserProfile) {
            oSelectedUserProfile->bWarningEnter = false;
            oSelectedUserProfile->bWarningExit = false;
        }
    }
}

// Copies the box's state into the given member of the current record. Qt also reports a control as
// disabled while its parent is, so nothing is stored then either.
void winNotifications1::WriteBack(QCheckBox* control, bool clsT_UserProfile::*field) {
    if (!control->isEnabled() || !oSelectedUserProfile)
        return;
    (*oSelectedUserProfile).*field = control->isChecked();
}

// Each handler below pairs one box with one member; a wrong pair would compile, as the members
// share a type.
void winNotifications1::chkAlarmEnter_Action() {
    WriteBack(chkAlarmEnter, &clsT_UserProfile::bAlarmEnter);
}
void winNotifications1::chkAlarmExit_Action() {
    WriteBack(chkAlarmExit, &clsT_UserProfile::bAlarmExit);
}
void winNotifications1::chkWarningEnter_Action() {
    WriteBack(chkWarningEnter, &clsT_UserProfile::bWarningEnter);
}
void winNotifications1::chkWarningExit_Action() {
    WriteBack(chkWarningExit, &clsT_UserProfile::bWarningExit);
}
void winNotifications1::chkCautionEnter_Action() {
    WriteBack(chkCautionEnter, &clsT_UserProfile::bCautionEnter);
}
void winNotifications1::chkCautionExit_Action() {
    WriteBack(chkCautionExit, &clsT_UserProfile::bCautionExit);
}
void winNotifications1::chkFailureEnter_Action() {
    WriteBack(chkFailureEnter, &clsT_UserProfile::bFailureEnter);
}
void winNotifications1::chkFailureExit_Action() {
    WriteBack(chkFailureExit, &clsT_UserProfile::bFailureExit);
}
void winNotifications1::chkTestEmail_Action() {
    WriteBack(chkTestEmail, &clsT_UserProfile::bTestEmail);
}

// Stores the number read from the row's text: "10" gives 10 and "Off" gives 0.
void winNotifications1::pmAlarmState_Change() {
    if (!pmAlarmState->isEnabled() || !oSelectedUserProfile)
        return;
    // No row selected leaves the stored frequency as it is.
    if (pmAlarmState->currentIndex() < 0)
        return;
    oSelectedUserProfile->iAlarmStatusFrequency = rowNumber(pmAlarmState->currentText());
}

// Compares record addresses, not contents, so two recipients with equal data are still told apart.
// A null or unlisted record gives -1.
int winNotifications1::rowOfProfile(const clsT_UserProfile* profile) const {
    if (!profile)
        return -1;
    for (int row = 0; row < lstEmail->rowCount(); ++row) {
        if (profileOfRow(row).get() == profile)
            return row;
    }
    return -1;
}

// Holds one message at a time: a later call replaces the text, and it stays until cvsErrors is
// hidden.
void winNotifications1::ShowError(const QString& message) {
    cvsErrors->setVisible(true);
    lblError->setText(message);
}
