// The report manager and a report preview of the built program on a virtual X display, tried
// as a new user would: the keyboard opens the manager and picks the report and the period, one
// click on the preview's PDF picture saves it, and the file name is typed into the save
// dialog. The saved PDF is read back with pdftotext, and what the program asked the desktop to
// open is recorded by a stand-in xdg-open first on the PATH. Screenshots of each step are saved
// for a person to look at.

#include "ProgramOnDisplayTest.h"

#include "datafile/clsT_Comm.h"
#include "datafile/clsT_Settings.h"
#include "datafile/gDataFile.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTime>
#include <QUrl>

#include <gtest/gtest.h>

namespace {
using e2e::kWaitMs;
using e2e::pause;
using e2e::waitUntil;
const QString kManagerTitle = QStringLiteral("^Report Manager$");
// The preview of a Raw Comm Log carries its type key as its title.
const QString kPreviewTitle = QStringLiteral("^Communications Log$");
const QString kSaveTitle = QStringLiteral("^Save As$");
// The preview's content below its toolbar, and the viewer's top within it.
constexpr int kPreviewContentHeight = 734;
constexpr int kViewerTop = 49;
const QString kPdfName = QStringLiteral("raw-comm-log.pdf");

QDateTime at(int year, int month, int day, int h, int m, int s) {
    return QDateTime(QDate(year, month, day), QTime(h, m, s));
}

using e2e::WindowPlace;

class ReportsWindowsUnderXvfbTest : public e2e::ProgramOnDisplayTest {
protected:
    void SetUp() override {
        xvfb = tool("Xvfb");
        xdotool = tool("xdotool");
        import = tool("import");
        pdftotext = tool("pdftotext");
        if (xvfb.isEmpty() || xdotool.isEmpty() || import.isEmpty() || pdftotext.isEmpty())
            GTEST_SKIP() << "Xvfb, xdotool, ImageMagick's import and pdftotext are needed "
                            "(scripts/install-deps.sh installs them)";
        ASSERT_NO_FATAL_FAILURE(startDisplay());
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(FULGARA_SCREENSHOT_DIR)));
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("bin")));
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("documents")));
    }

    // A station in demo data with a short history: two sensor messages of 2017, and one from
    // before the first day that "All Time" covers.
    void presetStationWithHistory() {
        Preferences::Reset();
        Preferences::setBooleanValue(PreferenceKeys::FirstRun, false);
        Preferences::Save();
        ASSERT_EQ(Preferences::pLastError(), Preferences::kNoError);
        Preferences::Reset();

        gDataFile::ResetForTesting();
        ASSERT_TRUE(gDataFile::dbOpen());
        gDataFile::clsT_Settings::setIntegerValue(QStringLiteral("data_mod"), QString(), 1);
        gDataFile::clsT_Comm::AddComm(QString(), QStringLiteral("UW"), at(2009, 12, 31, 23, 59, 59), false);
        gDataFile::clsT_Comm::AddComm(QString(), QStringLiteral("UC"), at(2017, 3, 1, 14, 5, 9), false);
        gDataFile::clsT_Comm::AddComm(QString(), QStringLiteral(" ul "), at(2017, 3, 1, 14, 5, 10), false);
        gDataFile::ResetForTesting();
    }

    QString documents() const { return home.path() + QStringLiteral("/documents"); }
    QString openedRecord() const { return home.path() + QStringLiteral("/opened.txt"); }

    // Stands in for the desktop's opener: each call writes its arguments, one a line.
    void writeOpener() {
        const QString path = home.path() + QStringLiteral("/bin/xdg-open");
        QFile script(path);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(
            QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n").arg(openedRecord()).toUtf8());
        script.close();
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QStringList opened() const {
        QFile record(openedRecord());
        if (!record.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(record.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // As a user starts it from a terminal in their documents folder: real boxes and dialogs.
    void startAsUser() {
        QProcessEnvironment env = environment();
        env.remove(QStringLiteral("FULGARA_DIALOGS"));
        env.insert(QStringLiteral("PATH"),
                   home.path() + QStringLiteral("/bin:") + env.value(QStringLiteral("PATH")));
        program.setWorkingDirectory(documents());
        startProgram(env);
    }

    QString visibleWindow(const QString& title) {
        return xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    title})
            .section(QLatin1Char('\n'), 0, 0);
    }
    // The first visible window whose title matches, with its size; no id when none came.
    WindowPlace findWindow(const QString& title) {
        WindowPlace place;
        waitUntil([&] {
            programOutput();
            place.id = visibleWindow(title);
            return !place.id.isEmpty() || program.state() == QProcess::NotRunning;
        });
        if (place.id.isEmpty())
            return place;
        const QString shell = xdo({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), place.id});
        const auto value = [&shell](const char* name) {
            const QRegularExpression line(QStringLiteral("^%1=(\\d+)$").arg(QLatin1String(name)),
                                          QRegularExpression::MultilineOption);
            return line.match(shell).captured(1).toInt();
        };
        place.width = value("WIDTH");
        place.height = value("HEIGHT");
        return place;
    }
    bool windowGone(const QString& title) {
        return waitUntil([&] { return visibleWindow(title).isEmpty(); });
    }

    // Keys typed into the window, each handled before the next: some open a window.
    void keys(const WindowPlace& window, const QStringList& names) {
        giveKeyboardTo(window.id);
        for (const QString& name : names) {
            xdo({QStringLiteral("key"), name});
            pause(150);
        }
    }

    // The whole display, saved under the test's output folder; false when no picture came.
    bool screenshot(const QString& name) {
        const QString path =
            QDir(QStringLiteral(FULGARA_SCREENSHOT_DIR)).filePath(QStringLiteral("reports-%1.png").arg(name));
        QFile::remove(path);
        run(import, {QStringLiteral("-window"), QStringLiteral("root"), path});
        const QImage picture(path);
        return picture.width() == 1280 && picture.height() == 1024;
    }
    // What the window shows now.
    QImage windowPicture(const WindowPlace& window) {
        const QString path = home.path() + QStringLiteral("/window.png");
        QFile::remove(path);
        run(import, {QStringLiteral("-window"), window.id, path});
        return QImage(path).convertToFormat(QImage::Format_RGB32);
    }

    // A page has arrived once the viewer, grey until then, shows a good part of white paper.
    bool pageShown(const WindowPlace& preview) {
        const QImage picture = windowPicture(preview);
        const int top = picture.height() - kPreviewContentHeight + kViewerTop;
        if (picture.isNull() || top < 0)
            return false;
        qint64 white = 0;
        for (int y = top; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                white += picture.pixel(x, y) == qRgb(255, 255, 255) ? 1 : 0;
        }
        return white * 4 > qint64(picture.width()) * (picture.height() - top);
    }

    // Where the red band of the PDF picture shows on the toolbar, in window coordinates; a null
    // point when the toolbar shows no such picture.
    QPoint pdfPicture(const WindowPlace& preview) {
        const QImage picture = windowPicture(preview);
        const int toolbarBottom = picture.height() - kPreviewContentHeight;
        qint64 sumX = 0;
        qint64 sumY = 0;
        qint64 count = 0;
        for (int y = 0; y < toolbarBottom; ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb p = picture.pixel(x, y);
                if (qRed(p) > 160 && qGreen(p) < 90 && qBlue(p) < 90) {
                    sumX += x;
                    sumY += y;
                    ++count;
                }
            }
        }
        if (count < 10)
            return {};
        return {int(sumX / count), int(sumY / count)};
    }
    void click(const WindowPlace& window, const QPoint& at) {
        xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QString::number(at.x()),
             QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
    }

    QString pdfText(const QString& path) {
        QProcess process;
        process.start(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
        process.waitForFinished(kWaitMs);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    void quitProgram() {
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(kWaitMs));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << programOutput().toStdString();
    }

    QString import;
    QString pdftotext;
};

TEST_F(ReportsWindowsUnderXvfbTest, ANewUserSavesTheRawCommLogOfAllTimeAsPDF) {
    ASSERT_NO_FATAL_FAILURE(presetStationWithHistory());
    ASSERT_NO_FATAL_FAILURE(writeOpener());
    startAsUser();
    const WindowPlace main = findWindow(e2e::kMainTitle);
    ASSERT_FALSE(main.id.isEmpty()) << programOutput().toStdString();
    EXPECT_TRUE(screenshot(QStringLiteral("1-started")));

    // Reports > Report Manager by its shortcut.
    keys(main, {QStringLiteral("ctrl+r")});
    const WindowPlace manager = findWindow(kManagerTitle);
    ASSERT_FALSE(manager.id.isEmpty()) << programOutput().toStdString();
    EXPECT_TRUE(screenshot(QStringLiteral("2-manager")));

    // The report list has the keyboard, on "Overview": the next row is "Raw Comm Log".
    keys(manager, {QStringLiteral("Down")});
    EXPECT_TRUE(screenshot(QStringLiteral("3-raw-comm-log")));
    // Through the start day, the start time's hours and minutes to the date-range popup, opened;
    // its next to last row is "All Time".
    keys(manager, {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
                   QStringLiteral("alt+Down")});
    EXPECT_TRUE(screenshot(QStringLiteral("4-range-popup")));
    keys(manager, {QStringLiteral("End"), QStringLiteral("Up"), QStringLiteral("Return")});
    EXPECT_TRUE(screenshot(QStringLiteral("5-all-time")));
    // The Enter that picked the row ran nothing.
    EXPECT_TRUE(visibleWindow(kPreviewTitle).isEmpty()) << "picking the range started a report";

    // Enter presses Run Report; the preview comes with its title, then its page.
    keys(manager, {QStringLiteral("Return")});
    const WindowPlace preview = findWindow(kPreviewTitle);
    ASSERT_FALSE(preview.id.isEmpty()) << programOutput().toStdString();
    ASSERT_TRUE(waitUntil([&] { return pageShown(preview); })) << programOutput().toStdString();
    EXPECT_TRUE(screenshot(QStringLiteral("6-preview")));

    // The toolbar's Save As PDF, by its picture.
    const QPoint pdf = pdfPicture(preview);
    ASSERT_FALSE(pdf.isNull()) << "no PDF picture on the preview's toolbar";
    click(preview, pdf);
    const WindowPlace save = findWindow(kSaveTitle);
    ASSERT_FALSE(save.id.isEmpty()) << programOutput().toStdString();
    EXPECT_TRUE(screenshot(QStringLiteral("7-save-dialog")));
    // The name field has the keyboard, holding the proposed name.
    keys(save, {QStringLiteral("ctrl+a")});
    xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), kPdfName});
    pause(150);
    EXPECT_TRUE(screenshot(QStringLiteral("8-name-typed")));
    keys(save, {QStringLiteral("Return")});
    ASSERT_TRUE(windowGone(kSaveTitle)) << programOutput().toStdString();

    // The program opens the file once it is written whole.
    const QString pdfPath = QDir(documents()).filePath(kPdfName);
    ASSERT_TRUE(waitUntil([&] { return !opened().isEmpty(); })) << programOutput().toStdString();
    EXPECT_TRUE(screenshot(QStringLiteral("9-saved")));
    const QStringList openedNow = opened();
    ASSERT_EQ(openedNow.size(), 1) << openedNow.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(QUrl::fromEncoded(openedNow.first().toUtf8()).toLocalFile(), pdfPath);

    const QString text = pdfText(pdfPath);
    EXPECT_TRUE(text.contains(QStringLiteral("Raw Comm Log"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2017-03-01 14:05:09"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Flash Detected: Caution"))) << text.toStdString();
    // A code in lower case with blanks around it is still named.
    EXPECT_TRUE(text.contains(QStringLiteral("2017-03-01 14:05:10"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Sensor Battery: Low"))) << text.toStdString();
    // "All Time" begins with 2010.
    EXPECT_FALSE(text.contains(QStringLiteral("2009-12-31"))) << text.toStdString();

    // One report asked for, one preview: picking the range started none.
    EXPECT_EQ(xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                   kPreviewTitle})
                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                  .size(),
              1);

    ASSERT_NO_FATAL_FAILURE(quitProgram());
    // Nothing more was opened.
    EXPECT_EQ(opened().size(), 1);
}
} // namespace
