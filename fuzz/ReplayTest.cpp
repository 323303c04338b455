// Every input kept for a fuzz target, the seeds and the saved findings alike, run through
// the target in the ordinary test build: a finding once fixed stays fixed, and the
// sanitizer build checks the same inputs for memory faults.
#include "FuzzTargets.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using Target = void (*)(const std::uint8_t*, std::size_t);

struct SavedInput {
    std::string folder; // the target's folder under corpus/ and regressions/
    std::string path;
    std::string name;
};

// Names the file in test listings instead of dumping the structure's bytes.
void PrintTo(const SavedInput& input, std::ostream* out) {
    *out << input.path;
}

Target targetOf(const std::string& folder) {
    if (folder == "csv_reader")
        return FuzzTargets::CsvReader;
    if (folder == "prefs_xml")
        return FuzzTargets::PrefsXml;
    if (folder == "rtf_reader")
        return FuzzTargets::RtfReader;
    if (folder == "rtf_document")
        return FuzzTargets::RtfDocument;
    if (folder == "paragraph_xml")
        return FuzzTargets::ParagraphXml;
    if (folder == "document_xml")
        return FuzzTargets::DocumentXml;
    return FuzzTargets::TextHelpers;
}

std::vector<SavedInput> savedInputs() {
    std::vector<SavedInput> inputs;
    for (const char* kind : {"corpus", "regressions"}) {
        for (const char* folder :
             {"csv_reader", "prefs_xml", "text_helpers", "rtf_reader", "rtf_document", "paragraph_xml",
              "document_xml"}) {
            const QDir dir(
                QStringLiteral(FULGARA_FUZZ_INPUTS "/%1/%2").arg(QLatin1String(kind), QLatin1String(folder)));
            for (const QFileInfo& file : dir.entryInfoList(QDir::Files, QDir::Name)) {
                if (file.fileName().startsWith(QLatin1Char('.')))
                    continue;
                QString name = QStringLiteral("%1_%2_%3")
                                   .arg(QLatin1String(kind), QLatin1String(folder), file.fileName());
                name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")), QStringLiteral("_"));
                inputs.push_back({folder, file.filePath().toStdString(), name.toStdString()});
            }
        }
    }
    return inputs;
}

void failTheTest(const char* rule, const char* detail) {
    ADD_FAILURE() << "rule broken: " << rule << "\n" << detail;
}

class FuzzReplay : public ::testing::TestWithParam<SavedInput> {
protected:
    void SetUp() override { setFuzzFailHandler(failTheTest); }
    void TearDown() override { setFuzzFailHandler(nullptr); }
};

TEST_P(FuzzReplay, HoldsEveryRule) {
    QFile file(QString::fromStdString(GetParam().path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << GetParam().path;
    const QByteArray bytes = file.readAll();
    targetOf(GetParam().folder)(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                std::size_t(bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(Saved, FuzzReplay, ::testing::ValuesIn(savedInputs()),
                         [](const ::testing::TestParamInfo<SavedInput>& input) { return input.param.name; });

// Replaying nothing would pass without checking anything.
TEST(FuzzReplaySeeds, EveryTargetHasSeeds) {
    for (const char* folder :
         {"csv_reader", "prefs_xml", "text_helpers", "rtf_reader", "rtf_document", "paragraph_xml",
          "document_xml"}) {
        const QDir dir(QStringLiteral(FULGARA_FUZZ_INPUTS "/corpus/%1").arg(QLatin1String(folder)));
        EXPECT_FALSE(dir.entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty()) << folder;
    }
}

} // namespace
