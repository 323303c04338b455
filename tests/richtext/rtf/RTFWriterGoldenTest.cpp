#include "RTFWriterScripts.h"

#include <QFile>

#include <gtest/gtest.h>

// Each fixed script's output against its golden file, byte for byte. The files are
// rewritten only when FULGARA_UPDATE_GOLDEN is set to 1 (then review the difference).

using namespace rtfwriter_scripts;

namespace {

QString goldenPath(const char* name) {
    return QStringLiteral(FULGARA_RTF_GOLDEN_DIR "/") + QLatin1String(name) + QStringLiteral(".rtf");
}

} // namespace

TEST(RTFWriterGolden, EveryScriptMatchesItsFile) {
    const bool update = qEnvironmentVariable("FULGARA_UPDATE_GOLDEN") == QLatin1String("1");
    for (const Script& script : all()) {
        SCOPED_TRACE(script.name);
        const QByteArray rtf = run(script);
        EXPECT_TRUE(isWellFormed(rtf));
        QFile file(goldenPath(script.name));
        if (update) {
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(rtf);
            continue;
        }
        ASSERT_TRUE(file.open(QIODevice::ReadOnly))
            << "missing golden file; run with FULGARA_UPDATE_GOLDEN=1";
        EXPECT_EQ(file.readAll(), rtf);
    }
}

TEST(RTFWriterGolden, ScriptsGiveTheSameBytesEveryRun) {
    for (const Script& script : all())
        EXPECT_EQ(run(script), run(script)) << script.name;
}
