#include "e2e/VirtualDisplay.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The colour of the line under a misspelled word.
constexpr QRgb kMisspelledColour = 0xFF7F7F;
// Pause between the steps of a drag, so that X delivers each move on its own.
constexpr int kDragStepMs = 80;
constexpr int kDragSteps = 8;

// A place the demo reported for a text position: on the screen for xdotool, in the
// window for its screenshots.
struct TextPoint {
    QPoint screen;
    QPoint window;
};

// A contextual menu the demo reported on the screen: its place, and its items' texts
// joined by commas (a disabled one after a ~); the items are null when no menu opened.
struct ShownMenu {
    QRect area;
    QString items;
};

// The demo host of the rich-text control on an Xvfb display of the test's own, driven
// with xdotool as a person would use it and asked through its standard input what it
// shows.
class RichTextDemoUnderXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        mXdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xvfb.isEmpty() || mXdotool.isEmpty())
            GTEST_SKIP() << "Xvfb or xdotool is missing";
        ASSERT_TRUE(mDisplay.start(xvfb)) << mDisplay.error().toStdString();
        mDemo.setProcessEnvironment(e2e::displayEnvironment(mDisplay.name(), mRun.path()));
        mDemo.start(QStringLiteral(FULGARA_RICHTEXT_DEMO), {});
        ASSERT_TRUE(mDemo.waitForStarted(e2e::kWaitMs));
        mStarted = true;
        QDir().mkpath(QStringLiteral(FULGARA_SCREENSHOT_DIR));
        ASSERT_FALSE(awaitLine(0, [](const QString& line) { return line == QStringLiteral("ready"); }).isNull())
            << output();
    }

    // The demo ends as the end of its input closes its window, and ends well: an exception
    // at the event loop's boundary or a sanitizer's report makes its exit status fail.
    void TearDown() override {
        if (!mStarted)
            return;
        if (mDemo.state() != QProcess::NotRunning) {
            mDemo.closeWriteChannel();
            if (!mDemo.waitForFinished(e2e::kWaitMs)) {
                mDemo.kill();
                mDemo.waitForFinished(e2e::kWaitMs);
                ADD_FAILURE() << "the demo did not end with its input";
                return;
            }
        }
        const std::string errors = QString::fromUtf8(mDemo.readAllStandardError()).toStdString();
        EXPECT_EQ(mDemo.exitStatus(), QProcess::NormalExit) << errors;
        EXPECT_EQ(mDemo.exitCode(), 0) << errors;
    }

    std::string output() const { return mLines.join(u'\n').toStdString(); }

    // The first line from the index on that matches; null when none came in time.
    QString awaitLine(qsizetype from, const std::function<bool(const QString&)>& matches) {
        QString found;
        e2e::waitUntil([&] {
            readLines();
            for (qsizetype i = from; i < mLines.size(); ++i)
                if (matches(mLines.at(i))) {
                    found = mLines.at(i);
                    return true;
                }
            return mDemo.state() == QProcess::NotRunning;
        });
        return found;
    }

    void readLines() {
        mPartial += QString::fromUtf8(mDemo.readAllStandardOutput());
        for (qsizetype end = mPartial.indexOf(u'\n'); end >= 0; end = mPartial.indexOf(u'\n')) {
            mLines << mPartial.left(end);
            mPartial.remove(0, end + 1);
        }
    }

    // Does what `act` does and waits for the demo to say `line` after it; all it said from
    // then on (empty when the line did not come in time).
    QStringList saidAfter(const std::function<void()>& act, const QString& line) {
        readLines();
        const qsizetype before = mLines.size();
        act();
        if (awaitLine(before, [&](const QString& said) { return said == line; }).isNull())
            return {};
        return mLines.mid(before);
    }

    // Sends a command and answers the demo's reply (what follows the command's name).
    QString ask(const QString& command) {
        readLines();
        const qsizetype from = mLines.size();
        const QString name = command.section(u' ', 0, 0) + u' ';
        mDemo.write((command + u'\n').toUtf8());
        const QString reply = awaitLine(from, [&](const QString& line) { return line.startsWith(name); });
        EXPECT_FALSE(reply.isNull()) << "no answer to " << command.toStdString() << "\n" << output();
        return reply.mid(name.size());
    }

    // Asks until the answer is the one expected; the last answer.
    QString askUntil(const QString& command, const QString& expected) {
        QString reply;
        e2e::waitUntil([&] {
            reply = ask(command);
            return reply == expected || mDemo.state() == QProcess::NotRunning;
        });
        return reply;
    }

    TextPoint where(qint64 paragraph, qint64 offset) {
        const QStringList numbers =
            ask(QStringLiteral("where %1 %2").arg(paragraph).arg(offset)).split(u' ').mid(2);
        if (numbers.size() != 4) {
            ADD_FAILURE() << "no point shows (" << paragraph << ", " << offset << ")";
            return {};
        }
        return {QPoint(numbers[0].toInt(), numbers[1].toInt()), QPoint(numbers[2].toInt(), numbers[3].toInt())};
    }

    QString xdotool(const QStringList& args) { return e2e::runOnDisplay(mXdotool, args, mDisplay.name()); }

    void moveTo(const QPoint& point) {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x()),
                 QString::number(point.y())});
    }

    void press(const QString& keys) { xdotool({QStringLiteral("key"), keys}); }

    // Clicks at the point and types the text as a person would once the control has the
    // keyboard. A fatal failure when the focus or the text does not come: call it under
    // ASSERT_NO_FATAL_FAILURE.
    void clickAndType(const QPoint& point, const QString& text) {
        moveTo(point);
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
        ASSERT_EQ(askUntil(QStringLiteral("focus"), QStringLiteral("yes")).toStdString(), "yes");
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), text});
        ASSERT_EQ(askUntil(QStringLiteral("text"), text).toStdString(), text.toStdString());
    }

    // A picture of the window (`command` screenshot) or of the whole screen (screen), kept
    // with the test output.
    QImage shot(const QString& command, const QString& name) {
        const QString path = QDir(QStringLiteral(FULGARA_SCREENSHOT_DIR)).filePath(name);
        QFile::remove(path);
        ask(command + u' ' + path);
        QImage picture(path);
        EXPECT_FALSE(picture.isNull()) << path.toStdString();
        return picture.convertToFormat(QImage::Format_RGB32);
    }

    // Right-clicks at the point; the menu that opened.
    ShownMenu openMenuAt(const QPoint& point) {
        readLines();
        const qsizetype before = mLines.size();
        moveTo(point);
        xdotool({QStringLiteral("click"), QStringLiteral("3")});
        const QString menu = awaitLine(before, [](const QString& line) {
            return line.startsWith(QStringLiteral("menu ")) && line != QStringLiteral("menu closed");
        });
        const QStringList place = menu.split(u' ');
        if (place.size() != 6) {
            ADD_FAILURE() << "no menu opened: " << menu.toStdString() << "\n" << output();
            return {};
        }
        return {QRect(place[1].toInt(), place[2].toInt(), place[3].toInt(), place[4].toInt()), place[5]};
    }

    // Chooses the open menu's enabled item that `downs` presses of the Down key reach.
    void chooseInMenu(int downs) {
        QStringList keys{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")};
        for (int i = 0; i < downs; ++i)
            keys << QStringLiteral("Down");
        keys << QStringLiteral("Return");
        EXPECT_FALSE(saidAfter([&] { xdotool(keys); }, QStringLiteral("menu closed")).isEmpty()) << output();
    }

    QString boldNow() {
        readLines();
        const qsizetype before = mLines.size();
        ask(QStringLiteral("runs"));
        return boldText(mLines.mid(before));
    }

    // The bold characters of the run lines among the demo's lines, in order.
    static QString boldText(const QStringList& lines) {
        QString bold;
        for (const QString& line : lines)
            if (line.startsWith(QStringLiteral("run ")) && line.section(u' ', 3, 3) == QStringLiteral("bold"))
                bold += line.section(u' ', 4);
        return bold;
    }

    static int misspelledPixels(const QImage& picture, const QRect& area) {
        int count = 0;
        const QRect inside = area & picture.rect();
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                if ((picture.pixel(x, y) & 0xFFFFFF) == kMisspelledColour)
                    ++count;
        return count;
    }

    static int differingPixels(const QImage& before, const QImage& after, const QRect& area) {
        int count = 0;
        const QRect inside = area & before.rect() & after.rect();
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                if (before.pixel(x, y) != after.pixel(x, y))
                    ++count;
        return count;
    }

    e2e::VirtualDisplay mDisplay;
    QTemporaryDir mRun;
    QProcess mDemo;
    bool mStarted = false;
    QString mXdotool;
    QStringList mLines;
    QString mPartial;
};

TEST_F(RichTextDemoUnderXvfb, ANewUserTypesMakesAWordBoldAndDragsItToTheEnd) {
    // Typing into the control it clicked.
    const TextPoint start = where(0, 0);
    const QStringList geometry = ask(QStringLiteral("geometry")).split(u' ');
    ASSERT_EQ(geometry.size(), 4);
    EXPECT_TRUE(QRect(geometry[0].toInt(), geometry[1].toInt(), geometry[2].toInt(), geometry[3].toInt())
                    .contains(start.screen));
    ASSERT_NO_FATAL_FAILURE(clickAndType(start.screen, QStringLiteral("Teh quick brown fox jumps")));

    // "Teh" is underlined in the misspelling colour as soon as the caret leaves it; the
    // words after it are not.
    const TextPoint teh = where(0, 0);
    const TextPoint quick = where(0, 5);
    const TextPoint end = where(0, 25);
    const QRect underTeh(teh.window.x() - 6, teh.window.y(), quick.window.x() - teh.window.x(), 40);
    const QRect underTheRest(quick.window.x(), teh.window.y(), end.window.x() - quick.window.x() + 10, 40);
    QImage typed;
    e2e::waitUntil([&] {
        typed = shot(QStringLiteral("screenshot"), QStringLiteral("richtext-demo-1-typed.png"));
        return misspelledPixels(typed, underTeh) > 0;
    });
    EXPECT_GT(misspelledPixels(typed, underTeh), 0);
    EXPECT_EQ(misspelledPixels(typed, underTheRest), 0);

    // A double click selects "quick".
    moveTo(where(0, 6).screen);
    xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
             QStringLiteral("80"), QStringLiteral("1")});
    ASSERT_EQ(askUntil(QStringLiteral("selection"), QStringLiteral("0 4 0 9")).toStdString(), "0 4 0 9");
    const QImage selected = shot(QStringLiteral("screenshot"), QStringLiteral("richtext-demo-2-selected.png"));
    EXPECT_GT(differingPixels(typed, selected, QRect(quick.window - QPoint(20, 0), QSize(60, 30))), 0);

    // The demo's Ctrl+B makes it bold.
    EXPECT_FALSE(
        saidAfter([&] { press(QStringLiteral("ctrl+b")); }, QStringLiteral("shortcut bold")).isEmpty())
        << output();
    EXPECT_EQ(boldNow().toStdString(), "quick") << output();
    shot(QStringLiteral("screenshot"), QStringLiteral("richtext-demo-3-bold.png"));

    // Pressed inside the selection (not where the double click was, which would count as
    // its third click) and dragged, in steps, past the end of the line: a move.
    const QPoint from = where(0, 7).screen;
    const QPoint to = where(0, 25).screen + QPoint(40, 0);
    readLines();
    const qsizetype beforeDrag = mLines.size();
    moveTo(from);
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int step = 1; step <= kDragSteps; ++step) {
        e2e::pause(kDragStepMs);
        moveTo(from + (to - from) * step / kDragSteps);
    }
    e2e::pause(kDragStepMs);
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    EXPECT_EQ(askUntil(QStringLiteral("text"), QStringLiteral("Teh  brown fox jumpsquick")).toStdString(),
              "Teh  brown fox jumpsquick");
    // One drag, dropped once: the word stays selected at its new place.
    EXPECT_EQ(ask(QStringLiteral("selection")).toStdString(), "0 20 0 25");
    EXPECT_EQ(mLines.mid(beforeDrag).count(QStringLiteral("drag entered")), 1) << output();
    shot(QStringLiteral("screenshot"), QStringLiteral("richtext-demo-4-moved.png"));

    // A right click on the selection opens the demo's own menu for it; Escape closes it.
    const QImage screenBefore = shot(QStringLiteral("screen"), QStringLiteral("richtext-demo-5-before-menu.png"));
    const ShownMenu menu = openMenuAt(where(0, 22).screen);
    ASSERT_FALSE(menu.items.isNull());
    EXPECT_EQ(menu.items.toStdString(), "Cut,Copy,Paste,,Bold");
    const QImage withMenu = shot(QStringLiteral("screen"), QStringLiteral("richtext-demo-6-menu.png"));
    EXPECT_GT(differingPixels(screenBefore, withMenu, menu.area), menu.area.width() * menu.area.height() / 10);
    EXPECT_FALSE(saidAfter([&] { press(QStringLiteral("Escape")); }, QStringLiteral("menu closed")).isEmpty())
        << output();
    EXPECT_EQ(ask(QStringLiteral("selection")).toStdString(), "0 20 0 25");

    // What the demo writes as it closes.
    const QStringList written = saidAfter([&] { mDemo.write("quit\n"); }, QStringLiteral("closed"));
    ASSERT_FALSE(written.isEmpty()) << output();
    ASSERT_TRUE(mDemo.waitForFinished(e2e::kWaitMs));
    EXPECT_TRUE(written.contains(QStringLiteral("text Teh  brown fox jumpsquick"))) << output();
    EXPECT_EQ(boldText(written).toStdString(), "quick") << output();
}

TEST_F(RichTextDemoUnderXvfb, TheMenuMakesBoldCutsAndPastesTheSelection) {
    ASSERT_NO_FATAL_FAILURE(clickAndType(where(0, 0).screen, QStringLiteral("Hello world")));
    moveTo(where(0, 8).screen);
    xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
             QStringLiteral("80"), QStringLiteral("1")});
    // The last word of a paragraph is selected through the paragraph's end.
    ASSERT_EQ(askUntil(QStringLiteral("selection"), QStringLiteral("0 6 0 12")).toStdString(), "0 6 0 12");

    // A right click inside the selection keeps it for the menu's commands.
    EXPECT_EQ(openMenuAt(where(0, 9).screen).items.toStdString(), "Cut,Copy,Paste,,Bold");
    chooseInMenu(4);
    QString bold;
    e2e::waitUntil([&] {
        bold = boldNow();
        return bold == QStringLiteral("world");
    });
    EXPECT_EQ(bold.toStdString(), "world");

    EXPECT_EQ(openMenuAt(where(0, 9).screen).items.toStdString(), "Cut,Copy,Paste,,Bold");
    chooseInMenu(1);
    EXPECT_EQ(askUntil(QStringLiteral("text"), QStringLiteral("Hello ")).toStdString(), "Hello ");

    // Past the end of the text nothing is selected: Paste is the first item to choose.
    const QPoint pastTheEnd = where(0, 6).screen + QPoint(60, 0);
    EXPECT_EQ(openMenuAt(pastTheEnd).items.toStdString(), "~Cut,~Copy,Paste,,Bold");
    chooseInMenu(1);
    EXPECT_EQ(askUntil(QStringLiteral("text"), QStringLiteral("Hello world")).toStdString(), "Hello world");
    EXPECT_EQ(boldNow().toStdString(), "world");
}

TEST_F(RichTextDemoUnderXvfb, BoldChosenWithNothingSelectedIsWhatIsTypedNext) {
    ASSERT_NO_FATAL_FAILURE(clickAndType(where(0, 0).screen, QStringLiteral("plain ")));
    EXPECT_FALSE(
        saidAfter([&] { press(QStringLiteral("ctrl+b")); }, QStringLiteral("shortcut bold")).isEmpty())
        << output();
    xdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("bold")});
    ASSERT_EQ(askUntil(QStringLiteral("text"), QStringLiteral("plain bold")).toStdString(), "plain bold");
    EXPECT_EQ(boldNow().toStdString(), "bold") << output();

    // The menu's Bold, with nothing selected, ends it for what follows.
    const QPoint pastTheEnd = where(0, 10).screen + QPoint(60, 0);
    EXPECT_EQ(openMenuAt(pastTheEnd).items.toStdString(), "~Cut,~Copy,Paste,,Bold");
    chooseInMenu(2);
    xdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral(" again")});
    ASSERT_EQ(askUntil(QStringLiteral("text"), QStringLiteral("plain bold again")).toStdString(),
              "plain bold again");
    EXPECT_EQ(boldNow().toStdString(), "bold") << output();
    shot(QStringLiteral("screenshot"), QStringLiteral("richtext-demo-7-typed-bold.png"));
}

TEST_F(RichTextDemoUnderXvfb, TextTypedAfterALongPasteIsOnTheScreen) {
    ASSERT_NO_FATAL_FAILURE(clickAndType(where(0, 0).screen, QStringLiteral("Top")));
    // Sixty paragraphs offered as application/rtf only, pasted through the menu.
    ask(QStringLiteral("clipboard 60"));
    EXPECT_EQ(openMenuAt(where(0, 3).screen + QPoint(60, 0)).items.toStdString(), "~Cut,~Copy,Paste,,Bold");
    chooseInMenu(1);
    QString pasted;
    e2e::waitUntil([&] {
        pasted = ask(QStringLiteral("text"));
        return pasted.endsWith(QStringLiteral("Pasted 60\\n"));
    });
    ASSERT_TRUE(pasted.startsWith(QStringLiteral("TopPasted 1\\nPasted 2\\n"))) << pasted.toStdString();
    ASSERT_TRUE(pasted.endsWith(QStringLiteral("Pasted 60\\n"))) << pasted.toStdString();
    // The caret, after what was pasted, shows without waiting for the next key.
    EXPECT_NE(ask(QStringLiteral("where 60 0")).toStdString(), "60 0 none") << output();

    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("end")});
    e2e::waitUntil([&] { return ask(QStringLiteral("text")).endsWith(QStringLiteral("Pasted 60\\nend")); });
    // The typed word's place is on the screen: some point of the control shows it.
    const QString shown = ask(QStringLiteral("where 60 2"));
    EXPECT_NE(shown.toStdString(), "60 2 none") << output();
    shot(QStringLiteral("screenshot"), QStringLiteral("richtext-demo-8-typed-after-paste.png"));
}

TEST_F(RichTextDemoUnderXvfb, TheEditingKeysSelectCopyCutAndPaste) {
    ASSERT_NO_FATAL_FAILURE(clickAndType(where(0, 0).screen, QStringLiteral("Hello world")));
    const auto shortcut = [&](const char* keys, const char* said) {
        EXPECT_FALSE(saidAfter([&] { press(QString::fromLatin1(keys)); }, QString::fromLatin1(said)).isEmpty())
            << keys << "\n"
            << output();
    };
    shortcut("ctrl+a", "shortcut select all");
    EXPECT_EQ(ask(QStringLiteral("selection")).toStdString(), "0 0 0 11");
    shortcut("ctrl+c", "shortcut copy");
    EXPECT_EQ(ask(QStringLiteral("text")).toStdString(), "Hello world");
    press(QStringLiteral("End"));
    ASSERT_EQ(askUntil(QStringLiteral("selection"), QStringLiteral("none")).toStdString(), "none");
    shortcut("ctrl+v", "shortcut paste");
    EXPECT_EQ(ask(QStringLiteral("text")).toStdString(), "Hello worldHello world");

    shortcut("ctrl+a", "shortcut select all");
    shortcut("ctrl+x", "shortcut cut");
    EXPECT_EQ(ask(QStringLiteral("text")).toStdString(), "");
    shortcut("ctrl+v", "shortcut paste");
    EXPECT_EQ(ask(QStringLiteral("text")).toStdString(), "Hello worldHello world");
    // Without a selection Cut and Copy leave the clipboard and the text alone.
    shortcut("ctrl+x", "shortcut cut");
    shortcut("ctrl+v", "shortcut paste");
    EXPECT_EQ(ask(QStringLiteral("text")).toStdString(), "Hello worldHello worldHello worldHello world");
}

TEST_F(RichTextDemoUnderXvfb, TypingOverASelectedBoldWordKeepsItBold) {
    ASSERT_NO_FATAL_FAILURE(clickAndType(where(0, 0).screen, QStringLiteral("Hello quick fox")));
    moveTo(where(0, 8).screen);
    xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
             QStringLiteral("80"), QStringLiteral("1")});
    ASSERT_EQ(askUntil(QStringLiteral("selection"), QStringLiteral("0 6 0 11")).toStdString(), "0 6 0 11");
    EXPECT_FALSE(
        saidAfter([&] { press(QStringLiteral("ctrl+b")); }, QStringLiteral("shortcut bold")).isEmpty())
        << output();
    ASSERT_EQ(boldNow().toStdString(), "quick") << output();
    xdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("fast")});
    ASSERT_EQ(askUntil(QStringLiteral("text"), QStringLiteral("Hello fast fox")).toStdString(), "Hello fast fox");
    EXPECT_EQ(boldNow().toStdString(), "fast") << output();
}

// The control fills the window at any size the window manager gives it, so its bars, which
// sit on its edges, stay on the window's.
TEST_F(RichTextDemoUnderXvfb, TheControlFollowsTheWindowsSize) {
    const QStringList before = ask(QStringLiteral("geometry")).split(u' ');
    ASSERT_EQ(before.size(), 4);
    EXPECT_EQ(before[2].toInt(), 640);
    EXPECT_EQ(before[3].toInt(), 400);
    xdotool({QStringLiteral("getactivewindow"), QStringLiteral("windowsize"), QStringLiteral("--sync"),
             QStringLiteral("800"), QStringLiteral("560")});
    QStringList after;
    e2e::waitUntil([&] {
        after = ask(QStringLiteral("geometry")).split(u' ');
        return after.size() == 4 && after[2].toInt() == 800 && after[3].toInt() == 560;
    });
    ASSERT_EQ(after.size(), 4);
    EXPECT_EQ(after[2].toInt(), 800);
    EXPECT_EQ(after[3].toInt(), 560);
}

TEST_F(RichTextDemoUnderXvfb, ClosingTheWindowWritesTheDocumentFirst) {
    ASSERT_NO_FATAL_FAILURE(clickAndType(where(0, 0).screen, QStringLiteral("Hello")));

    // The window manager's own close, as its title bar's button gives it.
    const QStringList written = saidAfter([&] { press(QStringLiteral("alt+F4")); }, QStringLiteral("closed"));
    ASSERT_FALSE(written.isEmpty()) << output();
    ASSERT_TRUE(mDemo.waitForFinished(e2e::kWaitMs));
    EXPECT_EQ(written.join(u'|').toStdString(), "text Hello|run 0 0 plain Hello|runs 1|closed") << output();
}

} // namespace
