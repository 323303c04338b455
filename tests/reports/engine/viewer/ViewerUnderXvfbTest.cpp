/*
 * Starts the viewer's host program on a virtual X display and scrolls it with real mouse events,
 * as a user would. The test reads the lines the host prints once its view has settled, and asks
 * for pictures by writing commands to the host's standard input. Without Xvfb or xdotool the test
 * is skipped.
 */
#include "e2e/VirtualDisplay.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ViewerUnderXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        mXdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xvfb.isEmpty() || mXdotool.isEmpty())
            GTEST_SKIP() << "Xvfb or xdotool is missing";
        ASSERT_TRUE(mDisplay.start(xvfb));
        mHost.setProcessEnvironment(e2e::displayEnvironment(mDisplay.name(), mRun.path()));
        mHost.start(QStringLiteral(FULGARA_VIEWER_HOST), {});
        ASSERT_TRUE(mHost.waitForStarted(e2e::kWaitMs));
        QDir().mkpath(QStringLiteral(FULGARA_SCREENSHOT_DIR));
    }
    void TearDown() override {
        if (mHost.state() != QProcess::NotRunning) {
            // The host quits when its standard input ends, so closing the channel asks it to
            // leave; it is killed only if it is still running after five seconds.
            mHost.closeWriteChannel();
            if (!mHost.waitForFinished(5000)) {
                mHost.kill();
                mHost.waitForFinished(5000);
            }
        }
    }
    // Waits for the host to report `line`.
    bool reports(const QString& line) {
        return e2e::waitUntil([&] {
            // Output is gathered in mOut across calls, so a line that arrives in parts is still
            // found, and so is one reported before this wait began.
            mOut += QString::fromUtf8(mHost.readAllStandardOutput());
            return mOut.split(u'\n').contains(line);
        });
    }
    QString xdotool(const QStringList& args) { return e2e::runOnDisplay(mXdotool, args, mDisplay.name()); }
    void shot(const QString& name) {
        const QString path = QDir(QStringLiteral(FULGARA_SCREENSHOT_DIR)).filePath(name);
        // A picture left from an earlier run would satisfy the wait below at once.
        QFile::remove(path);
        mHost.write(("shot " + path + "\n").toUtf8());
        EXPECT_TRUE(e2e::waitUntil([&] { return QFileInfo(path).size() > 0; })) << path.toStdString();
    }

    e2e::VirtualDisplay mDisplay;
    QTemporaryDir mRun;
    QProcess mHost;
    QString mXdotool;
    QString mOut;
};

TEST_F(ViewerUnderXvfb, TheWheelScrollsThePageAsANewUserTriesIt) {
    ASSERT_TRUE(reports(QStringLiteral("value=0 top=10"))) << mOut.toStdString();
    QString window;
    ASSERT_TRUE(e2e::waitUntil([&] {
        window =
            xdotool({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("Report viewer")});
        return !window.isEmpty();
    }));
    // The search may print several window ids, one to a line; the first is used.
    window = window.split(u'\n').first();
    shot(QStringLiteral("viewer-xvfb-fit-width.png"));
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("400"),
             QStringLiteral("300")});
    // Button 5 is one wheel notch down. Three notches of 60 pixels give 180, and the page top goes
    // from 10 to -170.
    for (int i = 0; i < 3; ++i)
        xdotool({QStringLiteral("click"), QStringLiteral("5")});
    EXPECT_TRUE(reports(QStringLiteral("value=180 top=-170"))) << mOut.toStdString();
    shot(QStringLiteral("viewer-xvfb-three-notches.png"));
    // Nine notches would make 540, but the bar ends at 318.
    for (int i = 0; i < 6; ++i)
        xdotool({QStringLiteral("click"), QStringLiteral("5")});
    EXPECT_TRUE(reports(QStringLiteral("value=318 top=-308"))) << mOut.toStdString();
    shot(QStringLiteral("viewer-xvfb-bottom.png"));
}

} // namespace
