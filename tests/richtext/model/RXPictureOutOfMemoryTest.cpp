// Pictures of RTF whose data is sound but that cannot be made, for want of memory or beyond
// what one picture may take: the load or paste says so, as a picture beyond the budget is
// refused, and never answers as if whole with the picture missing. Data that is bad is
// still passed over untold.
#include "DocumentFixture.h"

#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXUtilities.h"
#include "richtext/rtf/RTFUtilities.h"
#include "richtext/rtf/PictureFixtures.h"
#include "support/FixedTextMeasurer.h"
#include "support/LimitedChild.h"

#include <QImage>
#include <QImageReader>

#include <unistd.h>

#include <cstdio>
#include <functional>

namespace {

constexpr char kOutOfMemoryCase[] = "FULGARA_OUT_OF_MEMORY_CASE";

// The address space a limited read may add: room for everything but a 4096 × 4096 picture
// (64 MB of pixels), or, for the cases that read whole, for it several times over.
constexpr long kShortOfMemory = 48;
constexpr long kRoomForAll = 600;
// Processor seconds against a hang: the reads take well under a second.
constexpr rlim_t kReadHangSeconds = 60;

QImage plainPicture(int width, int height, QImage::Format format = QImage::Format_RGB32) {
    QImage picture(width, height, format);
    picture.fill(Qt::darkGreen);
    return picture;
}

// One paragraph "a", the picture group, "b".
QByteArray rtfAround(const QByteArray& pictureWords, const QByteArray& bytes) {
    return "{\\rtf1 a{\\pict" + pictureWords + " " + RTFUtilities::binaryToHex(bytes) + "}b}";
}

class RXPictureOutOfMemoryTest : public DocumentFixture {
public:
    RXPictureOutOfMemoryTest() : installed(measurer) {
        RXUtilities::initialize();
        control.allowPictures = true;
    }

    // The runs' text and each picture as "[width×height]" of its source, paragraphs joined
    // by "|".
    QString contents() const {
        QStringList paragraphs;
        for (qint64 i = 0; i < document->getParagraphCount(); ++i) {
            RXParagraph* paragraph = document->getParagraph(i).get();
            QString text;
            for (qint64 k = 0; k < paragraph->getItemCount(); ++k) {
                RXObject* item = paragraph->getItem(k).get();
                if (const auto* picture = dynamic_cast<RXPicture*>(item))
                    text += QStringLiteral("[%1×%2]")
                                .arg(picture->getOriginalPicture().width())
                                .arg(picture->getOriginalPicture().height());
                else if (dynamic_cast<RXStyleRun*>(item))
                    text += item->getText(false);
            }
            paragraphs << text;
        }
        return paragraphs.join(QLatin1Char('|'));
    }

    // The RTF the editor writes for "a", a small picture, "b", a 4096 × 4096 picture, "c".
    QByteArray editorsOwnRtf() {
        document->setXML(QString());
        document->insertString(QStringLiteral("a"), nullptr);
        document->insertPicture(plainPicture(16, 16));
        document->insertString(QStringLiteral("b"), nullptr);
        document->insertPicture(plainPicture(4096, 4096));
        document->insertString(QStringLiteral("c"), nullptr);
        const QByteArray rtf = document->getRTF();
        // Its pictures go before the limit is set.
        document->setXML(QString());
        return rtf;
    }

    const FixedTextMeasurer measurer;
    const InstalledTextMeasurer installed;
};

// A read of RTF in a process whose address space is limited: what the document holds after
// it, and whether the picture that could not be made was refused for memory.
struct LimitedRead {
    const char* name;
    long megabytes;
    std::function<QByteArray(RXPictureOutOfMemoryTest&)> input;
    bool paste;
    // What the document holds after it.
    QString contents;
    // The limit leaves no room for one of the pictures: it is left out, and the read is
    // refused for memory.
    bool memoryShort;
};

const std::vector<LimitedRead>& limitedReads() {
    static const std::vector<LimitedRead> reads = {
        {"the editor's own pictures, loaded", kShortOfMemory, &RXPictureOutOfMemoryTest::editorsOwnRtf, false,
         QStringLiteral("a[16×16]bc"), true},
        {"the editor's own pictures, pasted", kShortOfMemory, &RXPictureOutOfMemoryTest::editorsOwnRtf, true,
         QStringLiteral("xa[16×16]bcy"), true},
        {"the editor's own pictures, loaded with room", kRoomForAll, &RXPictureOutOfMemoryTest::editorsOwnRtf,
         false, QStringLiteral("a[16×16]b[4096×4096]c"), false},
        // A bitmap's declared frame is the picture made; its own pixels are few.
        {"a bitmap in a 4096 × 4096 frame", kShortOfMemory,
         [](RXPictureOutOfMemoryTest&) {
             return rtfAround("\\dibitmap0\\picw4096\\pich4096", PictureFixtures::dib(PictureFixtures::twoByOne()));
         },
         false, QStringLiteral("ab"), true},
        {"a PNG whose data breaks off", kShortOfMemory,
         [](RXPictureOutOfMemoryTest&) {
             const QByteArray png = PictureFixtures::encoded(plainPicture(64, 64), "PNG");
             return rtfAround("\\pngblip", png.left(png.size() - 30));
         },
         false, QStringLiteral("ab"), false},
    };
    return reads;
}

bool readWithin(const QString& index) {
    return LimitedChild::runCase(QStringLiteral("RXPictureOutOfMemoryTest.DISABLED_LimitedRead"),
                                 {{QString::fromLatin1(kOutOfMemoryCase), index}});
}

} // namespace

TEST_F(RXPictureOutOfMemoryTest, APictureNoMemoryWasFoundForIsRefusedNeverDroppedSilently) {
    if (!LimitedChild::kLimitsApply)
        GTEST_SKIP() << "address-space limits do not apply under the sanitizers";
    for (size_t i = 0; i < limitedReads().size(); ++i)
        EXPECT_TRUE(readWithin(QString::number(i))) << limitedReads()[i].name;
}

// The child's side of the test above.
TEST_F(RXPictureOutOfMemoryTest, DISABLED_LimitedRead) {
    const size_t index = qEnvironmentVariable(kOutOfMemoryCase).toULong();
    if (index >= limitedReads().size())
        _exit(2);
    const LimitedRead& read = limitedReads()[index];
    const QByteArray rtf = read.input(*this);
    if (read.paste) {
        document->insertString(QStringLiteral("xy"), nullptr);
        document->setInsertionPoint(qint64(0), qint64(1), false);
    }
    if (!LimitedChild::limitThisProcess(read.megabytes, kReadHangSeconds))
        _exit(2);
    bool held = false;
    try {
        if (read.paste) {
            document->insertRtfString(rtf);
        } else {
            document->deleteAll();
            document->setRTF(rtf);
        }
        const QString refusal = document->getPictureRefusal();
        held = contents() == read.contents &&
               (read.memoryShort ? refusal.contains(QStringLiteral("not enough memory")) : refusal.isEmpty());
        if (!held)
            fprintf(stderr, "%s: \"%s\", refusal \"%s\"\n", read.name, qPrintable(contents()),
                    qPrintable(refusal));
    } catch (const std::exception& error) {
        fprintf(stderr, "%s: %s\n", read.name, error.what());
    }
    _exit(held ? LimitedChild::kCaseHeld : 1);
}

// Pictures beyond what one decode may take are refused before any pixel is made: one of 8192
// × 8192 pixels, within the document's budget but past 128 MB, and one past Qt's own
// allocation limit. The 8192 × 8192 one would fill the whole budget: refused, it leaves the
// small picture after it in. A bitmap's or metafile's frame is the picture it makes: a frame
// past 128 MB is refused as a PNG of that size is, never read as no frame.
TEST_F(RXPictureOutOfMemoryTest, APictureBeyondWhatOneDecodeMayTakeIsRefusedWithItsReason) {
    // Qt's limit is the process's: put back whatever happens.
    const struct QtLimitKept {
        int megabytes = QImageReader::allocationLimit();
        ~QtLimitKept() { QImageReader::setAllocationLimit(megabytes); }
    } kept;
    struct Case {
        const char* name;
        QByteArray words;
        QByteArray bytes;
        int qtLimitMegabytes;
        QString reason;
    };
    const QByteArray smallBitmap = PictureFixtures::dib(PictureFixtures::twoByOne());
    const QString beyond = QStringLiteral("A picture of %1 pixels was refused: one picture may take 128 MB of memory at most");
    const Case cases[] = {
        {"8192 × 8192", "\\pngblip", PictureFixtures::encoded(plainPicture(8192, 8192, QImage::Format_Mono), "PNG"),
         kept.megabytes, beyond.arg(QStringLiteral("8192 × 8192"))},
        {"past Qt's limit", "\\pngblip", PictureFixtures::encoded(plainPicture(1024, 1024), "PNG"), 1,
         QStringLiteral("A picture of 1024 × 1024 pixels was refused: one picture may take 1 MB of memory at most")},
        {"9000 × 4000 PNG", "\\pngblip", PictureFixtures::encoded(plainPicture(9000, 4000, QImage::Format_Mono), "PNG"),
         kept.megabytes, beyond.arg(QStringLiteral("9000 × 4000"))},
        {"a bitmap framed at 9000 × 4000", "\\dibitmap0\\picw9000\\pich4000", smallBitmap, kept.megabytes,
         beyond.arg(QStringLiteral("9000 × 4000"))},
        {"a bitmap framed at 4097 × 8192", "\\dibitmap0\\picw4097\\pich8192", smallBitmap, kept.megabytes,
         beyond.arg(QStringLiteral("4097 × 8192"))},
        {"a bitmap framed at 32767 × 32767", "\\dibitmap0\\picw32767\\pich32767", smallBitmap, kept.megabytes,
         beyond.arg(QStringLiteral("32767 × 32767"))},
        {"a metafile framed at 9000 × 4000", "\\wmetafile8\\picw9000\\pich4000",
         PictureFixtures::encoded(plainPicture(2, 1), "PNG"), kept.megabytes, beyond.arg(QStringLiteral("9000 × 4000"))},
    };
    const QByteArray following =
        "{\\pict\\pngblip " + RTFUtilities::binaryToHex(PictureFixtures::encoded(plainPicture(16, 16), "PNG")) + "}c";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray rtf = rtfAround(c.words, c.bytes);
        rtf.insert(rtf.size() - 1, following);
        QImageReader::setAllocationLimit(c.qtLimitMegabytes);
        document->deleteAll();
        document->setRTF(rtf);
        QImageReader::setAllocationLimit(kept.megabytes);
        EXPECT_EQ(contents(), QStringLiteral("ab[16×16]c"));
        EXPECT_EQ(document->getPictureRefusal(), c.reason);
    }
    // A frame outside 1 to 32767 is no frame: the data is shown at its own size.
    for (const QByteArray& words : {QByteArray("\\dibitmap0\\picw40000\\pich4000"),
                                    QByteArray("\\dibitmap0\\picw0\\pich4000")}) {
        SCOPED_TRACE(words.constData());
        document->deleteAll();
        document->setRTF(rtfAround(words, smallBitmap));
        EXPECT_EQ(contents(), QStringLiteral("a[2×1]b"));
        EXPECT_EQ(document->getPictureRefusal(), QString());
    }
}

// A bitmap header that declares 6000 × 6000 pixels, past what one picture may take, without
// any of them is bad data: left out untold, never a refusal for memory.
TEST_F(RXPictureOutOfMemoryTest, ABitmapHeaderWithoutItsPixelsIsBadDataNotARefusal) {
    QByteArray header;
    for (const qint64 field : {40, 6000, 6000})
        PictureFixtures::putLe32(header, field);
    PictureFixtures::putLe16(header, 1);
    PictureFixtures::putLe16(header, 24);
    header.append(24, '\0');
    document->deleteAll();
    document->setRTF(rtfAround("\\dibitmap0", header));
    EXPECT_EQ(contents(), QStringLiteral("ab"));
    EXPECT_EQ(document->getPictureRefusal(), QString());
}
