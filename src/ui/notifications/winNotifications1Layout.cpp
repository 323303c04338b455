/*
 * Builds the notifications window and connects its controls to their handlers. The window's
 * constructor calls Layout, CreateControls, BindHandlers and OpenControls in that order, since
 * later steps use the widgets that earlier ones make. Small helpers create a control, name it and
 * place it from a rectangle in content coordinates, and the three _CreateControls steps store the
 * results in the window's public members. Once the controls exist, their positions decide the Tab
 * order. The handlers connected here run inside EventGuard::run. Three accessors at the end give
 * the weekly controls by day number.
 */
#include "ui/notifications/winNotifications1.h"

#include "ui/notifications/NotificationPictures.h"
#include "ui/notifications/SingleLineText.h"

#include "app/controls/AlternatingList.h"
#include "app/controls/CNumbersOnly.h"
#include "app/controls/EventGuard.h"
#include "app/controls/PopupMenuPXR.h"
#include "app/controls/ccOKCancel.h"
#include "app/shell/MenuBar1.h"
#include "platform/gui/TimeControl.h"
#include "strings/mStrings.h"
#include "ui/tabstrip/CustomTabPanelTabs.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextDocument>
#include <QTimeEdit>
#include <QToolButton>

#include <algorithm>
#include <vector>

namespace {

// Three segments of this width make a page selector 372 pixels wide.
constexpr int kSegmentWidth = 124;
constexpr int kListRowHeight = 25;
constexpr QSize kIconSize(16, 16);

// Positions are given in the content area's coordinates, whatever the parent.
void place(QWidget* control, QWidget* content, const QRect& inContent) {
    QWidget* parent = control->parentWidget();
    // Takes the parent's own offset away, so the parent must have its final position before its
    // children are placed. For example, GroupBox2 stands at (385, 184) in the content area, and
    // chkSunday, given as (405, 212), lands at (20, 28) inside it.
    const QPoint origin = parent == content ? QPoint(0, 0) : parent->mapTo(content, QPoint(0, 0));
    control->setGeometry(inContent.translated(-origin));
}

// Creates a control of the given type as a child of `parent`, which then owns and deletes it. The
// object name matches the member's name, so findChild and style sheets can address the control by
// it.
template <typename Control>
Control* make(QWidget* parent, QWidget* content, const char* name, const QRect& r) {
    auto* control = new Control(parent);
    control->setObjectName(QLatin1String(name));
    place(control, content, r);
    return control;
}

// Changes the weight and keeps the rest of the current font. Child widgets inherit it, so making a
// group box bold makes the controls inside it bold too, unless setPlain is called on them.
void setBold(QWidget* control) {
    QFont font = control->font();
    font.setBold(true);
    control->setFont(font);
}

// A control in a bold-captioned group keeps the normal weight.
void setPlain(QWidget* control) {
    QFont font = control->font();
    // Setting the weight explicitly, even to normal, stops the control from taking the group's
    // bold font.
    font.setBold(false);
    control->setFont(font);
}

void setColour(QWidget* control, QRgb colour) {
    QPalette palette = control->palette();
    // Both roles are set because labels draw with WindowText, while entry fields and lists draw
    // with Text.
    palette.setColor(QPalette::WindowText, QColor(colour));
    palette.setColor(QPalette::Text, QColor(colour));
    control->setPalette(palette);
}

QLabel* makeLabel(QWidget* parent, QWidget* content, const char* name, const QString& text, const QRect& r,
                  bool bold, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* label = make<QLabel>(parent, content, name, r);
    // Plain text keeps Qt from reading markup into a caption or an error message that holds
    // characters such as "<".
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAlignment(align);
    // Without `bold` the label keeps the weight it inherits; it is not forced to normal.
    if (bold)
        setBold(label);
    return label;
}

QLabel* makeHeading(QWidget* parent, QWidget* content, const char* name, const QString& text,
                    const QRect& r) {
    // A heading is a bold label centred over its column of controls.
    return makeLabel(parent, content, name, text, r, true, Qt::AlignCenter);
}

QFrame* makeSeparator(QWidget* parent, QWidget* content, const char* name, const QRect& r) {
    auto* line = make<QFrame>(parent, content, name, r);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QCheckBox* makeCheck(QWidget* parent, QWidget* content, const char* name, const QString& caption,
                     const QRect& r, bool checked) {
    auto* box = make<QCheckBox>(parent, content, name, r);
    box->setText(caption);
    // The starting state is set before BindHandlers runs, so it calls no handler.
    box->setChecked(checked);
    return box;
}

QToolButton* makeBevel(QWidget* parent, QWidget* content, const char* name, const QString& caption,
                       const QRect& r) {
    auto* button = make<QToolButton>(parent, content, name, r);
    button->setText(caption);
    // Shows the caption alone, as a plain push button for this window.
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

QToolButton* makeIconButton(QWidget* parent, QWidget* content, const char* name, const QPixmap& icon,
                            const QRect& r) {
    auto* button = make<QToolButton>(parent, content, name, r);
    button->setIcon(QIcon(icon));
    button->setIconSize(kIconSize);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Keeps the button's frame visible even when the mouse is not over it.
    button->setAutoRaise(false);
    return button;
}

QToolButton* makeMenuButton(QWidget* parent, QWidget* content, const char* name, const QString& caption,
                            const QPixmap& icon, const QRect& r) {
    auto* button = make<QToolButton>(parent, content, name, r);
    button->setText(caption);
    button->setIcon(QIcon(icon));
    button->setIconSize(kIconSize);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The menu opens at the first press, with no separate arrow to hit. The button owns the menu,
    // which starts empty; it has to exist here because BindHandlers connects to its triggered
    // signal before the openings fill it.
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(new QMenu(button));
    return button;
}

QTimeEdit* makeTime(QWidget* parent, QWidget* content, const char* name, const QRect& r) {
    // The platform's control: a time typed over the field is taken as typed.
    auto* time = make<TimeControl>(parent, content, name, r);
    // Hours run from 0 to 23 without a leading zero, so five past seven in the morning reads 7:05
    // and in the evening 19:05.
    time->setDisplayFormat(QStringLiteral("H:mm"));
    time->setTime(QTime(0, 0, 0));
    return time;
}

QPlainTextEdit* makeTextArea(QWidget* parent, QWidget* content, const char* name, const QRect& r) {
    auto* area = make<QPlainTextEdit>(parent, content, name, r);
    // The vertical bar stays visible, so the width for the text does not change when the text
    // outgrows the area; long lines wrap instead of scrolling sideways.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab types a tab character in these areas instead of moving on, which is why TypingLimit
    // counts the Tab key as text.
    area->setTabChangesFocus(false);
    return area;
}

template <typename Field>
Field* makeField(QWidget* parent, QWidget* content, const char* name, const QRect& r) {
    auto* field = make<Field>(parent, content, name, r);
    // The control is made first and the one-line rule applied to it afterwards, so this helper
    // suits field types that keepOnOneLine accepts.
    SingleLineText::keepOnOneLine(field);
    return field;
}

// Typing stops at the limit; text set by the program or pasted is the platform's matter.
class TypingLimit final : public QObject {
public:
    // The area is the filter's parent and deletes it, so mArea stays valid for as long as the
    // filter receives events.
    TypingLimit(QPlainTextEdit* area, int limit) : QObject(area), mArea(area), mLimit(limit) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        // Tells keys that add a character from the others. Delete carries the text 0x7F and
        // Backspace a control character below the space, so both pass even when the area is full.
        // Return, Enter and Tab also carry control characters but do add one, so they are named by
        // key. Shortcuts such as Ctrl+C produce a control character or no text and pass too.
        const bool adds = !typed.isEmpty() && typed.at(0) != QChar(0x7F) &&
                          (typed.at(0) >= QLatin1Char(' ') || key->key() == Qt::Key_Return ||
                           key->key() == Qt::Key_Enter || key->key() == Qt::Key_Tab);
        // characterCount includes the final paragraph mark that even an empty document has, hence
        // the minus one. With a limit of 160, a text of 159 characters gives 160 - 1 = 159 and
        // takes one more; at 160 characters the count is 161 - 1 = 160 and the area is full.
        const bool full = mArea->document()->characterCount() - 1 >= mLimit;
        // Returning true swallows the key. With a selection the key goes through, since typing
        // replaces the selected text instead of only adding to it.
        return adds && full && !mArea->textCursor().hasSelection();
    }

private:
    QPlainTextEdit* mArea;
    int mLimit;
};

// Controls whose tops lie this close together stand in one row for the Tab order.
constexpr int kSameRowPixels = 6;

// A control inside another one that takes the focus (the text field of a time field or a
// list's scroll bars) is part of it, not a stop of its own.
bool isTabStop(const QWidget* control, const QWidget* content) {
    // Leaves out controls that Tab cannot reach and those that hand their focus to another widget,
    // which would otherwise make a second stop for the same control.
    if (!(control->focusPolicy() & Qt::TabFocus) || control->focusProxy())
        return false;
    // Looks at each parent up to the content area. Pages and plain group boxes take no focus, so
    // the controls on them still count as stops.
    for (const QWidget* above = control->parentWidget(); above && above != content;
         above = above->parentWidget()) {
        if (above->focusPolicy() != Qt::NoFocus)
            return false;
    }
    return true;
}

// Tab goes through the controls as they are read: row by row from the top, each row from the
// left. The pages share one chain; the stops of the pages not shown are hidden and Tab passes
// over them.
void chainTabOrderByLayout(QWidget* content) {
    // A control with its top left corner in content coordinates, so that controls on different
    // parents can be compared.
    struct Stop {
        QWidget* control;
        QPoint at;
    };
    std::vector<Stop> stops;
    // findChildren searches all levels, so controls inside pages and group boxes are found as well
    // as direct children. Positions are read here, so the controls must be placed already.
    for (QWidget* control : content->findChildren<QWidget*>()) {
        if (isTabStop(control, content))
            stops.push_back({control, control->mapTo(content, QPoint(0, 0))});
    }
    // A stable sort keeps controls with the same top in the order they were found, which makes the
    // result repeatable.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const Stop& a, const Stop& b) { return a.at.y() < b.at.y(); });
    // Rows first, each begun by its highest control; then each row from the left.
    auto rowStart = stops.begin();
    for (auto it = stops.begin(); it != stops.end(); ++it) {
        // The distance is measured from the row's first control, not from the previous one, so a
        // staircase of small steps cannot grow into one long row. With tops at 10, 14 and 17, the
        // second joins the first (4 pixels) and the third begins a new row (7 pixels).
        if (it->at.y() - rowStart->at.y() > kSameRowPixels) {
            // The finished row is put in order from the left. On the EMails page pmConnectionType
            // has its top at 136 and cbSecure at 138, so they share a row, and cbSecure comes
            // first because it stands at 29 against 438.
            std::stable_sort(rowStart, it, [](const Stop& a, const Stop& b) { return a.at.x() < b.at.x(); });
            rowStart = it;
        }
    }
    // The loop sorts a row when it meets the next one, so the last row is still unsorted here.
    // With no stops at all the range is empty and nothing happens.
    std::stable_sort(rowStart, stops.end(), [](const Stop& a, const Stop& b) { return a.at.x() < b.at.x(); });
    // setTabOrder links two neighbours, so the pairs must be set from front to back to form one
    // chain.
    for (std::size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1].control, stops[i].control);
}

} // namespace

// Sets up the window's frame and its empty content area. It must run first, because the other
// building steps ask centralWidget for the parent of their controls.
void winNotifications1::Layout() {
    setWindowTitle(mStrings::Email_Notifications());
    // CustomizeWindowHint drops the default title bar buttons; the title and the close button are
    // then asked for by name. The window has a fixed size, so it offers no maximize button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("content"));
    // Without this a plain QWidget would not paint its palette's window colour.
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    // A starting colour: Event_Open later sets the window's own background.
    palette.setColor(QPalette::Window, Qt::white);
    content->setPalette(palette);
    setCentralWidget(content);
    // The program's menu bar, above the content: the window keeps its design size below it.
    MenuBar1::instance().installOn(this);
    content->setFixedSize(kWidth, kHeight);
    // The menu bar must be installed by now, because its height is added to the window. With a bar
    // 22 pixels high the window is 553 + 22 = 575 pixels high, and the content keeps its full 553.
    setFixedSize(kWidth, kHeight + menuWidget()->sizeHint().height());
}

void winNotifications1::CreateControls() {
    // The order of these calls also decides which control lies on top where siblings overlap,
    // since Qt stacks a later child above an earlier one.
    _CreateControls0();
    _CreateControls1();
    _CreateControls2();
    // Tab leaves the recipient list rather than walking its cells.
    lstEmail->setTabKeyNavigation(false);
    // Must stay last: a control made after this call would be missing from the chain.
    chainTabOrderByLayout(centralWidget());
}

// The frame and the User Profiles page.
void winNotifications1::_CreateControls0() {
    QWidget* c = centralWidget();

    // Controls that belong to the frame have the content area as parent, so they stay visible
    // whichever page is showing.
    ccOKCancel1 = make<ccOKCancel>(c, c, "ccOKCancel1", QRect(764, 516, 172, 27));
    btnExport = makeMenuButton(c, c, "btnExport", kExport(), NotificationPictures::picExport16(),
                               QRect(20, 521, 120, 22));
    btnImport = makeMenuButton(c, c, "btnImport", kImport(), NotificationPictures::picImport16(),
                               QRect(143, 521, 120, 22));

    SegmentedControl1 = make<QWidget>(c, c, "SegmentedControl1", QRect(288, 10, 373, 24));
    segments = new QButtonGroup(SegmentedControl1);
    // One segment is checked at a time, and a click on the checked one does not clear it.
    segments->setExclusive(true);
    const QStringList captions = {kUserProfiles(), kMessages(), kEMails()};
    for (int i = 0; i < captions.size(); ++i) {
        auto* segment = new QToolButton(SegmentedControl1);
        segment->setObjectName(QStringLiteral("segment%1").arg(i));
        segment->setText(captions[i]);
        segment->setCheckable(true);
        segment->setGeometry(i * kSegmentWidth, 0, kSegmentWidth, 24);
        // The id is the page's index, and SegmentedControl1_Action passes it straight to the page
        // panel. The captions must therefore stay in the order of the Page enum.
        segments->addButton(segment, i);
    }
    // The control fits its width to its segments.
    SegmentedControl1->resize(kSegmentWidth * int(captions.size()), 24);

    // The panel spans 46 to 429 from the top. Controls on its pages must stay within that band, or
    // they are cut off at the panel's edge.
    PagePanel1 = make<QStackedWidget>(c, c, "PagePanel1", QRect(0, 46, 950, 383));
    pageUserProfiles = new QWidget(PagePanel1);
    pageMessages = new QWidget(PagePanel1);
    pageEMails = new QWidget(PagePanel1);
    pageUserProfiles->setObjectName(QStringLiteral("pageUserProfiles"));
    pageMessages->setObjectName(QStringLiteral("pageMessages"));
    pageEMails->setObjectName(QStringLiteral("pageEMails"));
    // The order of adding gives each page its index, which must match the Page enum and the
    // segment ids.
    PagePanel1->addWidget(pageUserProfiles);
    PagePanel1->addWidget(pageMessages);
    PagePanel1->addWidget(pageEMails);
    PagePanel1->setCurrentIndex(kPageUserProfiles);
    // The pages fill the panel from its corner, before any layout pass has run.
    for (QWidget* page : {pageUserProfiles, pageMessages, pageEMails})
        page->setGeometry(0, 0, 950, 383);

    // The pages have their positions by now, which place relies on when it works out where their
    // children go.
    QWidget* p0 = pageUserProfiles;
    btnEmailDelete =
        makeIconButton(p0, c, "btnEmailDelete", NotificationPictures::picDelete16(), QRect(69, 398, 22, 22));
    // Delete and Edit start disabled because no recipient is selected yet; Add stays enabled from
    // the start.
    btnEmailDelete->setEnabled(false);
    btnEmailEdit =
        makeIconButton(p0, c, "btnEmailEdit", NotificationPictures::picEdit16(), QRect(44, 398, 22, 22));
    btnEmailEdit->setEnabled(false);
    btnEmailAdd =
        makeIconButton(p0, c, "btnEmailAdd", NotificationPictures::picAdd16(), QRect(20, 398, 22, 22));

    GroupBox2 = make<QGroupBox>(p0, c, "GroupBox2", QRect(385, 184, 531, 245));
    GroupBox2->setTitle(mStrings::DayTimeSettings());
    // The group is made bold for its title, and its children would inherit that, so each control
    // in it gets setPlain below.
    setBold(GroupBox2);
    QWidget* g2 = GroupBox2;
    // This list and the arrays below are read with the same day number, so all of them must keep
    // the order from Sunday to Saturday.
    const QStringList dayNames = {mStrings::Sunday(),    mStrings::Monday(),   mStrings::Tuesday(),
                                  mStrings::Wednesday(), mStrings::Thursday(), mStrings::Friday(),
                                  mStrings::Saturday()};
    static const char* const kDayBoxes[] = {"chkSunday",   "chkMonday", "chkTuesday", "chkWednesday",
                                            "chkThursday", "chkFriday", "chkSaturday"};
    static const char* const kStarts[] = {"tcSundayStart",    "tcMondayStart",   "tcTuesdayStart",
                                          "tcWednesdayStart", "tcThursdayStart", "tcFridayStart",
                                          "tcSaturdayStart"};
    static const char* const kEnds[] = {"tcSundayEnd",   "tcMondayEnd", "tcTuesdayEnd", "tcWednesdayEnd",
                                        "tcThursdayEnd", "tcFridayEnd", "tcSaturdayEnd"};
    // Holds the addresses of the window's members, so that the loops below can store each new
    // control in its member.
    QCheckBox** boxes[] = {&chkSunday,   &chkMonday, &chkTuesday, &chkWednesday,
                           &chkThursday, &chkFriday, &chkSaturday};
    QTimeEdit** starts[] = {&tcSundayStart,   &tcMondayStart, &tcTuesdayStart, &tcWednesdayStart,
                            &tcThursdayStart, &tcFridayStart, &tcSaturdayStart};
    QTimeEdit** ends[] = {&tcSundayEnd,   &tcMondayEnd, &tcTuesdayEnd, &tcWednesdayEnd,
                          &tcThursdayEnd, &tcFridayEnd, &tcSaturdayEnd};
    for (int day = 0; day < 7; ++day) {
        // Each day takes a line of 26 pixels: Sunday stands at 212, Wednesday, day 3, at 212 + 78
        // = 290, and Saturday at 368.
        const int y = 212 + 26 * day;
        // Sunday and Monday start unchecked; loading a recipient sets them all.
        *boxes[day] = makeCheck(g2, c, kDayBoxes[day], dayNames[day], QRect(405, y, 110, 20), day >= 2);
        setPlain(*boxes[day]);
    }
    // The times use the same 26 pixel step as the boxes, so a day's box, start and end share one
    // top. The Tab order sorts by position, so it goes along each day although the starts are all
    // made before the ends.
    for (int day = 0; day < 7; ++day)
        *starts[day] = makeTime(g2, c, kStarts[day], QRect(551, 212 + 26 * day, 100, 23));
    for (int day = 0; day < 7; ++day)
        *ends[day] = makeTime(g2, c, kEnds[day], QRect(663, 212 + 26 * day, 100, 23));
    for (int day = 0; day < 7; ++day) {
        setPlain(*starts[day]);
        setPlain(*ends[day]);
    }
    btnDefaultTimes = makeBevel(g2, c, "btnDefaultTimes", kDefaultTimes(), QRect(726, 400, 178, 22));
    // The button is inside the bold group as well, so it too needs its normal weight set.
    setPlain(btnDefaultTimes);
    // Starts disabled, like Delete and Edit, since no recipient is selected yet.
    btnDefaultTimes->setEnabled(false);

    // These boxes and the ones in the second row start checked, as a default look before a
    // recipient's record is shown.
    chkCautionExit = makeCheck(p0, c, "chkCautionExit", mStrings::ExitString(), QRect(786, 86, 58, 20), true);
    chkCautionEnter = makeCheck(p0, c, "chkCautionEnter", mStrings::Enter(), QRect(699, 86, 75, 20), true);
    chkWarningExit = makeCheck(p0, c, "chkWarningExit", mStrings::ExitString(), QRect(629, 86, 58, 20), true);
    chkWarningEnter = makeCheck(p0, c, "chkWarningEnter", mStrings::Enter(), QRect(542, 86, 75, 20), true);
    chkAlarmExit = makeCheck(p0, c, "chkAlarmExit", mStrings::ExitString(), QRect(472, 86, 58, 20), true);
    chkAlarmEnter = makeCheck(p0, c, "chkAlarmEnter", mStrings::Enter(), QRect(385, 86, 75, 20), true);
    lblCaution = makeHeading(p0, c, "lblCaution", mStrings::Caution(), QRect(699, 59, 145, 20));
    lblWarning = makeHeading(p0, c, "lblWarning", mStrings::Warning(), QRect(542, 59, 145, 20));
    setColour(lblCaution, kHeadingColour);
    setColour(lblWarning, kHeadingColour);

    lstEmail = make<AlternatingList>(p0, c, "lstEmail", QRect(20, 49, 353, 344));
    // Column 0 shows the address, and its item also carries the recipient's record, which
    // profileOfRow reads. Moving that column would mean changing profileOfRow too.
    lstEmail->setColumnCount(3);
    lstEmail->setHorizontalHeaderLabels({QStringLiteral("Email"), kUseShort(), kUseHTML()});
    lstEmail->horizontalHeader()->setVisible(true);
    // The address column takes the width left by the other two, which are fixed at 353 / 5 = 70
    // pixels each.
    lstEmail->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    lstEmail->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    lstEmail->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Fixed);
    lstEmail->setColumnWidth(1, 353 / 5);
    lstEmail->setColumnWidth(2, 353 / 5);
    lstEmail->verticalHeader()->setVisible(false);
    lstEmail->verticalHeader()->setDefaultSectionSize(kListRowHeight);
    // One whole row is selected at a time, so the rest of the page has a single recipient to show
    // and edit.
    lstEmail->setSelectionMode(QAbstractItemView::SingleSelection);
    lstEmail->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Cells cannot be typed into; an address is changed through the buttons and the menu.
    lstEmail->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstEmail->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lstEmail->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstEmail->setDragEnabled(false);
    // Makes a right click emit customContextMenuRequested, which BindHandlers answers; with the
    // default policy that signal would not come.
    lstEmail->setContextMenuPolicy(Qt::CustomContextMenu);

    Label12 = makeHeading(p0, c, "Label12", mStrings::Alarm(), QRect(385, 59, 145, 20));
}

// The Messages page.
void winNotifications1::_CreateControls1() {
    QWidget* c = centralWidget();
    QWidget* p1 = pageMessages;
    txtSubject = makeField<QLineEdit>(p1, c, "txtSubject", QRect(218, 117, 612, 22));
    txtMessage = makeTextArea(p1, c, "txtMessage", QRect(218, 151, 284, 200));
    cTabs = make<CustomTabPanelTabs>(p1, c, "cTabs", QRect(0, 83, 950, 22));
    // Keeps the tab strip itself out of the Tab order, since isTabStop refuses a control without
    // Tab focus.
    cTabs->setFocusPolicy(Qt::NoFocus);
    // The label is tall and aligned to the top because its text runs over several lines beside the
    // message area.
    Label10 = makeLabel(p1, c, "Label10", mStrings::Time_Stamp_T_System_M(), QRect(10, 184, 204, 184), false,
                        Qt::AlignRight | Qt::AlignTop);
    Label9 = makeLabel(p1, c, "Label9", mStrings::EMailSubject(), QRect(116, 118, 98, 20), true,
                       Qt::AlignRight | Qt::AlignVCenter);
}

// The EMails page, then the controls made last: the rest of both pages and the error area.
void winNotifications1::_CreateControls2() {
    QWidget* c = centralWidget();
    QWidget* p0 = pageUserProfiles;
    QWidget* p1 = pageMessages;
    QWidget* p2 = pageEMails;

    GroupBox1 = make<QGroupBox>(p2, c, "GroupBox1", QRect(20, 110, 751, 236));
    GroupBox1->setTitle(mStrings::EMailServerSettings());
    // As on the weekly schedule, the bold title font reaches the children. The captions are meant
    // to be bold, and the entry controls are set back to normal in the loop below.
    setBold(GroupBox1);
    QWidget* g1 = GroupBox1;
    Label4 = makeLabel(g1, c, "Label4", mStrings::FromAddress(), QRect(29, 170, 180, 20), true);
    Label5 = makeLabel(g1, c, "Label5", mStrings::Server(), QRect(29, 195, 180, 20), true);
    Label6 = makeLabel(g1, c, "Label6", mStrings::Port(), QRect(29, 220, 180, 20), true);
    st = makeLabel(g1, c, "st", mStrings::UserName(), QRect(29, 272, 180, 20), true);
    // The captions for user name and password start disabled together with their two fields, so
    // each pair looks the same.
    st->setEnabled(false);
    st1 = makeLabel(g1, c, "st1", mStrings::Password(), QRect(29, 298, 180, 20), true);
    st1->setEnabled(false);
    txtServer = makeField<QLineEdit>(g1, c, "txtServer", QRect(221, 193, 200, 22));
    // Digits only: the field's own filter keeps line breaks out.
    txtEMailPort = make<CNumbersOnly>(g1, c, "txtEMailPort", QRect(363, 219, 58, 22));
    txtEMailUserName = makeField<QLineEdit>(g1, c, "txtEMailUserName", QRect(221, 270, 200, 22));
    txtEMailUserName->setEnabled(false);
    txtEmailPassword = makeField<QLineEdit>(g1, c, "txtEmailPassword", QRect(221, 296, 200, 22));
    // The characters are hidden on screen only; text() still returns what was typed.
    txtEmailPassword->setEchoMode(QLineEdit::Password);
    txtEmailPassword->setEnabled(false);
    pmEmailAuthentication = make<PopupMenuPXR>(g1, c, "pmEmailAuthentication", QRect(221, 245, 200, 20));
    Label7 = makeLabel(g1, c, "Label7", mStrings::EMailAuthentication(), QRect(29, 247, 180, 20), true);
    bbSendTest = makeBevel(g1, c, "bbSendTest", mStrings::SendTestEmail(), QRect(561, 202, 145, 22));
    // The test button starts disabled, before any server settings have been loaded.
    bbSendTest->setEnabled(false);
    lblConnectionType =
        makeLabel(g1, c, "lblConnectionType", mStrings::ConnectionType(), QRect(309, 138, 117, 20), true);
    pmConnectionType = make<PopupMenuPXR>(g1, c, "pmConnectionType", QRect(438, 136, 99, 20));
    cbSecure = makeCheck(g1, c, "cbSecure", mStrings::Secure(), QRect(29, 138, 273, 20), false);
    setBold(cbSecure);
    txtFromAddress = makeField<QLineEdit>(g1, c, "txtFromAddress", QRect(221, 168, 200, 22));
    // The list names its element type because the controls are of different classes, and the
    // compiler could not deduce a common pointer type for them.
    for (QWidget* control :
         std::initializer_list<QWidget*>{txtServer, txtEMailPort, txtEMailUserName, txtEmailPassword,
                                         pmEmailAuthentication, bbSendTest, pmConnectionType, txtFromAddress})
        setPlain(control);
    Label8 = makeLabel(p2, c, "Label8", mStrings::EMail_System(), QRect(20, 67, 123, 20), true);
    pmEmail = make<PopupMenuPXR>(p2, c, "pmEmail", QRect(145, 66, 126, 20));
    // The rows come as one text with a line for each, so a translation must keep both their number
    // and their order: the first line becomes row 0.
    pmEmail->addItems(mStrings::Off_Enabled_Test_Mode().split(QLatin1Char('\n')));
    // No handler is bound yet, so this choice does not run pmEmail_Change.
    pmEmail->setCurrentIndex(0);

    Separator1 = makeSeparator(p0, c, "Separator1", QRect(385, 82, 145, 4));
    Separator3 = makeSeparator(p0, c, "Separator3", QRect(542, 82, 145, 4));
    Separator4 = makeSeparator(p0, c, "Separator4", QRect(699, 82, 145, 4));
    pmAlarmState = make<PopupMenuPXR>(p0, c, "pmAlarmState", QRect(499, 146, 80, 20));
    // Row numbers are not the values shown: row 0 is Off, row 1 shows 1, row 2 shows 5 and row 6
    // shows 25. Code that turns a row into a number must follow this list.
    pmAlarmState->addItems({mStrings::Off(), QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("10"),
                            QStringLiteral("15"), QStringLiteral("20"), QStringLiteral("25")});
    pmAlarmState->setCurrentIndex(0);
    Label16 = makeHeading(p0, c, "Label16", mStrings::AlarmState(), QRect(472, 118, 145, 20));
    Separator2 = makeSeparator(p0, c, "Separator2", QRect(472, 140, 145, 4));
    chkFailureExit =
        makeCheck(p0, c, "chkFailureExit", mStrings::ExitString(), QRect(716, 146, 75, 20), true);
    chkFailureEnter = makeCheck(p0, c, "chkFailureEnter", mStrings::Enter(), QRect(629, 146, 75, 20), true);
    Label15 = makeHeading(p0, c, "Label15", mStrings::Failure(), QRect(629, 118, 145, 20));
    Separator5 = makeSeparator(p0, c, "Separator5", QRect(629, 140, 145, 4));

    txtShortMessage = makeTextArea(p1, c, "txtShortMessage", QRect(650, 151, 182, 200));
    // The filter goes on the short text alone; txtMessage has no typing limit. A key press reaches
    // the filter before the area handles it, which is what allows it to be refused.
    txtShortMessage->installEventFilter(new TypingLimit(txtShortMessage, kShortMessageLimit));
    Label18 = makeLabel(p1, c, "Label18", mStrings::EMailMessage(), QRect(65, 150, 149, 20), true,
                        Qt::AlignRight | Qt::AlignVCenter);
    Label19 = makeLabel(p1, c, "Label19", mStrings::ShortMessage(), QRect(532, 151, 115, 34), true,
                        Qt::AlignRight | Qt::AlignTop);
    // Lets the caption use its height of 34 pixels for a second line when a translation is too
    // long for one.
    Label19->setWordWrap(true);
    btnDefaultValues = makeBevel(p1, c, "btnDefaultValues", kDefaultMessages(), QRect(622, 380, 208, 22));

    chkTestEmail = makeCheck(p0, c, "chkTestEmail", kTestEmail(), QRect(794, 145, 75, 20), true);
    Label26 = makeHeading(p0, c, "Label26", kTestEmail(), QRect(794, 118, 75, 20));
    Separator9 = makeSeparator(p0, c, "Separator9", QRect(794, 140, 75, 4));

    // Made after the page panel and therefore above it, because the two overlap: the panel ends at
    // 429 and this area begins at 426. It stays hidden until there is an error to show.
    cvsErrors = make<QWidget>(c, c, "cvsErrors", QRect(0, 426, 950, 87));
    cvsErrors->setAttribute(Qt::WA_TranslucentBackground);
    cvsErrors->setVisible(false);
    // A child of the error area, so hiding or showing that area takes both labels with it. Its
    // content position (42, 446) becomes (42, 20) inside the area.
    lblError = makeLabel(cvsErrors, c, "lblError", QStringLiteral("Errors:"), QRect(42, 446, 788, 57), true,
                         Qt::AlignLeft | Qt::AlignTop);
    lblError->setWordWrap(true);
    setColour(lblError, kErrorColour);
    Label17 = makeLabel(cvsErrors, c, "Label17", QStringLiteral("Errors:"), QRect(20, 426, 100, 20), true);
    setColour(Label17, kErrorColour);
}

// Runs after CreateControls, which makes the controls, and before OpenControls, so a signal that
// an opening sets off already reaches its handler. Each connection names the window as its context
// object, so Qt drops it when the window is destroyed.
void winNotifications1::BindHandlers() {
    // Wraps a handler that takes no arguments. The inner lambda accepts whatever the signal sends
    // and ignores it, so one wrapper serves clicked(bool), toggled(bool) and
    // currentIndexChanged(int). Qt does not support exceptions passing through its signal
    // delivery, and handlers such as ccOKCancel1_OKClicked can throw, so the call goes through
    // EventGuard::run.
    auto guard = [this](auto handler) {
        return [this, handler](auto&&...) {
            EventGuard::run([this, handler] { (this->*handler)(); });
        };
    };
    connect(ccOKCancel1, &ccOKCancel::OKClicked, this, guard(&winNotifications1::ccOKCancel1_OKClicked));
    connect(ccOKCancel1, &ccOKCancel::CancelClicked, this,
            guard(&winNotifications1::ccOKCancel1_CancelClicked));
    // idClicked comes from a user's click and not from setChecked, so code that changes the page
    // has to go through ShowPage.
    connect(segments, &QButtonGroup::idClicked, this,
            [this](int id) { EventGuard::run([this, id] { SegmentedControl1_Action(id); }); });
    connect(btnExport->menu(), &QMenu::triggered, this, [this](QAction* action) {
        // The handler gets the position of the chosen entry in the menu, 0 or 1. An entry or
        // separator put above the others would shift these numbers.
        EventGuard::run([this, action] { btnExport_Action(btnExport->menu()->actions().indexOf(action)); });
    });
    connect(btnImport->menu(), &QMenu::triggered, this, [this](QAction* action) {
        EventGuard::run([this, action] { btnImport_Action(btnImport->menu()->actions().indexOf(action)); });
    });

    // This signal also comes when code changes the selection, not just after a click.
    connect(lstEmail, &QTableWidget::itemSelectionChanged, this, guard(&winNotifications1::lstEmail_Change));
    connect(lstEmail, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        EventGuard::run([this, position] {
            // The menu lives on the stack for this one click. Its actions go with it, so the
            // chosen action's text is read before the lambda ends.
            QMenu menu(this);
            if (!lstEmail_ConstructContextualMenu(menu, position))
                return;
            // The position counts from the list's viewport, below the header, so the viewport must
            // do the mapping; the list itself would open the menu too high. exec returns null when
            // the menu is dismissed without a choice.
            QAction* chosen = menu.exec(lstEmail->viewport()->mapToGlobal(position));
            if (chosen)
                lstEmail_ContextualMenuAction(chosen->text());
        });
    });
    // Pairs each check box with its handler, so a new box needs one more line here instead of its
    // own connect call.
    const std::pair<QCheckBox*, void (winNotifications1::*)()> checks[] = {
        {chkAlarmEnter, &winNotifications1::chkAlarmEnter_Action},
        {chkAlarmExit, &winNotifications1::chkAlarmExit_Action},
        {chkWarningEnter, &winNotifications1::chkWarningEnter_Action},
        {chkWarningExit, &winNotifications1::chkWarningExit_Action},
        {chkCautionEnter, &winNotifications1::chkCautionEnter_Action},
        {chkCautionExit, &winNotifications1::chkCautionExit_Action},
        {chkFailureEnter, &winNotifications1::chkFailureEnter_Action},
        {chkFailureExit, &winNotifications1::chkFailureExit_Action},
        {chkTestEmail, &winNotifications1::chkTestEmail_Action},
        {cbSecure, &winNotifications1::cbSecure_Action},
    };
    // toggled is emitted when code changes a box too, so filling the page from a record can run
    // these handlers as well as a click.
    for (const auto& [box, handler] : checks)
        connect(box, &QCheckBox::toggled, this, guard(handler));
    // As with the check boxes, a row set by code counts as a change when it differs from the
    // current one.
    connect(pmAlarmState, &QComboBox::currentIndexChanged, this,
            guard(&winNotifications1::pmAlarmState_Change));
    // One handler serves all seven days. The day is captured by value, since the loop variable is
    // gone by the time a signal arrives.
    for (int day = 0; day < 7; ++day) {
        connect(dayCheckBox(day), &QCheckBox::toggled, this,
                [this, day](bool) { EventGuard::run([this, day] { chkDay_Action(day); }); });
        connect(dayStart(day), &QTimeEdit::timeChanged, this,
                [this, day](QTime) { EventGuard::run([this, day] { tcDayStart_ValueChanged(day); }); });
        connect(dayEnd(day), &QTimeEdit::timeChanged, this,
                [this, day](QTime) { EventGuard::run([this, day] { tcDayEnd_ValueChanged(day); }); });
    }
    connect(btnDefaultTimes, &QToolButton::clicked, this, guard(&winNotifications1::btnDefaultTimes_Action));
    connect(btnEmailAdd, &QToolButton::clicked, this, guard(&winNotifications1::btnEmailAdd_Action));
    connect(btnEmailEdit, &QToolButton::clicked, this, guard(&winNotifications1::btnEmailEdit_Action));
    connect(btnEmailDelete, &QToolButton::clicked, this, guard(&winNotifications1::btnEmailDelete_Action));

    // Does not use guard, because this handler needs the index that the signal carries.
    connect(cTabs, &CustomTabPanelTabs::TabChanged, this,
            [this](qint64 index) { EventGuard::run([this, index] { cTabs_TabChanged(index); }); });
    connect(btnDefaultValues, &QToolButton::clicked, this,
            guard(&winNotifications1::btnDefaultValues_Action));

    connect(pmEmailAuthentication, &QComboBox::currentIndexChanged, this,
            guard(&winNotifications1::pmEmailAuthentication_Change));
    connect(pmEmail, &QComboBox::currentIndexChanged, this, guard(&winNotifications1::pmEmail_Change));
    connect(bbSendTest, &QToolButton::clicked, this, guard(&winNotifications1::bbSendTest_Action));
}

// The controls' openings, which fill their rows before any data is loaded.
void winNotifications1::OpenControls() {
    // The menus' openings come after their triggered signals are connected; the connection is to
    // the menu, so entries added now are covered by it.
    btnExport_Open();
    btnImport_Open();
    SegmentedControl1_Open();
    lstEmail_Open();
    pmAlarmState_Open();
    cTabs_Open();
    pmEmailAuthentication_Open();
    pmConnectionType_Open();
}

// Turns a day number into its control: 0 gives chkSunday, 6 gives chkSaturday, and -1 or 7 gives
// null. The array is filled from the members at each call, so before _CreateControls0 has run the
// result is null for valid days too.
QCheckBox* winNotifications1::dayCheckBox(int day) const {
    QCheckBox* const boxes[] = {chkSunday,   chkMonday, chkTuesday, chkWednesday,
                                chkThursday, chkFriday, chkSaturday};
    return day >= 0 && day < 7 ? boxes[day] : nullptr;
}

// Follows the same day order and range as dayCheckBox, so one day number finds the box and both
// times of a line.
QTimeEdit* winNotifications1::dayStart(int day) const {
    QTimeEdit* const starts[] = {tcSundayStart,   tcMondayStart, tcTuesdayStart, tcWednesdayStart,
                                 tcThursdayStart, tcFridayStart, tcSaturdayStart};
    return day >= 0 && day < 7 ? starts[day] : nullptr;
}

QTimeEdit* winNotifications1::dayEnd(int day) const {
    QTimeEdit* const ends[] = {tcSundayEnd,   tcMondayEnd, tcTuesdayEnd, tcWednesdayEnd,
                               tcThursdayEnd, tcFridayEnd, tcSaturdayEnd};
    // The range is checked before the array is read, so a bad day number gives null instead of
    // reading past the end. Callers with an unchecked number must test for null.
    return day >= 0 && day < 7 ? ends[day] : nullptr;
}
