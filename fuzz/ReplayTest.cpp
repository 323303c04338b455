// Every input kept for a fuzz target, the seeds and the saved findings alike, run through
// the target in the ordinary test build: a finding once fixed stays fixed, and the
// sanitizer build checks the same inputs for memory faults. A rule that lets right behaviour
// through is checked against hand-made cases that must still break it.
#include "FuzzRichTextControl.h"
#include "FuzzTargets.h"

#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraph.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The rule of a merge at the caret of "paste| here", against documents made by hand as a
// merge could leave them: it lets through the one empty paragraph that composing puts in
// front of a first paragraph with a page break, and nothing else in front, between or after.
struct MergedDocument {
    const char* name;
    std::vector<const char*> paragraphs;
    std::vector<bool> pageBreaks;
    bool holds;
};

void PrintTo(const MergedDocument& merged, std::ostream* out) {
    *out << merged.name;
}

int gBrokenRules = 0;

void countBrokenRule(const char*, const char*) {
    ++gBrokenRules;
}

class FuzzMergeRule : public ::testing::TestWithParam<MergedDocument> {
protected:
    void SetUp() override {
        gBrokenRules = 0;
        setFuzzFailHandler(countBrokenRule);
    }
    void TearDown() override { setFuzzFailHandler(nullptr); }
};

TEST_P(FuzzMergeRule, LetsThroughOnlyTheEmptyParagraphInFrontOfAPageBreak) {
    const FuzzMeasuring measuring;
    FuzzRichTextControl control;
    RXDocument document(&control);
    control.doc = &document;
    const MergedDocument& merged = GetParam();
    for (size_t i = 0; i < merged.paragraphs.size(); ++i) {
        const auto paragraph = document.addNewParagraph();
        paragraph->addText(QString::fromUtf8(merged.paragraphs[i]), -1);
        paragraph->setPageBreak(i < merged.pageBreaks.size() && merged.pageBreaks[i]);
    }
    document.setInsertionPoint(qint64(0), qint64(0), false);

    FuzzComposeAndCheckMerged(document, QStringLiteral("paste"), QStringLiteral(" here"));

    EXPECT_EQ(gBrokenRules, merged.holds ? 0 : 1) << document.getText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Merges, FuzzMergeRule,
    ::testing::Values(
        MergedDocument{"TextBetweenTheHalves", {"paste[merged] here"}, {}, true},
        MergedDocument{"ParagraphsBetweenTheHalves", {"paste[one", "two] here"}, {}, true},
        MergedDocument{"FirstParagraphTookAPageBreak", {"paste here"}, {true}, true},
        MergedDocument{"FirstOfTwoTookAPageBreak", {"paste[one", "two] here"}, {true, true}, true},
        MergedDocument{"EmptyParagraphInFrontWithoutAPageBreak", {"", "paste here"}, {false, false}, false},
        MergedDocument{"EmptyParagraphInFrontOfAPageBreak", {"", "paste here"}, {false, true}, false},
        MergedDocument{"TextInFront", {"[merged]paste here"}, {true}, false},
        MergedDocument{"HalvesSwapped", {"here paste"}, {true}, false},
        MergedDocument{"TextAfter", {"paste here", "[merged]"}, {true}, false},
        MergedDocument{"SecondHalfLost", {"paste[merged]"}, {}, false}),
    [](const ::testing::TestParamInfo<MergedDocument>& merged) { return std::string(merged.param.name); });

} // namespace
