#include "platform/pdf/PdfTools.h"
#include "core/RuntimeException.h"
#include "reports/engine/model/Document.h"
#include "reports/engine/model/Page.h"
#include "reports/engine/model/RTFTextItem.h"
#include "reports/engine/model/TextItem.h"
#include "reports/engine/render/GraphicsRenderer.h"
#include "reports/engine/render/PDFStyledText.h"
#include "reports/engine/render/richtext/GraphicsRendererRichText.h"
#include "reports/engine/render/richtext/TestProxyWindow.h"
#include "reports/engine/viewer/PXR_PagrinViewer.h"
#include "richtext/control/RichText.h"
#include "richtext/control/RichTextProxy.h"
#include "richtext/model/RXDocument.h"
#include "support/LimitedChild.h"
#include "support/TimeRoom.h"
#include "support/richtext/ForwardingHost.h"
#include "support/richtext/RecordingEditMenu.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <thread>

#include <unistd.h>

using namespace PXR_Pagrin;

namespace {

const QString kHello = QStringLiteral("{\\rtf1 Hello}");
// Bold red text in Arial, as a user's formatting leaves it in RTF.
const QString kBoldRed =
    QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs24\\b\\cf1 Strike "
                   "reported\\par}");
const QString kPlain = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Cleared at noon\\par}");

const QString kTypedFirstLine = QStringLiteral("Strike reported");
const QString kTypedSecondLine = QStringLiteral("Cleared at noon");
// The first word of the first line: made bold and red after typing.
constexpr qint64 kMarkedWordLength = 6;
constexpr quint32 kRed = 0xFF0000;

// The source a user makes with the control: two lines typed key by key, the first word made
// bold and red by the formatting commands, then everything copied. The RTF the copy puts on
// the clipboard is the item's source, as it would be pasted into a report.
QString typeSource() {
    QWidget window;
    window.resize(400, 200);
    auto* control = new RichText(&window);
    control->setGeometry(0, 0, 400, 200);
    control->setDefaultFont(QStringLiteral("Arial"));
    control->setDefaultFontSize(12);
    ForwardingHost::install(*control);
    window.show();
    control->ensurePolished();
    QTest::keyClicks(control, kTypedFirstLine);
    QTest::keyClick(control, Qt::Key_Return);
    QTest::keyClicks(control, kTypedSecondLine);
    control->selectSegment(0, 0, 0, kMarkedWordLength);
    control->changeBoldStyle();
    control->changeTextColor(kRed);
    control->selectAll();
    control->copySelected();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data ? QString::fromLatin1(data->data(QStringLiteral("text/rtf"))) : QString();
}

QImage whitePicture(int width = 400, int height = 300) {
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    return picture;
}

// Renders the page at the scale into a white picture of the page's size.
QImage rendered(Page& page, double scale) {
    QImage picture = whitePicture(int(page.Width() * scale), int(page.Height() * scale));
    QPainter g(&picture);
    GraphicsRenderer renderer(&g);
    View view;
    view.Scale = scale;
    page.Render(&renderer, view);
    return picture;
}

// Draws one item at scale 1 into the picture.
void drawItem(QImage& picture, RTFTextItem& item, double scale = 1) {
    QPainter g(&picture);
    GraphicsRenderer renderer(&g);
    View view;
    view.Scale = scale;
    item.Render(&renderer, view);
}

int inkIn(const QImage& picture, const QRect& area) {
    int count = 0;
    for (int y = std::max(area.top(), 0); y <= std::min(area.bottom(), picture.height() - 1); ++y)
        for (int x = std::max(area.left(), 0); x <= std::min(area.right(), picture.width() - 1); ++x)
            if (picture.pixel(x, y) != qRgb(255, 255, 255))
                ++count;
    return count;
}

int inkOutside(const QImage& picture, const QList<QRect>& areas) {
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            bool inside = false;
            for (const QRect& area : areas)
                inside = inside || area.contains(x, y);
            if (!inside && picture.pixel(x, y) != qRgb(255, 255, 255))
                ++count;
        }
    return count;
}

int redPixels(const QImage& picture) {
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c(picture.pixel(x, y));
            if (c.red() > 200 && c.green() < 90 && c.blue() < 90)
                ++count;
        }
    return count;
}

void savePicture(const QImage& picture, const QString& name) {
    QDir folder(QStringLiteral(FULGARA_RICHTEXT_ITEMS_PICTURE_DIR));
    folder.mkpath(QStringLiteral("."));
    EXPECT_TRUE(picture.save(folder.filePath(name)));
}

// Runs `work` on a worker thread, as the report window prints, while this thread's event
// loop goes on until the work has ended; what the work throws is thrown here.
void onWorker(const std::function<void()>& work) {
    QEventLoop loop;
    std::exception_ptr error;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    if (error)
        std::rethrow_exception(error);
}

const QRect kTextBox(20, 10, 200, 20);
const QRect kFirstBox(20, 50, 200, 60);
const QRect kSecondBox(20, 150, 100, 60);

// A page with a text item and two rich-text items, at whole points; the second is narrower,
// so that it wraps where the first does not.
std::shared_ptr<Page> pageWithTwoItems(const QString& firstSource, const QString& secondSource,
                                       bool first = true) {
    auto page = std::make_shared<Page>(400, 300);
    page->Append(std::make_shared<TextItem>(QStringLiteral("Station log"), kTextBox.x(), kTextBox.y(),
                                            kTextBox.width(), kTextBox.height()));
    if (first)
        page->Append(std::make_shared<RTFTextItem>(firstSource, kFirstBox.x(), kFirstBox.y(),
                                                   kFirstBox.width(), kFirstBox.height()));
    page->Append(std::make_shared<RTFTextItem>(secondSource, kSecondBox.x(), kSecondBox.y(),
                                               kSecondBox.width(), kSecondBox.height()));
    return page;
}

// Shows the document in a viewer at scale 1 until its buffer satisfies `drawn`.
QImage viewed(PXR_PagrinViewer& viewer, const std::shared_ptr<Page>& page,
              const std::function<bool(const QImage&)>& drawn) {
    auto document = std::make_shared<Document>();
    document->AppendPage(page);
    viewer.Document(document);
    viewer.Scale(1.0);
    viewer.Update();
    // The viewer draws on its timer: the limit only catches a viewer that never draws.
    for (int i = 0; i < 200 && !drawn(viewer.Buffer()); ++i)
        QTest::qWait(50);
    return viewer.Buffer();
}

// The Edit menu is there before the first item makes the window, as the program installs
// its menu before any report is drawn.
class EditMenuEnvironment : public ::testing::Environment {
public:
    void SetUp() override { menu = std::make_unique<RecordingEditMenu>(); }
    void TearDown() override { menu.reset(); }

    static inline std::unique_ptr<RecordingEditMenu> menu;
};
const auto* const kEditMenuEnvironment = ::testing::AddGlobalTestEnvironment(new EditMenuEnvironment);

// Typed once, before any test: each control registers itself with the Edit menu when it
// opens, and the hidden window's control must stay the last one that did, in any order of
// the tests.
class TypedSourceEnvironment : public ::testing::Environment {
public:
    void SetUp() override { source = typeSource(); }

    static inline QString source;
};
const auto* const kTypedSourceEnvironment = ::testing::AddGlobalTestEnvironment(new TypedSourceEnvironment);

QString typedSource() {
    return TypedSourceEnvironment::source;
}

class RichTextItemsTest : public ::testing::Test {
protected:
    void SetUp() override { GraphicsRendererRichText::install(); }
    void TearDown() override { GraphicsRenderer::installRichTextHook({}); }

    static RXDocument& targetDocument() { return *TestProxyWindow::tw().Target()->getDoc(); }
};

// First of the program: before it no rich-text item has been drawn.
TEST_F(RichTextItemsTest, AnItemOfNoWidthOrHeightDrawsNothingAndMakesNoWindow) {
    const bool madeBefore = TestProxyWindow::isMade();
    QImage picture = whitePicture();
    RTFTextItem noWidth(kHello, 100, 100, 0, 50);
    RTFTextItem noHeight(kHello, 100, 100, 200, 0);
    RTFTextItem typedNoWidth(typedSource(), 100, 100, 0, 50);
    drawItem(picture, noWidth);
    drawItem(picture, noHeight);
    drawItem(picture, typedNoWidth);
    EXPECT_EQ(inkIn(picture, picture.rect()), 0);
    EXPECT_EQ(TestProxyWindow::isMade(), madeBefore);
}

TEST_F(RichTextItemsTest, WithoutAHookNothingIsDrawn) {
    GraphicsRenderer::installRichTextHook({});
    QImage picture = whitePicture();
    RTFTextItem item(kHello, 100, 100, 200, 50);
    drawItem(picture, item);
    EXPECT_EQ(inkIn(picture, picture.rect()), 0);
}

TEST_F(RichTextItemsTest, AnItemInksOnlyItsRectangle) {
    QImage picture = whitePicture();
    RTFTextItem item(kHello, 100, 100, 200, 50);
    drawItem(picture, item);
    savePicture(picture, QStringLiteral("hello_item.png"));
    EXPECT_GT(inkIn(picture, QRect(100, 100, 200, 50)), 0);
    EXPECT_EQ(inkOutside(picture, {QRect(100, 100, 200, 50)}), 0);
    EXPECT_EQ(targetDocument().getText(), QStringLiteral("Hello"));
}

TEST_F(RichTextItemsTest, TheWindowIsMadeOnceHiddenWithItsControlOpen) {
    QImage picture = whitePicture();
    RTFTextItem item(kHello, 10, 10, 100, 40);
    drawItem(picture, item);
    TestProxyWindow* window = &TestProxyWindow::tw();
    drawItem(picture, item);
    EXPECT_EQ(&TestProxyWindow::tw(), window);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Untitled"));
    RichTextProxy* target = window->Target();
    EXPECT_EQ(target->objectName(), QStringLiteral("Target"));
    EXPECT_TRUE(target->isInitialized());
    EXPECT_TRUE(target->isNormalViewMode());
    EXPECT_TRUE(target->AllowPictures());
    EXPECT_EQ(target->getTarget(), nullptr);
    ASSERT_TRUE(EditMenuEnvironment::menu->handlers.contains(QStringLiteral("EditClear")));
    EXPECT_EQ(EditMenuEnvironment::menu->handlers[QStringLiteral("EditClear")].first, target);
}

TEST_F(RichTextItemsTest, TwoItemsDrawIndependentlyBesideATextItem) {
    auto page = pageWithTwoItems(kBoldRed, kPlain);
    const QImage both = rendered(*page, 1);
    savePicture(both, QStringLiteral("two_items.png"));
    EXPECT_GT(inkIn(both, kFirstBox), 0);
    EXPECT_GT(inkIn(both, kSecondBox), 0);
    EXPECT_GT(redPixels(both.copy(kFirstBox)), 0);
    EXPECT_EQ(redPixels(both.copy(kSecondBox)), 0);
    EXPECT_EQ(inkOutside(both, {kFirstBox, kSecondBox, kTextBox}), 0);
    // The second item shows nothing of the first: alone it draws the same pixels.
    const QImage alone = rendered(*pageWithTwoItems(kBoldRed, kPlain, false), 1);
    EXPECT_EQ(both.copy(kSecondBox), alone.copy(kSecondBox));
}

TEST_F(RichTextItemsTest, TheTypedSourceHoldsTheTypedTextWithItsBoldRedWord) {
    const QString source = typedSource();
    ASSERT_TRUE(source.startsWith(QStringLiteral("{\\rtf"))) << source.toStdString();
    const PDFStyledText styled = PDFStyledText::fromRTF(source);
    QString text;
    for (const PDFStyledText::StyleRun& run : styled.runs())
        text += run.text;
    EXPECT_EQ(text, kTypedFirstLine + u'\n' + kTypedSecondLine) << text.toStdString();
    EXPECT_EQ(styled.paragraphs().size(), 2);
    ASSERT_GE(styled.runs().size(), 2);
    const PDFStyledText::StyleRun& marked = styled.runs().front();
    EXPECT_EQ(marked.text, kTypedFirstLine.left(kMarkedWordLength));
    EXPECT_TRUE(marked.bold);
    EXPECT_EQ(std::make_tuple(marked.red, marked.green, marked.blue), std::make_tuple(255, 0, 0));
    for (qsizetype i = 1; i < styled.runs().size(); ++i) {
        const PDFStyledText::StyleRun& run = styled.runs().at(i);
        EXPECT_FALSE(run.bold) << run.text.toStdString();
        EXPECT_EQ(std::make_tuple(run.red, run.green, run.blue), std::make_tuple(0, 0, 0))
            << run.text.toStdString();
    }
}

TEST_F(RichTextItemsTest, TwoTypedItemsDrawIndependentlyBesideATextItem) {
    const QString source = typedSource();
    const QImage both = rendered(*pageWithTwoItems(source, source), 1);
    savePicture(both, QStringLiteral("two_typed_items.png"));
    EXPECT_GT(redPixels(both.copy(kFirstBox)), 0);
    EXPECT_GT(redPixels(both.copy(kSecondBox)), 0);
    EXPECT_EQ(inkOutside(both, {kFirstBox, kSecondBox, kTextBox}), 0);
    EXPECT_EQ(targetDocument().getText(), kTypedFirstLine + u'\r' + kTypedSecondLine);
    const QImage alone = rendered(*pageWithTwoItems(source, source, false), 1);
    EXPECT_EQ(both.copy(kSecondBox), alone.copy(kSecondBox));
}

TEST_F(RichTextItemsTest, TheDocumentViewerShowsTheTypedItems) {
    const QString source = typedSource();
    QWidget window;
    window.resize(700, 600);
    auto* viewer = new PXR_PagrinViewer(&window);
    viewer->setGeometry(0, 0, 700, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, TimeRoom::ms(5000)));
    auto bothInk = [](const QImage& buffer) { return redPixels(buffer) > 0; };
    const QImage both = viewed(*viewer, pageWithTwoItems(source, source), bothInk);
    savePicture(window.grab().toImage(), QStringLiteral("viewer.png"));
    ASSERT_TRUE(viewer->View().has_value());
    const QPoint pageOrigin(int(viewer->View()->ViewLeft), int(viewer->View()->ViewTop));
    const QRect pageArea(pageOrigin, QSize(400, 300));
    const QRect first = kFirstBox.translated(pageOrigin);
    const QRect second = kSecondBox.translated(pageOrigin);
    EXPECT_GT(redPixels(both.copy(first)), 0);
    EXPECT_GT(redPixels(both.copy(second)), 0);
    EXPECT_EQ(inkOutside(both.copy(pageArea), {kFirstBox, kSecondBox, kTextBox}), 0);

    auto firstGone = [first](const QImage& buffer) { return inkIn(buffer, first) == 0; };
    const QImage alone = viewed(*viewer, pageWithTwoItems(source, source, false), firstGone);
    EXPECT_EQ(inkIn(alone, first), 0);
    EXPECT_EQ(alone.copy(second), both.copy(second));

    GraphicsRenderer::installRichTextHook({});
    viewer->Update();
    for (int i = 0; i < 100 && redPixels(viewer->Buffer()) != 0; ++i)
        QTest::qWait(50);
    EXPECT_EQ(redPixels(viewer->Buffer()), 0);
}

TEST_F(RichTextItemsTest, AtScaleTwoThePageIsTwentyPixelsNarrowerThanTheItem) {
    QImage picture = whitePicture(800, 600);
    RTFTextItem item(typedSource(), 72, 72, 144, 72);
    drawItem(picture, item, 2);
    EXPECT_NEAR(targetDocument().getPageWidth(), 268.0 / 144.0, 1e-9);
    EXPECT_NEAR(targetDocument().getPageWidth(), 1.861, 1e-3);
    EXPECT_DOUBLE_EQ(targetDocument().getPageHeight(), 1.0);
    const RXUtilities::DisplayMargins margins = targetDocument().getDisplayMargins();
    EXPECT_EQ(std::make_tuple(margins.top, margins.bottom, margins.left, margins.right),
              std::make_tuple(0.0, 0.0, 0.0, 0.0));
    EXPECT_DOUBLE_EQ(TestProxyWindow::tw().Target()->getScale(), 2.0);
    EXPECT_GT(redPixels(picture), 0);
    EXPECT_EQ(inkOutside(picture, {QRect(144, 144, 288, 144)}), 0);
}

TEST_F(RichTextItemsTest, NarrowAndEmptyItemsStayInsideTheirRectangles) {
    struct Case {
        const char* name;
        QString source;
        double width;
        double height;
    };
    const Case cases[] = {{"ten pixels wide", kBoldRed, 10, 40},
                          {"twenty pixels wide", kBoldRed, 20, 40},
                          {"empty source", QString(), 100, 40},
                          {"not RTF", QStringLiteral("plain words"), 100, 40},
                          {"deep groups", QStringLiteral("{\\rtf1 ") + QString(5000, u'{') + QStringLiteral("deep") +
                                              QString(5000, u'}') + u'}',
                           100, 40},
                          {"huge font", QStringLiteral("{\\rtf1\\fs99999 Big\\par\\page\\fs-5 small}"), 100, 40},
                          {"larger than the picture", kBoldRed, 600, 500}};
    for (const Case& c : cases) {
        QImage picture = whitePicture();
        RTFTextItem item(c.source, 50, 50, c.width, c.height);
        drawItem(picture, item);
        EXPECT_EQ(inkOutside(picture, {QRect(50, 50, int(c.width), int(c.height))}), 0) << c.name;
    }
    // An empty source empties the control.
    QImage picture = whitePicture();
    RTFTextItem hello(kHello, 50, 50, 100, 40);
    drawItem(picture, hello);
    EXPECT_EQ(targetDocument().getText(), QStringLiteral("Hello"));
    RTFTextItem empty(QString(), 50, 50, 100, 40);
    drawItem(picture, empty);
    EXPECT_TRUE(targetDocument().getText().isEmpty());
}

// The control draws its display picture once per item, at the item's own page and scale:
// every extra drawing is a full layout of the item thrown away.
TEST_F(RichTextItemsTest, EachItemDrawsTheControlsDisplayOnce) {
    QImage picture = whitePicture(800, 600);
    // An earlier item of another size, source and scale, so that nothing of the next one's
    // settings is already in the control.
    RTFTextItem earlier(kPlain, 10, 10, 100, 40);
    drawItem(picture, earlier, 2);
    RichTextProxy* target = TestProxyWindow::tw().Target();
    int drawings = 0;
    target->events.PreDisplayDraw = [&drawings](QPainter&) { ++drawings; };
    const struct {
        const char* name;
        QString source;
        double scale;
    } cases[] = {{"typed at scale 1", typedSource(), 1},
                 {"typed at scale 2", typedSource(), 2},
                 {"empty source", QString(), 1}};
    for (const auto& c : cases) {
        drawings = 0;
        picture.fill(Qt::white);
        RTFTextItem item(c.source, 72, 72, 144, 72);
        drawItem(picture, item, c.scale);
        EXPECT_EQ(drawings, 1) << c.name;
        EXPECT_FALSE(target->getInhibitUpdates()) << c.name;
        // The one drawing is the whole item, its red word included.
        EXPECT_EQ(redPixels(picture) > 0, !c.source.isEmpty()) << c.name;
    }
    target->events.PreDisplayDraw = {};
}

TEST_F(RichTextItemsTest, OffTheMainThreadAnItemIsDrawnAsOnTheMainThread) {
    const struct {
        const char* name;
        QString source;
        double scale;
    } cases[] = {{"typed at scale 1", typedSource(), 1}, {"typed at scale 2", typedSource(), 2}, {"plain", kPlain, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RTFTextItem item(c.source, 30, 40, 200, 60);
        QImage onScreen = whitePicture(500, 300);
        drawItem(onScreen, item, c.scale);
        QImage drawn = whitePicture(500, 300);
        EXPECT_NO_THROW(onWorker([&] { drawItem(drawn, item, c.scale); }));
        EXPECT_GT(inkIn(drawn, drawn.rect()), 0);
        EXPECT_TRUE(drawn == onScreen);
        if (drawn != onScreen)
            savePicture(drawn, QStringLiteral("worker_%1.png").arg(QString::fromLatin1(c.name)));
    }
    // An error of the control reaches the worker unchanged, and the next item draws.
    RTFTextItem broken(QStringLiteral("{\\rtf1 {\\pict\\pngblip 89504e47}"), 30, 40, 200, 60);
    QImage picture = whitePicture();
    try {
        onWorker([&] { drawItem(picture, broken); });
    } catch (const std::exception&) {
    }
    RTFTextItem hello(kHello, 30, 40, 200, 60);
    onWorker([&] { drawItem(picture, hello); });
    EXPECT_EQ(targetDocument().getText(), QStringLiteral("Hello"));
}

// Styled text around a 40 × 30 picture of stripes and a diagonal, whose every pixel shows
// the size the picture is drawn at.
QString styledTextWithPicture() {
    QImage stripes(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x)
            stripes.setPixel(x, y,
                             x == y        ? qRgb(0, 0, 0)
                             : (x / 3) % 2 ? qRgb(0, 90, 200)
                                           : qRgb(250, 210, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    stripes.save(&buffer, "PNG");
    return QStringLiteral(
               "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs24 "
               "Strike at {\\b\\cf1 10:30} {\\pict\\pngblip\\picw40\\pich30 %1} cleared\\par "
               "{\\i Sensor} self-test passed\\par}")
        .arg(QString::fromLatin1(png.toHex()));
}

// Device pixels per point on a printer of 300 dots an inch.
constexpr double kPrinterScale = 300.0 / 72.0;

// The extent of the striped picture's pixels in a drawing.
QRect pictureExtent(const QImage& drawing) {
    QRect extent;
    for (int y = 0; y < drawing.height(); ++y)
        for (int x = 0; x < drawing.width(); ++x) {
            const QColor c(drawing.pixel(x, y));
            const bool blue = c.blue() > 150 && c.red() < 60;
            const bool yellow = c.red() > 200 && c.green() > 170 && c.blue() < 80;
            if (blue || yellow)
                extent |= QRect(x, y, 1, 1);
        }
    return extent;
}

struct Difference {
    int pixels = 0;
    QRect where;
};

Difference difference(const QImage& a, const QImage& b) {
    Difference d;
    if (a.size() != b.size())
        return {a.width() * a.height() + b.width() * b.height(), a.rect().united(b.rect())};
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++d.pixels;
                d.where |= QRect(x, y, 1, 1);
            }
    return d;
}

// Whatever the control drew before, an item looks the same at a scale: the earlier item's
// scale, page and source decide nothing of the next one.
TEST_F(RichTextItemsTest, AnItemLooksTheSameEveryTimeItIsDrawnAtAScale) {
    const QString source = styledTextWithPicture();
    auto page = std::make_shared<Page>(240, 120);
    page->Append(std::make_shared<RTFTextItem>(source, 12, 12, 216, 96));
    // Another item drawn between two steps: narrower than the picture, of another source, and
    // far longer than its box.
    QString longSource = QStringLiteral("{\\rtf1\\ansi\\fs36 ");
    for (int i = 0; i < 60; ++i)
        longSource += QStringLiteral("Line %1\\par ").arg(i);
    longSource += u'}';
    auto narrowPage = std::make_shared<Page>(240, 120);
    narrowPage->Append(std::make_shared<RTFTextItem>(longSource, 12, 12, 40, 20));
    const struct {
        double scale;
        bool narrowBefore;
    } steps[] = {{kPrinterScale, false},
                 {kPrinterScale, false},
                 {1, false},
                 {kPrinterScale, false},
                 {2, false},
                 {1, false},
                 {2, false},
                 {kPrinterScale, true},
                 {1, true},
                 {2, true}};
    std::map<double, QImage> first;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const double scale = steps[i].scale;
        if (steps[i].narrowBefore)
            rendered(*narrowPage, scale);
        const QImage drawing = rendered(*page, scale);
        const auto [earlier, isFirst] = first.emplace(scale, drawing);
        if (isFirst) {
            EXPECT_GT(redPixels(drawing), 0) << "scale " << scale;
            // The picture keeps its 40 × 30 points at every scale, so paper shows what the
            // screen does.
            const QRect extent = pictureExtent(drawing);
            EXPECT_NEAR(extent.width(), 40 * scale, 1) << "scale " << scale;
            EXPECT_NEAR(extent.height(), 30 * scale, 1) << "scale " << scale;
            continue;
        }
        const Difference d = difference(earlier->second, drawing);
        EXPECT_EQ(d.pixels, 0) << "drawing " << i + 1 << " at scale " << scale << " differs in "
                               << d.where.width() << " × " << d.where.height() << " at " << d.where.x()
                               << ", " << d.where.y();
        if (d.pixels != 0)
            savePicture(drawing, QStringLiteral("same_at_scale_%1.png").arg(i + 1));
    }
}

// A print on the worker after the page was shown: the first item on paper equals every other.
TEST_F(RichTextItemsTest, EveryItemOfALongPrintEqualsTheFirst) {
    const QString source = styledTextWithPicture();
    const QRect upper(12, 12, 216, 96);
    const QRect lower(12, 132, 216, 96);
    auto document = std::make_shared<Document>();
    for (int i = 0; i < 40; ++i) {
        auto page = std::make_shared<Page>(240, 240);
        for (const QRect& box : {upper, lower})
            page->Append(std::make_shared<RTFTextItem>(source, box.x(), box.y(), box.width(), box.height()));
        document->AppendPage(page);
    }
    rendered(*document->Page(0), 1); // the page on screen before it is printed
    const auto dots = [](const QRect& box) {
        return QRectF(box.x() * kPrinterScale, box.y() * kPrinterScale, box.width() * kPrinterScale,
                      box.height() * kPrinterScale)
            .toAlignedRect();
    };
    QImage firstItem;
    int items = 0;
    int differing = 0;
    QString firstDifference;
    onWorker([&] {
        for (qsizetype p = 0; p < document->PageCount(); ++p) {
            const QImage sheet = rendered(*document->Page(p), kPrinterScale);
            for (const QRect& box : {upper, lower}) {
                const QImage item = sheet.copy(dots(box));
                ++items;
                if (firstItem.isNull()) {
                    firstItem = item;
                    continue;
                }
                if (const Difference d = difference(firstItem, item); d.pixels != 0 && differing++ == 0)
                    firstDifference = QStringLiteral("item %1 in %2 pixels").arg(items).arg(d.pixels);
            }
        }
    });
    EXPECT_EQ(items, 80);
    EXPECT_EQ(differing, 0) << "the first differing: " << firstDifference.toStdString();
    EXPECT_GT(redPixels(firstItem), 0);
}

// Prints a page of a text item and two rich-text items into a PDF file and reads it back;
// `printed` is the page read back at 150 dots an inch.
void printTwoItems(bool worker, QImage& printed) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("items.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(300);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    auto page = std::make_shared<Page>(612, 792);
    page->Append(std::make_shared<TextItem>(QStringLiteral("Station log"), 72, 36, 300, 20));
    // Places whose edges land on whole printer dots at 300 / 72 dots a point.
    const QString source = typedSource();
    page->Append(std::make_shared<RTFTextItem>(source, 48, 72, 144, 72));
    page->Append(std::make_shared<RTFTextItem>(source, 48, 180, 144, 72));
    const auto print = [&] {
        QPainter painter;
        if (!painter.begin(&printer))
            throw RuntimeException(QStringLiteral("no job"));
        GraphicsRenderer renderer(&painter);
        View view;
        view.Scale = 300.0 / 72.0;
        page->Render(&renderer, view);
        if (!painter.end())
            throw RuntimeException(QStringLiteral("no end"));
    };
    if (worker)
        ASSERT_NO_THROW(onWorker(print));
    else
        ASSERT_NO_THROW(print());
    const QList<PdfTools::Picture> pictures = PdfTools::pictures(path);
    ASSERT_EQ(pictures.size(), 2);
    for (const PdfTools::Picture& picture : pictures)
        EXPECT_EQ(std::make_pair(picture.width, picture.height), std::make_pair(598, 298));
    const QString text = PdfTools::text(path);
    EXPECT_TRUE(text.contains(QStringLiteral("Station log"))) << text.toStdString();
    printed = PdfTools::page(path, 1, 150);
    savePicture(printed, worker ? QStringLiteral("printed_on_worker.png") : QStringLiteral("printed.png"));
    // The items' places on the page read back at 150 dots an inch.
    const double dots = 150.0 / 72.0;
    const QRect first = QRectF(48 * dots, 72 * dots, 144 * dots, 72 * dots).toAlignedRect();
    const QRect second = QRectF(48 * dots, 180 * dots, 144 * dots, 72 * dots).toAlignedRect();
    EXPECT_GT(redPixels(printed.copy(first)), 0);
    EXPECT_GT(redPixels(printed.copy(second)), 0);
}

// On the main thread, and on a worker as the report window prints: the same sheet.
TEST_F(RichTextItemsTest, PrintedEachItemIsOnePictureOfItsRectangleLessTheBorder) {
    QImage printed[2];
    for (const bool worker : {false, true}) {
        SCOPED_TRACE(worker ? "on a worker" : "on the main thread");
        printTwoItems(worker, printed[worker ? 1 : 0]);
    }
    EXPECT_TRUE(printed[0] == printed[1]);
}

// At the preview's zoom of 50 % the control's page is drawn shrunk, smoothly: with no thread
// able to start, as when the address space is used up, the drawing still ends. Qt hands a
// blend of many rows to its thread pool and waits for it, which never ended.
TEST_F(RichTextItemsTest, AnItemAtHalfScaleIsDrawnWhenNoThreadCanStart) {
    if (!LimitedChild::kLimitsApply)
        GTEST_SKIP() << "address-space limits do not apply under the sanitizers";
    EXPECT_TRUE(LimitedChild::runCase(
        QStringLiteral("RichTextItemsTest.DISABLED_ItemAtHalfScaleWithoutThreads"), {}));
}

// The child's side of the test above.
TEST_F(RichTextItemsTest, DISABLED_ItemAtHalfScaleWithoutThreads) {
    // Room for the item's page and its pictures; processor seconds against a hang only.
    constexpr long kRoom = 200;
    constexpr rlim_t kHangSeconds = 20;
    // The hidden window and its control are made before the limit.
    QImage first = whitePicture();
    RTFTextItem hello(kHello, 0, 0, 200, 50);
    drawItem(first, hello);
    // 2000 points tall: at 50 % the page of 2000 rows goes into 1000.
    RTFTextItem item(typedSource(), 0, 0, 2000, 2000);
    QImage picture = whitePicture(1000, 1000);
    if (!LimitedChild::limitWithoutThreads(kRoom, kHangSeconds))
        _exit(2);
    drawItem(picture, item, 0.5);
    const int red = redPixels(picture);
    if (red == 0)
        fprintf(stderr, "no red word drawn\n");
    _exit(red > 0 ? LimitedChild::kCaseHeld : 1);
}

} // namespace
