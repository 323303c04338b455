#include "FuzzTargets.h"

#include "platform/PictureReader.h"
#include "richtext/rtf/RTFReader.h"

#include <QByteArray>
#include <QStringDecoder>

namespace {

bool isUtf8(const QByteArray& text) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(text);
    return !decoder.hasError();
}

// Attaches a listener to every event and checks, while they are raised, what holds for
// any input: characters the reader makes are whole UTF-8 characters, pictures stay within
// the memory limit, the group events match the level.
struct Listener {
    explicit Listener(RTFReader& reader) : mReader(reader) {
        reader.AddPicture = [this](const QImage& picture) {
            FUZZ_CHECK(!picture.isNull());
            FUZZ_CHECK(qint64(picture.width()) * picture.height() * 4 <=
                       PictureReader::kAllocationLimitBytes);
        };
        reader.CommandSegment = [](const QByteArray& command, const QByteArray&) {
            FUZZ_CHECK(command.startsWith('\\'));
        };
        reader.EndOfParsing = [this](const RTFDocumentAttributes&) {
            ++ends;
        };
        reader.EscapedCharacter = [](const QByteArray& character) {
            FUZZ_CHECK(!character.isEmpty());
            FUZZ_CHECK(isUtf8(character));
        };
        reader.GroupEnd = [this] {
            ++groupEnds;
        };
        reader.GroupStart = [this] {
            ++groupStarts;
        };
        reader.HyphenationPoint = [] {
        };
        // A top-level piece, group or text, that begins with the info word once unwrapped.
        reader.InfoGroupSegment = [](const QByteArray& group) {
            FUZZ_CHECK(RTFReader::startsWith(RTFReader::stripGroup(group), "\\info"));
        };
        reader.NewParagraph = [] {
        };
        reader.NonbreakingHyphen = [] {
        };
        reader.NonbreakingSpace = [] {
        };
        reader.SkippedGroup = [](const QByteArray&) {
        };
        reader.StartOfParsing = [this] {
            ++starts;
        };
        reader.TextSegment = [this](const QByteArray& text) {
            FUZZ_CHECK(!text.isEmpty());
            // The attributes a builder reads on every run are there.
            FUZZ_CHECK(mReader.getCurrentStyle().font != nullptr);
        };
    }

    RTFReader& mReader;
    qint64 groupStarts = 0;
    qint64 groupEnds = 0;
    int starts = 0;
    int ends = 0;
};

} // namespace

void FuzzTargets::RtfReader(const std::uint8_t* data, std::size_t size) {
    const QByteArray rtf(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const bool applyStyles : {false, true}) {
        RTFReader reader(applyStyles);
        Listener listener(reader);
        const qint64 levelBefore = reader.getStackLevel();
        reader.parse(rtf);
        FUZZ_CHECK(listener.starts == 1 && listener.ends == 1);
        FUZZ_CHECK(reader.getStackLevel() - levelBefore == listener.groupStarts - listener.groupEnds);
        // A second text on the same reader starts from clean tables.
        reader.parse("{\\rtf1 x}");
        FUZZ_CHECK(reader.lookUpColor(0) == RTFUtilities::kBlack);
        FUZZ_CHECK(reader.lookUpStyle("s0").isEmpty());
        reader.dump();
    }
}
