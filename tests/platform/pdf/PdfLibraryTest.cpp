/*
 * Writes small PDF files through PdfLibrary into a temporary folder and reads them back with
 * PdfTools as page sizes, text, word boxes, fonts, pictures or rendered pixels. A document goes
 * through CreateNewPDF, then for its pages the size, Append, drawing and EndPage, and last
 * CloseFile; the contents are checked after CloseFile, since the checks read the finished file.
 * The failure tests make a save break off at different points and look at the exception and at
 * what is left in the folder. Pages are rendered at 72 dots per inch, so a pixel coordinate equals
 * a coordinate in points.
 */
#include "platform/pdf/PdfLibrary.h"
#include "platform/pdf/PdfTools.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr quint32 kRed = 0x0000FF; // packed RGB: red in the low byte

// GoogleTest builds a new fixture for each test, so each one starts with an empty folder of its
// own, and out.pdf from one test cannot be seen by another.
class PdfLibraryTest : public ::testing::Test {
protected:
    // The default name gives the same path on every call within a test, which is how writing and
    // reading back meet on one file.
    QString file(const QString& name = QStringLiteral("out.pdf")) const { return mDir.filePath(name); }

    // Leaves the new page open for drawing; the caller ends it. Width and height go first because
    // Append takes no size of its own.
    static void page(PdfLibrary& pdf, double w, double h) {
        pdf.SetPageWidth(w);
        pdf.SetPageHeight(h);
        pdf.Append();
    }
    // Sets colour, font and rectangle anew on each call, so nothing a test set earlier carries
    // over into the text. The align values are 0 for left, 1 for centred and 2 for right.
    static void text(PdfLibrary& pdf, const QString& s, QRectF rect, int align = 0, double size = 12) {
        pdf.SetColors(0);
        pdf.SetFont(QStringLiteral("Arial"), 0, size, true, 39);
        pdf.SetTextRect(rect.x(), rect.y(), rect.width(), rect.height());
        pdf.WriteFText(align, {PdfTextRun{s}});
    }
    // A file that cannot be opened reads as empty, so a comparison with non-empty earlier contents
    // fails when the file has gone.
    static QByteArray bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir mDir;
};

TEST_F(PdfLibraryTest, PagesTakeTheirOwnSizesAndKeepTheirTexts) {
    PdfLibrary pdf;
    pdf.CreateNewPDF(file());
    pdf.SetPageCoords(1);
    page(pdf, 612, 792);
    text(pdf, QStringLiteral("Portrait page"), {72, 72, 300, 40});
    pdf.EndPage();
    page(pdf, 792, 612);
    text(pdf, QStringLiteral("Landscape page"), {72, 72, 300, 40});
    pdf.EndPage();
    pdf.CloseFile();

    EXPECT_EQ(PdfTools::pageSizes(file()), (QList<QSizeF>{{612, 792}, {792, 612}}));
    const QString t = PdfTools::text(file());
    EXPECT_LT(t.indexOf(QStringLiteral("Portrait page")), t.indexOf(QStringLiteral("Landscape page")));
    // Needed beside the order check: a missing portrait text has index -1, which would still count
    // as coming before the landscape one.
    EXPECT_GE(t.indexOf(QStringLiteral("Portrait page")), 0);
}

TEST_F(PdfLibraryTest, TextIsWrittenAsItStandsAndItsFontEmbedded) {
    // Backslash codes, a hash and tags that could be taken for formatting must come back as plain
    // characters.
    const QString marked = QStringLiteral("\\FC[255] \\ul# <b>x</b>");
    const QString foreign = QStringLiteral("Blitz über Zürich – ⚡ 東京");
    PdfLibrary pdf;
    pdf.CreateNewPDF(file());
    page(pdf, 612, 792);
    text(pdf, marked, {72, 72, 400, 40});
    text(pdf, foreign, {72, 144, 400, 40});
    pdf.EndPage();
    pdf.CloseFile();

    const QString t = PdfTools::text(file(), false);
    EXPECT_TRUE(t.contains(marked)) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Blitz über Zürich"))) << t.toStdString();
    const QStringList fonts = PdfTools::fonts(file());
    ASSERT_FALSE(fonts.isEmpty());
    // The text asks for Arial, yet the font looked for is LiberationSans, so the test relies on
    // the machine putting that font in Arial's place. The line must hold "yes" as a whole column,
    // not merely as part of a word.
    bool liberation = false;
    for (const QString& line : fonts)
        if (line.contains(QStringLiteral("LiberationSans")))
            liberation = line.split(u' ', Qt::SkipEmptyParts).contains(QStringLiteral("yes"));
    EXPECT_TRUE(liberation) << fonts.join(u'\n').toStdString();
}

TEST_F(PdfLibraryTest, TextStopsAtTheEndOfItsRectangleWhenPageBreakSaysSo) {
    // Stands in for a caller that decides what happens when text reaches the end of its space: it
    // counts the questions and gives the answer set by the test.
    struct Counting : PdfLibrary {
        int asked = 0;
        int answer = kStopText;
        int PageBreak(double, double, bool pageBreak) override {
            EXPECT_FALSE(pageBreak);
            ++asked;
            return answer;
        }
    };
    for (int answer : {PdfLibrary::kStopText, 0}) {
        Counting pdf;
        pdf.answer = answer;
        pdf.CreateNewPDF(file());
        page(pdf, 612, 792);
        // 12-point lines are about 14 points apart: two fit in 30 points. The last line's
        // box runs past the page's bottom, where nothing is ever written.
        text(pdf, QStringLiteral("alpha\nbravo\ncharlie\ndelta"), {72, 72, 300, 30});
        text(pdf, QStringLiteral("echo\nfoxtrot"), {72, 770, 300, 100});
        pdf.EndPage();
        pdf.CloseFile();

        const QString t = PdfTools::text(file());
        EXPECT_TRUE(t.contains(QStringLiteral("alpha")));
        EXPECT_TRUE(t.contains(QStringLiteral("bravo")));
        // Three lines need about 3 × 14 = 42 points and the rectangle has 30, so charlie depends
        // on the answer: kStopText leaves it out, 0 lets it run on below the rectangle.
        EXPECT_EQ(t.contains(QStringLiteral("charlie")), answer != PdfLibrary::kStopText) << answer;
        EXPECT_TRUE(t.contains(QStringLiteral("echo")));
        // Two lines from 770 reach about 798, past the page height of 792, so foxtrot is missing
        // whichever answer was given, although its rectangle has room for it.
        EXPECT_FALSE(t.contains(QStringLiteral("foxtrot")));
        EXPECT_GE(pdf.asked, 2);
    }
}

TEST_F(PdfLibraryTest, LinesAreAlignedInTheirRectangle) {
    PdfLibrary pdf;
    pdf.CreateNewPDF(file());
    page(pdf, 612, 792);
    text(pdf, QStringLiteral("Leftward"), {100, 100, 300, 20}, 0);
    text(pdf, QStringLiteral("Centred"), {100, 200, 300, 20}, 1);
    text(pdf, QStringLiteral("Rightward"), {100, 300, 300, 20}, 2);
    // Wider than its box: starts at the box's left edge, whatever the alignment.
    text(pdf, QStringLiteral("Overwide"), {100, 400, 10, 20}, 2);
    pdf.EndPage();
    pdf.CloseFile();

    // Keyed by the word, which works because the four words differ. A word that was not found
    // gives an empty box at 0, which fails the position checks below.
    QHash<QString, QRectF> at;
    for (const auto& w : PdfTools::words(file()))
        at.insert(w.text, w.box);
    EXPECT_NEAR(at[QStringLiteral("Leftward")].left(), 100, 1);
    // The box runs from 100 to 400, so its centre is 250 and its right edge 400.
    EXPECT_NEAR(at[QStringLiteral("Centred")].center().x(), 250, 1);
    EXPECT_NEAR(at[QStringLiteral("Rightward")].right(), 400, 1);
    EXPECT_NEAR(at[QStringLiteral("Overwide")].left(), 100, 1);
    EXPECT_GE(at[QStringLiteral("Leftward")].top(), 100 - 1);
    EXPECT_LE(at[QStringLiteral("Leftward")].bottom(), 120 + 1);
}

TEST_F(PdfLibraryTest, FontsHaveOneHandleEachAndRunsTheirOwnColour) {
    PdfLibrary pdf;
    pdf.CreateNewPDF(file());
    page(pdf, 200, 100);
    const int plain = pdf.SetFont(QStringLiteral("Arial"), 0, 40, false, 2);
    const int bold = pdf.SetFont(QStringLiteral("Arial"), PdfLibrary::kStyleBold, 40, false, 2);
    EXPECT_NE(plain, bold);
    // Asking again with the same family, style and size must return the first handle, even though
    // another font was selected in between.
    EXPECT_EQ(pdf.SetFont(QStringLiteral("Arial"), 0, 40, false, 2), plain);
    pdf.SetColors(0);
    pdf.SetTextRect(0, 0, 200, 100);
    // The run names its own font and colour, which must win over the plain font selected last and
    // the black set just before.
    pdf.WriteFText(0, {PdfTextRun{QStringLiteral("██"), bold, kRed}});
    pdf.EndPage();
    pdf.CloseFile();

    const QImage img = PdfTools::page(file(), 1, 72);
    ASSERT_FALSE(img.isNull());
    // Somewhere in the first glyphs' ink the run's own red shows.
    bool red = false;
    // Looks for one pixel of exact red in the top left 60 × 50 and stops at the first; blended
    // edge pixels do not count.
    for (int x = 0; x < 60 && !red; ++x)
        for (int y = 0; y < 50 && !red; ++y)
            red = QColor(img.pixel(x, y)) == QColor(255, 0, 0);
    EXPECT_TRUE(red);
}

TEST_F(PdfLibraryTest, ShapesStrokeOrFillByTheirMode) {
    PdfLibrary pdf;
    pdf.CreateNewPDF(file());
    page(pdf, 200, 200);
    pdf.SetLineWidth(2);
    pdf.SetStrokeColor(PdfLibrary::RGB(0, 0, 255));
    pdf.SetFillColor(kRed);
    pdf.Rectangle(10, 10, 50, 50, PdfLibrary::kFillStroke);
    pdf.Rectangle(100, 10, 50, 50, PdfLibrary::kStroke);
    pdf.Ellipse(10, 100, 50, 50, PdfLibrary::kFillStroke);
    pdf.RoundRectEx(100, 100, 50, 50, 20, 20, PdfLibrary::kFillStroke);
    pdf.EndPage();
    pdf.CloseFile();

    const QImage img = PdfTools::page(file(), 1, 72);
    EXPECT_EQ(QColor(img.pixel(35, 35)), QColor(Qt::red));
    EXPECT_EQ(QColor(img.pixel(125, 35)), QColor(Qt::white));
    // The line is 2 wide and centred on the edge at x = 10, so it covers 9 to 11 and this pixel is
    // pure stroke colour.
    EXPECT_EQ(QColor(img.pixel(10, 35)), QColor(Qt::blue));
    EXPECT_EQ(QColor(img.pixel(35, 125)), QColor(Qt::red));
    EXPECT_EQ(QColor(img.pixel(11, 101)), QColor(Qt::white));  // outside the oval
    EXPECT_EQ(QColor(img.pixel(101, 101)), QColor(Qt::white)); // outside the round corner
    EXPECT_EQ(QColor(img.pixel(125, 125)), QColor(Qt::red));
}

TEST_F(PdfLibraryTest, APictureIsStoredOnceAtItsOwnSize) {
    QImage chart(715, 459, QImage::Format_ARGB32);
    chart.fill(Qt::darkGreen);
    PdfLibrary pdf;
    pdf.CreateNewPDF(file());
    page(pdf, 612, 792);
    // The placed size is three quarters of the pixel size (715 × 0.75 = 536.25, 459 × 0.75 =
    // 344.25), so a picture resampled to its place on the page would show in the stored width and
    // height.
    pdf.InsertPicture(chart, 10, 10, 536.25, 344.25);
    // A null picture must add nothing: the count of stored pictures below stays at one.
    pdf.InsertPicture(QImage(), 10, 400, 100, 100);
    pdf.EndPage();
    pdf.CloseFile();

    const auto pictures = PdfTools::pictures(file());
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures[0].width, 715);
    EXPECT_EQ(pictures[0].height, 459);
    const QImage img = PdfTools::page(file(), 1, 72);
    const QColor c(img.pixel(300, 200));
    EXPECT_NEAR(c.green(), 128, 8);
    // The chart ends at 10 + 344.25 = 354.25, so y = 400 lies below it on bare paper.
    EXPECT_EQ(QColor(img.pixel(300, 400)), QColor(Qt::white));
}

TEST_F(PdfLibraryTest, ADocumentWithoutPagesGetsOneBlankLetterPage) {
    PdfLibrary pdf;
    pdf.CreateNewPDF(file());
    pdf.SetPageCoords(1);
    pdf.CloseFile();
    EXPECT_EQ(PdfTools::pageSizes(file()), (QList<QSizeF>{{612, 792}}));
}

TEST_F(PdfLibraryTest, GeometryThatIsNotANumberDrawsNothingAndTheFileIsWhole) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    PdfLibrary pdf;
    pdf.CreateNewPDF(file());
    // Drawing before any page is open is dropped.
    pdf.Rectangle(1, 1, 1, 1, 4);
    page(pdf, 612, 792);
    // Covers values that are not finite, finite ones far beyond a page, and a plain negative. The
    // size and the rectangle are spoilt in separate texts, so each has to stop the text by itself,
    // and both texts contain "bad" so that one search finds either.
    for (double bad : {nan, inf, -inf, 1e300, -1e300, -5.0}) {
        pdf.SetLineWidth(bad);
        pdf.Rectangle(bad, 10, 10, 10, 5);
        pdf.Ellipse(10, bad, 10, 10, 5);
        pdf.RoundRectEx(10, 10, 10, 10, bad, bad, 5);
        pdf.MoveTo(bad, 0);
        pdf.LineTo(10, bad);
        pdf.StrokePath();
        pdf.InsertPicture(QImage(1, 1, QImage::Format_ARGB32), 0, 0, bad, bad);
        pdf.SetFont(QStringLiteral("Arial"), 0, bad, true, 39);
        pdf.SetTextRect(0, 0, 100, 100);
        pdf.WriteFText(0, {PdfTextRun{QStringLiteral("bad size")}});
        pdf.SetFont(QStringLiteral("Arial"), 0, 12, true, 39);
        pdf.SetTextRect(bad, 0, bad, 100);
        pdf.WriteFText(0, {PdfTextRun{QStringLiteral("bad rectangle")}});
    }
    pdf.SetFont(QStringLiteral("No Such Font At All"), 0, 0, true, 39);
    pdf.WriteFText(0, {PdfTextRun{QStringLiteral("size zero")}});
    pdf.EndPage();
    pdf.CloseFile();
    EXPECT_EQ(PdfTools::pageSizes(file()).size(), 1);
    const QString t = PdfTools::text(file());
    EXPECT_FALSE(t.contains(QStringLiteral("bad")));
    EXPECT_FALSE(t.contains(QStringLiteral("size zero")));
}

// Takes the first `limit` bytes, then answers as a full disk does.
class FullDisk : public PdfLibrary {
public:
    explicit FullDisk(qint64 limit) : mLeft(limit) {}

protected:
    bool writeToFile(QSaveFile& file, QByteArrayView data, QString& reason) override {
        // A block is taken whole or refused whole: with 4000 bytes left, a block of 5000 writes
        // nothing and leaves mLeft as it was. The reason set here is the one the test expects in
        // the exception.
        if (data.size() > mLeft) {
            reason = QStringLiteral("No space left on device");
            return false;
        }
        mLeft -= data.size();
        return PdfLibrary::writeToFile(file, data, reason);
    }

private:
    qint64 mLeft;
};

// One way for a save to fail and what the exception must say. The reason is compared in full; page
// counts from 1, and 0 means the failure belongs to no page.
struct FailedSave {
    const char* name;
    QString target; // relative to the temporary folder
    double pageWidth;
    qint64 diskLimit; // -1: no limit
    QString reason;
    int page;
};

class PdfLibraryFailureTest : public PdfLibraryTest, public ::testing::WithParamInterface<FailedSave> {};

TEST_P(PdfLibraryFailureTest, SaysWhyNamesTheFileAndLeavesNothing) {
    const FailedSave& c = GetParam();
    // Made in every case, though only the case whose target is "folder" runs into it.
    QDir(mDir.path()).mkdir(QStringLiteral("folder"));
    const QString target = file(c.target);
    const QByteArray before = QByteArrayLiteral("the earlier report");
    // Cases that write to out.pdf find an earlier file there, which the failed save must leave
    // byte for byte as it was.
    const bool existing = c.target == QStringLiteral("out.pdf");
    if (existing) {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(before);
    }

    try {
        // The library lives inside the try block, so it is already destroyed when the folder is
        // examined, and its cleanup is part of what is checked. The failure may come from any call
        // in the block, from CreateNewPDF to CloseFile.
        FullDisk pdf(c.diskLimit < 0 ? std::numeric_limits<qint64>::max() : c.diskLimit);
        pdf.CreateNewPDF(target);
        for (int i = 0; i < 20; ++i) {
            // Index 1 is the second page, hence page 2 in the expected error: one good page has
            // been written before the bad one.
            page(pdf, i == 1 ? c.pageWidth : 612, 792);
            for (int line = 0; line < 40; ++line)
                text(pdf, QStringLiteral("Row %1 of page %2 with its cells").arg(line).arg(i),
                     {36, 36.0 + line * 18, 540, 18});
            pdf.EndPage();
        }
        pdf.CloseFile();
        FAIL() << "no exception";
    } catch (const PdfLibraryError& e) {
        EXPECT_EQ(e.file(), target);
        EXPECT_EQ(e.reason(), c.reason);
        EXPECT_EQ(e.page(), c.page);
        const QString message = QString::fromStdString(e.what());
        EXPECT_TRUE(message.contains(target)) << e.what();
        EXPECT_TRUE(message.contains(c.reason)) << e.what();
    }
    if (existing) {
        // The target named "folder" is in neither branch, because the folder itself rightly still
        // exists.
        EXPECT_EQ(bytes(target), before);
    } else if (c.target != QStringLiteral("folder")) {
        EXPECT_FALSE(QFile::exists(target));
    }
    // No temporary file is left beside the target either.
    const QStringList left = QDir(mDir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    // Only files are listed, so the folder made above does not count.
    EXPECT_EQ(left, existing ? QStringList{QFileInfo(target).fileName()} : QStringList{});
}

// The 300 letters exceed the 255 bytes that common file systems allow for a name. The first three
// reasons are wordings of the system and of Qt, so they depend on the platform and on messages not
// being translated. The case names become part of the test names, where GoogleTest wants letters
// and digits without spaces.
INSTANTIATE_TEST_SUITE_P(
    Saves, PdfLibraryFailureTest,
    ::testing::Values(FailedSave{"MissingFolder", QStringLiteral("missing/out.pdf"), 612, -1,
                                 QStringLiteral("No such file or directory"), 0},
                      FailedSave{"PathIsAFolder", QStringLiteral("folder"), 612, -1,
                                 QStringLiteral("Filename refers to a directory"), 0},
                      FailedSave{"OverLongName", QString(300, u'n') + QStringLiteral(".pdf"), 612, -1,
                                 QStringLiteral("File name too long"), 0},
                      FailedSave{"DiskFullAfter4000Bytes", QStringLiteral("out.pdf"), 612, 4000,
                                 QStringLiteral("No space left on device"), 0},
                      FailedSave{"PageOfWidthZero", QStringLiteral("out.pdf"), 0, -1,
                                 QStringLiteral("The page size 0 × 792 points cannot be written"), 2},
                      FailedSave{"PageOfNegativeWidth", QStringLiteral("out.pdf"), -3, -1,
                                 QStringLiteral("The page size -3 × 792 points cannot be written"), 2},
                      FailedSave{"PageWidthNotANumber", QStringLiteral("out.pdf"),
                                 std::numeric_limits<double>::quiet_NaN(), -1,
                                 QStringLiteral("The page size nan × 792 points cannot be written"), 2}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(PdfLibraryTest, ALibraryGoneBeforeTheEndLeavesNoFileAndTheOldOneUntouched) {
    const QByteArray before = QByteArrayLiteral("the earlier report");
    {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    {
        PdfLibrary pdf;
        pdf.CreateNewPDF(file());
        page(pdf, 612, 792);
        text(pdf, QStringLiteral("half a report"), {72, 72, 300, 40});
        pdf.EndPage();
        // The second page is still open when the library goes out of scope, and CloseFile was
        // never called, so the target must not be touched.
        page(pdf, 612, 792);
    }
    EXPECT_EQ(bytes(file()), before);
    EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Files).size(), 1);

    // The same target written whole replaces it.
    PdfLibrary pdf;
    pdf.CreateNewPDF(file());
    page(pdf, 612, 792);
    // Closes with the page still open, without EndPage; the file must be written all the same.
    pdf.CloseFile();
    EXPECT_TRUE(bytes(file()).startsWith("%PDF"));
}

} // namespace
