// The reader's listener judges a picture's size before its pixels are allocated.
#include "OpenRTFReader.h"
#include "PictureFixtures.h"
#include "RTFEventRecorder.h"

#include "platform/PictureReader.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using namespace PictureFixtures;

// Counts the decodes it is asked for.
class CountingPictureReader : public PictureReader {
public:
    // Counts first, then decodes through the base class, so a test sees the same pictures as with
    // the ordinary reader.
    QImage read(const QByteArray& bytes) const override {
        ++reads;
        return PictureReader::read(bytes);
    }
    // Mutable because read() is const and must still count.
    mutable int reads = 0;
};

// What the listener was asked, in order, and the one answer it gives to every question.
struct Asked {
    std::vector<std::pair<qint64, qint64>> sizes;
    bool answer = true;
};

// A null `asked` leaves AllowPictureSize unset, which is how a caller gets the reader's behaviour
// without a judge.
QList<QImage> judgedPicturesOf(const QByteArray& rtf, Asked* asked, const PictureReader* pictureReader = nullptr) {
    RTFReader reader;
    if (pictureReader)
        reader.setPictureReader(pictureReader);
    RTFEventRecorder recorder(reader);
    if (asked) {
        // The callback keeps the bare pointer, so the Asked must outlive the parse; both are local
        // to the calling test.
        reader.AllowPictureSize = [asked](qint64 width, qint64 height) {
            asked->sizes.emplace_back(width, height);
            return asked->answer;
        };
    }
    reader.parse(rtf);
    return recorder.pictures;
}

QByteArray pictureGroup(const QByteArray& words, const QByteArray& bytes) {
    // The blank ends the last control word. Without it the first hexadecimal digits would run into
    // its number: \pich20 before 0100 would read as \pich200100.
    return "{\\rtf1 {\\pict" + words + " " + RTFUtilities::binaryToHex(bytes) + "}}";
}

// Each document is parsed twice: once with every size allowed, to see the full list of questions,
// and once with every size refused, to see that the questions stop at the first.
TEST(PictureSizes, EachKindIsAskedAboutTheSizeItWouldAllocate) {
    const QByteArray png = encoded(twoByOne(), "PNG");
    struct Case {
        const char* name;
        QByteArray rtf;
        std::vector<std::pair<qint64, qint64>> sizes;
        QSize picture;
    };
    const Case cases[] = {
        {"PNG: its header's size", pictureGroup("\\pngblip\\picw900\\pich900", png), {{2, 1}}, QSize(2, 1)},
        {"JPEG: its header's size",
         pictureGroup("\\jpegblip", encoded(twoByOne(), "JPEG")),
         {{2, 1}},
         QSize(2, 1)},
        {"metafile with a frame: the frame, then the size its bitmap's header gives",
         pictureGroup("\\wmetafile8\\picw30\\pich20", wmfWithDib(twoByOne())),
         {{30, 20}, {2, 1}},
         QSize(30, 20)},
        {"metafile without a frame: its bitmap's size",
         pictureGroup("\\wmetafile8", wmfWithDib(twoByOne())),
         {{2, 1}},
         QSize(2, 1)},
        {"metafile with an unusable frame: its bitmap's size",
         pictureGroup("\\wmetafile8\\picw-30\\pich99999999999", wmfWithDib(twoByOne())),
         {{2, 1}},
         QSize(2, 1)},
    };
    for (const Case& c : cases) {
        // `answer` starts as true, so this run goes through to the picture.
        Asked allowed;
        const QList<QImage> shown = judgedPicturesOf(c.rtf, &allowed);
        ASSERT_EQ(shown.size(), 1) << c.name;
        EXPECT_EQ(shown[0].size(), c.picture) << c.name;
        // Order counts: the framed metafile must ask about 30 × 20 before the 2 × 1 of its bitmap.
        EXPECT_EQ(allowed.sizes, c.sizes) << c.name;

        Asked refused;
        refused.answer = false;
        EXPECT_TRUE(judgedPicturesOf(c.rtf, &refused).isEmpty()) << c.name;
        // The first refusal ends the picture.
        EXPECT_EQ(refused.sizes, (std::vector<std::pair<qint64, qint64>>{c.sizes.front()})) << c.name;
    }
}

TEST(PictureSizes, ARefusedFrameIsNeverDecoded) {
    // A few bytes declaring a frame of 32767 × 1024: the frame is refused before the data
    // is read, and before any picture of its size exists.
    const QByteArray rtf = pictureGroup("\\wmetafile8\\picw32767\\pich1024", encoded(twoByOne(), "PNG"));
    // 32767 × 1024 at four bytes a pixel is 134,213,632 bytes, just under 128 MB (134,217,728), so
    // it is the listener's answer that is tested here and not the fixed limit.
    CountingPictureReader counting;
    Asked refused;
    refused.answer = false;
    EXPECT_TRUE(judgedPicturesOf(rtf, &refused, &counting).isEmpty());
    EXPECT_EQ(counting.reads, 0);

    // Without a listener's judgement the frame is made as declared.
    const QList<QImage> unjudged = judgedPicturesOf(pictureGroup("\\wmetafile8\\picw40\\pich30", wmfWithDib(twoByOne())), nullptr);
    ASSERT_EQ(unjudged.size(), 1);
    EXPECT_EQ(unjudged[0].size(), QSize(40, 30));
}

} // namespace
