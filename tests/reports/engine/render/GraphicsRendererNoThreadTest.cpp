// A page drawn into a picture when no thread can be started, as when the address space is
// used up. Qt hands a blend of many rows (a picture stretched or with transparency, a colour
// the page shows through, big letters drawn as shapes) to its thread pool and waits for it,
// which never ended when the pool could not start its thread: each item's drawing now ends,
// and shows.
#include "reports/engine/model/ImageItem.h"
#include "reports/engine/model/Page.h"
#include "reports/engine/model/RectItem.h"
#include "reports/engine/model/TextItem.h"
#include "reports/engine/render/GraphicsRenderer.h"
#include "support/LimitedChild.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>

using namespace PXR_Pagrin;

namespace {

constexpr char kItemCase[] = "FULGARA_REPORT_NO_THREAD_CASE";
// Room for the drawn page and what drawing takes beside it; processor seconds against a
// hang only, the drawing taking well under one.
constexpr long kRoomForThePage = 200;
constexpr rlim_t kHangSeconds = 20;
// The preview's zoom of 50 %: a 2000-point item covers 1000 rows.
constexpr double kScale = 0.5;
constexpr double kSide = 2000;

QImage pictureFilled(QImage::Format format, QRgb colour) {
    QImage picture(static_cast<int>(kSide), static_cast<int>(kSide), format);
    picture.fill(colour);
    return picture;
}

struct ItemCase {
    const char* name;
    std::function<ItemPtr()> item;
    // The colour the middle of the item shows on the white page.
    QRgb shown;
    // When above 0, the colour shows not in the middle but in at least this many pixels.
    int pixelsShown = 0;
};

const std::vector<ItemCase>& itemCases() {
    static const std::vector<ItemCase> cases = {
        {"a stretched picture",
         [] {
             return std::make_shared<ImageItem>(
                 std::make_shared<QImage>(pictureFilled(QImage::Format_RGB32, qRgb(0, 0, 255))), 0, 0, kSide,
                 kSide);
         },
         qRgb(0, 0, 255)},
        {"a picture with transparency",
         [] {
             return std::make_shared<ImageItem>(
                 std::make_shared<QImage>(pictureFilled(QImage::Format_ARGB32, qRgba(0, 0, 255, 128))), 0, 0,
                 kSide, kSide);
         },
         qRgb(127, 127, 255)},
        {"a rectangle with a half-transparent fill",
         [] {
             auto rectangle = std::make_shared<RectItem>(0, 0, kSide, kSide);
             // The alpha byte counts transparency: 0x7F of 255 lets half the page through.
             rectangle->Style()->FillColor(Colour{0x7FFF0000});
             return rectangle;
         },
         qRgb(255, 127, 127)},
        // Letters this large are drawn as shapes, not from the glyph cache.
        {"text of 400 points in a half-transparent colour",
         [] {
             auto text = std::make_shared<TextItem>(QStringLiteral("HH"), 0, 0, kSide, kSide);
             text->Style()->TextSize(400);
             text->Style()->TextBold(true);
             text->Style()->TextColor(Colour{0x7FFF0000});
             return text;
         },
         qRgb(255, 127, 127), 2000},
    };
    return cases;
}

bool nearColour(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
           std::abs(qBlue(a) - qBlue(b)) <= 2;
}

int pixelsOf(const QImage& picture, QRgb colour) {
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            count += nearColour(picture.pixel(x, y), colour) ? 1 : 0;
    return count;
}

} // namespace

TEST(GraphicsRendererNoThread, AnItemOfManyRowsIsDrawnWhenNoThreadCanStart) {
    if (!LimitedChild::kLimitsApply)
        GTEST_SKIP() << "address-space limits do not apply under the sanitizers";
    for (size_t i = 0; i < itemCases().size(); ++i)
        EXPECT_TRUE(LimitedChild::runCase(QStringLiteral("GraphicsRendererNoThread.DISABLED_Item"),
                                          {{QString::fromLatin1(kItemCase), QString::number(i)}}))
            << itemCases()[i].name;
}

// The child's side of the test above.
TEST(GraphicsRendererNoThread, DISABLED_Item) {
    const size_t index = qEnvironmentVariable(kItemCase).toULong();
    if (index >= itemCases().size())
        _exit(2);
    const ItemCase& c = itemCases()[index];
    Page page(kSide, kSide, std::make_shared<StyleSet>());
    page.Append(c.item());
    QImage picture(int(kSide * kScale), int(kSide * kScale), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    if (!LimitedChild::limitWithoutThreads(kRoomForThePage, kHangSeconds))
        _exit(2);
    {
        QPainter g(&picture);
        GraphicsRenderer renderer(&g);
        View view;
        view.Scale = kScale;
        page.Render(&renderer, view);
    }
    bool held = false;
    if (c.pixelsShown > 0) {
        const int shown = pixelsOf(picture, c.shown);
        held = shown >= c.pixelsShown;
        if (!held)
            fprintf(stderr, "%s: %d pixels show #%06x\n", c.name, shown, unsigned(c.shown & 0xFFFFFF));
    } else {
        const QRgb middle = picture.pixel(picture.width() / 2, picture.height() / 2);
        held = nearColour(middle, c.shown);
        if (!held)
            fprintf(stderr, "%s: the middle shows #%06x\n", c.name, unsigned(middle & 0xFFFFFF));
    }
    _exit(held ? LimitedChild::kCaseHeld : 1);
}
