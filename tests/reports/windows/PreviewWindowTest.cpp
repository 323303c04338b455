/*
 * Drives the report preview window from request to shown document and checks what a user would
 * see: title, page label, zoom scale, toolbar and error boxes. A typical test makes a window,
 * hands it a request through ShowMe, waits for the document or a box, then presses toolbar items
 * or picks zoom entries. Builds run on a thread of their own, so checks right after ShowMe see the
 * window before its document arrives. Where a test must act during a build, a BuildGate holds that
 * build until it is opened. The helpers search the built pages for texts and work out the expected
 * scales independently of the viewer.
 */
#include "PreviewFixture.h"

#include "app/controls/PopupMenuPXR.h"
#include "core/RuntimeException.h"
#include "reports/engine/model/GroupItem.h"
#include "reports/engine/model/Page.h"
#include "reports/engine/model/TextItem.h"
#include "reports/engine/viewer/PXR_PagrinViewer.h"
#include "reports/windows/tbReports.h"

#include <QAction>
#include <QLabel>

using namespace PreviewTest;

namespace {

// Adds nothing to the fixture; it gives the plain tests a suite name of their own, apart from the
// parameterised suite further down.
class PreviewWindowTest : public PreviewFixture {};

// Triggers the item's action as a click would. The ASSERT leaves only this helper when the item is
// missing: the calling test is marked failed but runs on, so its later checks may fail as well.
void press(winReport& window, const char* item) {
    QAction* action = window.toolbar()->item(QString::fromLatin1(item));
    ASSERT_NE(action, nullptr) << item;
    action->trigger();
}

// Picks the entry by its shown text, so the tests do not depend on the order of the popup's rows.
// findText gives -1 for a text that is not there, which stops the helper before the selection is
// changed.
void chooseZoom(winReport& window, const QString& entry) {
    const int row = window.zoomPopup()->findText(entry);
    ASSERT_GE(row, 0) << entry.toStdString();
    window.zoomPopup()->setCurrentIndex(row);
}

// Whether a text item anywhere on the page holds exactly `text`.
bool pageHolds(const PXR_Pagrin::Page& page, const QString& text) {
    // Held in a std::function because the lambda has to call itself by name for nested groups,
    // which an `auto` lambda cannot do by capture.
    std::function<bool(const PXR_Pagrin::ItemList&)> search = [&](const PXR_Pagrin::ItemList& items) {
        for (const auto& item : items) {
            // Groups are searched to any depth before the item is tried as a text, and the first
            // match ends the whole search.
            if (auto* group = dynamic_cast<PXR_Pagrin::GroupItem*>(item.get());
                group && search(group->Items()))
                return true;
            // The comparison is exact and case-sensitive: a text that merely contains the wanted
            // words does not count, so "4" is not found inside "14".
            if (auto* textItem = dynamic_cast<PXR_Pagrin::TextItem*>(item.get());
                textItem && textItem->Text() == text)
                return true;
        }
        return false;
    };
    return search(page.Items());
}

// Searches page by page and stops at the first hit. With no document, or one without pages, the
// loop body never runs and the answer is false.
bool documentHolds(const winReport& window, const QString& text) {
    const winReport::DocumentPtr doc = window.document();
    for (qint64 i = 0; doc && i < doc->PageCount(); ++i) {
        if (pageHolds(*doc->Page(i), text))
            return true;
    }
    return false;
}

// The fits of the viewer at its size for a page of the given size.
double fitWidth(int viewerWidth, double pageWidth) {
    // int() drops any fraction of the scaled page width before the division. For a whole width
    // such as 613 nothing is lost and the two 72s cancel out: a viewer 1000 wide gives 1000 / 613
    // − 0.15 = 1.48132.
    return viewerWidth * 72.0 / int(pageWidth * 72) - 0.15;
}
double fitPage(int viewerWidth, int viewerHeight, double pageWidth, double pageHeight) {
    // The smaller fit wins, so that neither side of the page is cut off. A 613 × 793 page in an
    // 838 × 685 viewer gets 1.21705 from the width and 685 / 793 − 0.05 = 0.81381 from the height,
    // so the result is 0.81381.
    return std::min(fitWidth(viewerWidth, pageWidth), viewerHeight * 72.0 / int(pageHeight * 72) - 0.05);
}

// Follows one window from its untouched state through the arrival of the document to both ends of
// its pages.
TEST_F(PreviewWindowTest, TheOverviewArrivesFittedToTheWidthAndPagesWithinItsTwoPages) {
    winReport* window = NewPreview();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Untitled"));
    EXPECT_EQ(window->pageLabel()->text(), QStringLiteral("x/y"));
    window->ShowMe(QStringLiteral("Overview"), OverviewRequest());
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(waitFor([&] { return window->document() != nullptr; }));

    EXPECT_EQ(window->windowTitle(), QStringLiteral("Overview"));
    ASSERT_EQ(window->document()->PageCount(), 2);
    EXPECT_EQ(window->zoomPopup()->currentText(), QStringLiteral("Fit Width"));
    // The seven are the two fits and 25%, 50%, 75%, 100% and 200%, each of which is chosen by some
    // test here or shown by default.
    EXPECT_EQ(window->zoomPopup()->count(), 7);
    EXPECT_EQ(window->viewer()->size(), QSize(838, 685));
    // 838 × 72 / Int(613 × 72) − 0.15 for the overview's 613-point-wide pages.
    EXPECT_NEAR(window->viewer()->Scale(), 1.21705, 1e-5);
    EXPECT_EQ(window->pageLabel()->text(), QStringLiteral("1/2"));
    EXPECT_TRUE(pageHolds(*window->document()->Page(0), QStringLiteral("Fulgara Overview")));
    window->grab().save(OutputFolder() + QStringLiteral("/preview-overview-page1.png"));

    press(*window, "tbiPageNext");
    EXPECT_EQ(window->pageLabel()->text(), QStringLiteral("2/2"));
    // The viewer counts pages from 0 while the label counts from 1, so index 1 goes with "2/2".
    EXPECT_EQ(window->viewer()->CurrentPage(), 1);
    QCoreApplication::processEvents();
    window->grab().save(OutputFolder() + QStringLiteral("/preview-overview-page2.png"));
    // A further press on the last page must change nothing, neither wrapping round nor running
    // past the end. The two presses of Previous below check the same at the first page.
    press(*window, "tbiPageNext");
    EXPECT_EQ(window->pageLabel()->text(), QStringLiteral("2/2"));
    press(*window, "tbiPagePrevious");
    press(*window, "tbiPagePrevious");
    EXPECT_EQ(window->pageLabel()->text(), QStringLiteral("1/2"));
    EXPECT_EQ(window->viewer()->CurrentPage(), 0);
}

// No request is made here, so this also fixes that the items are enabled before there is a
// document; pressing one then has to be harmless.
TEST_F(PreviewWindowTest, TheToolbarHoldsItsFiveItemsInOrderWithTheirCaptions) {
    winReport* window = NewPreview();
    QStringList names, captions;
    for (QAction* action : window->toolbar()->actions()) {
        names << action->objectName();
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
        EXPECT_TRUE(action->isEnabled());
    }
    EXPECT_EQ(names, (QStringList{"tbiPrintAll", "tbiPDF", "ToolItem4", "tbiPagePrevious", "tbiPageNext"}));
    EXPECT_EQ(captions, (QStringList{"Print", "Save As PDF", "-", "Previous Page", "Next Page"}));
}

// Each zoom is chosen while the window is 100 smaller both ways and checked after it has grown. A
// fit worked out only at the time of choosing would therefore give the wrong scale, while 100% has
// to stay at 1.
TEST_F(PreviewWindowTest, AResizeFitsAgainOnlyInTheFitModes) {
    winReport* window = ShownOverview();
    ASSERT_NE(window->document(), nullptr);
    const QSize grown(1000, 900);
    struct Case {
        QString zoom;
        std::function<double(QSize)> expected;
    } cases[] = {
        {QStringLiteral("100%"),
         [](QSize) {
             return 1.0;
         }},
        {QStringLiteral("Fit Width"),
         [](QSize viewer) {
             return fitWidth(viewer.width(), 613);
         }},
        {QStringLiteral("Fit Page"),
         [](QSize viewer) {
             return fitPage(viewer.width(), viewer.height(), 613, 793);
         }},
    };
    for (const Case& c : cases) {
        window->resize(window->size() - QSize(100, 100));
        QCoreApplication::processEvents();
        chooseZoom(*window, c.zoom);
        // Undoes the 100 and adds the difference between `grown` and the designed 838 × 734, that
        // is 162 × 166. From the designed size the viewer becomes 1000 × 851, as 49 of the 900 in
        // height are not the viewer's.
        window->resize(window->size() + QSize(100, 100) + grown - QSize(838, 734));
        QCoreApplication::processEvents();
        const QSize viewer = window->viewer()->size();
        EXPECT_EQ(viewer.width(), window->centralWidget()->width());
        EXPECT_EQ(viewer.height(), window->centralWidget()->height() - 49);
        EXPECT_NEAR(window->viewer()->Scale(), c.expected(viewer), 1e-9) << c.zoom.toStdString();
        // Back to the starting size, so that each case begins alike and the fixed figures after
        // the loop hold.
        window->resize(window->size() - grown + QSize(838, 734));
        QCoreApplication::processEvents();
    }
    // The 838 × 685 viewer of the designed size: Fit Page is bound by the height.
    ASSERT_EQ(window->viewer()->size(), QSize(838, 685));
    chooseZoom(*window, QStringLiteral("Fit Page"));
    EXPECT_NEAR(window->viewer()->Scale(), 0.81380, 1e-5);
    chooseZoom(*window, QStringLiteral("25%"));
    EXPECT_DOUBLE_EQ(window->viewer()->Scale(), 0.25);
}

// The zoom shown when the document arrives is the one applied; a fit chosen before has no
// effect until then.
TEST_F(PreviewWindowTest, AZoomChosenWhileTheBuildIsHeldIsAppliedOnArrival) {
    const struct {
        const char* zoom;
        double scaleWhileHeld;
        // A fixed percentage takes effect at once and stays. Fit Page has no page to measure while
        // the build is held, so the scale is 0 until the document arrives.
        double scaleOnArrival;
    } cases[] = {
        {"50%", 0.5, 0.5},
        {"200%", 2.0, 2.0},
        {"Fit Page", 0.0, 0.81380},
    };
    for (const auto& c : cases) {
        BuildGate gate;
        winReport* window = NewPreview();
        window->ShowMe(QStringLiteral("Overview"), OverviewRequest());
        ASSERT_TRUE(waitFor([&] { return gate.held() == 1; }));
        chooseZoom(*window, QString::fromLatin1(c.zoom));
        EXPECT_DOUBLE_EQ(window->viewer()->Scale(), c.scaleWhileHeld) << c.zoom;
        // Paging without a document must only say so. The label's "1/2" after the arrival shows
        // that this press was not remembered and carried over.
        press(*window, "tbiPageNext");
        EXPECT_EQ(window->pageLabel()->text(), QStringLiteral("(no document)"));
        gate.open();
        ASSERT_TRUE(waitFor([&] { return window->document() != nullptr; }));
        EXPECT_NEAR(window->viewer()->Scale(), c.scaleOnArrival, 1e-5) << c.zoom;
        EXPECT_EQ(window->pageLabel()->text(), QStringLiteral("1/2"));
        window->close();
    }
}

// One row of the parameterised test: the key as the caller might type it, and the title the window
// must show for it whatever the letter case.
struct TypeKeyCase {
    const char* request;
    const char* title;
    const char* shownText; // a text the built report holds
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TypeKeyCase. Without it a failure would print the struct as raw bytes instead of the request.
void PrintTo(const TypeKeyCase& c, std::ostream* out) {
    *out << '"' << c.request << '"';
}

class PreviewTypeKeyTest : public PreviewFixture, public ::testing::WithParamInterface<TypeKeyCase> {};

// Builds a record set of one row with three values, so `names` must hold three columns, in the
// order number, time, text. Tests vary the names to suit a log or, on purpose, to leave out a
// column that the builder needs.
cReportRecords logRows(const QStringList& names) {
    return std::make_shared<const cReportRecordSet>(
        names,
        std::vector<QVariantList>{{1, QStringLiteral("2024-07-03 10:30:00"), QStringLiteral("Row text")}});
}

// Each type key, in any letter case, chooses its builder and titles the window as the build
// table spells it.
TEST_P(PreviewTypeKeyTest, TheTypeKeyChoosesTheBuilderAndTheTitle) {
    const TypeKeyCase& c = GetParam();
    const QString type = QString::fromLatin1(c.request);
    winReport* window = NewPreview();
    const auto figures = std::make_shared<const cReportDictionary>(
        cReportDictionary{{QStringLiteral("Caution"), QStringLiteral("7")},
                          {QStringLiteral("Warning"), QStringLiteral("5")},
                          {QStringLiteral("Alarm"), QStringLiteral("3")}});
    const auto modeRows = std::make_shared<const std::vector<clsReportModeData>>(
        std::vector<clsReportModeData>{clsReportModeData(At("2024-07-03 10:30:00"), At("2024-07-03 10:31:30"),
                                                         QStringLiteral("Alarm"), 90, false)});
    // The kind decides only which form of arguments is sent: a map for the overview, the figures
    // and the mode rows, a record set for the logs. The window itself receives nothing but the
    // key's text and has to find the builder from that.
    switch (cReportKindForType(type)) {
    case cReportKind::Overview:
        window->ShowMe(type, OverviewRequest());
        break;
    case cReportKind::ModeMinutes:
    case cReportKind::StrikeCounts:
        // A QVariant remembers the exact type put into it, so the pointer is converted to
        // cReportDictionaryPtr before it is wrapped. The mode rows below are treated likewise.
        window->ShowMe(type, QVariantMap{{QStringLiteral("dictionary"),
                                          QVariant::fromValue(cReportDictionaryPtr(figures))},
                                         {QStringLiteral("sSecondLine"), QStringLiteral("The period")}});
        break;
    case cReportKind::Mode:
        window->ShowMe(type, QVariantMap{{QStringLiteral("ModeArray"),
                                          QVariant::fromValue(clsReportModeDataArray(modeRows))},
                                         {QStringLiteral("sSecondLine"), QStringLiteral("The period")}});
        break;
    case cReportKind::EMailLog:
        // The nine values stand in the order of the nine names. The row is a mail not yet sent:
        // `wassent` is 0 and `sent` is null, so the builder must cope with an empty time.
        window->ShowMe(
            type,
            std::make_shared<const cReportRecordSet>(
                QStringList{"email_id", "generated", "recipient", "subject", "textbody", "wassent", "sent",
                            "servercode", "servermessage"},
                std::vector<QVariantList>{{1, QStringLiteral("2024-07-03 10:30:00"),
                                           QStringLiteral("a@example.org"), QStringLiteral("Subject"),
                                           QStringLiteral("Body"), 0, QVariant(), 0, QString()}}),
            QStringLiteral("Email Log"), QStringLiteral("The period"), QStringLiteral("Arial"), true,
            QString());
        break;
    case cReportKind::CommLog:
        window->ShowMe(type, logRows({"comm_id", "occurred", "msg"}), QStringLiteral("Raw Comm Log"),
                       QStringLiteral("The period"), QStringLiteral("Arial"), true, QString());
        break;
    case cReportKind::TransitionLog:
        window->ShowMe(type, logRows({"transition_id", "occurred", "description"}),
                       QStringLiteral("Mode Change Report"), QStringLiteral("The period"),
                       QStringLiteral("Arial"), true, QString());
        break;
    default:
        window->ShowMe(type, logRows({"log_id", "logdate", "logmessage"}), QString::fromLatin1(c.title),
                       QStringLiteral("The period"), QStringLiteral("Arial"), true, QString());
        break;
    }
    ASSERT_TRUE(waitFor([&] { return window->document() != nullptr; }));
    EXPECT_EQ(window->windowTitle(), QString::fromLatin1(c.title));
    EXPECT_GE(window->document()->PageCount(), 1);
    EXPECT_TRUE(documentHolds(*window, QString::fromLatin1(c.shownText))) << c.shownText;
    EXPECT_EQ(window->pageLabel()->text(), QStringLiteral("1/%1").arg(window->document()->PageCount()));
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    NineKinds, PreviewTypeKeyTest,
    ::testing::Values(TypeKeyCase{"Overview", "Overview", "Fulgara Overview"},
                      TypeKeyCase{"Communications Log", "Communications Log", "Raw Comm Log"},
                      TypeKeyCase{"email Log", "Email Log", "Email Log"},
                      TypeKeyCase{"Error Log", "Error Log", "Row text"},
                      TypeKeyCase{"mode log", "Mode Log", "Alarm"},
                      TypeKeyCase{"Time In Mode", "Time In Mode", "Time In Mode"},
                      TypeKeyCase{"FLASH COUNTS", "Flash Counts", "7"},
                      TypeKeyCase{"mODE cHANGE lOG", "Mode Change Log", "Mode Change Report"},
                      TypeKeyCase{"System Settings", "System Settings", "The period"}),
    [](const ::testing::TestParamInfo<TypeKeyCase>& kind) {
        // GoogleTest allows only letters, digits and underscores in a test name, so the spaces go:
        // "Mode Change Log" becomes ModeChangeLog. Titles must stay distinct, since equal ones
        // would give two tests the same name.
        return QString::fromLatin1(kind.param.title).remove(QLatin1Char(' ')).toStdString();
    });

// An unknown key is not an error: no box appears, and the title passed with the rows does not
// reach the window's caption. The label reads "1/0" because the page number still starts at 1 over
// a count of 0.
TEST_F(PreviewWindowTest, AnUnknownTypeKeyInstallsAnEmptyDocumentUntitled) {
    winReport* window = NewPreview();
    window->ShowMe(QStringLiteral("Weather Log"), logRows({"log_id", "logdate", "logmessage"}),
                   QStringLiteral("T"), QString(), QString(), false, QString());
    ASSERT_TRUE(waitFor([&] { return window->document() != nullptr; }));
    EXPECT_EQ(window->document()->PageCount(), 0);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Untitled"));
    EXPECT_EQ(window->pageLabel()->text(), QStringLiteral("1/0"));
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

// A second request kills the first build and starts its own at once; only its document is
// installed, also after the first build has ended.
TEST_F(PreviewWindowTest, ASecondRequestWhileTheFirstIsHeldInstallsOnlyTheSecond) {
    // Only the Overview build is held. The Flash Counts build passes freely, which is why its
    // document can arrive below while the gate is still shut.
    BuildGate gate({QStringLiteral("Overview")});
    winReport* window = NewPreview();
    window->ShowMe(QStringLiteral("Overview"), OverviewRequest());
    ASSERT_TRUE(waitFor([&] { return gate.held() == 1; }));
    ASSERT_TRUE(waitFor([&] { return window->windowTitle() == QStringLiteral("Overview"); }));

    // The dictionary form keeps what it does not set: the location of the first request.
    const auto figures = std::make_shared<const cReportDictionary>(
        cReportDictionary{{QStringLiteral("Caution"), QStringLiteral("4")}});
    window->ShowMe(
        QStringLiteral("Flash Counts"),
        QVariantMap{{QStringLiteral("DICTIONARY"), QVariant::fromValue(cReportDictionaryPtr(figures))}});
    ASSERT_TRUE(waitFor([&] { return window->document() != nullptr; }));
    const winReport::DocumentPtr installed = window->document();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Flash Counts"));
    EXPECT_TRUE(documentHolds(*window, QStringLiteral("Test Station (192.0.2.7)")));
    EXPECT_TRUE(documentHolds(*window, QStringLiteral("7/3/24 12:00 AM - 7/3/24 11:59 PM")));
    EXPECT_TRUE(documentHolds(*window, QStringLiteral("4")));

    // Now the killed build may run out. Waiting for its thread and then processing events gives a
    // late delivery every chance to show itself; without both steps the checks below could pass
    // too early.
    gate.open();
    PXR_Thread::WaitForStoppingRuns();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->document(), installed);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Flash Counts"));
    EXPECT_EQ(window->pageLabel()->text(), QStringLiteral("1/1"));
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

TEST_F(PreviewWindowTest, ClosingWhileTheBuildIsHeldReturnsAtOnceAndNothingArrivesAfterwards) {
    // With stops ignored, the held build cannot end merely because the window closes, so the run
    // count after the close is certain to still include it.
    BuildGate gate({}, BuildGate::Stops::Ignored);
    QPointer<winReport> window = NewPreview();
    window->ShowMe(QStringLiteral("Overview"), OverviewRequest());
    ASSERT_TRUE(waitFor([&] { return gate.held() == 1; }));
    window->close();
    // The build is still held: the close did not wait for it.
    EXPECT_EQ(PXR_Thread::RunsUnderWay(), 1);
    // The window must be gone before the gate opens, so that the build finishes with no window
    // left to deliver to.
    ASSERT_TRUE(waitFor([&] { return window.isNull(); }));
    gate.open(); // the build goes on to its first check point and ends there
    PXR_Thread::WaitForStoppingRuns();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.asked.isEmpty());
    EXPECT_EQ(PXR_Thread::RunsUnderWay(), 0);
}

// A build that fails says so within the preview; the window stays usable.
TEST_F(PreviewWindowTest, AFailedBuildShowsReportErrorWithTheErrorsMessage) {
    // `reason` is a piece of the underlying error that has to appear in the box, so that the user
    // learns what was missing and not just that the build failed.
    const struct {
        const char* name;
        std::function<void(winReport&)> request;
        const char* reason;
        const char* title;
    } cases[] = {
        {"an overview request without its period",
         [](winReport& w) {
             w.ShowMe(QStringLiteral("Overview"),
                      QVariantMap{{QStringLiteral("dictionary"),
                                   QVariantMap{{QStringLiteral("DateRange"), QStringLiteral("Today")}}}});
         },
         "dtmStart", "Overview"},
        {"rows of an older layout, without the message column",
         [](winReport& w) {
             w.ShowMe(QStringLiteral("Communications Log"), logRows({"comm_id", "occurred", "message"}),
                      QStringLiteral("Raw Comm Log"), QString(), QStringLiteral("Arial"), true, QString());
         },
         "\"msg\"", "Communications Log"},
        {"a data file that fails under the build",
         [](winReport& w) {
             // Dropping the table spoils the data file for later overview builds, so this case has
             // to stay last.
             gDataFile::gDB()->SQLExecute(QStringLiteral("DROP TABLE t_mode"));
             w.ShowMe(QStringLiteral("Overview"), OverviewRequest());
         },
         "t_mode", "Overview"},
    };
    for (const auto& c : cases) {
        // The boxes of the case before are cleared, as the wait below would otherwise end at once
        // on an old one.
        dialogs.asked.clear();
        winReport* window = NewPreview();
        c.request(*window);
        ASSERT_TRUE(waitFor([&] { return !dialogs.asked.isEmpty(); })) << c.name;
        ASSERT_EQ(dialogs.asked.size(), 1) << c.name;
        EXPECT_EQ(dialogs.asked[0].message, QStringLiteral("Report Error"));
        EXPECT_TRUE(
            dialogs.asked[0].explanation.startsWith(QStringLiteral("The report could not be built.\n")))
            << dialogs.asked[0].explanation.toStdString();
        EXPECT_TRUE(dialogs.asked[0].explanation.contains(QString::fromLatin1(c.reason)))
            << c.name << ": " << dialogs.asked[0].explanation.toStdString();
        // The box belongs to the preview that failed, not to another window. The title is already
        // that of the requested report, although no document was installed.
        EXPECT_EQ(dialogs.asked[0].parent, window);
        EXPECT_EQ(window->pageLabel()->text(), QStringLiteral("(no document)"));
        EXPECT_EQ(window->windowTitle(), QString::fromLatin1(c.title));
        EXPECT_EQ(window->document(), nullptr);
        chooseZoom(*window, QStringLiteral("75%"));
        EXPECT_DOUBLE_EQ(window->viewer()->Scale(), 0.75);
    }
}

// A wrong kind of data is the caller's mistake, so it is thrown straight back out of ShowMe rather
// than shown in a box. One window takes all three refusals, and afterwards it is still hidden, has
// no type key and no build under way: nothing of a refused request is kept.
TEST_F(PreviewWindowTest, AValueOfTheWrongKindIsRefusedBeforeTheWindowShows) {
    winReport* window = NewPreview();
    for (const char* key : {"rs", "modeArray", "dictionary"}) {
        EXPECT_THROW(window->ShowMe(QStringLiteral("Error Log"),
                                    QVariantMap{{QString::fromLatin1(key), QStringLiteral("not data")},
                                                {QStringLiteral("sTitle"), QStringLiteral("Changed")}}),
                     TypeMismatchException)
            << key;
    }
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->typeKey().isEmpty());
    EXPECT_EQ(PXR_Thread::RunsUnderWay(), 0);
}

// The first preview is still open when the second is made, so the offset of 22 both ways keeps the
// second from covering it exactly.
TEST_F(PreviewWindowTest, EachNewPreviewOpensStaggeredFromTheLastOne) {
    winReport* first = ShownOverview();
    winReport* second = ShownOverview();
    EXPECT_EQ(second->pos() - first->pos(), QPoint(22, 22));
}

} // namespace
