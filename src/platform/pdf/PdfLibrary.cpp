/*
 * Turns drawing calls into a PDF, with page and drawing state held between calls. Output runs from
 * QPainter to QPdfWriter, from there into Sink, and through writeToFile() to the QSaveFile of a
 * PendingFile. CreateNewPDF builds that chain, Append starts a page at the sizes set before it,
 * shapes and text are drawn only until EndPage, and CloseFile puts the file in place. Colours,
 * line width, fonts and the text rectangle are only remembered when set and are read when
 * something is drawn. A failure tears the whole chain down before it throws.
 */
#include "platform/pdf/PdfLibrary.h"

#include "platform/pdf/PendingFile.h"

#include <QByteArrayView>
#include <QFileInfo>
#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <cmath>

namespace {

bool finite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

QString errorMessage(const QString& file, const QString& reason, int page) {
    if (page > 0)
        return QStringLiteral("Cannot write the PDF file \"%1\", page %2: %3")
            .arg(file)
            .arg(page)
            .arg(reason);
    return QStringLiteral("Cannot write the PDF file \"%1\": %2").arg(file, reason);
}

// Lines broken only where the text ends a line; used when nobody installed a layout.
class LineEndLayout : public PdfTextLayout {
public:
    // The width is ignored. A line may span runs, since `line` outlives the run loop: "ab"
    // followed by "c\nd" gives one line with fragments from runs 0 and 1, then a second line
    // holding "d", which is run 1 from index 2.
    QList<PdfLine> layOut(const QList<PdfLayoutRun>& runs, double) const override {
        QList<PdfLine> lines;
        PdfLine line;
        auto finish = [&] {
            lines.append(line);
            line = PdfLine{};
        };
        // Fonts are set in points: measured on a picture of 72 dots per inch, one point is
        // one unit.
        static const QImage measuring = [] {
            // 72 dots per inch divided by 0.0254 metres per inch is 2834.6, rounded to 2835.
            QImage picture(1, 1, QImage::Format_ARGB32);
            picture.setDotsPerMeterX(2835);
            picture.setDotsPerMeterY(2835);
            return picture;
        }();
        for (int r = 0; r < runs.size(); ++r) {
            const QFontMetricsF metrics(runs[r].font, &measuring);
            const QString& text = runs[r].text;
            qsizetype start = 0;
            // The loop goes one past the last character so that the run's end flushes its last
            // stretch; `end` is tested first, which keeps text[i] within the text.
            for (qsizetype i = 0; i <= text.size(); ++i) {
                const bool end = i == text.size();
                if (!end && text[i] != u'\r' && text[i] != u'\n')
                    continue;
                if (i > start) {
                    const double w = metrics.horizontalAdvance(text.mid(start, i - start));
                    // The fragment starts at the width reached so far, so it is added before the
                    // line grows by its own advance.
                    line.fragments.append({r, start, i - start, line.width});
                    line.width += w;
                }
                // Also done for an empty stretch, so a blank line keeps the height of its font.
                line.ascent = std::max(line.ascent, metrics.ascent());
                line.height = std::max(line.height, metrics.lineSpacing());
                if (end)
                    break;
                // A CR LF pair ends one line, not two: in "a\r\nb" the next line starts at index
                // 3.
                if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                    ++i;
                finish();
                start = i + 1;
            }
        }
        // Text that closes with a line end gets no extra empty line: "a\n" is one line.
        if (!line.fragments.isEmpty())
            finish();
        return lines;
    }
};

} // namespace

// The base class is built first, so the message still sees both strings before they are moved into
// the members.
PdfLibraryError::PdfLibraryError(QString file, QString reason, int page)
    : std::runtime_error(errorMessage(file, reason, page).toStdString()), mFile(std::move(file)),
      mReason(std::move(reason)), mPage(page) {
}

// What QPdfWriter writes goes through here to the file, so that a refused write is noticed:
// QPainter::end() reports success even when its device took nothing.
class PdfLibrary::Sink : public QIODevice {
public:
    // Holds references only: the library and the save file must outlive the sink, which is why
    // discard() frees the file last.
    Sink(PdfLibrary& owner, QSaveFile& file) : mOwner(owner), mFile(file) { open(QIODevice::WriteOnly); }
    // The reason doubles as the failure flag, so a failure has to leave some text in it.
    bool failed() const { return !mReason.isEmpty(); }
    const QString& reason() const { return mReason; }
    // Writes after this are dropped: the file will be thrown away.
    void stop() { mStopped = true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (mStopped || failed())
            return size;
        QString reason;
        // An override may refuse bytes without naming a reason; the file's own error text then
        // stands in. Only the first failure is kept, as later writes return above.
        if (!mOwner.writeToFile(mFile, QByteArrayView(data, size), reason))
            mReason = reason.isEmpty() ? mFile.errorString() : reason;
        // Accepting the bytes keeps the writer going; the failure is raised when the file
        // is to be finished.
        return size;
    }

private:
    PdfLibrary& mOwner;
    QSaveFile& mFile;
    QString mReason;
    bool mStopped = false;
};

PdfLibrary::PdfLibrary() = default;

// The sink is stopped before the painter ends, so the bytes flushed here don't call writeToFile(),
// whose override is already gone by now.
PdfLibrary::~PdfLibrary() {
    discard();
}

// A short write counts as a failure too, not just an error result.
bool PdfLibrary::writeToFile(QSaveFile& file, QByteArrayView data, QString& reason) {
    if (file.write(data.data(), data.size()) == data.size())
        return true;
    reason = file.errorString();
    return false;
}

// The painter stays active between pages, so mPageOpen is what rejects drawing after EndPage.
bool PdfLibrary::painting() const {
    return mPainter && mPainter->isActive() && mPageOpen;
}

// The order matters: ending the painter makes the writer flush, so the sink must already drop
// bytes, and each object is freed before the one it writes to. Works in any state, including when
// nothing is open.
void PdfLibrary::discard() {
    if (mSink)
        mSink->stop();
    if (mPainter && mPainter->isActive())
        mPainter->end();
    mPainter.reset();
    mWriter.reset();
    mSink.reset();
    mFile.reset(); // what was written goes with it
    mPageOpen = false;
}

// Never returns normally. Callers rely on the throw to leave their own function.
void PdfLibrary::fail(QString reason, int page) {
    // Taken by value: the reason may be the sink's own text, which discard() frees.
    discard();
    throw PdfLibraryError(mPath, reason, page);
}

// An unfinished earlier file is thrown away and its font handles become invalid; page size,
// colours, line width and text rectangle carry over.
void PdfLibrary::CreateNewPDF(const QString& path) {
    discard();
    // Set before the checks, so that an error names the new file.
    mPath = path;
    mPages = 0;
    mFonts.clear();
    mCurrentFont = -1;
    if (path.isEmpty())
        fail(QStringLiteral("No file name"));
    mFile = std::make_unique<PendingFile>(path);
    if (QString reason; !mFile->open(reason))
        fail(reason);
    mSink = std::make_unique<Sink>(*this, mFile->device());
    mWriter = std::make_unique<QPdfWriter>(mSink.get());
    mWriter->setResolution(72);
    mWriter->setCreator(QStringLiteral("Fulgara Simulator"));
    // Not begun yet: the writer needs the first page's layout before painting starts, so
    // startPage() does that.
    mPainter = std::make_unique<QPainter>();
}

void PdfLibrary::SetPageCoords(int) {
}

// Takes effect at the next Append; the open page keeps its size.
void PdfLibrary::SetPageWidth(double width) {
    mNextWidth = width;
}

void PdfLibrary::SetPageHeight(double height) {
    mNextHeight = height;
}

// The layout must be set before the page begins. ExactMatch keeps a size close to a standard one
// from being replaced by it, and Portrait leaves width and height as given, even for a wide page.
void PdfLibrary::startPage(double width, double height) {
    const QPageLayout layout(
        QPageSize(QSizeF(width, height), QPageSize::Point, QString(), QPageSize::ExactMatch),
        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    mWriter->setPageLayout(layout);
    if (!mPainter->isActive()) {
        // begin() opens the first page itself; calling newPage() as well would leave a blank page
        // in front. The page isn't counted yet, hence mPages + 1 in the error.
        if (!mPainter->begin(mWriter.get()))
            fail(QStringLiteral("The PDF writer could not start"), mPages + 1);
    } else {
        mWriter->newPage();
    }
    ++mPages;
    mPageOpen = true;
    mPageHeight = height;
}

void PdfLibrary::Append() {
    if (!mWriter)
        return;
    // Each side must be above 0 and at most 14400 × 75 = 1,080,000 points. The error names the
    // page that was about to start: after two pages, page 3.
    const double w = mNextWidth;
    const double h = mNextHeight;
    // A size a page cannot have would silently take the next page's size.
    if (!finite({w, h}) || w <= 0 || h <= 0 || w > 14400 * 75 || h > 14400 * 75)
        fail(QStringLiteral("The page size %1 × %2 points cannot be written")
                 .arg(QString::number(w), QString::number(h)),
             mPages + 1);
    startPage(w, h);
}

void PdfLibrary::EndPage() {
    mPageOpen = false;
}

// Does nothing when no file is open, so a second call is harmless.
void PdfLibrary::CloseFile() {
    if (!mFile)
        return;
    // A PDF needs a page.
    if (mPages == 0)
        startPage(612, 792);
    mPageOpen = false;
    // Ending the painter and freeing the writer push the last bytes into the sink. Only after that
    // does failed() cover the whole file, and only then may it be committed.
    mPainter->end();
    mWriter.reset();
    if (mSink->failed())
        fail(mSink->reason());
    if (QString reason; !mFile->commit(reason))
        fail(reason);
    mSink.reset();
    mFile.reset();
    mPainter.reset();
}

// Read by applyPen() at drawing time, so a path takes the width and colour in force at StrokePath,
// not at MoveTo.
void PdfLibrary::SetLineWidth(double width) {
    mLineWidth = width;
}

void PdfLibrary::SetStrokeColor(quint32 rgb) {
    mStroke = rgb;
}

void PdfLibrary::SetFillColor(quint32 rgb) {
    mFill = rgb;
}

void PdfLibrary::SetColors(quint32 rgb) {
    mTextColor = rgb;
}

// Red sits in the lowest byte: (255, 128, 0) gives 255 + 128 × 256 = 33023. Only the low 8 bits of
// each part count, so 256 becomes 0.
quint32 PdfLibrary::RGB(int red, int green, int blue) {
    return quint32(red & 0xFF) | quint32(green & 0xFF) << 8 | quint32(blue & 0xFF) << 16;
}

// The reverse of RGB(): 33023 gives red 255, green 128, blue 0. Bits above the third byte are
// ignored.
QColor PdfLibrary::colorOf(quint32 rgb) {
    return QColor(int(rgb & 0xFF), int(rgb >> 8 & 0xFF), int(rgb >> 16 & 0xFF));
}

void PdfLibrary::applyPen() {
    // Width 0 (and anything below it) is the thinnest line the viewer can show.
    const double width = std::isfinite(mLineWidth) && mLineWidth > 0 ? mLineWidth : 0;
    // Square caps reach half the width past each end: at width 4, a line from x 10 to 20 covers 8
    // to 22.
    QPen pen(colorOf(mStroke), width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    mPainter->setPen(pen);
}

// Pen and brush are set for every shape because WriteFText leaves its text colour in the pen. Any
// mode other than kFillStroke draws just the outline.
void PdfLibrary::drawShape(int fillMode, const std::function<void(QPainter&)>& draw) {
    if (!painting())
        return;
    applyPen();
    mPainter->setBrush(fillMode == kFillStroke ? QBrush(colorOf(mFill)) : QBrush(Qt::NoBrush));
    draw(*mPainter);
}

void PdfLibrary::Rectangle(double x, double y, double width, double height, int fillMode) {
    if (!finite({x, y, width, height}))
        return;
    drawShape(fillMode, [&](QPainter& p) { p.drawRect(QRectF(x, y, width, height)); });
}

void PdfLibrary::Ellipse(double x, double y, double width, double height, int fillMode) {
    if (!finite({x, y, width, height}))
        return;
    drawShape(fillMode, [&](QPainter& p) { p.drawEllipse(QRectF(x, y, width, height)); });
}

void PdfLibrary::RoundRectEx(double x, double y, double width, double height, double cornerWidth,
                             double cornerHeight, int fillMode) {
    if (!finite({x, y, width, height, cornerWidth, cornerHeight}))
        return;
    // The corner sizes are the arcs' full width and height.
    drawShape(fillMode, [&](QPainter& p) {
        // Qt takes radii, so the sizes are halved: a corner width of 20 is a radius of 10. The
        // sign is dropped.
        p.drawRoundedRect(QRectF(x, y, width, height), std::abs(cornerWidth) / 2, std::abs(cornerHeight) / 2,
                          Qt::AbsoluteSize);
    });
}

// Points gather in mLinePath until StrokePath, with or without an open page; one that isn't finite
// is left out.
void PdfLibrary::MoveTo(double x, double y) {
    if (finite({x, y}))
        mLinePath.moveTo(x, y);
}

void PdfLibrary::LineTo(double x, double y) {
    if (finite({x, y}))
        mLinePath.lineTo(x, y);
}

// The path is cleared before the page check, so lines gathered with no page open don't turn up on
// a later one.
void PdfLibrary::StrokePath() {
    const QPainterPath path = mLinePath;
    mLinePath = QPainterPath();
    if (!painting() || path.elementCount() == 0)
        return;
    applyPen();
    mPainter->setBrush(Qt::NoBrush);
    if (path.elementCount() == 2 && path.elementAt(0) == path.elementAt(1)) {
        // A line of no length still leaves its dot, as a stroked path does.
        const QPointF p = path.elementAt(0);
        mPainter->drawLine(p, p);
        return;
    }
    mPainter->drawPath(path);
}

// The whole picture is stretched to the rectangle; its proportions aren't kept.
void PdfLibrary::InsertPicture(const QImage& picture, double x, double y, double width, double height) {
    if (!painting() || picture.isNull() || !finite({x, y, width, height}))
        return;
    mPainter->setRenderHint(QPainter::SmoothPixmapTransform);
    mPainter->drawImage(QRectF(x, y, width, height), picture);
}

// The handle is the index in mFonts. NaN sizes are matched explicitly because NaN never equals
// itself, and each such call would otherwise add an entry.
int PdfLibrary::SetFont(const QString& name, qint64 style, double size, bool, int) {
    for (int i = 0; i < mFonts.size(); ++i) {
        const FontEntry& f = mFonts[i];
        if (f.name == name && f.style == style &&
            (f.size == size || (std::isnan(f.size) && std::isnan(size)))) {
            mCurrentFont = i;
            return i;
        }
    }
    QFont font(name);
    if (std::isfinite(size) && size > 0)
        font.setPointSizeF(size);
    // The weight sits in bits 20 to 29: kStyleBold is 700 × 1048576, which yields 700 and so bold;
    // 400 yields normal.
    font.setWeight(((style >> 20) & 0x3FF) >= 600 ? QFont::Bold : QFont::Normal);
    font.setItalic(style & kStyleItalic);
    font.setUnderline(style & kStyleUnderline);
    // The size is stored as given, even when the QFont couldn't take it, so that WriteFText can
    // recognise and skip such a font.
    mFonts.append({name, style, size, font});
    mCurrentFont = int(mFonts.size() - 1);
    return mCurrentFont;
}

void PdfLibrary::SetTextRect(double x, double y, double width, double height) {
    mTextRect = QRectF(x, y, width, height);
}

// An override that answers anything else lets the line be written below the rectangle, though a
// line past the page's end stops the text regardless.
int PdfLibrary::PageBreak(double, double, bool) {
    return kStopText;
}

QList<PdfLine> PdfLibrary::layOut(const QList<PdfLayoutRun>& runs, double width) const {
    static const LineEndLayout lineEnds;
    return (mLayout ? mLayout : &lineEnds)->layOut(runs, width);
}

void PdfLibrary::WriteFText(int align, const QList<PdfTextRun>& runs, std::optional<double> wrapWidth) {
    if (!painting())
        return;
    // A copy, so an override of PageBreak that calls SetTextRect doesn't move the text being
    // written.
    const QRectF rect = mTextRect;
    if (!finite({rect.x(), rect.y(), rect.width(), rect.height()}))
        return;

    // Runs in a font of no size write nothing.
    QList<PdfLayoutRun> layoutRuns;
    // Runs parallel to layoutRuns. Skipped runs shift the numbering, so a fragment's run indexes
    // these two lists and not `runs`: with an empty run before "a", "a" is run 0 here.
    QList<const PdfTextRun*> sources;
    for (const PdfTextRun& run : runs) {
        const int handle = run.font >= 0 ? run.font : mCurrentFont;
        if (handle < 0 || handle >= mFonts.size() || run.text.isEmpty())
            continue;
        const FontEntry& entry = mFonts[handle];
        if (!std::isfinite(entry.size) || entry.size <= 0)
            continue;
        QFont font = entry.font;
        // A run can add an underline but can't remove the font's own.
        if (run.underline)
            font.setUnderline(true);
        layoutRuns.append({run.text, font});
        sources.append(&run);
    }
    if (layoutRuns.isEmpty())
        return;

    // The wrap width may exceed the rectangle (infinity: no breaking); lines are aligned in
    // the rectangle all the same.
    const double width = wrapWidth && !std::isnan(*wrapWidth) ? *wrapWidth : rect.width();
    const QList<PdfLine> lines = layOut(layoutRuns, width);

    double top = rect.top();
    double lastX = rect.left();
    for (const PdfLine& line : lines) {
        const double bottom = top + line.height;
        const bool pastPage = bottom > mPageHeight + 1e-6;
        if (bottom > rect.bottom() + 1e-6 || pastPage) {
            if (PageBreak(lastX, top, false) == kStopText || pastPage)
                break;
        }
        // The run that opens the line decides for all of it; a blank line uses the call's
        // alignment.
        int lineAlign = align;
        if (!line.fragments.isEmpty()) {
            const PdfTextRun* first = sources[line.fragments.first().run];
            if (first->align)
                lineAlign = *first->align;
        }
        // With the rectangle at 50 and 200 wide, a line of 80 starts at 170 right-aligned and at
        // 110 centred. A line wider than the rectangle starts at its left edge.
        double x = rect.left();
        if (lineAlign == 2)
            x = std::max(rect.left(), rect.right() - line.width);
        else if (lineAlign == 1)
            x = std::max(rect.left(), rect.left() + (rect.width() - line.width) / 2);
        // One baseline for the whole line, so fragments of different sizes stand level.
        const double baseline = top + line.ascent;
        for (const PdfLineFragment& fragment : line.fragments) {
            const PdfTextRun* source = sources[fragment.run];
            mPainter->setFont(layoutRuns[fragment.run].font);
            mPainter->setPen(colorOf(source->color ? *source->color : mTextColor));
            mPainter->drawText(QPointF(x + fragment.x, baseline),
                               layoutRuns[fragment.run].text.mid(fragment.start, fragment.length));
        }
        lastX = x + line.width;
        top = bottom;
    }
}
