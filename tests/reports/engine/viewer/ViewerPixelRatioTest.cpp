#include "reports/engine/model/Document.h"
#include "reports/engine/model/Page.h"
#include "reports/engine/model/RectItem.h"
#include "reports/engine/model/TextItem.h"
#include "reports/engine/viewer/PXR_PagrinViewer.h"
#include "support/PixelRatioGrab.h"
#include "support/TimeRoom.h"

#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace PXR_Pagrin;

namespace {

// A page of text lines and a shaded band, as a report's page is.
std::shared_ptr<Document> textPage() {
    auto document = std::make_shared<Document>();
    auto page = std::make_shared<Page>(612, 792);
    auto band = std::make_shared<RectItem>(36, 72, 540, 30);
    band->Style()->FillColor(Colour{0x00E6E6E6});
    page->Append(band);
    for (int line = 0; line < 20; ++line)
        page->Append(std::make_shared<TextItem>(
            QStringLiteral("Line %1: Number of Strikes in the alarm range").arg(line + 1), 40, 78 + 18 * line,
            500, 16));
    document->AppendPage(page);
    return document;
}

// The preview's viewer with its two bars, the page fitted to its width.
TEST(ViewerPixelRatio, ThePageShowsAsAtRatioOneAndSharp) {
    QWidget window;
    window.resize(500, 400);
    auto* viewer = new PXR_PagrinViewer(&window);
    viewer->setGeometry(0, 0, 500, 400);
    auto* h = new QScrollBar(Qt::Horizontal);
    h->resize(100, 16);
    auto* v = new QScrollBar(Qt::Vertical);
    v->resize(16, 100);
    viewer->Open = [&] {
        viewer->HorizontalScrollbar(h);
        viewer->VerticalScrollbar(v);
    };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, TimeRoom::ms(5000)));
    viewer->Document(textPage());
    viewer->SetScaleFitWidth();
    // The first drawing places the bars; the second shows the page beside them.
    viewer->grab();
    const QImage atOne = viewer->grab().toImage();
    if (PixelRatioGrab::handBack(atOne))
        return;
    for (double ratio : PixelRatioGrab::kRatios)
        PixelRatioGrab::expectSameAndSharp(atOne, PixelRatioGrab::grabAt(ratio), ratio);
}

} // namespace
