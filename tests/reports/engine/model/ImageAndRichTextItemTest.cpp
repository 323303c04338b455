/*
 * Checks picture items and rich text items: sizes, change notification, cloning, constructor
 * checks, named keys and rendering. A picture is held by shared pointer and compared by identity,
 * whereas rich text is compared by its source string. Counting adds a notification counter to
 * either kind, picture() makes plain images, and RecordingRenderer shows which operation each item
 * calls.
 */
#include "RecordingRenderer.h"

#include "core/RuntimeException.h"
#include "reports/engine/model/ImageItem.h"
#include "reports/engine/model/RTFTextItem.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace PXR_Pagrin;

namespace {
// Inheriting the constructors lets one template wrap different item kinds with their usual
// arguments.
template <typename Kind> class Counting : public Kind {
public:
    using Kind::Kind;
    int changes = 0;
    void ItemChanged(Item&) override { ++changes; }
};

PicturePtr picture(int w, int h) {
    // A QImage made from a size starts with uninitialised pixels, hence the fill.
    auto p = std::make_shared<QImage>(w, h, QImage::Format_ARGB32);
    p->fill(Qt::white);
    return p;
}
} // namespace

TEST(ImageItem, SizeFromThePictureOrAsGiven) {
    const auto p = picture(400, 300);
    EXPECT_EQ(ImageItem(p).Bounds(), Rect(0, 0, 400, 300));
    // The outer braces matter: with parentheses this line would declare a function.
    ImageItem none{PicturePtr()};
    EXPECT_EQ(none.Bounds(), Rect(0, 0, 0, 0));
    // The image key exists and holds null, so the fallback 5 is not returned.
    EXPECT_TRUE(none.Lookup(QStringLiteral("image"), 5).isNull());
    const ImageItem scaled(p, 0, 0, 300, 225);
    // An explicit size wins over the picture's own 400 by 300.
    EXPECT_EQ(scaled.Width(), 300);
    EXPECT_EQ(scaled.Height(), 225);
    EXPECT_EQ(scaled.Value(QStringLiteral("image")).object<QImage>(), p);
    EXPECT_EQ(ImageItem().Bounds(), Rect(0, 0, 0, 0));
}

TEST(ImageItem, PictureChangesByIdentityAndKeepTheSize) {
    const auto p = picture(10, 10);
    Counting<ImageItem> item(p, 1, 2, 3, 4);
    item.Image(p);
    EXPECT_EQ(item.changes, 0);
    item.Image(picture(10, 10)); // equal content, another object
    EXPECT_EQ(item.changes, 1);
    item.Image(picture(50, 60));
    // Replacing the picture with one of 50 by 60 leaves the item at 3 by 4; the picture's size
    // counts just at construction.
    EXPECT_EQ(item.Bounds(), Rect(1, 2, 3, 4));
}

TEST(ImageItem, CloneSharesThePictureObject) {
    const auto p = picture(4, 4);
    ImageItem item(p, 0, 0, 4, 4);
    const auto clone = std::dynamic_pointer_cast<ImageItem>(item.Clone());
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->Image(), p);
    EXPECT_EQ(clone->Style(), item.Style());
    {
        // Paints into the shared image object itself. The inner scope ends the painter before the
        // pixel is read back.
        QPainter painter(item.Image().get());
        painter.fillRect(0, 0, 4, 4, Qt::red);
    }
    EXPECT_EQ(clone->Image()->pixelColor(1, 1), QColor(Qt::red));
}

TEST(ImageAndRichText, ConstructorChecks) {
    EXPECT_THROW(ImageItem(picture(1, 1), 0, 0, 1, -1), RuntimeException);
    // Zero is the smallest size accepted.
    EXPECT_NO_THROW(ImageItem(picture(1, 1), 0, 0, 1, 0));
    // The picture item tests its size before its style.
    try {
        ImageItem(picture(1, 1), 0, 0, -1, 1, nullptr);
        FAIL();
    } catch (const RuntimeException& e) {
        EXPECT_TRUE(e.Message().isEmpty());
    }
    EXPECT_THROW(RTFTextItem("x", 0, 0, 1, -1), RuntimeException);
    EXPECT_NO_THROW(RTFTextItem("x", 0, 0, 1, 0));
    try {
        // The same pair of bad arguments as for the picture item, but here the message names the
        // style, so the style is checked first.
        RTFTextItem("x", 0, 0, -1, 1, nullptr);
        FAIL();
    } catch (const RuntimeException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Style cannot be Nil"));
    }
    EXPECT_THROW(ImageItem(static_cast<const ImageItem*>(nullptr)), NilObjectException);
    EXPECT_THROW(RTFTextItem(static_cast<const RTFTextItem*>(nullptr)), NilObjectException);
}

TEST(RTFTextItem, SourceAndBounds) {
    Counting<RTFTextItem> item;
    EXPECT_TRUE(item.RTFText().isEmpty());
    EXPECT_EQ(item.Bounds(), Rect(0, 0, 0, 0));
    // Empty over empty is no change.
    item.RTFText(QString());
    EXPECT_EQ(item.changes, 0);
    item.RTFText(QStringLiteral("{\\rtf1 a}"));
    item.RTFText(QStringLiteral("{\\rtf1 A}"));
    // The comparison is case-sensitive: going from a to A counts as a second change.
    EXPECT_EQ(item.changes, 2);
    const auto clone = std::dynamic_pointer_cast<RTFTextItem>(item.Clone());
    EXPECT_EQ(clone->RTFText(), QStringLiteral("{\\rtf1 A}"));
    EXPECT_EQ(clone->Style(), item.Style());
}

TEST(ImageAndRichText, NamedProperties) {
    ImageItem image;
    RTFTextItem rich;
    EXPECT_EQ(image.Keys(),
              (QStringList{"type", "left", "top", "width", "height", "image", "metadata", "style"}));
    EXPECT_EQ(rich.Keys(),
              (QStringList{"type", "rtf-text", "left", "top", "width", "height", "metadata", "style"}));
    EXPECT_EQ(image.Keys().constData(), ImageItem().Keys().constData());
    EXPECT_EQ(image.Value(QStringLiteral("Type")), Variant("image"));
    EXPECT_EQ(rich.Value(QStringLiteral("type")), Variant("rich-text"));
    // A key that belongs to the other item kind is unknown here, so the fallback comes back.
    EXPECT_EQ(image.Lookup(QStringLiteral("rtf-text"), 1), Variant(1));
    EXPECT_THROW(rich.Value(QStringLiteral("image")), KeyNotFoundException);
}

TEST(ImageAndRichText, RenderCallsTheirOperationOnce) {
    RecordingRenderer r;
    View view;
    ImageItem image;
    RTFTextItem rich;
    image.Render(&r, view);
    rich.Render(&r, view);
    // Calls compare by address, so this also proves that the caller's view object is passed on,
    // not a copy.
    EXPECT_EQ(r.calls,
              (std::vector<RecordingRenderer::Call>{{"Image", &image, &view}, {"RTFText", &rich, &view}}));
    EXPECT_THROW(image.Render(nullptr, view), NilObjectException);
    EXPECT_THROW(rich.Render(nullptr, view), NilObjectException);
}
