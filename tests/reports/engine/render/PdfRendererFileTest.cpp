/*
 * Saves documents as real PDF files in a temporary folder and reads them back, checking page
 * sizes, text, word positions, fonts, pictures and pixels. Where screen and paper have to agree,
 * the same page is also drawn into an image by the screen renderer and the two are compared. Two
 * parameterised groups build on the same base class: one hides pictures in rich text in several
 * ways and expects just the words around them, the other makes saving fail and checks the
 * exception as well as what is left in the folder.
 */
#include "platform/chart/BarChart.h"
#include "platform/pdf/PdfTools.h"
#include "reports/engine/model/Document.h"
#include "reports/engine/model/GroupItem.h"
#include "reports/engine/model/ImageItem.h"
#include "reports/engine/model/LineItem.h"
#include "reports/engine/model/Page.h"
#include "reports/engine/model/RTFTextItem.h"
#include "reports/engine/model/RectItem.h"
#include "reports/engine/model/TextItem.h"
#include "reports/engine/render/GraphicsRenderer.h"
#include "reports/engine/render/PXR_PagrinDynaPDF.h"
#include "reports/engine/render/RecordingDynaPDF.h"
#include "reports/engine/text/TextLineLayout.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace PXR_Pagrin;
using PXR_PagrinDynaPDF::Renderer;
using PXR_PagrinDynaPDF::SaveException;

namespace {

// Words of x-height letters only (no dot, no descender), so that the lines' ink never touches.
const QString kWrapped =
    QStringLiteral("we saw seven new masses on a canvas over a cave as snow came near us now");

class PdfFileTest : public ::testing::Test {
protected:
    // GoogleTest builds a new object of this class for each test, so each has its own folder,
    // which QTemporaryDir deletes at the end. Saving twice under the default name replaces the
    // earlier file.
    QString file(const QString& name = QStringLiteral("report.pdf")) const { return mDir.filePath(name); }

    static std::shared_ptr<TextItem> text(const QString& s, double l, double t, double w, double h) {
        return std::make_shared<TextItem>(s, l, t, w, h);
    }
    // The height of 10 is just a start, since the item adjusts it to the wrapped lines. Tests read
    // the real height from Bounds().
    static std::shared_ptr<TextItem> wrapped(double l, double t, double w) {
        auto item = text(kWrapped, l, t, w, 10);
        item->WrapLines(true);
        item->AutoAdjustHeight(true);
        return item;
    }
    // Gives the line count the renderers are held to. The font must match the default style of a
    // text item, Arial at 13 points, and the width is cut to whole points, so 120.5 is measured as
    // 120.
    static int measuredLines(double width) {
        return int(TextLineLayout::layout(kWrapped, TextLineLayout::pointFont(QStringLiteral("Arial"), 13),
                                          std::trunc(width))
                       .lines.size());
    }
    static QImage screen(Page& page, double scale) {
        QImage image(int(std::ceil(page.Width() * scale)), int(std::ceil(page.Height() * scale)),
                     QImage::Format_RGB32);
        // Gray shows up wherever the renderer leaves the page unpainted. Qt::gray has a qGray
        // value of 160, just outside the limit below 160 that inkRows() uses, so bare background
        // does not count as ink.
        image.fill(Qt::gray);
        QPainter painter(&image);
        GraphicsRenderer renderer(&painter);
        View view;
        view.Scale = scale;
        page.Render(&renderer, view);
        return image;
    }
    // Groups of pixel rows holding ink (dark pixels) inside `box`.
    static int inkRows(const QImage& image, const QRect& box) {
        // A group is counted at its first row with ink, and a blank row ends it: rows blank, ink,
        // ink, blank, ink give 2. Lines of text must therefore be parted by at least one blank
        // row, and the box has to lie inside the image.
        int rows = 0;
        bool inRow = false;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            bool ink = false;
            for (int x = box.left(); x <= box.right() && !ink; ++x)
                ink = qGray(image.pixel(x, y)) < 160;
            if (ink && !inRow)
                ++rows;
            inRow = ink;
        }
        return rows;
    }

    QTemporaryDir mDir;
};

TEST_F(PdfFileTest, AReportReadsBackAsWritten) {
    const QString marked = QStringLiteral("\\FC[255] \\ul# <b>x</b>");
    Document document;
    auto first = std::make_shared<Page>(612, 792);
    auto title = text(QStringLiteral("Lightning report"), 72, 40, 300, 20);
    title->Style()->TextBold(true);
    first->Append(title);
    first->Append(text(marked, 72, 80, 300, 20));
    // Children are placed relative to the group, so the time at 4, 2 ends up at 76, 122 on the
    // page and the sensor text at 182, 122. The boxes below use these sums.
    auto row = std::make_shared<GroupItem>(72, 120);
    row->Append(std::make_shared<RectItem>(0, 0, 468, 20));
    row->Append(text(QStringLiteral("12:00:05"), 4, 2, 100, 16));
    row->Append(text(QStringLiteral("Sensor north fence"), 110, 2, 200, 16));
    first->Append(row);
    first->Append(wrapped(72, 200, 120));
    document.AppendPage(first);
    auto second = std::make_shared<Page>(792, 612);
    second->Append(text(QStringLiteral("Second page, turned"), 72, 72, 300, 20));
    document.AppendPage(second);
    Renderer::Save(document, file());

    EXPECT_EQ(PdfTools::pageSizes(file()), (QList<QSizeF>{{612, 792}, {792, 612}}));
    const QString all = PdfTools::text(file());
    for (const QString& expected :
         {QStringLiteral("Lightning report"), marked, QStringLiteral("12:00:05"),
          QStringLiteral("Sensor north fence"), QStringLiteral("Second page, turned")})
        EXPECT_TRUE(all.contains(expected)) << expected.toStdString() << "\n" << all.toStdString();

    // Every word lies in its box, within a point.
    const std::map<QString, QRectF> boxes{
        {QStringLiteral("Lightning"), {72, 40, 300, 25}}, {QStringLiteral("12:00:05"), {76, 122, 100, 21}},
        {QStringLiteral("north"), {182, 122, 200, 21}},   {QStringLiteral("canvas"), {72, 200, 120, 300}},
        {QStringLiteral("turned"), {72, 72, 300, 25}},
    };
    // Words come from both pages, each measured on its own page, so the keys must be words that
    // occur once in the report. Words without an entry are passed over.
    for (const auto& word : PdfTools::words(file())) {
        const auto box = boxes.find(word.text);
        if (box == boxes.end())
            continue;
        EXPECT_TRUE(box->second.adjusted(-1, -1, 1, 1).contains(word.box))
            << word.text.toStdString() << " at " << word.box.x() << "," << word.box.y() << " "
            << word.box.width() << "x" << word.box.height();
    }
    const QStringList fonts = PdfTools::fonts(file());
    EXPECT_TRUE(fonts.join(u'\n').contains(QStringLiteral("LiberationSans")))
        << fonts.join(u'\n').toStdString();
    // Splitting at blanks makes the check look for yes as a whole column, so a font name that
    // merely contains those letters does not satisfy it.
    for (const QString& line : fonts)
        EXPECT_TRUE(line.split(u' ', Qt::SkipEmptyParts).contains(QStringLiteral("yes")))
            << line.toStdString();
}

TEST_F(PdfFileTest, AWrappedCellShowsTheLinesItsMeasureCounted) {
    // 120.5 is there because the measure drops the fraction: a renderer that wrapped at the full
    // width could fit another word and show fewer lines. At least two lines are required, or the
    // test would prove nothing about wrapping.
    for (double width : {90.0, 120.5, 200.0}) {
        const int lines = measuredLines(width);
        ASSERT_GE(lines, 2) << width;
        Document document;
        auto page = std::make_shared<Page>(400, 400);
        auto cell = wrapped(20, 20, width);
        page->Append(cell);
        document.AppendPage(page);
        Renderer::Save(document, file());

        // Words on one line share a top edge, so the number of different rounded tops is the
        // number of lines in the PDF.
        std::set<int> rows;
        for (const auto& word : PdfTools::words(file()))
            rows.insert(qRound(word.box.top()));
        EXPECT_EQ(int(rows.size()), lines) << width;
        const Rect bounds = cell->Bounds();
        for (double scale : {0.5, 1.0, 2.0}) {
            const QImage image = screen(*page, scale);
            // The corner is rounded down and the size up, so the scaled box does not lose the last
            // row of the cell: at scale 0.5 a width of 120.5 gives 60.25 and becomes 61.
            const QRect box(int(bounds.Left() * scale), int(bounds.Top() * scale),
                            int(std::ceil(bounds.Width() * scale)), int(std::ceil(bounds.Height() * scale)));
            EXPECT_EQ(inkRows(image, box), lines) << width << " at " << scale;
        }
    }
}

TEST_F(PdfFileTest, APictureIsEmbeddedAtItsSizeAndPagesMatchTheScreen) {
    BarChart chart(715, 459, Qt::white);
    chart.setPlotArea(QRect(40, 20, 650, 400), QBrush(QColor(0xDD, 0xEE, 0xFF)), Qt::NoBrush, Qt::black,
                      Qt::gray, Qt::transparent);
    auto picture = std::make_shared<QImage>(chart.makePicture());
    ASSERT_EQ(picture->size(), QSize(715, 459));

    Document document;
    auto page = std::make_shared<Page>(612, 792);
    // The picture is shown at three quarters of its size, 536.25 by 344.25 points, yet the file
    // must still hold it with its 715 by 459 pixels and not resampled.
    page->Append(std::make_shared<ImageItem>(picture, 36, 36, 715 * 0.75, 459 * 0.75));
    auto red = std::make_shared<RectItem>(36, 450, 100, 60);
    red->Style()->FillColor(Colour{0x00FF0000});
    page->Append(red);
    auto blue = std::make_shared<RectItem>(200, 450, 100, 60);
    blue->Style()->FillColor(Colour{0x000000FF});
    page->Append(blue);
    auto rule = std::make_shared<LineItem>(36, 600, 500, 600);
    rule->Style()->LineWidth(4);
    page->Append(rule);
    document.AppendPage(page);
    Renderer::Save(document, file());

    const auto pictures = PdfTools::pictures(file());
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures[0].width, 715);
    EXPECT_EQ(pictures[0].height, 459);

    // At 72 dots per inch a pixel is a point, so the PDF page and the screen image at scale 1 have
    // the same size and can be probed at the same places.
    const QImage pdf = PdfTools::page(file(), 1, 72);
    const QImage shown = screen(*page, 1);
    ASSERT_EQ(pdf.size(), shown.size());
    // The probes hit, in turn, the red box, the blue box, the blank space between them, the rule,
    // the picture and two page margins. The rule is 4 wide around y = 600, so 601 is still on it.
    // In the margins a screen page left at its gray fill would fail against white paper.
    for (const QPoint probe : {QPoint(86, 480), QPoint(250, 480), QPoint(150, 530), QPoint(300, 601),
                               QPoint(300, 200), QPoint(10, 10), QPoint(600, 780)}) {
        const QColor a(pdf.pixel(probe));
        const QColor b(shown.pixel(probe));
        // Pictures are stored as JPEG: a little tolerance.
        EXPECT_NEAR(a.red(), b.red(), 12) << probe.x() << "," << probe.y();
        EXPECT_NEAR(a.green(), b.green(), 12) << probe.x() << "," << probe.y();
        EXPECT_NEAR(a.blue(), b.blue(), 12) << probe.x() << "," << probe.y();
    }
}

TEST_F(PdfFileTest, RichTextShowsItsRunsInTheirFontsAndColours) {
    const QString rtf = QStringLiteral(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
        "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
        "\\pard\\ql\\f0\\fs48 AAAA {\\b\\ul\\cf2 BBBB}\\par\\pard\\qc\\f1\\fs48\\cf1 CCCC\\par}");
    Document document;
    auto page = std::make_shared<Page>(400, 300);
    page->Append(std::make_shared<RTFTextItem>(rtf, 20, 20, 360, 200));
    document.AppendPage(page);
    Renderer::Save(document, file());

    QHash<QString, QRectF> at;
    // The words are looked up by their text, so each must be different from the others; a repeated
    // one would replace the earlier box.
    for (const auto& word : PdfTools::words(file()))
        at.insert(word.text, word.box);
    ASSERT_TRUE(at.contains(QStringLiteral("AAAA")) && at.contains(QStringLiteral("BBBB")) &&
                at.contains(QStringLiteral("CCCC")));
    EXPECT_NEAR(at[QStringLiteral("AAAA")].left(), 20, 2);
    EXPECT_LT(at[QStringLiteral("AAAA")].right(), at[QStringLiteral("BBBB")].left());
    // The box runs from 20 to 380, so centred text has its middle at 200. For the order of the
    // lines, 2 points of overlap are allowed between neighbouring word boxes.
    EXPECT_NEAR(at[QStringLiteral("CCCC")].center().x(), 200, 2);
    EXPECT_GT(at[QStringLiteral("CCCC")].top(), at[QStringLiteral("BBBB")].bottom() - 2);
    const QString fonts = PdfTools::fonts(file()).join(u'\n');
    EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSans-Bold"))) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSerif"))) << fonts.toStdString();

    const QImage image = PdfTools::page(file(), 1, 72);
    // Looks for one pixel close to the colour, because smoothed edges blend with the paper and
    // just the core of a stroke has the full colour. Word boxes are in points and match pixels, as
    // the page is drawn at 72 dots per inch. The last check makes sure that colour does not spill
    // into the first word.
    auto has = [&](const QRectF& box, QColor colour) {
        for (int y = int(box.top()); y <= int(box.bottom()); ++y)
            for (int x = int(box.left()); x <= int(box.right()); ++x) {
                const QColor c(image.pixel(x, y));
                if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
                    std::abs(c.blue() - colour.blue()) < 40)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(has(at[QStringLiteral("BBBB")], Qt::blue));
    EXPECT_TRUE(has(at[QStringLiteral("CCCC")], Qt::red));
    EXPECT_TRUE(has(at[QStringLiteral("AAAA")], Qt::black));
    EXPECT_FALSE(has(at[QStringLiteral("AAAA")], Qt::red));
}

// A line end within a paragraph starts a new line of the same paragraph, in its alignment.
TEST_F(PdfFileTest, RichTextLineEndsBreakTheLineWithinItsParagraph) {
    const QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}"
                                       "\\pard\\qc\\f0\\fs48 AAAA\\line BBBB\\par}");
    Document document;
    auto page = std::make_shared<Page>(400, 300);
    page->Append(std::make_shared<RTFTextItem>(rtf, 20, 20, 360, 200));
    document.AppendPage(page);
    Renderer::Save(document, file());

    QHash<QString, QRectF> at;
    for (const auto& word : PdfTools::words(file()))
        at.insert(word.text, word.box);
    ASSERT_TRUE(at.contains(QStringLiteral("AAAA")) && at.contains(QStringLiteral("BBBB")))
        << PdfTools::text(file()).toStdString();
    EXPECT_GT(at[QStringLiteral("BBBB")].top(), at[QStringLiteral("AAAA")].bottom() - 2);
    // Both halves must be centred on 200. If the line end closed the paragraph and dropped its
    // alignment, the second half would start at 20 instead.
    EXPECT_NEAR(at[QStringLiteral("AAAA")].center().x(), 200, 2);
    EXPECT_NEAR(at[QStringLiteral("BBBB")].center().x(), 200, 2);
}

TEST_F(PdfFileTest, TextThatDoesNotFitIsCutAtItsBoxAndThePageEdge) {
    Document document;
    auto page = std::make_shared<Page>(300, 200);
    // A box one line high holding three lines, and one whose lines run off the page.
    page->Append(text(QStringLiteral("first line\nhidden second\nhidden third"), 10, 10, 200, 18));
    // The box reaches down to 280 on a page 200 high. Its first line fits below 180 and the second
    // would cross the edge, so it is dropped and must not open a second page.
    auto tall = text(QStringLiteral("bottom one\nbelow the edge"), 10, 180, 200, 100);
    page->Append(tall);
    document.AppendPage(page);
    Renderer::Save(document, file());
    const QString all = PdfTools::text(file());
    EXPECT_TRUE(all.contains(QStringLiteral("first line")));
    EXPECT_TRUE(all.contains(QStringLiteral("bottom one")));
    EXPECT_FALSE(all.contains(QStringLiteral("hidden")));
    EXPECT_FALSE(all.contains(QStringLiteral("below")));
    EXPECT_EQ(PdfTools::pageSizes(file()).size(), 1);
}

// A small opaque PNG, as a picture pasted into a rich text carries it.
QByteArray pngBytes() {
    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. The function is a plain pointer, which limits the lambdas below to ones without
// captures.
struct PictureSource {
    const char* name;
    // The RTF between the two words, given the PNG's bytes.
    QString (*between)(const QByteArray& png);
};

class PdfRichTextPictureTest : public PdfFileTest, public ::testing::WithParamInterface<PictureSource> {};

// The PDF's text commands have no way to place a picture: a rich text's pictures, and
// whatever the RTF hides from the reader, stay out of the PDF's text.
TEST_P(PdfRichTextPictureTest, NeverBecomesText) {
    const QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Before ") +
                        GetParam().between(pngBytes()) + QStringLiteral(" After\\par}");
    Document document;
    auto page = std::make_shared<Page>(400, 300);
    page->Append(std::make_shared<RTFTextItem>(rtf, 20, 20, 360, 200));
    document.AppendPage(page);
    Renderer::Save(document, file());

    const QString all = PdfTools::text(file(), false);
    EXPECT_TRUE(all.contains(QStringLiteral("Before"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("After"))) << all.toStdString();
    // Eight hex digits in a row would be picture data that leaked into the text. Neither word can
    // match by itself: Before has three hex digits at its start and After has two.
    EXPECT_FALSE(all.contains(QRegularExpression(QStringLiteral("[0-9A-Fa-f]{8}")))) << all.toStdString();
    // Only the two words and the blanks between them.
    EXPECT_EQ(all.simplified().toStdString(), "Before After");
    EXPECT_EQ(PdfTools::pictures(file()).size(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, PdfRichTextPictureTest,
    ::testing::Values(PictureSource{"HexPicture",
                                    [](const QByteArray& png) {
                                        // Wrapped as writers wrap it, with a property group inside.
                                        QString hex = QString::fromLatin1(png.toHex());
                                        // The step is 65 and not 64 because the inserted line
                                        // break takes a place itself, which keeps the lines at 64
                                        // digits.
                                        for (qsizetype at = 64; at < hex.size(); at += 65)
                                            hex.insert(at, u'\n');
                                        // The inner group ends before the picture data begins, so
                                        // a reader must return to skipping the picture after that
                                        // brace and not resume reading text.
                                        return QStringLiteral(
                                                   "{\\pict{\\*\\blipuid 0123456789abcdef0123456789abcdef}"
                                                   "\\picw24\\pich16\\pngblip\n") +
                                               hex + u'}';
                                    }},
                      PictureSource{"BinaryPicture",
                                    [](const QByteArray& png) {
                                        // After \bin and its count come raw bytes, which may
                                        // include braces and backslashes, so a reader has to skip
                                        // by count. fromLatin1 turns each byte into one character,
                                        // which keeps the count right.
                                        return QStringLiteral("{\\pict\\pngblip\\bin%1 ").arg(png.size()) +
                                               QString::fromLatin1(png) + u'}';
                                    }},
                      PictureSource{"PictureWithAFallback",
                                    [](const QByteArray& png) {
                                        const QString hex = QString::fromLatin1(png.toHex());
                                        // The same picture is given twice, once for newer readers
                                        // and once as the fallback for older ones. Neither copy
                                        // may show up as text.
                                        return QStringLiteral("{\\*\\shppict{\\pict\\pngblip ") + hex +
                                               QStringLiteral("}}{\\nonshppict{\\pict\\wmetafile8 ") + hex +
                                               QStringLiteral("}}");
                                    }},
                      PictureSource{"UnknownPictureKind",
                                    [](const QByteArray& png) {
                                        return QStringLiteral("{\\pict\\emfblip ") +
                                               QString::fromLatin1(png.toHex()) + u'}';
                                    }},
                      PictureSource{"IgnorableDestination",
                                    [](const QByteArray& png) {
                                        // The \* mark tells a reader to skip the whole group if it
                                        // does not know the word that follows.
                                        return QStringLiteral("{\\*\\datastore ") +
                                               QString::fromLatin1(png.toHex()) + u'}';
                                    }}),
    [](const ::testing::TestParamInfo<PictureSource>& given) { return std::string(given.param.name); });

TEST_F(PdfFileTest, OddTextAndSizesStillMakeAWholeFile) {
    Document document;
    auto page = std::make_shared<Page>(612, 792);
    const QString cases[] = {
        QString(),
        QString(10000, u'w'),
        QStringLiteral("\r\n\r\n\n\r"),
        QStringLiteral("tab\there\x01\x02 nul:") + QChar(0) + QStringLiteral(":end"),
        QStringLiteral("שלום עולם right to left"),
        QStringLiteral("e\u0301\u0301 combining"),
        QStringLiteral("emoji \U0001F329\U0001F600 and \U0010FFFD"),
        QStringLiteral("{\\rtf1 not read as rtf}"),
    };
    double y = 10;
    // Boxes 40 high at steps of 45 keep the column free of overlaps: eight texts and four sizes
    // take it from 10 to 550, well within the page.
    for (const QString& s : cases) {
        page->Append(text(s, 10, y, 300, 40));
        y += 45;
    }
    for (double size : {0.0, 0.5, 1000.0, -4.0}) {
        auto item = text(QStringLiteral("size %1").arg(size), 10, y, 300, 40);
        item->Style()->TextSize(size);
        item->Style()->FillColor(Colour{0x00E6E6E6});
        page->Append(item);
        y += 45;
    }
    auto odd = text(QStringLiteral("no such font"), 320, 10, 200, 40);
    odd->Style()->TextFont(QStringLiteral("Font That Is Not Installed"));
    page->Append(odd);
    auto wrong = text(QStringLiteral("wrong kinds"), 320, 60, 200, 40);
    // These values have the wrong type for their keys: words for a size and a colour, a fraction
    // for a flag. The text has to appear regardless.
    wrong->Style()->Value(StyleKey::TextSize, "huge");
    wrong->Style()->Value(StyleKey::TextBold, 3.5);
    wrong->Style()->Value(StyleKey::TextColor, "red");
    page->Append(wrong);
    QString megabyte;
    // The 20,000 words come to 188,890 characters. The box is 600 high, so the first words must be
    // in the file and the last must not.
    for (int i = 0; i < 20000; ++i)
        megabyte += QStringLiteral("word%1 ").arg(i);
    auto big = text(megabyte, 320, 110, 200, 600);
    big->WrapLines(true);
    page->Append(big);
    document.AppendPage(page);
    Renderer::Save(document, file());
    const QString all = PdfTools::text(file());
    EXPECT_TRUE(all.contains(QStringLiteral("no such font")));
    EXPECT_TRUE(all.contains(QStringLiteral("wrong kinds")));
    EXPECT_TRUE(all.contains(QStringLiteral("size 0.5")));
    // The blank after the 0 keeps this from matching the text of size 0.5, which is expected to
    // show.
    EXPECT_FALSE(all.contains(QStringLiteral("size 0 ")));
    EXPECT_FALSE(all.contains(QStringLiteral("size -4")));
    EXPECT_TRUE(all.contains(QStringLiteral("word0 word1")));
    EXPECT_FALSE(all.contains(QStringLiteral("word19999")));
}

// Takes the first `limit` bytes of the file, then answers as a full disk does.
class FullDiskPDF : public PXR_PagrinDynaPDF::DynaPDF {
public:
    explicit FullDiskPDF(qint64 limit) : mLeft(limit) {}

protected:
    bool writeToFile(QSaveFile& file, QByteArrayView data, QString& reason) override {
        // A block that does not fit is refused whole and uses up nothing: with 4000 bytes left, a
        // block of 3000 passes and leaves 1000, and a following one of 1500 fails. The text put
        // into reason is what the exception reports later.
        if (data.size() > mLeft) {
            reason = QStringLiteral("No space left on device");
            return false;
        }
        mLeft -= data.size();
        return DynaPDF::writeToFile(file, data, reason);
    }

private:
    qint64 mLeft;
};

// An item that fails while it is drawn.
class FailingItem : public RectItem {
public:
    FailingItem() : RectItem(0, 0, 10, 10) {}
    // Thrown in the middle of drawing a page, so Save() has to turn a foreign exception into its
    // own and add the page number.
    void Render(IRenderer*, const View&) override {
        throw OutOfBoundsException(QStringLiteral("no such row"));
    }
};

// One way for saving to fail. The target is relative to the temporary folder, the width applies to
// the second page alone, and the expected page counts from 1, with 0 for failures that belong to
// no page, such as opening the file or a full disk.
struct FailedSave {
    const char* name;
    QString target;
    qint64 diskLimit;
    double secondPageWidth;
    bool failingItem;
    int page;
    QString reason;
};

class PdfSaveFailureTest : public PdfFileTest, public ::testing::WithParamInterface<FailedSave> {};

TEST_P(PdfSaveFailureTest, EndsInTheRenderersExceptionAndLeavesNoFile) {
    const FailedSave& c = GetParam();
    QDir(mDir.path()).mkdir(QStringLiteral("folder"));
    const QString target = file(c.target);
    const bool existing = c.target == QStringLiteral("report.pdf");
    const QByteArray before = QByteArrayLiteral("%PDF the earlier report");
    // An earlier report is put in place for the target report.pdf, to show that a failed save
    // leaves it as it was. The file object goes out of scope with the block, which closes it
    // before Save() starts.
    if (existing) {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    Document document;
    // Three pages of 33 rows give a failure on page two something before and after it. The full
    // disk case also relies on the output being larger than its 4000 bytes.
    for (int i = 0; i < 3; ++i) {
        auto page = std::make_shared<Page>(i == 1 ? c.secondPageWidth : 612, 792);
        for (int row = 0; row < 33; ++row)
            page->Append(
                text(QStringLiteral("Row %1 of page %2, its message and its time").arg(row).arg(i + 1), 36,
                     36 + row * 20, 540, 18));
        if (i == 1 && c.failingItem)
            page->Append(std::make_shared<FailingItem>());
        document.AppendPage(page);
    }
    try {
        // FAIL() ends the test at once if saving succeeds. An exception of another type would pass
        // by the handler and fail the test too, so the drawing error has to arrive wrapped.
        Renderer::Save(document, target, std::make_unique<FullDiskPDF>(c.diskLimit));
        FAIL() << "saved";
    } catch (const SaveException& e) {
        EXPECT_EQ(e.File(), target);
        EXPECT_EQ(e.Page(), c.page);
        EXPECT_EQ(e.Reason(), c.reason);
        EXPECT_TRUE(e.Message().contains(target)) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(c.reason)) << e.Message().toStdString();
        EXPECT_EQ(e.className(), QStringLiteral("PXR_PagrinDynaPDF.SaveException"));
    }
    QFile f(target);
    if (existing) {
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
    } else if (c.target != QStringLiteral("folder")) {
        EXPECT_FALSE(f.exists());
    }
    // QSaveFile writes to a temporary file next to the target and renames it on commit, so a
    // listing with nothing extra shows that this file is gone as well. Directories are not listed,
    // which leaves out the one made above.
    EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Files),
              existing ? QStringList{QStringLiteral("report.pdf")} : QStringList{});
}

constexpr qint64 kNoLimit = std::numeric_limits<qint64>::max();

// The target name decides the setting: report.pdf starts with an earlier file, new.pdf with none,
// and the folder named missing is not created. The first two reasons are messages of the system
// and of Qt, passed on unchanged.
INSTANTIATE_TEST_SUITE_P(
    Saves, PdfSaveFailureTest,
    ::testing::Values(FailedSave{"MissingFolder", QStringLiteral("missing/report.pdf"), kNoLimit, 612, false,
                                 0, QStringLiteral("No such file or directory")},
                      FailedSave{"PathIsAFolder", QStringLiteral("folder"), kNoLimit, 612, false, 0,
                                 QStringLiteral("Filename refers to a directory")},
                      FailedSave{"DiskFullAfter4000Bytes", QStringLiteral("report.pdf"), 4000, 612, false, 0,
                                 QStringLiteral("No space left on device")},
                      FailedSave{"PageOfWidthZero", QStringLiteral("report.pdf"), kNoLimit, 0, false, 2,
                                 QStringLiteral("The page size 0 × 792 points cannot be written")},
                      FailedSave{"ItemFailsOnPageTwo", QStringLiteral("report.pdf"), kNoLimit, 612, true, 2,
                                 QStringLiteral("OutOfBoundsException: no such row")},
                      FailedSave{"ItemFailsInANewFile", QStringLiteral("new.pdf"), kNoLimit, 612, true, 2,
                                 QStringLiteral("OutOfBoundsException: no such row")}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
