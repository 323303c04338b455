/*
 * Checks how an uncaught exception becomes a dialog, an entry in the error log and an opened log
 * file. Exceptions arrive through App's handler, through the guards around event code, or by a
 * direct call of Report on a reporter the fixture sets up. The fixture swaps the outside world for
 * doubles: a temporary data folder, a clock at a known second, a dialog service that records its
 * questions, and an opener that only notes the path. App reports one exception per run, while
 * Report may be called again and again, which the table of kinds relies on.
 */
#include "StartupDoubles.h"

#include "app/controls/EventGuard.h"
#include "core/PXR_Debug.h"
#include "core/RuntimeException.h"
#include "core/UnhandledExceptions.h"
#include "app/shell/App.h"
#include "app/shell/PXR_clsBugReporter.h"
#include "platform/DesktopServices.h"
#include "support/FakeClock.h"
#include "support/RecordingDialogService.h"
#include "support/TempDataHome.h"

#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

// Outside any anonymous namespace, so that its name is in the program's symbol table and
// can show in a stack.
[[gnu::noinline]] void throwNilFromWidgetCode() {
    // Thrown one call down, in a function that is not inlined, so that it has a frame of its own.
    // That frame is gone once a caller's catch block runs, so its name can reach the log only from
    // a stack taken at the throw or before it.
    throw NilObjectException(QStringLiteral("Nil winMain"));
}

namespace {
// The data layer's exception as the reporter recognizes it.
class FakeDatabaseException : public RuntimeException {
public:
    using RuntimeException::RuntimeException;
    QString className() const override { return QStringLiteral("PXR_Database.DatabaseException"); }
};

// The record layer's twin, a kind the reporter has no name of its own for.
class FakeRecordLayerDatabaseException : public RuntimeException {
public:
    using RuntimeException::RuntimeException;
    // Ends like the name above, so a match on DatabaseException alone would mix the two up; the
    // table of kinds expects the full name with its prefix.
    QString className() const override { return QStringLiteral("PXR_ActiveRecord.DatabaseException"); }
};

const QString kEol = QStringLiteral("\r\n");

class BugReporterTest : public ::testing::Test {
protected:
    BugReporterTest() {
        // The opener holds `this`, so the destructor has to take it out again, or a later opening
        // would write into a destroyed fixture. Only the path is kept; nothing starts on the
        // desktop.
        DesktopServices::installOpener([this](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        });
    }
    ~BugReporterTest() override { DesktopServices::installOpener({}); }

    // Made anew at each call, so a test that reports twice also shows that the single header does
    // not depend on keeping the same reporter object.
    PXR_clsBugReporter reporter() const {
        PXR_clsBugReporter r;
        r.sCompanyName = QStringLiteral("Ombrel LLC");
        r.sEmailAddress = QStringLiteral("support@example.com");
        r.sProductName = QStringLiteral("Fulgara Simulator");
        return r;
    }

    QByteArray logBytes() const {
        QFile file(PXR_clsBugReporter::LogFilePath());
        // Opened without QIODevice::Text, so the bytes come as they stand in the file; with that
        // flag CR LF could be read as LF and the checks on line ends would fail. A log that can't
        // be opened gives empty bytes.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList logLines() const {
        QString text = QString::fromUtf8(logBytes());
        // The last line end goes first, because split would otherwise add an empty string and
        // lines.last() would miss the closing rule. An empty or absent log still gives a list of
        // one empty string, not an empty list.
        if (text.endsWith(kEol))
            text.chop(2);
        return text.split(kEol);
    }

    TempDataHome home;
    FakeClock clock{QDateTime(QDate(2017, 3, 14), QTime(9, 26, 53))};
    RecordingDialogService dialogs;
    QStringList opened;
};

TEST_F(BugReporterTest, FirstUnhandledNilObjectIsShownLoggedWithReadableStackAndOpened) {
    StartupServices services;
    App app(services);
    bool handled = false;
    try {
        throwNilFromWidgetCode();
    } catch (const std::exception& e) {
        handled = app.Event_UnhandledException(&e);
    }
    EXPECT_TRUE(handled);

    ASSERT_EQ(dialogs.asked.size(), 1);
    const auto& box = dialogs.asked[0];
    EXPECT_EQ(box.icon, DialogService::Icon::Caution);
    EXPECT_EQ(box.message, "An Unknown Error Occurred");
    EXPECT_EQ(box.explanation, "NilObjectException occurred in UnhandledException\nNil winMain");
    EXPECT_EQ(box.actionCaption, "OK");
    EXPECT_EQ(box.alternateCaption, "Email Report...");
    EXPECT_TRUE(box.cancelCaption.isEmpty());

    const QByteArray bytes = logBytes();
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << "every line ends with CR LF";
    const QStringList lines = logLines();
    // Eleven is the least a full entry in a new log can have: nine fixed lines, one stack line and
    // the closing rule. The slices below count on it.
    ASSERT_GE(lines.size(), 11);
    EXPECT_EQ(lines.mid(0, 9), (QStringList{
                                   "Fulgara Simulator Error Log.",
                                   "Created: 2017-03-14 09:26:53",
                                   "Please Email this file to Ombrel at support@ombrel.com.  Thank you.",
                                   "To help us fix this, please provide information on what led to this bug.",
                                   "",
                                   "2017-03-14 09:26:53 NilObjectException",
                                   "Location: UnhandledException",
                                   "Nil winMain",
                                   "Stack:",
                               }));
    // Leaves out the nine lines checked above and the closing rule: with 14 lines, mid(9, 4) takes
    // indices 9 to 12. Frames differ between builds, so only the throwing function is looked for.
    const QStringList stack = lines.mid(9, lines.size() - 10);
    EXPECT_FALSE(stack.filter("throwNilFromWidgetCode").isEmpty()) << stack.join('\n').toStdString();
    EXPECT_EQ(lines.last(), "=====================");
    EXPECT_EQ(opened, QStringList{PXR_clsBugReporter::LogFilePath()});
}

TEST_F(BugReporterTest, OnlyTheFirstExceptionOfARunIsReportedTheRestGoToStderr) {
    StartupServices services;
    App app(services);
    const NilObjectException first;
    const OutOfBoundsException second(QStringLiteral("index 7"));
    ASSERT_TRUE(app.Event_UnhandledException(&first));
    const QByteArray logAfterFirst = logBytes();

    // Until GetCapturedStderr the checks are EXPECT, not ASSERT, so that a failed one can't leave
    // the test with the capture still on.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(app.Event_UnhandledException(&second));
    EXPECT_TRUE(app.Event_UnhandledException(nullptr));
    const std::runtime_error third("disk full");
    EXPECT_TRUE(app.Event_UnhandledException(&third));
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(logBytes(), logAfterFirst);
    EXPECT_NE(err.find("OutOfBoundsException: index 7"), std::string::npos) << err;
    EXPECT_NE(err.find("unknown exception"), std::string::npos) << err;
    // A class of its own is named readably, not by the compiler's internal name.
    EXPECT_NE(err.find("std.runtime_error: disk full"), std::string::npos) << err;
}

TEST_F(BugReporterTest, ExceptionsAtEventBoundariesReachTheApplicationsHandler) {
    StartupServices services;
    App app(services);
    try {
        throw KeyNotFoundException();
    } catch (...) {
        // handleCurrent is given neither the exception nor the App. It has to be called inside a
        // catch block, where the exception is still current, and app must already exist, although
        // nothing here calls it by name.
        UnhandledExceptions::handleCurrent();
    }
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].explanation, "KeyNotFoundException occurred in UnhandledException");
}

TEST_F(BugReporterTest, ExceptionsAtAControlsEntryPointReachTheApplicationsHandler) {
    StartupServices services;
    App app(services);
    EventGuard::run([] { throw KeyNotFoundException(); });
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].explanation, "KeyNotFoundException occurred in UnhandledException");
}

TEST_F(BugReporterTest, UnwritableErrorLogNeitherThrowsNorStopsTheHandler) {
    // A file where the error-log folder should be.
    QFile blocker(home.path() + "/Fulgara Simulator");
    // Opening for writing creates the file, and no folder can then be made under that name.
    // ASSERT, because without the blocker the log could be written and the checks below would not
    // apply.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    StartupServices services;
    App app(services);
    const TypeMismatchException error(QStringLiteral("bad type"));

    testing::internal::CaptureStderr();
    EXPECT_TRUE(app.Event_UnhandledException(&error));
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(dialogs.asked.size(), 1);
    EXPECT_NE(err.find("TypeMismatchException: bad type"), std::string::npos) << err;
    EXPECT_NE(err.find("error log"), std::string::npos) << err;
    EXPECT_TRUE(opened.isEmpty());
}

// The kind, and the exception's own reason when it has one, in the dialog and in the entry:
// an unlisted kind by its own name, never a blank that leaves the reader guessing.
TEST_F(BugReporterTest, KindAndReasonOfEachExceptionInDialogAndLog) {
    // Each case is a function that throws, so the object reaches Report through a catch by base
    // reference, as a real one would. Of the std kinds, bad_alloc is reported as
    // OutOfMemoryException and out_of_range as OutOfBoundsException, while runtime_error keeps its
    // own name; the reason is the text of what().
    const struct {
        std::function<void()> raise;
        QString kind;
        QString reason;
    } cases[] = {
        {[] { throw IllegalCastException(); }, "IllegalCastException", ""},
        {[] { throw KeyNotFoundException(); }, "KeyNotFoundException", ""},
        {[] { throw OutOfBoundsException(); }, "OutOfBoundsException", ""},
        {[] { throw OutOfMemoryException(); }, "OutOfMemoryException", ""},
        {[] { throw RegExException(); }, "RegExException", ""},
        {[] { throw ShellNotAvailableException(); }, "ShellNotAvailableException", ""},
        {[] { throw ShellNotRunningException(); }, "ShellNotRunningException", ""},
        {[] { throw StackOverflowException(); }, "StackOverflowException", ""},
        {[] { throw TypeMismatchException(); }, "TypeMismatchException", ""},
        {[] { throw UnsupportedFormatException(); }, "UnsupportedFormatException", ""},
        {[] { throw NoOpenTransportException(); }, "NoOpenTransportException", ""},
        {[] { throw InvalidParentException(); }, "InvalidParentException", ""},
        {[] { throw NilObjectException(); }, "NilObjectException", ""},
        {[] { throw PXR_Debug::PXR_AssertFailedException(); }, "PXR Assertion Failure", ""},
        {[] { throw std::bad_alloc(); }, "OutOfMemoryException", "std::bad_alloc"},
        {[] { throw std::out_of_range("at"); }, "OutOfBoundsException", "at"},
        {[] { throw std::runtime_error("not listed"); }, "std.runtime_error", "not listed"},
        {[] { throw RuntimeException(); }, "RuntimeException", ""},
        {[] { throw TypeMismatchException(QStringLiteral("The member \"port\" is no number.")); },
         "TypeMismatchException", "The member \"port\" is no number."},
        {[] { throw FakeRecordLayerDatabaseException(QStringLiteral("13: database or disk is full")); },
         "PXR_ActiveRecord.DatabaseException", "13: database or disk is full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        // A clean start for each case: with the log left in place, entries would pile up and
        // indices 5 and 7 would go on showing the first case.
        dialogs.asked.clear();
        QFile::remove(PXR_clsBugReporter::LogFilePath());
        try {
            c.raise();
        } catch (const std::exception& e) {
            reporter().Report(&e, QStringLiteral("Here"), QString());
        }
        ASSERT_EQ(dialogs.asked.size(), 1);
        EXPECT_EQ(dialogs.asked[0].explanation,
                  c.kind + " occurred in Here" + (c.reason.isEmpty() ? QString() : "\n" + c.reason));
        // A new log has five header lines, indices 0 to 4, so 5 is the stamp with the kind, 6 the
        // location and 7 the reason, an empty line when there is none. value() gives an empty
        // string past the end, so a missing log fails here without a crash.
        EXPECT_EQ(logLines().value(5), "2017-03-14 09:26:53 " + c.kind);
        EXPECT_EQ(logLines().value(7), c.reason);
    }
}

TEST_F(BugReporterTest, EndOfProgramIsNeitherShownNorLogged) {
    // The temporary unique_ptr lives until the end of the whole statement, so the raw pointer
    // stays valid while Report runs.
    reporter().Report(std::make_unique<EndException>().get(), QStringLiteral("Here"), QString());
    EXPECT_TRUE(dialogs.asked.isEmpty());
    EXPECT_FALSE(QFile::exists(PXR_clsBugReporter::LogFilePath()));
    EXPECT_TRUE(opened.isEmpty());
}

// The database's reason is what the one who reads the log needs; the caller's message is
// told to the user only.
TEST_F(BugReporterTest, MessageGoesToTheDialogOnlyTheDatabasesReasonToBoth) {
    const FakeDatabaseException error(QStringLiteral("14: unable to open database file"));
    reporter().Report(&error, QStringLiteral("Here"), QStringLiteral("While saving"));

    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(
        dialogs.asked[0].explanation,
        "PXR_Database.DatabaseException occurred in Here.  While saving\n14: unable to open database file");
    EXPECT_FALSE(logBytes().contains("While saving"));
    EXPECT_EQ(logLines().value(5), "2017-03-14 09:26:53 PXR_Database.DatabaseException");
    EXPECT_EQ(logLines().value(7), "14: unable to open database file");
}

// A reason of several lines (the database's text, then the statement) keeps the log's line
// ends: every line of the entry ends with CR LF, however the reason's own lines end.
TEST_F(BugReporterTest, ReasonOfSeveralLinesKeepsTheLogsLineEnds) {
    const FakeDatabaseException error(QStringLiteral(
        "19: UNIQUE constraint failed: t_log.logmessage\r\n   INSERT INTO t_log VALUES (?)\nnext\rlast"));
    reporter().Report(&error, QStringLiteral("Here"), QString());

    const QByteArray bytes = logBytes();
    // Taken together, the two counts rule out a lone LF as well as a lone CR.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    EXPECT_EQ(bytes.count('\r'), bytes.count("\r\n"));
    // The reason takes four lines, indices 7 to 10, so the stack heading moves from index 8 to 11.
    EXPECT_EQ(logLines().mid(7, 5),
              (QStringList{"19: UNIQUE constraint failed: t_log.logmessage",
                           "   INSERT INTO t_log VALUES (?)", "next", "last", "Stack:"}));
}

TEST_F(BugReporterTest, AssertionFailureLogsItsMessage) {
    const PXR_Debug::PXR_AssertFailedException error(QStringLiteral("Type Not Set"));
    reporter().Report(&error, QStringLiteral("Here"), QString());
    EXPECT_EQ(logLines().value(7), "Type Not Set");
}

TEST_F(BugReporterTest, LaterReportsAppendWithoutASecondHeader) {
    const NilObjectException error;
    reporter().Report(&error, QStringLiteral("First"), QString());
    // 61 seconds turn 09:26:53 into 09:27:54, so the second entry can be told from the first by
    // its stamp.
    clock.advance(61);
    reporter().Report(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));

    const QStringList lines = logLines();
    EXPECT_EQ(lines.count("Fulgara Simulator Error Log."), 1);
    EXPECT_EQ(lines.count("====================="), 2);
    // The trailing space belongs to the search: this form of Report has no exception, so no kind
    // follows the stamp, and indexOf matches whole lines only. It gives -1 when nothing matches.
    const int second = lines.indexOf("2017-03-14 09:27:54 ");
    ASSERT_GT(second, 0) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.mid(second, 9), (QStringList{"2017-03-14 09:27:54 ", "Location: Unknown", "a", "", "b",
                                                 "c", "Stack:", "NO STACK", "====================="}));
    EXPECT_EQ(dialogs.asked.size(), 1) << "the three-text report shows nothing";
}
} // namespace
