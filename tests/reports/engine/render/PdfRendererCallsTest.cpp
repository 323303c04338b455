/*
 * Renders small documents into a writer that records its calls as strings, and compares those
 * strings literally, so call order and number format both count. One helper renders a whole
 * document and returns the calls. A second puts one item on a page of its own and returns what was
 * recorded between the start and the end of that page. The recorder belongs to the renderer of the
 * latest render, so later questions to it concern that render alone.
 */
#include "reports/engine/model/Document.h"
#include "reports/engine/model/GroupItem.h"
#include "reports/engine/model/ImageItem.h"
#include "reports/engine/model/LineItem.h"
#include "reports/engine/model/OvalItem.h"
#include "reports/engine/model/Page.h"
#include "reports/engine/model/RTFTextItem.h"
#include "reports/engine/model/RectItem.h"
#include "reports/engine/model/RoundRectItem.h"
#include "reports/engine/model/TextItem.h"
#include "reports/engine/render/RecordingDynaPDF.h"
#include "support/FixedTextMeasurer.h"

#include <gtest/gtest.h>

#include <limits>

using namespace PXR_Pagrin;
using PXR_PagrinDynaPDF::Renderer;

namespace {

// Renders a document through a recording writer and keeps the calls.
class PdfCallsTest : public ::testing::Test {
protected:
    // The renderer takes ownership of the writer, so the raw pointer is taken before the move and
    // is valid until the next render replaces mRenderer. Tests go on asking both for filtered
    // calls, runs or style depth after this returns.
    QStringList render(Document& document, double scale = 1) {
        auto writer = std::make_unique<RecordingDynaPDF>();
        mPdf = writer.get();
        mRenderer = std::make_unique<Renderer>(QStringLiteral("/tmp/never.pdf"), std::move(writer));
        View view;
        view.Scale = scale;
        document.Render(mRenderer.get(), view);
        return mPdf->calls;
    }
    // The calls made while drawing one item on a page of its own.
    QStringList itemCalls(const ItemPtr& item, double scale = 1) {
        Document document;
        auto page = std::make_shared<Page>(612, 792);
        page->Append(item);
        document.AppendPage(page);
        const QStringList all = render(document, scale);
        // Adding 1 skips Append() itself, and EndPage() is left out too, so an item that draws
        // nothing gives an empty list. If Append() were not recorded, first would be 0 and the
        // page setup would show up in the comparison.
        const qsizetype first = all.indexOf(QStringLiteral("Append()")) + 1;
        const qsizetype last = all.lastIndexOf(QStringLiteral("EndPage()"));
        return all.mid(first, last - first);
    }
    static std::shared_ptr<TextItem> text(const QString& s, double l, double t, double w, double h) {
        return std::make_shared<TextItem>(s, l, t, w, h);
    }

    RecordingDynaPDF* mPdf = nullptr;
    std::unique_ptr<Renderer> mRenderer;
};

TEST_F(PdfCallsTest, PagesAreWrittenAtTheirOwnSizeWhateverTheScale) {
    Document document;
    document.AppendPage(std::make_shared<Page>(612, 792));
    document.AppendPage(std::make_shared<Page>(792, 612));
    // The coordinate mode is set once, while width and height are set again ahead of each page's
    // Append(). The same list has to hold at scale 2, which enlarges what is drawn but not the
    // page.
    const QStringList expected{QStringLiteral("CreateNewPDF(/tmp/never.pdf)"),
                               QStringLiteral("SetPageCoords(1)"),
                               QStringLiteral("SetPageWidth(612)"),
                               QStringLiteral("SetPageHeight(792)"),
                               QStringLiteral("Append()"),
                               QStringLiteral("EndPage()"),
                               QStringLiteral("SetPageWidth(792)"),
                               QStringLiteral("SetPageHeight(612)"),
                               QStringLiteral("Append()"),
                               QStringLiteral("EndPage()"),
                               QStringLiteral("CloseFile()")};
    EXPECT_EQ(render(document), expected);
    EXPECT_EQ(render(document, 2), expected);
    EXPECT_EQ(mRenderer->StyleDepth(), 0u);
}

TEST_F(PdfCallsTest, ADocumentWithoutPagesIsStillCreatedAndClosed) {
    Document document;
    EXPECT_EQ(render(document),
              (QStringList{QStringLiteral("CreateNewPDF(/tmp/never.pdf)"), QStringLiteral("SetPageCoords(1)"),
                           QStringLiteral("CloseFile()")}));
}

TEST_F(PdfCallsTest, ShapesGoOutInWholeUnitsWithTheirFillMode) {
    struct Case {
        const char* name;
        ItemPtr item;
        double scale;
        QStringList calls;
    };
    // Changes the item passed in and returns the same pointer, so a styled item fits in a table
    // row. The top byte of a colour is transparency, 0x00 opaque and 0xFF fully transparent. The
    // writer takes red as the lowest byte, so 0x00FF0000 goes out as 255 and 0xFE0000FF as
    // 16711680.
    auto filled = [](ItemPtr item, quint32 colour) {
        item->Style()->FillColor(Colour{colour});
        return item;
    };
    auto widthOf = [](ItemPtr item, double width) {
        item->Style()->LineWidth(width);
        return item;
    };
    // Boxes grow outwards to whole units: 10.5 and 3.2 go down to 10 and 3, the far edges 30.5 and
    // 8.2 go up to 31 and 9, which gives 21 by 6. A shape's last argument is 4 when it is just
    // stroked and 5 when it is filled too. An empty list demands silence, not even a line width or
    // stroke colour. A box without width or height is silent in this way, but a line without
    // length is not.
    const Case cases[] = {
        {"RectangleCoversEveryUnitItTouches",
         std::make_shared<RectItem>(10.5, 3.2, 20, 5),
         1,
         {"SetLineWidth(1)", "SetStrokeColor(0)", "Rectangle(10,3,21,6,4)"}},
        {"OpaqueFillFillsAndStrokes",
         filled(std::make_shared<RectItem>(0, 0, 10, 10), 0x00FF0000),
         1,
         {"SetLineWidth(1)", "SetStrokeColor(0)", "SetFillColor(255)", "Rectangle(0,0,10,10,5)"}},
        {"PartlyTransparentFillIsOpaque",
         filled(std::make_shared<OvalItem>(0, 0, 10, 10), 0xFE0000FF),
         1,
         {"SetLineWidth(1)", "SetStrokeColor(0)", "SetFillColor(16711680)", "Ellipse(0,0,10,10,5)"}},
        {"TransparentFillOnlyStrokes",
         filled(std::make_shared<OvalItem>(0, 0, 10, 10), 0xFF00FF00),
         1,
         {"SetLineWidth(1)", "SetStrokeColor(0)", "Ellipse(0,0,10,10,4)"}},
        {"CornersRoundToWholeUnits",
         std::make_shared<RoundRectItem>(0, 0, 50, 20, 4.4, 4.6),
         1,
         {"SetLineWidth(1)", "SetStrokeColor(0)", "RoundRectEx(0,0,50,20,4,5,4)"}},
        {"LineWidthFollowsTheScaleUnrounded",
         widthOf(std::make_shared<RectItem>(1, 1, 2, 2), 0.5),
         2,
         {"SetLineWidth(1)", "SetStrokeColor(0)", "Rectangle(2,2,4,4,4)"}},
        {"LineWidthZeroStaysZero",
         widthOf(std::make_shared<RectItem>(1, 1, 2, 2), 0),
         1,
         {"SetLineWidth(0)", "SetStrokeColor(0)", "Rectangle(1,1,2,2,4)"}},
        {"ZeroWidthDrawsNothing", std::make_shared<RectItem>(10, 10, 0, 5), 1, {}},
        {"ZeroHeightOvalDrawsNothing", std::make_shared<OvalItem>(10, 10, 5, 0), 1, {}},
        {"LineEndsAreNotRounded",
         std::make_shared<LineItem>(100.25, 50, 20, 80.5),
         1,
         {"SetLineWidth(1)", "SetStrokeColor(0)", "MoveTo(100.25,50)", "LineTo(20,80.5)", "StrokePath()"}},
        {"ALineOfNoLengthIsStillStroked",
         std::make_shared<LineItem>(5, 5, 5, 5),
         1,
         {"SetLineWidth(1)", "SetStrokeColor(0)", "MoveTo(5,5)", "LineTo(5,5)", "StrokePath()"}},
        {"AnImageWithoutPictureDrawsNothing", std::make_shared<ImageItem>(nullptr, 0, 0, 10, 10), 1, {}},
        {"APictureFillsItsBox",
         std::make_shared<ImageItem>(std::make_shared<QImage>(100, 50, QImage::Format_ARGB32), 0.5, 0, 20,
                                     20),
         2,
         {"InsertPicture(100x50,1,0,40,40)"}},
        {"NotANumberDrawsNothing",
         std::make_shared<RectItem>(std::numeric_limits<double>::quiet_NaN(), 0, 10, 10),
         1,
         {}},
        {"HugeDrawsNothing", std::make_shared<RectItem>(1e300, 0, 10, 10), 1, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(itemCalls(c.item, c.scale), c.calls) << c.name;
}

TEST_F(PdfCallsTest, GroupsOffsetTheirChildrenAndJoinTheCascade) {
    Document document;
    // Colour is set on the document and line width on the page and the inner group, so the calls
    // show where a value came from: blue reaches all three rectangles, width 2 just the innermost.
    document.Style()->LineColor(Colour{0x000000FF}); // blue: packed 16711680
    auto page = std::make_shared<Page>(612, 792);
    page->Style()->LineWidth(3);
    auto outer = std::make_shared<GroupItem>(5, 5);
    auto inner = std::make_shared<GroupItem>(10, 20);
    inner->Style()->LineWidth(2);
    // Offsets add up through the nesting: 5 + 10 + 1 = 16 across and 5 + 20 + 1 = 26 down. The
    // rectangle placed directly in the outer group lands at 5 + 1 = 6.
    inner->Append(std::make_shared<RectItem>(1, 1, 4, 4));
    outer->Append(inner);
    outer->Append(std::make_shared<RectItem>(1, 1, 4, 4));
    page->Append(outer);
    page->Append(std::make_shared<RectItem>(1, 1, 4, 4));
    document.AppendPage(page);
    EXPECT_EQ(render(document).filter(QStringLiteral("Rectangle")).size(), 3);
    EXPECT_EQ(mPdf->only({"SetLineWidth", "SetStrokeColor", "Rectangle"}),
              (QStringList{"SetLineWidth(2)", "SetStrokeColor(16711680)", "Rectangle(16,26,4,4,4)", //
                           "SetLineWidth(3)", "SetStrokeColor(16711680)", "Rectangle(6,6,4,4,4)",   //
                           "SetLineWidth(3)", "SetStrokeColor(16711680)", "Rectangle(1,1,4,4,4)"}));
    // Offset and style depth must be back at zero, or whatever is drawn after a group would be
    // shifted or take over its style.
    EXPECT_EQ(mRenderer->GroupX(), 0);
    EXPECT_EQ(mRenderer->GroupY(), 0);
    EXPECT_EQ(mRenderer->StyleDepth(), 0u);
}

TEST_F(PdfCallsTest, APlainTextBoxIssuesOnlyItsTextCalls) {
    // The text looks like the writer commands that rich text is turned into, and like markup. It
    // has to reach WriteFText unchanged, as a user's text and not as commands.
    const QString marked = QStringLiteral("\\FC[255] \\ul# <b>x</b>");
    EXPECT_EQ(itemCalls(text(marked, 10, 20, 300, 40)),
              (QStringList{"SetColors(0)", "SetFont(Arial,0,13,true,39)", "SetTextRect(10,20,300,40)",
                           "WriteFText(0," + marked + ")"}));
}

TEST_F(PdfCallsTest, ABoxThatDoesNotWrapIsCutAsOnScreen) {
    FixedTextMeasurer fixed;
    InstalledTextMeasurer installed(fixed);
    // 13-point characters measure 6.5 points: 40 points hold six.
    auto item = text(QStringLiteral("alpha beta\nshort"), 0, 0, 40, 40);
    // Six characters take 39 points and a seventh would need 45.5, so the first line loses beta
    // but keeps its blank. The second line needs 32.5 and stays whole. With wrapping on, beta must
    // survive so that it can move to the next line.
    itemCalls(item);
    EXPECT_EQ(mPdf->only({"WriteFText"}), QStringList{"WriteFText(0,alpha \nshort)"});
    item->WrapLines(true);
    itemCalls(item);
    EXPECT_EQ(mPdf->only({"WriteFText"}), QStringList{"WriteFText(0,alpha beta\nshort)"});
}

TEST_F(PdfCallsTest, TextStyleBecomesFontStyleWordSizeAndAlignment) {
    struct Case {
        const char* name;
        std::function<void(StyleSet&)> style;
        double scale;
        QString font;
        QString write;
    };
    // The font style is a sum: the rich text test has 734003200 for bold and 1 for italic, which
    // leaves 4 for the underline in 734003205. Sizes are multiplied by the scale without rounding
    // or a lower limit, as in 13 × 0.01 = 0.13. The first argument of WriteFText is the alignment:
    // 0 left, 1 centre, 2 right.
    const Case cases[] = {
        {"BoldItalicUnderline",
         [](StyleSet& s) {
             s.TextBold(true);
             s.TextItalic(true);
             s.TextUnderline(true);
         },
         1, "SetFont(Arial,734003205,13,true,39)", "WriteFText(0,t)"},
        {"SizeFollowsTheScale", [](StyleSet&) {}, 1.5, "SetFont(Arial,0,19.5,true,39)", "WriteFText(0,t)"},
        {"NoMinimumSize", [](StyleSet&) {}, 0.01, "SetFont(Arial,0,0.13,true,39)", "WriteFText(0,t)"},
        {"CenterInCapitals", [](StyleSet& s) { s.Value(StyleKey::TextAlign, "CENTER"); }, 1,
         "SetFont(Arial,0,13,true,39)", "WriteFText(1,t)"},
        {"Right", [](StyleSet& s) { s.TextAlign(TextAlignment::Right); }, 1, "SetFont(Arial,0,13,true,39)",
         "WriteFText(2,t)"},
        {"DefaultIsLeft", [](StyleSet& s) { s.TextAlign(TextAlignment::Default); }, 1,
         "SetFont(Arial,0,13,true,39)", "WriteFText(0,t)"},
        {"FontNameAsGiven",
         [](StyleSet& s) {
             s.TextFont(QStringLiteral("Courier New"));
             s.TextSize(9);
         },
         1, "SetFont(Courier New,0,9,true,39)", "WriteFText(0,t)"},
    };
    for (const Case& c : cases) {
        auto item = text(QStringLiteral("t"), 0, 0, 100, 20);
        c.style(*item->Style());
        const QStringList calls = itemCalls(item, c.scale);
        EXPECT_EQ(mPdf->only({"SetFont"}), QStringList{c.font}) << c.name;
        EXPECT_EQ(mPdf->only({"WriteFText"}), QStringList{c.write}) << c.name;
    }
}

TEST_F(PdfCallsTest, ABorderedBoxInsetsItsText) {
    struct Case {
        double lineWidth;
        QStringList calls;
    };
    // The item's bounds grow by its border (2 × (whole line width + 2)); the heights below
    // make them 30.
    const Case cases[] = {
        {2.2,
         {"SetLineWidth(3)", "SetStrokeColor(0)", "Rectangle(100,50,200,30,4)", "SetColors(0)",
          "SetFont(Arial,0,13,true,39)", "SetTextRect(105,55,194,30)", "WriteFText(0,t)"}},
        {0.3,
         {"SetLineWidth(1)", "SetStrokeColor(0)", "Rectangle(100,50,200,30,4)", "SetColors(0)",
          "SetFont(Arial,0,13,true,39)", "SetTextRect(103,53,196,30)", "WriteFText(0,t)"}},
        {0,
         {"SetLineWidth(1)", "SetStrokeColor(0)", "Rectangle(100,50,200,30,4)", "SetColors(0)",
          "SetFont(Arial,0,13,true,39)", "SetTextRect(103,53,196,30)", "WriteFText(0,t)"}},
    };
    for (const Case& c : cases) {
        // Works back from the wanted height of 30: a border of 2.2 adds 2 × (2 + 2) = 8, so the
        // item is made 22 high, while 0.3 and 0 count as 1 and add 6. The drawn line is rounded up
        // instead, 2.2 to 3, and is at least 1. Text starts that width plus 2 inside the frame, at
        // 105 or 103, and its rectangle ends at 299 in each case.
        const double border = 2 * ((c.lineWidth < 1 ? 1 : std::trunc(c.lineWidth)) + 2);
        auto item = text(QStringLiteral("t"), 100, 50, 200, 30 - border);
        item->Border(true);
        item->BorderStyle()->LineWidth(c.lineWidth);
        EXPECT_EQ(itemCalls(item), c.calls) << c.lineWidth;
    }
}

TEST_F(PdfCallsTest, ATextBackgroundIsFilledBeforeTheText) {
    auto item = text(QStringLiteral("t"), 0, 0, 100, 20);
    // A partly transparent background goes out opaque, as with the shapes. It must come before the
    // text, because later drawing in a PDF covers what is already there.
    item->Style()->FillColor(Colour{0x80E6E6E6});
    item->Style()->TextColor(Colour{0x00FF0000});
    EXPECT_EQ(itemCalls(item),
              (QStringList{"SetFillColor(15132390)", "Rectangle(0,0,100,20,5)", "SetColors(255)",
                           "SetFont(Arial,0,13,true,39)", "SetTextRect(0,0,100,20)", "WriteFText(0,t)"}));
}

TEST_F(PdfCallsTest, RichTextBecomesItsCommandStringAndRunsOfItsOwn) {
    // RTF counts font sizes in half points, so \fs24 is 12 points and becomes 18 at scale 1.5. The
    // colour table opens with an empty entry for colour 0, which makes \cf1 red and \cf2 blue.
    const QString rtf =
        QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
                       "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                       "\\pard\\ql\\f0\\fs24 A{\\b\\ul\\cf2 B}\\par\\pard\\qc\\f1\\fs36\\i\\cf1 C\\par}");
    auto item = std::make_shared<RTFTextItem>(rtf, 10, 10, 300, 100);
    const QStringList calls = itemCalls(item, 1.5);
    EXPECT_EQ(calls, (QStringList{"SetTextRect(15,15,450,150)", "SetFont(Arial,0,18,false,2)",
                                  "SetFont(Arial,734003200,18,false,2)",
                                  "SetFont(Times New Roman,1,27,false,2)", "WriteFText(0,AB\nC\n)"}));
    Renderer renderer(QStringLiteral("/tmp/never.pdf"), std::make_unique<RecordingDynaPDF>());
    RecordingDynaPDF pdf;
    View view;
    view.Scale = 1;
    EXPECT_EQ(
        renderer.PDFConvertText(pdf, *item, view),
        QStringLiteral("\\le#\\FC[0]\\RX[10]A\\FC[16711680]\\RX[11]\\ul#B\n\\ul#\\ce#\\FC[255]\\RX[12]C\n"));
    const QList<PdfTextRun>& runs = mPdf->lastRuns;
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs[1].color, std::optional<quint32>(16711680));
    EXPECT_TRUE(runs[1].underline);
    EXPECT_EQ(runs[2].align, std::optional<int>(1));
}

// The RTF text holds the bytes of its code page one to a character: a windows-1252 byte
// gives its character beside what escapes and Unicode words give.
TEST_F(PdfCallsTest, RichTextReadsItsCharactersAsCodePageBytes) {
    QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 caf");
    rtf += QChar(0x00E9);
    rtf += QChar(0x0080);
    rtf += QStringLiteral("\\'80\\u8364?\\par}");
    auto item = std::make_shared<RTFTextItem>(rtf, 0, 0, 100, 100);
    const QStringList calls = itemCalls(item);
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.last(), QStringLiteral("WriteFText(0,caf") + QChar(0x00E9) + QString(3, QChar(0x20AC)) +
                                QStringLiteral("\n)"));
}

TEST_F(PdfCallsTest, RichTextWithoutRunsWritesTheEmptyText) {
    // Empty input, text that is not RTF, a group left open and justified text must still end in a
    // write. Justified text falls back to the left alignment command, while an empty source
    // converts to an empty string.
    for (const QString& source : {QString(), QStringLiteral("not rtf at all"), QStringLiteral("{\\rtf1 {\\b"),
                                  QStringLiteral("{\\rtf1\\qj justified\\par}")}) {
        auto item = std::make_shared<RTFTextItem>(source, 0, 0, 100, 100);
        const QStringList calls = itemCalls(item);
        ASSERT_FALSE(calls.isEmpty()) << source.toStdString();
        EXPECT_TRUE(calls.last().startsWith(QStringLiteral("WriteFText(0,"))) << source.toStdString();
    }
    Renderer renderer(QStringLiteral("/tmp/never.pdf"), std::make_unique<RecordingDynaPDF>());
    RecordingDynaPDF pdf;
    View view;
    view.Scale = 1;
    RTFTextItem empty(QString(), 0, 0, 10, 10);
    EXPECT_EQ(renderer.PDFConvertText(pdf, empty, view), QString());
    RTFTextItem justified(QStringLiteral("{\\rtf1\\qj J\\par}"), 0, 0, 10, 10);
    EXPECT_TRUE(renderer.PDFConvertText(pdf, justified, view).startsWith(QStringLiteral("\\le#")));
}

} // namespace
