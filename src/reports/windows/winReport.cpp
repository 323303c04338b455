/*
 * Shows a report in a window while its pages are built on a worker thread. ShowMe stores the
 * request in fields, shows the window and calls RestartBuild, which copies the fields into a
 * Request and starts PXR_Thread1_Run. That run picks a builder by report type and sends the
 * document back through UpdateUI; PXR_Thread1_UIUpdate then gives it to the viewer, applies the
 * zoom and shows the page number. The fields belong to the main thread, so the run works from its
 * copy alone. Closing deletes the threads, and RestartBuild makes the build's thread again when it
 * is missing.
 */
#include "reports/windows/winReport.h"

#include "app/controls/EventGuard.h"
#include "app/controls/PopupMenuPXR.h"
#include "core/PXR_Thread.h"
#include "core/RuntimeException.h"
#include "platform/DialogService.h"
#include "platform/gui/PlatformWindow.h"
#include "records/SQLiteDatabase.h"
#include "reports/cReport_CommLog.h"
#include "reports/cReport_EMailLog.h"
#include "reports/cReport_ErrorLog.h"
#include "reports/cReport_Mode.h"
#include "reports/cReport_Overview.h"
#include "reports/cReport_StrikeCounts.h"
#include "reports/cReport_SystemSettings.h"
#include "reports/cReport_TransitionLog.h"
#include "reports/engine/model/Document.h"
#include "reports/engine/model/StyleSet.h"
#include "reports/engine/viewer/PXR_PagrinViewer.h"
#include "reports/windows/tbReports.h"
#include "strings/Localized.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMutex>
#include <QScreen>
#include <QScrollBar>

#include <array>

using PXR_Pagrin::Document;

// What one build reads: a copy of the request fields taken when the build starts, so that a
// later ShowMe changes nothing of a build under way.
struct winReport::Request {
    // RestartBuild fills these by position, and five of them are strings, so a changed order would
    // still compile and put, say, the font in the title's place.
    QString type;
    cReportRecords rs;
    QString title;
    QString secondLine;
    QString font;
    QString location;
    QVariant dictionary;
    clsReportModeDataArray modeArray;
};

namespace {

// The viewer's place in the window's content, below the page label and the zoom choice.
constexpr int kViewerTop = 49;
constexpr int kContentWidth = 838;
constexpr int kContentHeight = 734;
// Each new preview opens this far right of and below the last one.
constexpr int kStagger = 22;

// PXR_Thread1_Run stores the document under this key and PXR_Thread1_UIUpdate looks it up; an
// update without it is ignored.
const QString kReportKey = QStringLiteral("Report");

// Guards the build hook, which the build's own thread reads. Like the hooks below, the lock is a
// function-local static made at first use, so an install during start-up finds it ready.
QMutex& seamLock() {
    static QMutex lock;
    return lock;
}
winReport::BuildHook& buildHook() {
    static winReport::BuildHook hook;
    return hook;
}
winReport::PrintDialog& printDialog() {
    static winReport::PrintDialog dialog;
    return dialog;
}
winReport::PrinterHook& printerHook() {
    static winReport::PrinterHook hook;
    return hook;
}

// The type keys as the window shows them, by the builder they choose.
QString spelledTypeKey(cReportKind kind) {
    switch (kind) {
    case cReportKind::Overview:
        return QStringLiteral("Overview");
    case cReportKind::CommLog:
        return QStringLiteral("Communications Log");
    case cReportKind::EMailLog:
        return QStringLiteral("Email Log");
    case cReportKind::ErrorLog:
        return QStringLiteral("Error Log");
    case cReportKind::Mode:
        return QStringLiteral("Mode Log");
    case cReportKind::ModeMinutes:
        return QStringLiteral("Time In Mode");
    case cReportKind::StrikeCounts:
        return QStringLiteral("Flash Counts");
    case cReportKind::TransitionLog:
        return QStringLiteral("Mode Change Log");
    case cReportKind::SystemSettings:
        return QStringLiteral("System Settings");
    case cReportKind::None:
        break;
    }
    // A type without a builder gives an empty text, which both callers take as a sign to leave the
    // window title as it is.
    return {};
}

// The request entry whose key equals `key` without regard to case; none when absent.
std::optional<QVariant> entry(const QVariantMap& request, const QString& key) {
    // The map is walked in its key order, which is case-sensitive, so with both "RS" and "rs"
    // present the entry under "RS" is found first and wins. A direct lookup would miss a key
    // spelled in another case.
    for (auto it = request.cbegin(); it != request.cend(); ++it) {
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return std::nullopt;
}

// Compares exact types and allows no conversion: an int is not taken for a qlonglong, though
// QVariant could convert it. An invalid variant matches no type, which is why ShowMe tests isValid
// first.
template <typename T> bool holds(const QVariant& value) {
    return value.metaType() == QMetaType::fromType<T>();
}

[[noreturn]] void wrongKind(const QString& key, const QVariant& value) {
    throw TypeMismatchException(QStringLiteral("The request's \"%1\" is not of the expected kind (%2).")
                                    .arg(key, QString::fromLatin1(value.typeName())));
}

// A dictionary report's figures in the order they come; a QVariantMap gives its own order.
cReportDictionaryPtr figuresOf(const QVariant& dictionary) {
    if (holds<cReportDictionaryPtr>(dictionary))
        return dictionary.value<cReportDictionaryPtr>();
    auto figures = std::make_shared<cReportDictionary>();
    // A map is sorted by key, so figures put in as Caution, Warning, Alarm come out as Alarm,
    // Caution, Warning. A caller that needs its own order of rows passes the pointer form. A
    // variant that is neither gives an empty list.
    const QVariantMap map = dictionary.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        figures->emplace_back(it.key(), it.value().toString());
    return figures;
}

QVariantMap overviewRequestOf(const QVariant& dictionary) {
    if (!holds<cReportDictionaryPtr>(dictionary))
        return dictionary.toMap();
    // A repeated key replaces the earlier value, since insert keeps one value per key. A null
    // pointer gives an empty map.
    QVariantMap map;
    if (const cReportDictionaryPtr figures = dictionary.value<cReportDictionaryPtr>()) {
        for (const auto& [key, value] : *figures)
            map.insert(key, value);
    }
    return map;
}

// The error's own words, for the box of a failed build.
QString reasonOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const RuntimeException& e) {
        // An exception without a message is named by its class, so that the box still has
        // something to say.
        return e.Message().isEmpty() ? e.className() : e.Message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace

winReport::winReport(QWidget* parent) : WindowMenuWindow(parent) {
    // The window frees itself after an accepted close, so whoever opened it must not keep a plain
    // pointer to it beyond that.
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing the station's main window ends the program; an open preview never keeps it
    // running, or the next start would be refused as a second instance.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    setWindowTitle(QStringLiteral("Untitled"));
    setMinimumSize(64, 64);
    CreateControls();
    // The content keeps its designed size; the toolbar comes on top of it.
    resize(kContentWidth, kContentHeight + tbReports1->sizeHint().height());
    if (layout())
        layout()->activate();
    // The toolbar's real height can differ from its hint. If it takes 4 pixels more, the content
    // is left with 730, and the window grows by 734 - 730 = 4 to give them back.
    if (mContent->height() != kContentHeight)
        resize(kContentWidth, height() + kContentHeight - mContent->height());
}

winReport::~winReport() = default;

void winReport::CreateControls() {
    tbReports1 = new tbReports(this);
    addToolBar(Qt::TopToolBarArea, tbReports1);
    connect(tbReports1, &tbReports::Action, this,
            [this](const QString& name) { EventGuard::run([&] { tbReports1_Action(name); }); });

    mContent = new QWidget(this);
    setCentralWidget(mContent);
    mContent->installEventFilter(this);

    ctlViewer = new PXR_PagrinViewer(mContent);
    ctlViewer->setObjectName(QStringLiteral("ctlViewer"));
    ctlViewer->setGeometry(0, kViewerTop, kContentWidth, kContentHeight - kViewerTop);
    ctlViewer->setFocusPolicy(Qt::NoFocus);
    ctlViewer->Scale(0);
    // The scroll bars are made further down, with the viewer as their parent. ctlViewer_Open reads
    // vScroll and hScroll when the viewer calls it, so both must be set by then.
    ctlViewer->Open = [this] {
        ctlViewer_Open();
    };

    auto makeScrollBar = [this](Qt::Orientation orientation, const QRect& place) {
        auto* bar = new QScrollBar(orientation, ctlViewer);
        bar->setGeometry(place);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setSingleStep(1);
        bar->setPageStep(20);
        bar->setTracking(true);
        return bar;
    };
    vScroll = makeScrollBar(Qt::Vertical, QRect(708, 90, 16, 328));
    hScroll = makeScrollBar(Qt::Horizontal, QRect(541, 430, 80, 16));

    stPage = new QLabel(QStringLiteral("x/y"), mContent);
    stPage->setObjectName(QStringLiteral("stPage"));
    stPage->setGeometry(8, 14, 55, 20);
    stPage->setAlignment(Qt::AlignCenter);
    stPage->setTextFormat(Qt::PlainText);
    QFont bold = stPage->font();
    bold.setBold(true);
    stPage->setFont(bold);

    Label1 = new QLabel(QStringLiteral("Scale:"), mContent);
    Label1->setGeometry(53, 14, 66, 20);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setFont(bold);

    pmSize = new PopupMenuPXR(mContent);
    pmSize->setObjectName(QStringLiteral("pmSize"));
    pmSize->setGeometry(130, 13, 187, 20);
    // Both connections have to come before ensurePolished, which leads to pmSize_Open. Made later,
    // they would miss the opening, and no zoom would be chosen.
    connect(pmSize, &PopupMenuPXR::Open, this, [this] { pmSize_Open(); });
    connect(pmSize, &QComboBox::currentIndexChanged, this,
            [this](int) { EventGuard::run([this] { pmSize_Change(); }); });
    // Opened now, so that the zoom is chosen before the first document can arrive.
    pmSize->ensurePolished();

    stStatus = new QLabel(mContent);
    stStatus->setObjectName(QStringLiteral("stStatus"));
    stStatus->setGeometry(330, 14, 240, 20);
    stStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    stStatus->setTextFormat(Qt::PlainText);

    // Left unconnected here: RestartBuild connects the build's thread at each start, while the
    // save and print threads get their connections once, below.
    PXR_Thread1 = new PXR_Thread(this);
    ThreadPDF = new PXR_Thread(this);
    connect(ThreadPDF, &PXR_Thread::HandleEvent, this,
            [this](const QString& name) { EventGuard::run([&] { ThreadPDF_HandleEvent(name); }); });
    connect(ThreadPDF, &PXR_Thread::UIUpdate, this,
            [this](const QVariantMap& data) { EventGuard::run([&] { ThreadPDF_UIUpdate(data); }); });
    ThreadPrint = new PXR_Thread(this);
    connect(ThreadPrint, &PXR_Thread::HandleEvent, this,
            [this](const QString& name) { EventGuard::run([&] { ThreadPrint_HandleEvent(name); }); });
}

void winReport::ctlViewer_Open() {
    ctlViewer->VerticalScrollbar(vScroll);
    ctlViewer->HorizontalScrollbar(hScroll);
}

void winReport::pmSize_Open() {
    {
        // Filled quietly: only the fit chosen at the end counts as a change.
        const QSignalBlocker quiet(pmSize);
        pmSize->clear();
        for (const QString& entry : {QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"),
                                     QStringLiteral("100%"), QStringLiteral("200%"), kFitWidth(), kFitPage()})
            pmSize->addItem(entry);
        // The first entry added to an empty list becomes the current one, and -1 undoes that. It
        // also makes the choice below a real change each time, even when the same fit was chosen
        // before.
        pmSize->setCurrentIndex(-1);
    }
    // Entries 0 to 4 are the percentages and 5 is the width fit. The blocker has ended, so this
    // signal reaches pmSize_Change and sets the viewer's zoom. An entry inserted before this one
    // would shift the number.
    pmSize->setCurrentIndex(5);
}

void winReport::pmSize_Change() {
    ApplyZoom();
}

// Goes by the text shown, not by its position in the list: "75%" gives Scale(0.75), and the two
// fits leave the scale to the viewer. A text that matches nothing, as when no entry is chosen,
// leaves the scale as it was.
void winReport::ApplyZoom() {
    static const std::array<std::pair<const char*, double>, 5> kPercentages{{
        {"25%", 0.25},
        {"50%", 0.5},
        {"75%", 0.75},
        {"100%", 1.0},
        {"200%", 2.0},
    }};
    const QString shown = pmSize->currentText();
    for (const auto& [text, scale] : kPercentages) {
        if (shown.compare(QLatin1String(text), Qt::CaseInsensitive) == 0) {
            ctlViewer->Scale(scale);
            return;
        }
    }
    if (shown.compare(kFitWidth(), Qt::CaseInsensitive) == 0)
        ctlViewer->SetScaleFitWidth();
    else if (shown.compare(kFitPage(), Qt::CaseInsensitive) == 0)
        ctlViewer->SetScaleFitPage();
}

void winReport::Event_Resized() {
    const QString shown = pmSize->currentText();
    if (shown.compare(QLatin1String("Fit Width"), Qt::CaseInsensitive) == 0)
        ctlViewer->SetScaleFitWidth();
    else if (shown.compare(QLatin1String("Fit Page"), Qt::CaseInsensitive) == 0)
        ctlViewer->SetScaleFitPage();
}

bool winReport::eventFilter(QObject* watched, QEvent* event) {
    // The filter is installed before the viewer is made, hence the test for ctlViewer. The event
    // is only watched: it goes on to the base class in either case.
    if (watched == mContent && ctlViewer && event->type() == QEvent::Resize) {
        // The viewer keeps to all four edges, and a fit follows the new size.
        EventGuard::run([this] {
            // The geometry comes first, because a fit depends on the viewer's new size. A content
            // 40 pixels high would give 40 - 49 = -9, which max turns into 0.
            ctlViewer->setGeometry(0, kViewerTop, mContent->width(),
                                   std::max(0, mContent->height() - kViewerTop));
            Event_Resized();
        });
    }
    return WindowMenuWindow::eventFilter(watched, event);
}

void winReport::closeEvent(QCloseEvent* event) {
    WindowMenuWindow::closeEvent(event);
    // The base class may refuse the close; the window then stays open and its threads must go on.
    if (!event->isAccepted())
        return;
    // The build, a save and a print are asked to stop and left to end on their own; nothing of
    // them arrives here. A stopped save throws its unfinished file away.
    delete PXR_Thread1;
    // Set to null because later calls test it: RestartBuild makes a new thread when it finds none,
    // and PXR_Thread1_HandleEvent asks for an error only when there is a thread.
    PXR_Thread1 = nullptr;
    delete ThreadPDF;
    ThreadPDF = nullptr;
    delete ThreadPrint;
    ThreadPrint = nullptr;
}

void winReport::tbReports1_Action(const QString& itemName) {
    if (itemName == QLatin1String("tbiPrintAll")) {
        Handle_Print();
    } else if (itemName == QLatin1String("tbiPDF")) {
        Handle_PDF();
    } else if (itemName == QLatin1String("tbiPagePrevious")) {
        // The viewer turns the page first, as DisplayPage reads the current page back from it.
        ctlViewer->PreviousPage();
        DisplayPage();
    } else if (itemName == QLatin1String("tbiPageNext")) {
        ctlViewer->NextPage();
        DisplayPage();
    }
}

void winReport::DisplayPage() {
    const DocumentPtr doc = document();
    if (!doc) {
        stPage->setText(QStringLiteral("(no document)"));
        return;
    }
    // The viewer counts pages from 0, so page 0 of 5 is shown as "1/5".
    stPage->setText(QStringLiteral("%1/%2").arg(ctlViewer->CurrentPage() + 1).arg(doc->PageCount()));
}

winReport::DocumentPtr winReport::document() const {
    return ctlViewer->Document();
}

void winReport::ShowMe(const QString& typeKey, const QVariantMap& request) {
    // Every entry is checked before any field changes, so a refused request leaves the window
    // as it was.
    const std::optional<QVariant> rs = entry(request, QStringLiteral("rs"));
    // A key that is present with an invalid value passes this check, and the assignment further
    // down then resets the field to an empty default. A missing key leaves the field as the last
    // request set it.
    if (rs && rs->isValid() && !holds<cReportRecords>(*rs))
        wrongKind(QStringLiteral("rs"), *rs);
    const std::optional<QVariant> modeArray = entry(request, QStringLiteral("modeArray"));
    if (modeArray && modeArray->isValid() && !holds<clsReportModeDataArray>(*modeArray))
        wrongKind(QStringLiteral("modeArray"), *modeArray);
    const std::optional<QVariant> dictionary = entry(request, QStringLiteral("dictionary"));
    // Two forms are let through and kept as given in dValueDictionary. figuresOf and
    // overviewRequestOf turn either one into what the chosen builder takes, once the build runs.
    if (dictionary && dictionary->isValid() && !holds<cReportDictionaryPtr>(*dictionary) &&
        !holds<QVariantMap>(*dictionary))
        wrongKind(QStringLiteral("dictionary"), *dictionary);

    msType = typeKey;
    if (rs)
        mRS = rs->value<cReportRecords>();
    // The text entries are converted, not checked: a number becomes its digits, and a value with
    // no text form becomes an empty string.
    if (const auto title = entry(request, QStringLiteral("sTitle")))
        msTitle = title->toString();
    if (const auto secondLine = entry(request, QStringLiteral("sSecondLine")))
        msSecondLine = secondLine->toString();
    if (const auto font = entry(request, QStringLiteral("sFont")))
        msFont = font->toString();
    if (const auto showPrintDate = entry(request, QStringLiteral("bShowPrintDate")))
        mbShowPrintDateTime = showPrintDate->toBool();
    if (modeArray)
        aro_ModeArray = modeArray->value<clsReportModeDataArray>();
    if (dictionary)
        dValueDictionary = *dictionary;
    if (const auto location = entry(request, QStringLiteral("location")))
        msLocation = location->toString();

    // The window is placed before it is shown, so that it does not appear in one spot and jump to
    // another. The build comes last, when every field holds the new request.
    PlaceStaggered();
    show();
    RestartBuild();
}

void winReport::ShowMe(const QString& typeKey, cReportRecords rs, const QString& title,
                       const QString& secondLine, const QString& font, bool showPrintDate,
                       const QString& location) {
    // Every field this form takes is replaced, with no entry left out as in the map form. The mode
    // array and the dictionary keep what an earlier request gave them.
    msType = typeKey;
    mRS = std::move(rs);
    msTitle = title;
    msSecondLine = secondLine;
    msFont = font;
    mbShowPrintDateTime = showPrintDate;
    msLocation = location;
    PlaceStaggered();
    show();
    RestartBuild();
}

void winReport::PlaceStaggered() {
    // The place is chosen at the first showing only, so a further report in the same window does
    // not move it from where the user has dragged it.
    if (mPlaced)
        return;
    mPlaced = true;
    QRect area(0, 0, kContentWidth, kContentHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    QPoint place = area.topLeft() + QPoint(kStagger, kStagger);
    const QList<WindowMenuWindow*> open = WindowMenuWindow::openWindows();
    // Searched from the end of the list, stopping at the first other preview that is visible;
    // hidden ones do not count. With that one at (22, 22), this window goes to (44, 44).
    for (auto it = open.crbegin(); it != open.crend(); ++it) {
        auto* other = qobject_cast<winReport*>(*it);
        if (other && other != this && other->isVisible()) {
            place = other->pos() + QPoint(kStagger, kStagger);
            break;
        }
    }
    // Back to the top left once the next step would leave the screen's lower right part.
    if (place.x() + width() / 2 > area.right() || place.y() + height() / 4 > area.bottom())
        place = area.topLeft() + QPoint(kStagger, kStagger);
    // On an area 1920 wide that starts at 0, right() is 1919. Half the initial width of 838 is
    // 419, so a left edge up to 1500 is kept, and 1501 starts over at 22.
    move(place);
}

void winReport::RestartBuild() {
    if (!PXR_Thread1)
        PXR_Thread1 = new PXR_Thread(this);
    // Only the newest request matters, so a running build is asked to stop rather than waited for.
    if (PXR_Thread1->State() == PXR_Thread::kRunning)
        PXR_Thread1->Kill();
    // The connections are made once; a thread made again after a close needs them anew.
    disconnect(PXR_Thread1, nullptr, this, nullptr);
    // Without the disconnect above, each further ShowMe would add another pair of connections, and
    // one event would be handled several times.
    connect(PXR_Thread1, &PXR_Thread::HandleEvent, this,
            [this](const QString& name) { EventGuard::run([&] { PXR_Thread1_HandleEvent(name); }); });
    connect(PXR_Thread1, &PXR_Thread::UIUpdate, this,
            [this](const QVariantMap& data) { EventGuard::run([&] { PXR_Thread1_UIUpdate(data); }); });
    const Request request{msType, mRS,        msTitle,          msSecondLine,
                          msFont, msLocation, dValueDictionary, aro_ModeArray};
    // The handler holds its own copy of the request, so the run needs nothing from this call's
    // stack or from the window's fields.
    PXR_Thread1->setRunHandler([request](PXR_Thread& thread) { PXR_Thread1_Run(thread, request); });
    // A build that was going has just been asked to stop, so only a refusal keeps this one out.
    if (PXR_Thread1->Run() == PXR_Thread::RunResult::Refused)
        ShowBuildNotStarted();
}

void winReport::ShowBuildNotStarted() {
    // The title the build's start would have set, so that the window says which report failed.
    const QString title = spelledTypeKey(cReportKindForType(msType));
    if (!title.isEmpty())
        setWindowTitle(title);
    ShowReportError(kWorkNotStarted());
}

namespace {
// Every builder takes its data and then the request's title, second line, font and location.
template <class Builder, class Data, class Request>
std::unique_ptr<cReportBase> MakeBuilder(const Data& data, const Request& request) {
    return std::make_unique<Builder>(data, request.title, request.secondLine, request.font, request.location);
}
} // namespace

// Runs on the worker thread, so it must not touch the window or its widgets. Its result leaves
// through UpdateUI alone; an error is left to the thread object, whose lastError
// PXR_Thread1_HandleEvent turns into a box.
void winReport::PXR_Thread1_Run(PXR_Thread& thread, const Request& request) {
    // Whatever the build reads from the data file, it reads on a read-only connection of
    // this run's own.
    SQLiteDatabase::ReadOnlyThreadScope readOnly;
    BuildHook hook;
    {
        QMutexLocker lock(&seamLock());
        // The hook is copied under the lock and called without it. A hook that waits would
        // otherwise hold up every install, and one that installs another would deadlock, since
        // QMutex is not recursive.
        hook = buildHook();
    }
    if (hook)
        hook(thread, request.type);

    auto doc = std::make_shared<Document>(std::make_shared<PXR_Pagrin::StyleSet>());
    std::unique_ptr<cReportBase> builder;
    // The type also decides which part of the request is read: five reports take the record rows,
    // Mode takes the mode array, and Overview, ModeMinutes and StrikeCounts take the dictionary.
    // The other parts may be left over from an earlier request and are ignored.
    switch (cReportKindForType(request.type)) {
    case cReportKind::Overview:
        builder = MakeBuilder<cReport_Overview>(overviewRequestOf(request.dictionary), request);
        break;
    case cReportKind::CommLog:
        builder = MakeBuilder<cReport_CommLog>(request.rs, request);
        break;
    case cReportKind::EMailLog:
        builder = MakeBuilder<cReport_EMailLog>(request.rs, request);
        break;
    case cReportKind::ErrorLog:
        builder = MakeBuilder<cReport_ErrorLog>(request.rs, request);
        break;
    case cReportKind::Mode:
        builder = MakeBuilder<cReport_Mode>(request.modeArray, request);
        break;
    case cReportKind::ModeMinutes:
        builder = MakeBuilder<cReport_ModeMinutes>(figuresOf(request.dictionary), request);
        break;
    case cReportKind::StrikeCounts:
        builder = MakeBuilder<cReport_StrikeCounts>(figuresOf(request.dictionary), request);
        break;
    case cReportKind::TransitionLog:
        builder = MakeBuilder<cReport_TransitionLog>(request.rs, request);
        break;
    case cReportKind::SystemSettings:
        builder = MakeBuilder<cReport_SystemSettings>(request.rs, request);
        break;
    // No builder is made for this kind, yet the document is still sent below, so the viewer
    // receives one without pages.
    case cReportKind::None:
        break;
    }
    if (builder) {
        // The builder needs the thread before CreateReport is called, because all the pages are
        // made within that one call, before the loop appends the first.
        builder->SetThread(&thread);
        for (const PXR_Pagrin::PagePtr& page : builder->CreateReport()) {
            doc->AppendPage(page);
            // Gives a requested stop a chance to take effect between two pages.
            thread.CheckPoint();
        }
    }
    // From here on nothing touches the document but its readers on the main thread.
    thread.UpdateUI(QVariantMap{{kReportKey, QVariant::fromValue(DocumentPtr(std::move(doc)))}});
}

void winReport::PXR_Thread1_HandleEvent(const QString& name) {
    if (name == QLatin1String("Start")) {
        // Read from the field when the event arrives, so the title names the newest request.
        const QString title = spelledTypeKey(cReportKindForType(msType));
        if (!title.isEmpty())
            setWindowTitle(title);
    } else if (name == QLatin1String("Killed")) {
        // A stop that a restart or a close asked for never arrives here: only a failure does.
        if (const std::exception_ptr error = PXR_Thread1 ? PXR_Thread1->lastError() : nullptr)
            ShowReportError(reasonOf(error));
    }
}

void winReport::ShowReportError(const QString& reason) {
    stPage->setText(QStringLiteral("(no document)"));
    DialogService::Message box;
    box.icon = DialogService::Icon::Caution;
    box.message = kReportError();
    // The first line says what failed and the second why. The reason comes from reasonOf, or from
    // kWorkNotStarted when the thread was refused.
    box.explanation = kReportNotBuilt() + QLatin1Char('\n') + reason;
    box.parent = this;
    DialogService::instance().ask(box);
}

void winReport::PXR_Thread1_UIUpdate(const QVariantMap& data) {
    const auto it = data.constFind(kReportKey);
    if (it == data.cend())
        return;
    // The document goes in first, so that the zoom is applied to the new one. DisplayPage follows
    // because it reads both the document and the current page back from the viewer.
    ctlViewer->Document(it->value<DocumentPtr>());
    ApplyZoom();
    DisplayPage();
    ctlViewer->show();
    update();
}

void winReport::installBuildHook(BuildHook hook) {
    // A run copies the hook once, at its start, so an install reaches only the runs that have not
    // yet done so.
    QMutexLocker lock(&seamLock());
    buildHook() = std::move(hook);
}

void winReport::installPrintDialog(PrintDialog dialog) {
    printDialog() = std::move(dialog);
}

void winReport::installPrinterHook(PrinterHook hook) {
    printerHook() = std::move(hook);
}

// Hands out a copy, so a dialog installed later does not change one already taken.
winReport::PrintDialog winReport::currentPrintDialog() {
    return printDialog();
}

winReport::PrinterHook winReport::currentPrinterHook() {
    return printerHook();
}

// The text serves twice: pmSize_Open puts it in the list and ApplyZoom compares the chosen entry
// with it. Both must take it from here, or the choice would not be recognised under a translated
// text.
QString winReport::kFitPage() {
    return Localized(QStringLiteral("winReport.kFitPage"), QStringLiteral("Fit Page"));
}

QString winReport::kFitWidth() {
    return Localized(QStringLiteral("winReport.kFitWidth"), QStringLiteral("Fit Width"));
}

// These texts are functions rather than constants, so each use asks Localized again and nothing is
// looked up before the program has started.
QString winReport::kReportError() {
    return Localized(QStringLiteral("winReport.kReportError"), QStringLiteral("Report Error"));
}

QString winReport::kReportNotBuilt() {
    return Localized(QStringLiteral("winReport.kReportNotBuilt"),
                     QStringLiteral("The report could not be built."));
}

QString winReport::kCannotSavePDF() {
    return Localized(QStringLiteral("winReport.kCannotSavePDF"), QStringLiteral("Cannot Save PDF"));
}

QString winReport::kCannotPrint() {
    return Localized(QStringLiteral("winReport.kCannotPrint"), QStringLiteral("Cannot Print"));
}

QString winReport::kWorkNotStarted() {
    return Localized(QStringLiteral("winReport.kWorkNotStarted"),
                     QStringLiteral("The work could not be started: the system refused a new thread. "
                                    "Please try again in a moment."));
}

QString winReport::kPrinting() {
    return Localized(QStringLiteral("winReport.kPrinting"), QStringLiteral("Printing\u2026"));
}

QString winReport::kSavingPDF() {
    return Localized(QStringLiteral("winReport.kSavingPDF"), QStringLiteral("Saving PDF\u2026"));
}
