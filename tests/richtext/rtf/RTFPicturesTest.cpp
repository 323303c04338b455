// Picture groups: the data, however it is wrapped or written, decoded in memory by kind.
#include "OpenRTFReader.h"
#include "PictureFixtures.h"
#include "RTFEventRecorder.h"

#include "platform/PictureReader.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace PictureFixtures;

// Cuts the digits into lines, each ended by CR LF, the last one as short as it comes: 130 digits
// at 64 columns give 64, 64 and 2. `columns` must be above zero, or the loop never moves on.
QByteArray wrapped(const QByteArray& hex, int columns) {
    QByteArray out;
    for (qsizetype i = 0; i < hex.size(); i += columns)
        out += hex.mid(i, columns) + "\r\n";
    return out;
}

// Parses with a fresh reader, so no state passes from one document to the next. A given
// `pictureReader` is handed over as a pointer and must live until the parse is done.
QList<QImage> picturesOf(const QByteArray& rtf, const PictureReader* pictureReader = nullptr) {
    RTFReader reader;
    if (pictureReader)
        reader.setPictureReader(pictureReader);
    RTFEventRecorder recorder(reader);
    reader.parse(rtf);
    return recorder.pictures;
}

QByteArray hexOf(const QByteArray& bytes) {
    return RTFUtilities::binaryToHex(bytes);
}

TEST(Pictures, PngWrappedEvery64Columns) {
    const QByteArray rtf = "{\\rtf1 {\\pict\\pngblip\\picw100\\pich50\r\n" +
                           wrapped(hexOf(encoded(twoByOne(), "PNG")), 64) + "}}";
    const QList<QImage> pictures = picturesOf(rtf);
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures[0].size(), QSize(2, 1)); // a PNG keeps its own size
    // The second pixel is compared too: a digit lost or doubled at a line break would spoil the
    // data.
    EXPECT_EQ(pictures[0].pixel(1, 0), qRgb(0, 0, 255));
}

TEST(Pictures, PngAfterBinaryWord) {
    const QByteArray png = encoded(twoByOne(), "PNG");
    // \bin counts raw bytes, not digits, and the one blank after its number is a separator outside
    // that count. The PNG must therefore follow the blank at once.
    const QByteArray rtf =
        "{\\rtf1 {\\pict\\pngblip\\bin" + QByteArray::number(png.size()) + " " + png + "}}";
    const QList<QImage> pictures = picturesOf(rtf);
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures[0].size(), QSize(2, 1));
}

TEST(Pictures, JpegDecodes) {
    // Only the size is checked below, since JPEG is lossy and need not give back the exact colour.
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    const QList<QImage> pictures =
        picturesOf("{\\rtf1 {\\pict\\jpegblip " + hexOf(encoded(image, "JPEG")) + "}}");
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures[0].size(), QSize(8, 4));
}

TEST(Pictures, HexDataIsAlsoText) {
    RTFReader reader;
    QList<bool> flags;
    // The flag is read inside the callback because it tells about the text being raised at that
    // moment. The digits come with it set, the "x" after the group with it cleared, hence {true,
    // false}.
    reader.TextSegment = [&](const QByteArray&) {
        flags.append(reader.getPictureFlag());
    };
    int added = 0;
    reader.AddPicture = [&](const QImage&) {
        ++added;
    };
    reader.parse("{\\rtf1 {\\pict\\pngblip " + hexOf(encoded(twoByOne(), "PNG")) + "}x}");
    EXPECT_EQ(flags, (QList<bool>{true, false}));
    EXPECT_EQ(added, 1);
}

TEST(Pictures, GroupWithoutKindGivesNothingAndClearsTheFlag) {
    OpenRTFReader reader;
    RTFEventRecorder recorder(reader);
    const QByteArray hex = hexOf(encoded(twoByOne(), "PNG"));
    // The same data three times, with a kind only in the middle group. The first group shows that
    // data without a kind gives nothing, the last that \pngblip does not carry over from the group
    // before.
    reader.parse("{\\rtf1 {\\pict " + hex + "}{\\pict\\pngblip " + hex + "}{\\pict " + hex + "}}");
    EXPECT_EQ(recorder.pictures.size(), 1); // the kind ends with its group
    EXPECT_FALSE(reader.getPictureFlag());
}

TEST(Pictures, MetafileRasterFitsTheDeclaredSize) {
    const QByteArray rtf =
        "{\\rtf1 {\\pict\\wmetafile8\\picw100\\pich50 " + wrapped(hexOf(wmfWithDib(twoByOne())), 128) + "}}";
    const QList<QImage> pictures = picturesOf(rtf);
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures[0].size(), QSize(100, 50));
    EXPECT_EQ(pictures[0].pixel(0, 0), qRgb(255, 0, 0));
    // Blue at x = 1 shows that the raster is placed at its own size in the top left corner.
    // Stretched to 100 × 50, this pixel would still be red.
    EXPECT_EQ(pictures[0].pixel(1, 0), qRgb(0, 0, 255));
    EXPECT_EQ(pictures[0].pixel(50, 25), qRgb(255, 255, 255)); // outside the raster: white, as shown
}

// One declared size: `words` go straight after \dibitmap, and `size` is what the picture must
// measure in the end.
struct SizeCase {
    const char* name;
    QByteArray words;
    QSize size;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SizeCase. Failures then show the case's name and not a dump of its bytes.
void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.name;
}

class DeclaredSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(DeclaredSizes, ApplyOnlyWhenSensible) {
    // The blank after the words is needed in every case, even with no words: it keeps the digits
    // apart from \dibitmap or from the number of \pich.
    const QByteArray rtf =
        "{\\rtf1 {\\pict\\dibitmap" + GetParam().words + " " + hexOf(dib(twoByOne())) + "}}";
    const QList<QImage> pictures = picturesOf(rtf);
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures[0].size(), GetParam().size);
}

// The 2 × 1 bitmap sets the size whenever the frame is not usable. One bad side drops both:
// \picw0\pich3 gives 2 × 1, not 2 × 3. A side of 32768 is one past the greatest allowed, while a
// frame smaller than the bitmap still counts and gives 1 × 1.
const SizeCase kSizeCases[] = {
    {"None", "", QSize(2, 1)},
    {"Both", "\\picw4\\pich3", QSize(4, 3)},
    {"WidthZero", "\\picw0\\pich3", QSize(2, 1)},
    {"Negative", "\\picw-4\\pich3", QSize(2, 1)},
    {"Huge", "\\picw2000000000\\pich2000000000", QSize(2, 1)},
    {"PastTheSideLimit", "\\picw32768\\pich1", QSize(2, 1)},
    {"Smaller", "\\picw1\\pich1", QSize(1, 1)},
};

// The names become part of the test names, so each must be unique and made of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(Cases, DeclaredSizes, ::testing::ValuesIn(kSizeCases),
                         [](const ::testing::TestParamInfo<SizeCase>& param) { return param.param.name; });

// A frame within the sides but past what one picture may take (128 MB) is the picture the
// data would make: refused with its reason, as a PNG of that size is, never read as no frame.
TEST(Pictures, AFramePastWhatOnePictureMayTakeIsRefusedWithItsReason) {
    // At four bytes a pixel 128 MB holds 33,554,432 pixels. 4097 × 8192 is 33,562,624, one column
    // too many, since 4096 × 8192 would fit exactly; 9000 × 4000 is 36,000,000. Every side stays
    // within 32767, so it is the area that refuses them.
    for (const QByteArray& words : {QByteArray("\\picw32767\\pich32767"), QByteArray("\\picw9000\\pich4000"),
                                    QByteArray("\\picw4097\\pich8192")}) {
        SCOPED_TRACE(words.constData());
        RTFReader reader;
        RTFEventRecorder recorder(reader);
        QStringList refusals;
        reader.PictureRefused = [&refusals](const QString& reason) { refusals << reason; };
        reader.parse("{\\rtf1 a{\\pict\\dibitmap0" + words + " " + hexOf(dib(twoByOne())) + "}b}");
        EXPECT_TRUE(recorder.pictures.isEmpty());
        // Exactly one reason: the picture must neither vanish silently nor be reported twice.
        ASSERT_EQ(refusals.size(), 1);
        // Only the end of the message is compared, which leaves the wording before it, different
        // for each size, open.
        EXPECT_TRUE(refusals[0].endsWith(QStringLiteral(" pixels was refused: one picture may take 128 MB of memory at most")))
            << refusals[0].toStdString();
    }
}

// The same words that make a bitmap's frame unusable must do no harm to a PNG, whose size comes
// from its own header.
TEST(Pictures, PngIgnoresEvenAHugeDeclaredSize) {
    const QList<QImage> pictures = picturesOf("{\\rtf1 {\\pict\\pngblip\\picw2000000000\\pich2000000000 " +
                                              hexOf(encoded(twoByOne(), "PNG")) + "}}");
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures[0].size(), QSize(2, 1));
}

TEST(Pictures, EnhancedMetafileRaster) {
    const QList<QImage> pictures =
        picturesOf("{\\rtf1 {\\pict\\emfblip " + hexOf(emfWithDib(twoByOne())) + "}}");
    ASSERT_EQ(pictures.size(), 1);
    // No frame is declared, so the size can only come from the bitmap inside the metafile.
    EXPECT_EQ(pictures[0].size(), QSize(2, 1));
}

// Records what the platform reader is handed instead of decoding it.
class RecordingPictureReader : public PictureReader {
public:
    // The picture returned is a valid one whatever the bytes are, so the rest of the path runs as
    // after a successful decode.
    QImage read(const QByteArray& bytes) const override {
        handed.append(bytes);
        return QImage(3, 3, QImage::Format_ARGB32);
    }
    // Overridden as well because bytes such as 0102 have no header from which a size could be
    // measured.
    QSize measure(const QByteArray&) const override { return QSize(3, 3); }
    // Mutable because read() is const. It holds the bytes after the reader has prepared them, in
    // the order of the calls.
    mutable QList<QByteArray> handed;
};

TEST(Pictures, MacPictureGetsItsHeaderBlock) {
    RecordingPictureReader recording;
    const QList<QImage> pictures = picturesOf("{\\rtf1 {\\pict\\macpict 0102}}", &recording);
    ASSERT_EQ(recording.handed.size(), 1);
    // A PICT file begins with a 512-byte header that the data in RTF lacks. Zeros are put in its
    // place, so the two data bytes arrive as 514.
    EXPECT_EQ(recording.handed[0], QByteArray(512, '\0') + QByteArray("\x01\x02"));
    EXPECT_EQ(pictures.size(), 1);
}

TEST(Pictures, DataAtThePictureLevelOnlyAndLoneDigitDropped) {
    RecordingPictureReader recording;
    // Blanks and line breaks between the digits are skipped, the ffff belongs to the nested group,
    // and the last 0 has no partner to make a byte. That leaves 01, 02 and 03.
    picturesOf("{\\rtf1 {\\pict\\wmetafile8 01 02{\\picprop ffff}\r\n03 0}}", &recording);
    ASSERT_EQ(recording.handed.size(), 1);
    EXPECT_EQ(recording.handed[0], QByteArray("\x01\x02\x03"));
}

TEST(Pictures, GarbageUnderEveryKindGivesNoPicture) {
    for (const char* kind : {"\\pngblip", "\\jpegblip", "\\macpict", "\\emfblip", "\\pmmetafile",
                             "\\wmetafile", "\\dibitmap", "\\wbitmap"}) {
        // Ten valid digits give five bytes that are no picture. The size words after them must not
        // lead to an empty 10 × 10 image either.
        EXPECT_TRUE(
            picturesOf("{\\rtf1 {\\pict" + QByteArray(kind) + " 0badc0ffee\\picw10\\pich10}}").isEmpty())
            << kind;
        // Here the text is not even hexadecimal, so the failure comes before any decoding by kind.
        EXPECT_TRUE(picturesOf("{\\rtf1 {\\pict" + QByteArray(kind) + " zz-not-hex}}").isEmpty()) << kind;
    }
}

TEST(Pictures, TruncatedPngGivesNoPicture) {
    // Half the file keeps the PNG signature at its start, so the kind is recognisable and it is
    // the missing rest that must fail.
    const QByteArray png = encoded(twoByOne(), "PNG");
    EXPECT_TRUE(picturesOf("{\\rtf1 {\\pict\\pngblip " + hexOf(png.left(png.size() / 2)) + "}}").isEmpty());
}

TEST(Pictures, NoFileAppearsInTheTemporaryFolder) {
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QByteArray previous = qgetenv("TMPDIR");
    // Set before the parse, since Qt looks up the temporary folder in TMPDIR on Unix. The variable
    // belongs to the whole process, so it is put back before the check.
    qputenv("TMPDIR", temporary.path().toLocal8Bit());
    // Three kinds in one document: a metafile with a frame, a Mac picture and a bare bitmap.
    picturesOf("{\\rtf1 {\\pict\\wmetafile8\\picw4\\pich4 " + hexOf(wmfWithDib(twoByOne())) +
               "}{\\pict\\macpict 00}"
               "{\\pict\\dibitmap " +
               hexOf(dib(twoByOne())) + "}}");
    qputenv("TMPDIR", previous);
    // Hidden entries are listed too, so a file with a leading dot would also be noticed.
    EXPECT_TRUE(
        QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

} // namespace
