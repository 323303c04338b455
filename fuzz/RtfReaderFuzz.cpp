#include "FuzzTargets.h"

#include "platform/PictureReader.h"
#include "richtext/rtf/RTFReader.h"
#include "richtext/rtf/RTFWriter.h"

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
        reader.AddPicture = [](const QImage& picture) {
            FUZZ_CHECK(!picture.isNull());
            FUZZ_CHECK(qint64(picture.width()) * picture.height() * 4 <=
                       PictureReader::kAllocationLimitBytes);
        };
        // A picture too large to make is told, with its reason.
        reader.PictureRefused = [](const QString& reason) {
            FUZZ_CHECK(!reason.isEmpty());
        };
        reader.CommandSegment = [](const QByteArray& command, const QByteArray&) {
            FUZZ_CHECK(command.startsWith('\\'));
        };
        reader.EndOfParsing = [this](const RTFDocumentAttributes&) {
            ++ends;
        };
        reader.EscapedCharacter = [this](const QByteArray& character) {
            FUZZ_CHECK(!character.isEmpty());
            FUZZ_CHECK(isUtf8(character));
            keepRun(character);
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
            // Raw bytes of a code page are decoded too: every text is UTF-8.
            FUZZ_CHECK(isUtf8(text));
            // The attributes a builder reads on every run are there.
            FUZZ_CHECK(mReader.getCurrentStyle().font != nullptr);
            keepRun(text);
        };
    }

    // What was read, for writing it out again: a bounded number of runs.
    struct Run {
        QByteArray text, font, link;
    };
    void keepRun(const QByteArray& text) {
        if (runs.size() < 256) {
            const RTFStyleAttributes& style = mReader.getCurrentStyle();
            runs.append({text, style.font ? style.font->font : QByteArray(), style.hyperlink});
        }
    }

    RTFReader& mReader;
    QList<Run> runs;
    qint64 groupStarts = 0;
    qint64 groupEnds = 0;
    int starts = 0;
    int ends = 0;
};

// 7-bit, and every brace not escaped closes one opened before it, all closed.
bool isWellFormed(const QByteArray& rtf) {
    qint64 depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const auto c = static_cast<unsigned char>(rtf[i]);
        if (c > 0x7F)
            return false;
        if (c == '\\')
            ++i;
        else if (c == '{')
            ++depth;
        else if (c == '}' && --depth < 0)
            return false;
    }
    return depth == 0;
}

// Whatever was read (texts, font names, link targets) written out again stays well formed
// and reads again.
void writeAndReadAgain(const QList<Listener::Run>& runs) {
    RTFWriter writer;
    writer.newParagraph();
    for (const Listener::Run& run : runs) {
        writer.startGroup();
        writer.setFont(QString::fromUtf8(run.font));
        if (!run.link.isEmpty())
            writer.setHyperLink(QString::fromUtf8(run.link));
        writer.setText(QString::fromUtf8(run.text));
        writer.endGroup();
    }
    const QByteArray rtf = writer.getRTF();
    FUZZ_CHECK(isWellFormed(rtf));
    RTFReader again;
    again.parse(rtf);
}

// The style sheet as records: any sheet gives them, and asking again builds the same.
void checkStyleLists(RTFReader& reader) {
    const auto paragraphs = reader.getParagraphStyles();
    const auto characters = reader.getCharacterStyles();
    const auto paragraphsAgain = reader.getParagraphStyles();
    FUZZ_CHECK(paragraphs.size() == paragraphsAgain.size());
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        FUZZ_CHECK(paragraphs[i] != nullptr && paragraphs[i] != paragraphsAgain[i]);
        FUZZ_CHECK(paragraphs[i]->getStyleName() == paragraphsAgain[i]->getStyleName());
        FUZZ_CHECK(paragraphs[i]->getStyleNumber() == paragraphsAgain[i]->getStyleNumber());
        FUZZ_CHECK(paragraphs[i]->getStyleNumber() >= 0);
    }
    for (const auto& style : characters)
        FUZZ_CHECK(style != nullptr && style->getStyleNumber() >= 0);
}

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
        if (!applyStyles)
            writeAndReadAgain(listener.runs);
        checkStyleLists(reader);
        // A second text on the same reader starts from clean tables.
        reader.parse("{\\rtf1 x}");
        FUZZ_CHECK(reader.lookUpColor(0) == RTFUtilities::kBlack);
        FUZZ_CHECK(reader.lookUpStyle("s0").isEmpty());
        reader.dump();
    }
}
