/*
 * Pins how raw stack frames become readable lines, from a string of parameter codes through a
 * single frame up to a whole stack. Tables drive CleanMangledFunction and ParseParams, and a
 * hand-made list drives CleanStack, where unwanted frames must go and the rest keep their order.
 * The last two tests throw and capture for real through the functions in StackCleanerTest. They
 * search the result for those functions by name and signature, so renaming one means changing the
 * expected strings too.
 */
#include "core/PXR_StackCleaner.h"

#include "core/RuntimeException.h"
#include "platform/StackTrace.h"

#include <gtest/gtest.h>

// External linkage, so that the frames carry their names; not inlined, so that each has a
// frame; the work after each call keeps it from becoming a jump without a frame.
namespace StackCleanerTest {
[[gnu::noinline]] void throwingFunctionForTheStack() {
    throw KeyNotFoundException(QStringLiteral("k"));
}

[[gnu::noinline]] int callerOfTheThrowingFunction(int depth) {
    throwingFunctionForTheStack();
    return depth + 1;
}

[[gnu::noinline]] QStringList takeStackHere() {
    QStringList frames = StackTrace::capture();
    // The empty string gives this function work after the capture; callerOfTakeStackHere removes
    // it again, which is its own work after the call.
    frames.append(QString());
    return frames;
}

[[gnu::noinline]] QStringList callerOfTakeStackHere() {
    QStringList frames = takeStackHere();
    frames.removeLast();
    return frames;
}
} // namespace StackCleanerTest

namespace {

struct FrameCase {
    const char* frame;
    const char* readable; // empty: dropped
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FrameCase. A failing case is then shown by its frame instead of by the raw bytes of two
// pointers.
void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.frame;
}

class CleanMangledFunctionTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(CleanMangledFunctionTest, GivesTheReadableSignature) {
    EXPECT_EQ(PXR_StackCleaner::CleanMangledFunction(QString::fromUtf8(GetParam().frame)),
              QString::fromUtf8(GetParam().readable));
}

// A frame reads as name%result%parameters. In the first case the result b gives "Function" and "as
// boolean", and the leading o<App> is left out because it repeats App, the name's part before its
// first dot. winMain.winMain.Event_Open keeps its first parameter, since winMain.winMain is not
// winMain. An empty or unlisted result gives "Sub". The mark $ puts "extends" on the first
// parameter, which then stays even if it repeats the owner, as in Prefs.$=Flag; the mark = puts
// "assigns" on the last.
INSTANTIATE_TEST_SUITE_P(
    WorkedFrames, CleanMangledFunctionTest,
    ::testing::Values(
        FrameCase{"App.Event_UnhandledException%b%o<App>o<RuntimeException>",
                  "Function App.Event_UnhandledException( RuntimeException ) as boolean"},
        FrameCase{"PXR_clsBugReporter.Report%%o<PXR_clsBugReporter>o<RuntimeException>ss",
                  "Sub PXR_clsBugReporter.Report( RuntimeException, string, string )"},
        FrameCase{"TransportableDictionary.Constructor%%o<TransportableDictionary>",
                  "Sub TransportableDictionary.Constructor()"},
        FrameCase{"TransportableColor.Constructor%%o<TransportableColor>c",
                  "Sub TransportableColor.Constructor( color )"},
        FrameCase{"WindowMenuWindow.sName.Set%%o<WindowMenuWindow>i4s",
                  "Sub WindowMenuWindow.sName.Set( int32, string )"},
        FrameCase{"winMain.winMain.Event_Open%%o<winMain.winMain>",
                  "Sub winMain.winMain.Event_Open( winMain.winMain )"},
        FrameCase{"ccMainSerial.ccMainSerial.ParseData%%o<ccMainSerial.ccMainSerial>s",
                  "Sub ccMainSerial.ccMainSerial.ParseData( ccMainSerial.ccMainSerial, string )"},
        FrameCase{"Preferences.DoubleValue%f8%sf8",
                  "Function Preferences.DoubleValue( string, double ) as double"},
        FrameCase{"Preferences.=BooleanValue%%sb", "Sub Preferences.BooleanValue( string, assigns boolean )"},
        FrameCase{"modGlobals.$AddRowAndTag%%o<PopupMenu>sv",
                  "Sub modGlobals.AddRowAndTag( extends PopupMenu, string )"},
        FrameCase{"PXR_StackCleaner.$CleanStack%A1s%o<RuntimeException>",
                  "Function PXR_StackCleaner.CleanStack( extends RuntimeException ) as string()"},
        FrameCase{"PXR_Database.$SQLSelectRaiseOnError%o<RecordSet>%o<Database>s",
                  "Function PXR_Database.SQLSelectRaiseOnError( extends Database, string ) as RecordSet"},
        FrameCase{"Dictionary.*Constructor%%o<Dictionary>A1o<Pair>",
                  "Sub Dictionary.Constructor( paramarray Pair() )"},
        FrameCase{
            "PXR_ActiveRecord.Base.ReadRecord%%o<PXR_ActiveRecord.Base>o<RecordSet>o<PXR_ActiveRecord.P."
            "TableInfo>&o<Dictionary>",
            "Sub PXR_ActiveRecord.Base.ReadRecord( PXR_ActiveRecord.Base, RecordSet, "
            "PXR_ActiveRecord.P.TableInfo, byref Dictionary )"},
        FrameCase{"GraphicsStuff.GetPictureShadow%o<Picture>%o<Picture>cf8f4",
                  "Function GraphicsStuff.GetPictureShadow( Picture, color, double, single ) as Picture"},
        FrameCase{"App.!Prefs%s%s", "Function App.!Prefs( string ) as string"}, FrameCase{"App.__Exit", ""},
        FrameCase{"_Main", ""},
        // The other start-up frames.
        FrameCase{"_NewAppInstance", ""}, FrameCase{"% main", ""},
        FrameCase{"Runtime._RuntimeRegisterAppObject%%o<Application>", ""},
        FrameCase{"Runtime._RuntimeRun", ""}, FrameCase{"App.Only%one", ""},
        // Marks and kinds beyond the worked frames.
        FrameCase{"App.#Event_Close%%o<App>", "Event App.Event_Close()"},
        FrameCase{"Prefs.$=Flag%%o<Prefs>sb", "Sub Prefs.Flag( extends Prefs, string, assigns boolean )"},
        FrameCase{"Log.$Write%%", "Sub Log.Write()"}, FrameCase{"M.Pick%v%sv", "Sub M.Pick( string )"},
        FrameCase{"M.Extra%%s%ignored", "Sub M.Extra( string )"},
        // An enumeration type reads as its name.
        FrameCase{
            "ccMainSerial.ccMainSerial.GetSystemMode%i8<modGlobals.SystemMode>%o<ccMainSerial.ccMainSerial>",
            "Function ccMainSerial.ccMainSerial.GetSystemMode( ccMainSerial.ccMainSerial ) as "
            "modGlobals.SystemMode"}));

TEST(ParseParams, ReadsEveryTypeCode) {
    // The digit after A is the number of dimensions, shown with one comma fewer: A2f8 gives
    // double(,) and A3o<Pt> gives Pt(,,). A leading & applies to the whole array, so &A1s is
    // "byref string()". Unlisted codes add no entry, which makes the result shorter than the
    // input: vyps gives just string. A bad width differs by kind, as f2 adds nothing while ix
    // still gives int0.
    const struct {
        const char* codes;
        QStringList forms;
    } cases[] = {
        {"", {}},
        {"bsc", {"boolean", "string", "color"}},
        {"BSC", {"boolean", "string", "color"}},
        {"i1i2i4i8", {"int8", "int16", "int32", "int64"}},
        {"u1u8", {"uint8", "uint64"}},
        {"ix", {"int0"}},
        {"f4f8f2s", {"single", "double", "string"}},
        {"&A1s", {"byref string()"}},
        {"A2f8", {"double(,)"}},
        {"A3o<Pt>", {"Pt(,,)"}},
        {"sA1v", {"string"}}, // an array of an unlisted code marks nothing
        {"&v", {}},
        {"vyps", {"string"}},
        {"o<A.B>&o<C>", {"A.B", "byref C"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PXR_StackCleaner::ParseParams(QString::fromUtf8(c.codes)), c.forms) << c.codes;
}

TEST(CleanStack, KeepsReadableFramesInOrder) {
    const QStringList frames = {
        QStringLiteral("RuntimeException::RuntimeException(QString)"),
        QStringLiteral("NilObjectException::RuntimeException(QString)"),
        QStringLiteral("PXR_Debug::PXR_AssertFailedException::PXR_AssertFailedException(QString const&)"),
        QStringLiteral("Preferences::Load()"),
        QStringLiteral("App.Event_UnhandledException%b%o<App>o<RuntimeException>"),
        QStringLiteral("App::Event_Open()"),
        QStringLiteral("./fulgara-simulator(+0x1a2b) [0x55d0c0de1a2b]"),
        QStringLiteral("/lib/x86_64-linux-gnu/libQt6Core.so.6 [0x7f3a2c0de000]"),
        QStringLiteral("QCoreApplication::exec()"),
        QStringLiteral("_Main"),
        QStringLiteral("main"),
        QStringLiteral("__libc_start_call_main"),
        QStringLiteral("__libc_start_main"),
        QStringLiteral("_start"),
    };
    // Four of the fourteen frames remain. The one in mangled form is rewritten, and the three C++
    // names pass through unchanged. Exception constructors, frames with only a module and an
    // address, and the start-up frames are left out.
    EXPECT_EQ(
        PXR_StackCleaner::CleanStack(frames),
        (QStringList{QStringLiteral("Preferences::Load()"),
                     QStringLiteral("Function App.Event_UnhandledException( RuntimeException ) as boolean"),
                     QStringLiteral("App::Event_Open()"), QStringLiteral("QCoreApplication::exec()")}));
    // Dropped frames leave no empty strings behind, so a stack of nothing else gives an empty
    // list.
    EXPECT_EQ(
        PXR_StackCleaner::CleanStack(QStringList{QStringLiteral("_Main"), QStringLiteral("App.__Exit")}),
        QStringList());
    EXPECT_EQ(PXR_StackCleaner::CleanStack(QStringList()), QStringList());
}

// Instrumentation (a sanitizer) may add frames of its own anywhere in the stack, so the
// frames that matter are looked for by name and their order checked, not counted.
qsizetype indexOf(const QStringList& lines, const char* function) {
    // Gives the first line that contains the text, so a line may hold more than the name.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).contains(QLatin1String(function)))
            return i;
    }
    return -1;
}

TEST(CleanStack, ReadsTheStackOfARealException) {
    try {
        StackCleanerTest::callerOfTheThrowingFunction(0);
        // Reached only if nothing was thrown; without it the test would pass with no check made.
        FAIL();
    } catch (const RuntimeException& error) {
        const QStringList lines = PXR_StackCleaner::CleanStack(error);
        const std::string stack = lines.join(QLatin1Char('\n')).toStdString();
        const qsizetype thrower = indexOf(lines, "StackCleanerTest::throwingFunctionForTheStack()");
        const qsizetype caller = indexOf(lines, "StackCleanerTest::callerOfTheThrowingFunction(int)");
        // Has to stop the test here: with thrower at -1 the loop below would run zero times and
        // check nothing.
        ASSERT_GE(thrower, 0) << stack;
        EXPECT_GT(caller, thrower) << "the caller comes after the frame that threw\n" << stack;
        // Above the frame that threw lie only the exception's construction and the capture,
        // which are left out, and frames an instrumentation may add.
        for (qsizetype i = 0; i < thrower; ++i) {
            // The search must end before the thrower, because this test's own frame further down
            // has "Exception" in its name.
            EXPECT_FALSE(lines.at(i).contains(QStringLiteral("Exception"))) << stack;
            EXPECT_FALSE(lines.at(i).contains(QStringLiteral("StackTrace"))) << stack;
        }
        for (const QString& line : lines) {
            // The shared prefix covers both __libc_start_main and __libc_start_call_main.
            EXPECT_FALSE(line.contains(QStringLiteral("__libc_start"))) << stack;
            EXPECT_NE(line, QStringLiteral("_start")) << stack;
            // Compared as a whole line, since "main" may well be part of another function's name.
            EXPECT_NE(line, QStringLiteral("main")) << stack;
            EXPECT_FALSE(line.contains(QStringLiteral("[0x"))) << "a frame without a name\n" << stack;
        }
    }
}

// The stack taken in a function names that function as its first frame and its caller after
// it; a sanitizer's interceptor of the capture adds no frame in front.
TEST(StackTraceCapture, NamesTheFunctionThatTakesItFirst) {
    const QStringList frames = StackCleanerTest::callerOfTakeStackHere();
    const std::string stack = frames.join(QLatin1Char('\n')).toStdString();
    // Calling first() on an empty list is not allowed, so an empty capture ends the test here.
    ASSERT_FALSE(frames.isEmpty());
    EXPECT_EQ(frames.first(), QStringLiteral("StackCleanerTest::takeStackHere()")) << stack;
    // Above 0 rules out both a missing caller, which gives -1, and a caller standing in the first
    // place.
    EXPECT_GT(indexOf(frames, "StackCleanerTest::callerOfTakeStackHere()"), 0) << stack;
    for (const QString& frame : frames) {
        // Also fails if the placeholder added in takeStackHere was not removed.
        EXPECT_FALSE(frame.isEmpty()) << stack;
        EXPECT_FALSE(frame.contains(QStringLiteral("[0x"))) << "a frame without a name\n" << stack;
    }
}

} // namespace
