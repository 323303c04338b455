#include "reports/windows/winReports.h"

#include "app/controls/AlternatingList.h"
#include "app/controls/EventGuard.h"
#include "app/controls/PopupMenuPXR.h"
#include "core/PXR_Thread.h"
#include "core/modGlobals_checks.h"
#include "app/shell/AppServices.h"
#include "monitor/cSystemSettings.h"
#include "monitor/itrMain.h"
#include "platform/Clock.h"
#include "platform/gui/CalendarControl.h"
#include "platform/gui/PlatformWindow.h"
#include "platform/gui/TimeControl.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "reports/cReport_Overview_RangeNames.h"
#include "strings/Localized.h"
#include "strings/mStrings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QWindow>

namespace {

// Places in the layout's 702 x 321 content; a control inside a group is placed within it.
constexpr QRect kGroupBox1{176, 17, 153, 213};
constexpr QRect kGroupBox2{529, 17, 153, 213};
constexpr QRect kCalendarInGroup{9, 28, 135, 143};
constexpr QRect kTimeInGroup{26, 183, 100, 23};
constexpr QRect kRun{546, 278, 136, 20};
constexpr QRect kReportTypes{11, 38, 153, 263};
constexpr QRect kDates{341, 70, 176, 20};
constexpr QRect kRelativeDateRange{341, 38, 176, 20};
constexpr QRect kReportType{11, 13, 101, 20};
constexpr QRect kExport{546, 246, 136, 20};
constexpr QRect kUseSmallerFont{176, 278, 272, 20};

// The window's limits; the content never shrinks below what the window frame allows.
constexpr int kMinimumSide = 64;
constexpr int kMaximumSide = 32000;

// The calendars and times inside the bold group boxes: plain, and small enough that a month
// fits the calendar's place.
void setPlain(QWidget* widget, int pixelSize) {
    QFont font = widget->font();
    font.setBold(false);
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    widget->setFont(font);
}
constexpr int kCalendarPixelSize = 9;

void setBold(QWidget* widget) {
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

// The edges a control keeps its distance to; a control anchored to both left and right
// stretches.
enum Anchor : unsigned { Left = 1, Top = 2, Right = 4, Bottom = 8 };

QRect anchored(const QRect& place, unsigned anchors, const QSize& size) {
    const int dx = size.width() - winReports::kWidth;
    const int dy = size.height() - winReports::kHeight;
    QRect result = place;
    if (anchors & Right) {
        if (anchors & Left)
            result.setWidth(place.width() + dx);
        else
            result.moveLeft(place.left() + dx);
    }
    if (anchors & Bottom) {
        if (anchors & Top)
            result.setHeight(place.height() + dy);
        else
            result.moveTop(place.top() + dy);
    }
    return result;
}

// The content of the window; tells the window of each new size so the anchored controls move.
class AnchoredContent final : public QWidget {
public:
    AnchoredContent(QWidget* parent, std::function<void(const QSize&)> placeControls)
        : QWidget(parent), mPlaceControls(std::move(placeControls)) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        EventGuard::run([this] { mPlaceControls(size()); });
    }

private:
    std::function<void(const QSize&)> mPlaceControls;
};

IMainWindow* firstMainWindow() {
    for (WindowMenuWindow* window : WindowMenuWindow::openWindows()) {
        if (auto* main = dynamic_cast<IMainWindow*>(window))
            return main;
    }
    return nullptr;
}

} // namespace

winReports::winReports(QWidget* parent) : WindowMenuWindow(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing the station's main window ends the program; this window never keeps it running.
    setAttribute(Qt::WA_QuitOnClose, false);
    CreateControls();
    BindHandlers();
    // The controls open before the window: the list with its first row, the popup with
    // "Today", the check box with the stored preference.
    lbReportTypes_Open();
    pmDates_Open();
    chkUseSmallerFont_Open();
    Event_Open();
    PlaceOverMainWindow();
    show();
}

winReports::~winReports() = default;

winReports* winReports::openInstance() {
    for (WindowMenuWindow* window : WindowMenuWindow::openWindows()) {
        if (auto* reports = qobject_cast<winReports*>(window))
            return reports;
    }
    return nullptr;
}

winReports* winReports::instance() {
    if (winReports* open = openInstance()) {
        PlatformWindow::bringToFront(open);
        return open;
    }
    // No parent: the window lives on its own beside the main window.
    auto* window = new winReports();
    PlatformWindow::bringToFront(window);
    return window;
}

void winReports::CloseAll() {
    const QList<WindowMenuWindow*> windows = WindowMenuWindow::openWindows();
    for (qsizetype i = windows.size() - 1; i >= 0; --i) {
        if (qobject_cast<winReports*>(windows.at(i)))
            windows.at(i)->close();
    }
}

void winReports::CreateControls() {
    setWindowTitle(ReportManager());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
    auto* content = new AnchoredContent(this, [this](const QSize& size) { PlaceControls(size); });
    setCentralWidget(content);
    setMinimumSize(kMinimumSide, kMinimumSide);
    setMaximumSize(kMaximumSide, kMaximumSide);

    GroupBox1 = new QGroupBox(mStrings::Start(), content);
    setBold(GroupBox1);
    calStart = new CalendarControl(GroupBox1);
    calStart->setGeometry(kCalendarInGroup);
    setPlain(calStart, kCalendarPixelSize);
    tmStart = new TimeControl(0, 0, 0, GroupBox1);
    tmStart->setGeometry(kTimeInGroup);
    setPlain(tmStart, 0);

    GroupBox2 = new QGroupBox(mStrings::End_(), content);
    setBold(GroupBox2);
    calEnd = new CalendarControl(GroupBox2);
    calEnd->setGeometry(kCalendarInGroup);
    setPlain(calEnd, kCalendarPixelSize);
    tmend = new TimeControl(23, 59, 59, GroupBox2);
    tmend->setGeometry(kTimeInGroup);
    setPlain(tmend, 0);

    pbRun = new QPushButton(mStrings::Run_Report(), content);
    pbRun->setEnabled(false);
    pbRun->setDefault(true);

    lbReportTypes = new AlternatingList(content);
    lbReportTypes->setColumnCount(1);
    lbReportTypes->horizontalHeader()->hide();
    lbReportTypes->horizontalHeader()->setStretchLastSection(true);
    lbReportTypes->setSelectionMode(QAbstractItemView::SingleSelection);
    lbReportTypes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lbReportTypes->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lbReportTypes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows of one line of text, so the nine kinds fit the list's height.
    lbReportTypes->verticalHeader()->setDefaultSectionSize(lbReportTypes->fontMetrics().height() + 6);
    // A list, not a grid: Tab goes on to the next control instead of the next row.
    lbReportTypes->setTabKeyNavigation(false);

    pmDates = new PopupMenuPXR(content);
    pmDates->setToolTip(mStrings::Select_a_date_range());
    // The rows the layout gives the popup; its opening replaces them.
    pmDates->addItems(mStrings::Yesterday_Today_Tomorrow().split(QLatin1Char('\r')));
    pmDates->setCurrentIndex(-1);

    StaticText3 = new QLabel(RelativeDateRange(), content);
    setBold(StaticText3);
    StaticText3->setAlignment(Qt::AlignCenter);
    StaticText4 = new QLabel(ReportType(), content);
    setBold(StaticText4);
    StaticText4->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    pbExport = new QPushButton(mStrings::Export_Data(), content);
    pbExport->setEnabled(false);
    pbExport->setAutoDefault(false);

    ThreadExport = new PXR_Thread(this);

    chkUseSmallerFont = new QCheckBox(Use_Smaller_Font(), content);

    setTabOrder(lbReportTypes, calStart);
    setTabOrder(calStart, tmStart);
    setTabOrder(tmStart, pmDates);
    setTabOrder(pmDates, calEnd);
    setTabOrder(calEnd, tmend);
    setTabOrder(tmend, pbRun);
    setTabOrder(pbRun, pbExport);
    setTabOrder(pbExport, chkUseSmallerFont);
    // The window opens with the keyboard on the first control of that order, not on whichever
    // control Qt would find first among the children.
    lbReportTypes->setFocus();

    content->resize(kWidth, kHeight);
    PlaceControls(QSize(kWidth, kHeight));
    // The menu bar, when the window carries one, comes on top of the layout's content.
    resize(kWidth, kHeight + (menuWidget() ? menuWidget()->sizeHint().height() : 0));
}

void winReports::PlaceControls(const QSize& size) {
    if (!GroupBox1)
        return;
    GroupBox1->setGeometry(anchored(kGroupBox1, Left | Top, size));
    GroupBox2->setGeometry(anchored(kGroupBox2, Right | Top, size));
    pbRun->setGeometry(anchored(kRun, Right | Bottom, size));
    lbReportTypes->setGeometry(anchored(kReportTypes, Left | Bottom, size));
    pmDates->setGeometry(anchored(kDates, Left | Right | Top, size));
    StaticText3->setGeometry(anchored(kRelativeDateRange, Left | Top, size));
    StaticText4->setGeometry(anchored(kReportType, Left | Top, size));
    pbExport->setGeometry(anchored(kExport, Right | Bottom, size));
    chkUseSmallerFont->setGeometry(anchored(kUseSmallerFont, Left | Bottom, size));
}

void winReports::BindHandlers() {
    // Every handler is an event entry point: what it raises goes to the application's
    // unhandled-exception handling.
    const auto guarded = [this](void (winReports::*handler)()) {
        return [this, handler] {
            EventGuard::run([this, handler] { (this->*handler)(); });
        };
    };
    connect(calStart, &CalendarControl::SelectedChanged, this, [this](CalendarControl* calendar) {
        EventGuard::run([&] { calStart_SelectedChanged(calendar); });
    });
    connect(calEnd, &CalendarControl::SelectedChanged, this, [this](CalendarControl* calendar) {
        EventGuard::run([&] { calEnd_SelectedChanged(calendar); });
    });
    connect(pbRun, &QPushButton::clicked, this, guarded(&winReports::pbRun_Action));
    connect(lbReportTypes, &QTableWidget::itemSelectionChanged, this,
            guarded(&winReports::lbReportTypes_Change));
    connect(pmDates, &QComboBox::currentIndexChanged, this, guarded(&winReports::pmDates_Change));
    connect(pbExport, &QPushButton::clicked, this, guarded(&winReports::pbExport_Action));
    connect(ThreadExport, &PXR_Thread::HandleEvent, this,
            [this](const QString& name) { EventGuard::run([&] { ThreadExport_HandleEvent(name); }); });
    connect(chkUseSmallerFont, &QCheckBox::toggled, this, guarded(&winReports::chkUseSmallerFont_Action));
}

void winReports::PlaceOverMainWindow() {
    IMainWindow* main = firstMainWindow();
    QWidget* over = main ? main->window() : nullptr;
    if (!over)
        return;
    move(over->frameGeometry().center() - rect().center());
    winId();
    if (QWindow* handle = windowHandle(); handle && over->windowHandle())
        handle->setTransientParent(over->windowHandle());
}

// ---- the report list ----

int winReports::ListIndex() const {
    const QList<QTableWidgetSelectionRange> ranges = lbReportTypes->selectedRanges();
    return ranges.isEmpty() ? -1 : ranges.first().topRow();
}

void winReports::setListIndex(int row) {
    if (row < 0 || row >= lbReportTypes->rowCount()) {
        lbReportTypes->clearSelection();
        lbReportTypes->setCurrentItem(nullptr);
        return;
    }
    lbReportTypes->selectRow(row);
}

QString winReports::SelectedReportName() const {
    const int row = ListIndex();
    const QTableWidgetItem* item = row < 0 ? nullptr : lbReportTypes->item(row, 0);
    return item ? item->text() : QString();
}

void winReports::lbReportTypes_Open() {
    lbReportTypes->setRowCount(0);
    const QStringList rows{Overview(),
                           RawCommLog(),
                           ModeReport(),
                           mStrings::Error_Log(),
                           Total_Minutes_in_Mode(),
                           Flash_Counts(),
                           mStrings::System_Settings(),
                           Transition_Report(),
                           EMailReport()};
    for (const QString& text : rows) {
        const int row = lbReportTypes->rowCount();
        lbReportTypes->insertRow(row);
        lbReportTypes->setItem(row, 0, new QTableWidgetItem(text));
    }
    // Selecting raises the list's change, which enables both buttons.
    setListIndex(0);
}

void winReports::lbReportTypes_Change() {
    pbRun->setEnabled(ListIndex() >= 0);
    pbExport->setEnabled(pbRun->isEnabled());
}

// ---- Use Smaller Font ----

void winReports::chkUseSmallerFont_Open() {
    // Off while the stored value is shown, so that showing it stores nothing.
    chkUseSmallerFont->setEnabled(false);
    chkUseSmallerFont->setChecked(Preferences::BooleanValue(PreferenceKeys::UseSmallerFont, false));
    chkUseSmallerFont->setEnabled(true);
}

void winReports::chkUseSmallerFont_Action() {
    if (!chkUseSmallerFont->isEnabled())
        return;
    Preferences::setBooleanValue(PreferenceKeys::UseSmallerFont, chkUseSmallerFont->isChecked());
}

// ---- the location text ----

QString winReports::GetLocationString() const {
    IMainWindow* main = firstMainWindow();
    if (!main)
        return {};
    QString name;
    if (const auto* container = dynamic_cast<const itrMain*>(main->ccMainSerial1())) {
        if (const cSystemSettings* settings = container->GetSysSettings())
            name = settings->sLocationName;
    }
    return name + QStringLiteral(" (") + modGlobals::GetTCPIPAddress() + QStringLiteral(")");
}

// ---- opening and closing ----

void winReports::Event_Open() {
    dtmStart = Clock::currentDateTime();
    dtmEnd = Clock::currentDateTime();
}

void winReports::Event_Close() {
    if (IMainWindow* main = firstMainWindow(); main && main->window())
        main->window()->show();
}

// A main window has no default button of its own: an Enter that no control takes presses Run
// Report, as a dialog's default button would. Not a window-wide shortcut: the Enter that picks a
// row of the open date-range popup closes the popup before shortcuts are looked up, and would
// then start a report as well.
void winReports::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || event->modifiers() & ~Qt::KeypadModifier) {
        WindowMenuWindow::keyPressEvent(event);
        return;
    }
    EventGuard::run([this] {
        if (pbRun->isEnabled())
            pbRun->click();
    });
}

void winReports::closeEvent(QCloseEvent* event) {
    WindowMenuWindow::closeEvent(event);
    if (!event->isAccepted() || mClosing)
        return;
    mClosing = true;
    // An export under way stops at its next line and reports nothing to a window that is going.
    ThreadExport->Kill();
    EventGuard::run([this] { Event_Close(); });
}

// ---- texts ----

#define FULGARA_WINREPORTS_TEXT(name, english)                                                               \
    QString winReports::name() {                                                                             \
        return Localized(QStringLiteral("winReports." #name), QStringLiteral(english));                      \
    }

// The range names are shared with the overview builder, which compares with them.
QString winReports::AllTime() {
    return winReportsRange::AllTime();
}
QString winReports::Custom() {
    return winReportsRange::Custom();
}
QString winReports::LastMonth() {
    return winReportsRange::LastMonth();
}
QString winReports::LastQuarter() {
    return winReportsRange::LastQuarter();
}
QString winReports::LastWeek() {
    return winReportsRange::LastWeek();
}
QString winReports::LastYear() {
    return winReportsRange::LastYear();
}
QString winReports::ThisMonth() {
    return winReportsRange::ThisMonth();
}
QString winReports::ThisQuarter() {
    return winReportsRange::ThisQuarter();
}
QString winReports::ThisWeek() {
    return winReportsRange::ThisWeek();
}
QString winReports::ThisYear() {
    return winReportsRange::ThisYear();
}
QString winReports::Today() {
    return winReportsRange::Today();
}
QString winReports::Yesterday() {
    return winReportsRange::Yesterday();
}

FULGARA_WINREPORTS_TEXT(EMailReport, "Email Log")
FULGARA_WINREPORTS_TEXT(Flash_Counts, "Flash Counts")
FULGARA_WINREPORTS_TEXT(Local, "Local")
FULGARA_WINREPORTS_TEXT(Location, "Location:")
FULGARA_WINREPORTS_TEXT(ModeReport, "Mode Report")
FULGARA_WINREPORTS_TEXT(NextMonth, "Next Month")
FULGARA_WINREPORTS_TEXT(NextQuarter, "Next Quarter")
FULGARA_WINREPORTS_TEXT(NextWeek, "Next Week")
FULGARA_WINREPORTS_TEXT(NextYear, "Next Year")
FULGARA_WINREPORTS_TEXT(Overview, "Overview")
FULGARA_WINREPORTS_TEXT(RawCommLog, "Raw Comm Log")
FULGARA_WINREPORTS_TEXT(RelativeDateRange, "Relative Date Range")
FULGARA_WINREPORTS_TEXT(ReportManager, "Report Manager")
FULGARA_WINREPORTS_TEXT(ReportType, "Report Type:")
FULGARA_WINREPORTS_TEXT(Tomorrow, "Tomorrow")
FULGARA_WINREPORTS_TEXT(Total_Minutes_in_Mode, "Total Minutes in Mode")
FULGARA_WINREPORTS_TEXT(Transition_Report, "Mode Change Report")
FULGARA_WINREPORTS_TEXT(TypeofData, "Type of Data to Retrieve:")
FULGARA_WINREPORTS_TEXT(Use_Smaller_Font, "Use Smaller Font")

#undef FULGARA_WINREPORTS_TEXT
