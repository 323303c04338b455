// The Overview report's preview of the built program at device pixel ratios 1, 1.5 and 2
// (QT_SCALE_FACTOR), on a virtual X display: at "Fit Width" the whole width of the page shows
// between two grey margins of the same width as at ratio 1, with its text. The display is as
// large as a high-density screen, so the window fits at ratio 2. A screenshot of each preview
// is saved for a person to look at.

#include "ProgramOnDisplayTest.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

namespace preview_at_ratios {
using e2e::kWaitMs;
using e2e::pause;
using e2e::waitUntil;

const QString kManagerTitle = QStringLiteral("^Report Manager$");
const QString kPreviewTitle = QStringLiteral("^Overview$");
// The viewer's grey around the page, and the page's white.
constexpr QRgb kSurround = qRgb(0x7F, 0x7F, 0x7F);
constexpr QRgb kPaper = qRgb(0xFF, 0xFF, 0xFF);
// The page's top rows, in the window's own pixels, whose text is weighed.
constexpr int kRowsWeighed = 300;

// Where the page lies across one row of the viewer, in the window's own pixels: the grey
// margin left of it, its left edge and the grey margin right of it (up to the vertical bar).
struct Across {
    double leftMargin = 0;
    double pageLeft = 0;
    double pageWidth = 0;
    double rightMargin = 0;
    // The share of the page's pixels in its top rows that are dark: its text and lines.
    double ink = 0;
};

std::ostream& operator<<(std::ostream& out, const Across& a) {
    return out << "left margin " << a.leftMargin << ", page from " << a.pageLeft << " wide " << a.pageWidth
               << ", right margin " << a.rightMargin << ", ink " << a.ink;
}

// The run of pixels equal to `colour` that starts at x, its length.
int runOf(const QImage& picture, int y, int x, QRgb colour) {
    int end = x;
    while (end < picture.width() && picture.pixel(end, y) == colour)
        ++end;
    return end - x;
}

// Where a row of the picture crosses a page between two grey margins: its grey left margin,
// the page and its grey right margin, in device pixels; none when the row shows no such page.
struct RowAcross {
    int leftMargin = 0;
    int pageLeft = 0;
    int pageEnd = 0;
    int rightMargin = 0;
};

std::optional<RowAcross> rowAcross(const QImage& picture, int y, double ratio) {
    int x = 0;
    while (x < picture.width() && picture.pixel(x, y) != kSurround)
        ++x;
    RowAcross r;
    r.leftMargin = runOf(picture, y, x, kSurround);
    r.pageLeft = x + r.leftMargin;
    r.pageEnd = r.pageLeft;
    while (r.pageEnd < picture.width() && picture.pixel(r.pageEnd, y) != kSurround)
        ++r.pageEnd;
    r.rightMargin = runOf(picture, y, r.pageEnd, kSurround);
    if (r.leftMargin == 0 || r.rightMargin == 0 || r.pageEnd - r.pageLeft < 100 * ratio ||
        picture.pixel((r.pageLeft + r.pageEnd) / 2, y) != kPaper)
        return std::nullopt;
    return r;
}

// The page in a picture of the preview window drawn at `ratio`, measured across its top (the
// window may reach below the display's edge at a high ratio); none while the viewer shows no
// page with grey on both sides of it.
std::optional<Across> pageAcross(const QImage& picture, double ratio) {
    if (picture.isNull())
        return std::nullopt;
    std::optional<RowAcross> top;
    int y = 0;
    for (; y < picture.height() && !top; ++y)
        top = rowAcross(picture, y, ratio);
    if (!top)
        return std::nullopt;
    const RowAcross r = *top;
    // The page's rows below: those whose left margin is grey.
    qint64 dark = 0;
    qint64 all = 0;
    const int last = std::min(picture.height(), y + int(kRowsWeighed * ratio));
    for (int row = y; row < last && picture.pixel(r.pageLeft - 1, row) == kSurround; ++row) {
        for (int column = r.pageLeft; column < r.pageEnd; ++column) {
            ++all;
            dark += qGray(picture.pixel(column, row)) < 128 ? 1 : 0;
        }
    }
    Across a;
    a.leftMargin = r.leftMargin / ratio;
    a.pageLeft = r.pageLeft / ratio;
    a.pageWidth = (r.pageEnd - r.pageLeft) / ratio;
    a.rightMargin = r.rightMargin / ratio;
    a.ink = all > 0 ? double(dark) / double(all) : 0;
    return a;
}

class PreviewPixelRatioUnderXvfbTest : public e2e::ProgramOnDisplayTest {
protected:
    void SetUp() override {
        xvfb = tool("Xvfb");
        xdotool = tool("xdotool");
        import = tool("import");
        if (xvfb.isEmpty() || xdotool.isEmpty() || import.isEmpty())
            GTEST_SKIP() << "Xvfb, xdotool and ImageMagick's import are needed "
                            "(scripts/install-deps.sh installs them)";
        // A screen of high density: twice the pixels each way, as the window takes at ratio 2.
        display.setScreenSize(QStringLiteral("2560x2048"));
        ASSERT_NO_FATAL_FAILURE(startDisplay());
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(FULGARA_SCREENSHOT_DIR)));
    }

    QImage windowPicture(const QString& window, const QString& name) {
        const QString path = QDir(QStringLiteral(FULGARA_SCREENSHOT_DIR)).filePath(name);
        QFile::remove(path);
        run(import, {QStringLiteral("-window"), window, path});
        return QImage(path).convertToFormat(QImage::Format_RGB32);
    }

    // The program at `ratio`: Ctrl+R opens the report manager on
    // "Overview", Return runs it; the page of its preview once two pictures in a row agree.
    std::optional<Across> previewAt(double ratio) {
        presetStationInDataMode(1);
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(ratio));
        startProgram(env);
        const QString main = findWindow(e2e::kMainTitle);
        EXPECT_FALSE(main.isEmpty()) << programOutput().toStdString();
        keysTo(main, {QStringLiteral("ctrl+r")});
        const QString manager = findWindow(kManagerTitle);
        EXPECT_FALSE(manager.isEmpty()) << programOutput().toStdString();
        keysTo(manager, {QStringLiteral("Return")});
        const QString preview = findWindow(kPreviewTitle);
        EXPECT_FALSE(preview.isEmpty()) << programOutput().toStdString();
        if (main.isEmpty() || manager.isEmpty() || preview.isEmpty())
            return std::nullopt;
        const QString shot = QStringLiteral("preview-at-ratio-%1.png").arg(ratio);
        std::optional<Across> last;
        std::optional<Across> now;
        const bool steady = waitUntil([&] {
            last = now;
            now = pageAcross(windowPicture(preview, shot), ratio);
            return now && last && now->pageLeft == last->pageLeft && now->pageWidth == last->pageWidth &&
                   now->rightMargin == last->rightMargin;
        });
        EXPECT_TRUE(steady) << "at ratio " << ratio
                            << " the preview shows no page with grey on both sides (see "
                            << shot.toStdString() << ")";
        program.kill();
        program.waitForFinished(kWaitMs);
        return steady ? now : std::nullopt;
    }

    QString import;
};

TEST_F(PreviewPixelRatioUnderXvfbTest, TheFittedPageShowsWholeWithItsMarginsAtEveryRatio) {
    const std::optional<Across> atOne = previewAt(1.0);
    ASSERT_TRUE(atOne);
    for (double ratio : {1.5, 2.0}) {
        const std::optional<Across> at = previewAt(ratio);
        ASSERT_TRUE(at) << "ratio " << ratio;
        EXPECT_NEAR(at->leftMargin, atOne->leftMargin, 2)
            << "ratio " << ratio << ": " << *at << "; at 1: " << *atOne;
        EXPECT_NEAR(at->rightMargin, atOne->rightMargin, 2)
            << "ratio " << ratio << ": " << *at << "; at 1: " << *atOne;
        // The text: as dense on the page as at 1, neither missing nor a blur of grey.
        EXPECT_GT(at->ink, atOne->ink * 0.5) << "ratio " << ratio << ": " << *at << "; at 1: " << *atOne;
        EXPECT_LT(at->ink, atOne->ink * 2) << "ratio " << ratio << ": " << *at << "; at 1: " << *atOne;
    }
}

} // namespace preview_at_ratios
