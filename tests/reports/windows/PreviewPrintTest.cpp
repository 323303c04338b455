#include "PreviewFixture.h"

#include "core/RuntimeException.h"
#include "core/UnhandledExceptions.h"
#include "platform/pdf/PdfTools.h"
#include "reports/engine/model/Page.h"
#include "reports/engine/model/TextItem.h"
#include "reports/engine/viewer/PXR_PagrinViewer.h"
#include "reports/windows/tbReports.h"
#include "support/FileLocks.h"
#include "support/TimeRoom.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <unistd.h>

using namespace PreviewTest;

namespace {

// Printing and saving of a preview: the print dialog and the page set-up answered through
// their seams, the printer writing a PDF file in place of paper, the save dialog and the
// opener recorded.
class PreviewPrintTest : public PreviewFixture {
protected:
    void SetUp() override {
        PreviewFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
        printed = folder.filePath(QStringLiteral("printed.pdf"));
        winReport::installPrinterHook([this](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), orientation, QMarginsF()));
            printer.setResolution(600); // a printer that offers more than it is asked for
        });
        PrinterSetup::installDialog([this](QPrinter&) {
            ++pageSetups;
            return pageSetupAnswer;
        });
        winReport::installPrintDialog([this](QPrinter& printer, QWidget*) {
            ++printDialogs;
            dialogResolution = printer.resolution();
            return printAnswer;
        });
    }
    void TearDown() override {
        winReport::installPrinterHook({});
        winReport::installPrintDialog({});
        PrinterSetup::installDialog({});
        PreviewFixture::TearDown();
    }

    // Presses the item, then lets a print or a save it started run to its end.
    static void press(winReport& window, const char* item) {
        window.toolbar()->item(QString::fromLatin1(item))->trigger();
        EXPECT_TRUE(waitFor([&] { return !window.Printing() && !window.SavingPDF(); }));
    }

    QTemporaryDir folder;
    QString printed;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    bool pageSetupAnswer = true;
    std::optional<winReport::PageRange> printAnswer = winReport::PageRange{0, 0};
    int pageSetups = 0;
    int printDialogs = 0;
    int dialogResolution = 0;
};

TEST_F(PreviewPrintTest, PrintsTheChosenRangeOneSheetPerPage) {
    const struct {
        winReport::PageRange range;
        QStringList pages; // the footers on the sheets, in order
    } cases[] = {
        {{0, 0}, {"Page 1/2", "Page 2/2"}}, // "all pages"
        {{1, 2}, {"Page 1/2", "Page 2/2"}},
        {{2, 5}, {"Page 2/2"}},
        {{1, 1}, {"Page 1/2"}},
    };
    winReport* window = ShownOverview();
    for (const auto& c : cases) {
        QFile::remove(printed);
        printAnswer = c.range;
        press(*window, "tbiPrintAll");
        ASSERT_TRUE(QFile::exists(printed)) << c.range.first << "-" << c.range.last;
        const QList<QSizeF> sheets = PdfTools::pageSizes(printed);
        ASSERT_EQ(sheets.size(), c.pages.size()) << c.range.first << "-" << c.range.last;
        for (const QSizeF& sheet : sheets)
            EXPECT_EQ(sheet.toSize(), QSize(612, 792));
        const QStringList text = PdfTools::text(printed).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        for (int i = 0; i < c.pages.size(); ++i) {
            ASSERT_LT(i, text.size());
            EXPECT_TRUE(text[i].contains(c.pages[i])) << text[i].toStdString();
            EXPECT_TRUE(text[i].contains(QStringLiteral("Fulgara Overview")));
        }
    }
    EXPECT_EQ(dialogResolution, 300);
    EXPECT_EQ(pageSetups, 4);
    EXPECT_EQ(printDialogs, 4);
}

// A range that selects no page starts no job: no sheet at all, not a blank one.
TEST_F(PreviewPrintTest, ARangePastTheLastPagePrintsNothing) {
    winReport* window = ShownOverview();
    printAnswer = winReport::PageRange{3, 5};
    press(*window, "tbiPrintAll");
    EXPECT_EQ(printDialogs, 1);
    EXPECT_FALSE(QFile::exists(printed));
}

// However the printer came to write into the data folder, its job never starts there.
TEST_F(PreviewPrintTest, APrinterWritingIntoTheDataFolderStartsNoJob) {
    printed = QDir(home.dataFolder()).filePath(QStringLiteral("report.pdf"));
    winReport* window = ShownOverview();
    press(*window, "tbiPrintAll");
    EXPECT_EQ(printDialogs, 1);
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].message, QStringLiteral("The data folder cannot be used here."));
    EXPECT_FALSE(QFile::exists(printed));
}

// On a landscape sheet the page keeps its proportions: it fills the sheet's height and sits
// at its left edge, about 1970 of 3300 dots wide.
TEST_F(PreviewPrintTest, APageOnALandscapeSheetIsScaledToTheHeightAndAnchoredLeft) {
    orientation = QPageLayout::Landscape;
    winReport* window = ShownOverview();
    printAnswer = winReport::PageRange{1, 1};
    press(*window, "tbiPrintAll");
    ASSERT_EQ(PdfTools::pageSizes(printed), (QList<QSizeF>{QSizeF(792, 612)}));
    // 612 × 72 / 300 × (2550 / 793) points per page point.
    const double pointsPerPagePoint = 2550.0 / 793 * 72 / 300;
    double right = 0;
    double bottom = 0;
    for (const PdfTools::Word& word : PdfTools::words(printed)) {
        right = std::max(right, word.box.right());
        bottom = std::max(bottom, word.box.bottom());
    }
    // The footer's page number ends at the right margin, 19 points inside the 613-point page.
    EXPECT_NEAR(right, (613 - 19) * pointsPerPagePoint, 6);
    EXPECT_LT(right, 613 * pointsPerPagePoint);
    EXPECT_GT(bottom, 560); // the footer near the sheet's bottom
}

TEST_F(PreviewPrintTest, CancelledDialogsAndAMissingDocumentPrintNothing) {
    {
        winReport* window = ShownOverview();
        pageSetupAnswer = false;
        press(*window, "tbiPrintAll");
        EXPECT_EQ(pageSetups, 1);
        EXPECT_EQ(printDialogs, 0); // the print dialog never shows
        EXPECT_FALSE(QFile::exists(printed));

        pageSetupAnswer = true;
        printAnswer.reset();
        press(*window, "tbiPrintAll");
        EXPECT_EQ(pageSetups, 2);
        EXPECT_EQ(printDialogs, 1);
        EXPECT_FALSE(QFile::exists(printed));
    }
    {
        BuildGate gate;
        winReport* window = NewPreview();
        window->ShowMe(QStringLiteral("Overview"), OverviewRequest());
        ASSERT_TRUE(waitFor([&] { return gate.held() == 1; }));
        press(*window, "tbiPrintAll"); // the first build still running
        EXPECT_EQ(pageSetups, 2);
        EXPECT_EQ(printDialogs, 1);
        EXPECT_FALSE(QFile::exists(printed));
    }
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

// A long print draws its sheets on the print's worker: the window says so, pages on meanwhile
// and starts no second print; the job ends with every sheet.
TEST_F(PreviewPrintTest, ALongPrintRunsBesideTheWindowAndEndsWithEverySheet) {
    winReport* window = ShownLog(3000);
    ASSERT_NE(window->document(), nullptr);
    const int pages = int(window->document()->PageCount());
    QAction* print = window->toolbar()->item(QStringLiteral("tbiPrintAll"));
    print->trigger();

    EXPECT_TRUE(window->Printing());
    EXPECT_EQ(window->statusLabel()->text(), winReport::kPrinting());
    EXPECT_EQ(window->cursor().shape(), Qt::BusyCursor);
    EXPECT_FALSE(print->isEnabled());
    window->Handle_Print();
    EXPECT_EQ(printDialogs, 1);
    window->toolbar()->item(QStringLiteral("tbiPageNext"))->trigger();
    EXPECT_EQ(window->pageLabel()->text(), QStringLiteral("2/%1").arg(pages));

    ASSERT_TRUE(waitFor([&] { return !window->Printing(); }, 120000));
    EXPECT_EQ(PdfTools::pageSizes(printed).size(), pages);
    EXPECT_TRUE(window->statusLabel()->text().isEmpty());
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(print->isEnabled());
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

TEST_F(PreviewPrintTest, ClosingWhilePrintingEndsTheJobWithoutAnyBox) {
    QPointer<winReport> window = ShownLog(3000);
    window->toolbar()->item(QStringLiteral("tbiPrintAll"))->trigger();
    ASSERT_TRUE(window->Printing());
    window->close();
    ASSERT_TRUE(waitFor([&] { return window.isNull() && PXR_Thread::RunsUnderWay() == 0; }, 120000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

// Where the print has got to: each sheet's mark reports its sheet as the print's worker
// draws it, and the print waits at the chosen sheet until let go, or fails there.
class PrintGate {
public:
    enum class AtSheet { Wait, Fail };
    PrintGate(int sheet, AtSheet what) : mSheet(sheet), mWhat(what) {}

    void reached(int sheet) {
        std::unique_lock<std::mutex> lock(mMutex);
        mDrawn = std::max(mDrawn, sheet);
        mChanged.notify_all();
        if (sheet != mSheet)
            return;
        if (mWhat == AtSheet::Fail)
            throw RuntimeException(QStringLiteral("The sheet could not be drawn"));
        mChanged.wait(lock, [this] { return mOpen; });
    }
    int drawn() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mDrawn;
    }
    void open() {
        std::lock_guard<std::mutex> lock(mMutex);
        mOpen = true;
        mChanged.notify_all();
    }

private:
    const int mSheet;
    const AtSheet mWhat;
    std::mutex mMutex;
    std::condition_variable mChanged;
    int mDrawn = 0;
    bool mOpen = false;
};

// Marks its sheet when the print draws it; the viewer's drawings on the main thread pass.
class SheetMark : public PXR_Pagrin::Item {
public:
    SheetMark(std::shared_ptr<PrintGate> gate, int sheet) : mGate(std::move(gate)), mSheet(sheet) {}
    PXR_Pagrin::Rect Bounds() override { return {0, 0, 0, 0}; }
    void Render(PXR_Pagrin::IRenderer*, const PXR_Pagrin::View&) override {
        if (mGate && QThread::currentThread() != qApp->thread())
            mGate->reached(mSheet);
    }

private:
    std::shared_ptr<PrintGate> mGate;
    int mSheet;
};

std::string filesIn(const QTemporaryDir& folder) {
    return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).join(QStringLiteral(", ")).toStdString();
}

// A preview showing 40 Letter pages, each with its sheet's number and mark.
winReport* ShownSheets(winReport* window, const std::shared_ptr<PrintGate>& gate) {
    auto document = std::make_shared<PXR_Pagrin::Document>();
    for (int sheet = 1; sheet <= 40; ++sheet) {
        auto page = std::make_shared<PXR_Pagrin::Page>(612, 792);
        page->Append(std::make_shared<PXR_Pagrin::TextItem>(QStringLiteral("Sheet %1 of 40").arg(sheet), 72,
                                                            72, 300, 20));
        page->Append(std::make_shared<SheetMark>(gate, sheet));
        document->AppendPage(page);
    }
    window->viewer()->Document(document);
    return window;
}

// A print to a file that ends before its last sheet leaves no file that looks whole, and no
// file of its own beside it; a print that ends leaves every sheet.
TEST_F(PreviewPrintTest, APrintToAFileThatIsStoppedLeavesNoFile) {
    std::vector<std::string> errors;
    UnhandledExceptions::setHandler(
        [&errors](const std::exception* error) { errors.push_back(error ? error->what() : "unknown"); });
    // Put back however the test ends: the handler holds this test's list.
    const auto handlerBack = qScopeGuard([] { UnhandledExceptions::setHandler({}); });
    const QByteArray earlierFile = QByteArrayLiteral("an earlier file");
    const struct {
        const char* name;
        PrintGate::AtSheet what;
        bool earlier; // a file of that name is there before the print
    } cases[] = {{"the preview closed at sheet 3", PrintGate::AtSheet::Wait, false},
                 {"the print failing at sheet 3", PrintGate::AtSheet::Fail, false},
                 {"the preview closed at sheet 3 of a print over a file", PrintGate::AtSheet::Wait, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        if (c.earlier) {
            QFile earlier(printed);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write(earlierFile);
        }
        auto gate = std::make_shared<PrintGate>(3, c.what);
        // A failed step never leaves the print waiting at its sheet for good.
        const auto release = qScopeGuard([&gate] { gate->open(); });
        QPointer<winReport> window = ShownSheets(NewPreview(), gate);
        window->toolbar()->item(QStringLiteral("tbiPrintAll"))->trigger();
        ASSERT_TRUE(window->Printing());
        ASSERT_TRUE(waitFor([&] { return gate->drawn() >= 3; }));
        if (c.what == PrintGate::AtSheet::Wait)
            window->close();
        gate->open();
        ASSERT_TRUE(waitFor([&] { return PXR_Thread::RunsUnderWay() == 0; }));
        QCoreApplication::processEvents();
        if (c.earlier) {
            QFile earlier(printed);
            ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
            EXPECT_EQ(earlier.readAll().toStdString(), earlierFile.toStdString());
            EXPECT_EQ(filesIn(folder), "printed.pdf");
            earlier.remove();
        } else {
            EXPECT_FALSE(QFile::exists(printed));
            EXPECT_EQ(filesIn(folder), "");
        }
        EXPECT_EQ(errors.size(), c.what == PrintGate::AtSheet::Fail ? 1U : 0U);
        delete window.data();
    }

    errors.clear();
    auto gate = std::make_shared<PrintGate>(0, PrintGate::AtSheet::Wait);
    winReport* window = ShownSheets(NewPreview(), gate);
    press(*window, "tbiPrintAll");
    EXPECT_EQ(gate->drawn(), 40);
    const QStringList sheets = PdfTools::text(printed).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(sheets.size(), 40);
    for (int sheet = 1; sheet <= 40; ++sheet)
        EXPECT_TRUE(sheets[sheet - 1].contains(QStringLiteral("Sheet %1 of 40").arg(sheet)))
            << sheets[sheet - 1].toStdString();
    EXPECT_EQ(filesIn(folder), "printed.pdf");
    EXPECT_TRUE(errors.empty());
}

TEST_F(PreviewPrintTest, SaveAsPdfWritesEveryPageAtItsSizeAndOpensTheFileOnce) {
    winReport* window = ShownOverview();
    const QString existing = folder.filePath(QStringLiteral("existing.pdf"));
    for (const QString& file : {folder.filePath(QStringLiteral("overview.pdf")), existing}) {
        if (file == existing) {
            QFile old(existing);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("an earlier file");
        }
        opened.clear();
        dialogs.fileRequests.clear();
        dialogs.queueFileName(file);
        press(*window, "tbiPDF");
        ASSERT_EQ(dialogs.fileRequests.size(), 1);
        EXPECT_EQ(dialogs.fileRequests[0].suggestedName, QStringLiteral("test.pdf"));
        EXPECT_TRUE(dialogs.fileRequests[0].filter.isEmpty());
        EXPECT_EQ(PdfTools::pageSizes(file), (QList<QSizeF>{QSizeF(613, 793), QSizeF(613, 793)}));
        const QString text = PdfTools::text(file);
        for (const char* expected : {"Fulgara Overview", "Page 1/2", "Page 2/2", "Test Station (192.0.2.7)"})
            EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected;
        EXPECT_EQ(opened, QStringList{file});
    }
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

TEST_F(PreviewPrintTest, SaveAsPdfCancelledOrWithoutADocumentWritesAndOpensNothing) {
    winReport* shown = ShownOverview();
    press(*shown, "tbiPDF"); // the dialog answers with no file: cancelled
    EXPECT_EQ(dialogs.fileRequests.size(), 1);

    BuildGate gate;
    winReport* building = NewPreview();
    building->ShowMe(QStringLiteral("Overview"), OverviewRequest());
    ASSERT_TRUE(waitFor([&] { return gate.held() == 1; }));
    const QString file = folder.filePath(QStringLiteral("none.pdf"));
    dialogs.queueFileName(file);
    press(*building, "tbiPDF");
    EXPECT_EQ(dialogs.fileRequests.size(), 2); // the dialog comes first, so it shows
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(dialogs.asked.isEmpty());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList());
}

TEST_F(PreviewPrintTest, APdfThatCannotBeWrittenSaysSoAndLeavesNoFile) {
    QFile blocker(folder.filePath(QStringLiteral("a file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QStringList targets{folder.filePath(QStringLiteral("a file/report.pdf")),
                              folder.filePath(QStringLiteral("no such folder/report.pdf"))};
    winReport* window = ShownOverview();
    for (const QString& target : targets) {
        dialogs.asked.clear();
        dialogs.queueFileName(target);
        press(*window, "tbiPDF");
        ASSERT_EQ(dialogs.asked.size(), 1) << target.toStdString();
        EXPECT_EQ(dialogs.asked[0].message, QStringLiteral("Cannot Save PDF"));
        EXPECT_TRUE(
            dialogs.asked[0].explanation.startsWith(QDir::toNativeSeparators(target) + QLatin1Char('\n')))
            << dialogs.asked[0].explanation.toStdString();
        EXPECT_GT(dialogs.asked[0].explanation.size(), target.size() + 1); // the reason follows
        EXPECT_FALSE(QFileInfo::exists(target));
    }
    EXPECT_TRUE(opened.isEmpty());
}

// Qt's own print dialog, answered as it shows: the file typed into its "print to file" field,
// then Print pressed. A dialog still open after that is cancelled, and every other box Qt
// shows meanwhile (its question before writing over a file) is closed.
class PrintToFileTest : public PreviewPrintTest, public QObject {
protected:
    void SetUp() override {
        PreviewPrintTest::SetUp();
        winReport::installPrintDialog({});
        // Print to file chosen from the start, also where real printers are installed.
        winReport::installPrinterHook([this](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
        });
        qApp->installEventFilter(this);
    }
    void TearDown() override {
        qApp->removeEventFilter(this);
        PreviewPrintTest::TearDown();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show)
            return false;
        if (auto* dialog = qobject_cast<QPrintDialog*>(watched)) {
            QTimer::singleShot(0, dialog, [this, dialog] { answer(*dialog); });
        } else if (auto* box = qobject_cast<QMessageBox*>(watched)) {
            ++qtBoxes;
            QTimer::singleShot(0, box, [box] { box->reject(); });
        } else if (auto* other = qobject_cast<QDialog*>(watched)) {
            ++qtDialogs;
            QTimer::singleShot(0, other, [other] { other->reject(); });
        }
        return false;
    }

    void answer(QPrintDialog& dialog) {
        ++printDialogs;
        auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
        ASSERT_NE(field, nullptr);
        if (browse) {
            auto* button = dialog.findChild<QAbstractButton*>(QStringLiteral("fileBrowser"));
            ASSERT_NE(button, nullptr);
            dialogs.queueFileName(target);
            button->click();
        } else {
            // Typed, as a user does: the field's completer lists the folder meanwhile.
            field->clear();
            QTest::keyClicks(field, target);
        }
        ASSERT_EQ(field->text().toStdString(), target.toStdString());
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        for (QAbstractButton* button : buttons->buttons()) {
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                button->click();
        }
        if (dialog.isVisible()) {
            ++stayedOpen;
            dialog.reject();
        }
    }

    QString dataFile() const {
        return QDir(home.dataFolder()).filePath(QString::fromUtf8(gDataFile::kDataFileName));
    }
    std::vector<std::string> locks() const {
        return FileLocks::held(QCoreApplication::applicationPid(), FileLocks::withCompanions(dataFile()));
    }
    // Read by another process: a descriptor of the data file opened and closed here would
    // itself drop this process's locks.
    QByteArray header() const {
        QProcess head;
        head.start(QStringLiteral("head"), {QStringLiteral("-c"), QStringLiteral("16"), dataFile()});
        return head.waitForFinished(TimeRoom::ms(30000)) ? head.readAllStandardOutput() : QByteArray();
    }

    QString target;
    bool browse = false; // the file chosen through the button beside the field
    int qtBoxes = 0;
    int qtDialogs = 0;
    int stayedOpen = 0;
};

// A file in the data folder is refused before Qt tests it: the data file keeps its locks
// (a descriptor opened and closed outside SQLite would drop them all) and its contents.
TEST_F(PrintToFileTest, AFileInTheDataFolderIsRefusedBeforeQtOpensIt) {
    ASSERT_TRUE(QFile::link(home.dataFolder(), folder.filePath(QStringLiteral("link"))));
    const QString secondName = folder.filePath(QStringLiteral("second name.pdf"));
    ASSERT_EQ(
        ::link(QFile::encodeName(dataFile()).constData(), QFile::encodeName(secondName).constData()), 0);
    // Printing through it would create the file it points to, in the data folder.
    const QString dangling = folder.filePath(QStringLiteral("dangling.pdf"));
    ASSERT_TRUE(QFile::link(QDir(home.dataFolder()).filePath(QStringLiteral("report.pdf")), dangling));
    const struct {
        const char* name;
        QString file;
    } cases[] = {
        {"the data file", dataFile()},
        {"its log", dataFile() + QStringLiteral("-wal")},
        {"a new file", QDir(home.dataFolder()).filePath(QStringLiteral("report.pdf"))},
        {"the data file through a link",
         folder.filePath(QStringLiteral("link/")) + QString::fromUtf8(gDataFile::kDataFileName)},
        {"the data file by a second name elsewhere", secondName},
        {"a link elsewhere to a new file in the data folder", dangling},
    };
    winReport* window = ShownOverview();
    const std::vector<std::string> before = locks();
    ASSERT_FALSE(before.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        target = c.file;
        dialogs.asked.clear();
        press(*window, "tbiPrintAll");
        EXPECT_EQ(stayedOpen, printDialogs);
        EXPECT_EQ(qtBoxes, 0) << "Qt asked whether to write over the file";
        EXPECT_EQ(qtDialogs, 0);
        EXPECT_EQ(locks(), before);
        EXPECT_EQ(header(), QByteArray("SQLite format 3", 16));
        ASSERT_EQ(dialogs.asked.size(), 1);
        EXPECT_EQ(dialogs.asked[0].message, QStringLiteral("The data folder cannot be used here."));
    }
    EXPECT_FALSE(QFile::exists(QDir(home.dataFolder()).filePath(QStringLiteral("report.pdf"))));
    EXPECT_FALSE(QFile::exists(printed));
}

// Where "print to file" is the only printer, as on a machine without a print system, a file
// elsewhere still takes the print.
TEST_F(PrintToFileTest, AFileElsewhereTakesEveryPage) {
    target = folder.filePath(QStringLiteral("elsewhere.pdf"));
    winReport* window = ShownOverview();
    press(*window, "tbiPrintAll");
    EXPECT_EQ(printDialogs, 1);
    EXPECT_EQ(stayedOpen, 0);
    EXPECT_EQ(PdfTools::pageSizes(target).size(), 2);
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

// The button beside the field opens the program's file dialog, which never lists the data
// folder's files the way Qt's own does and refuses a file in it; Qt's opens nowhere.
TEST_F(PrintToFileTest, TheBrowseButtonChoosesThroughTheProgramsFileDialog) {
    browse = true;
    target = folder.filePath(QStringLiteral("browsed.pdf"));
    winReport* window = ShownOverview();
    press(*window, "tbiPrintAll");
    EXPECT_EQ(qtDialogs, 0);
    ASSERT_EQ(dialogs.fileRequests.size(), 1);
    EXPECT_EQ(dialogs.fileRequests[0].suggestedName, QStringLiteral("printed.pdf"));
    EXPECT_EQ(dialogs.fileRequests[0].initialFolder, folder.path());
    EXPECT_EQ(stayedOpen, 0);
    EXPECT_EQ(PdfTools::pageSizes(target).size(), 2);
}

} // namespace
