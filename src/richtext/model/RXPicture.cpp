/*
 * Keeps a picture as an item of a paragraph and draws it on screen and in print. The opaque source
 * is the one lasting image; the display picture and, after resizing, the scaled picture are made
 * from it for the current zoom, while size is kept in points with a factor for each direction.
 * setPicture replaces the source and everything derived from it, and ScaleChanged renews only the
 * shown pictures. Beside it, a stack of pixel budgets, one stack per thread, decides whether
 * further pictures fit; budgets must close in the reverse order of opening.
 */
#include "richtext/model/RXPicture.h"

#include "core/RuntimeException.h"
#include "platform/PictureReader.h"
#include "platform/paint/PictureDrawing.h"
#include "platform/paint/SystemColors.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXUtilities.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Smaller sides are raised to this, in pixels by newPictureSize and in points by shownFactor.
constexpr qint64 kMinimumSide = 3;
// A picture the item makes never takes more than this: 32767 pixels a side and 128 MB of
// 32-bit pixels, as the RTF pictures allow.
constexpr qint64 kMaximumSide = 32767;
// At 4 bytes a pixel this allows 33,554,432 pixels: 5792 by 5792 fits, 5793 by 5793 does not.
constexpr qint64 kMaximumBytes = qint64(128) * 1024 * 1024;
// The selection overlay lets the picture show through: a mask of grey 100 of 255.
constexpr int kOverlayAlpha = 255 - 100;
constexpr quint32 kPictureSelectionWithoutFocus = 0xDADADA;

// Truncation toward zero, held where a 64-bit integer can take it.
qint64 truncPicture64(double value) {
    // Only a NaN is unequal to itself. It is sorted out first because the clamp would let it
    // through, and converting it to an integer is undefined.
    if (!(value == value))
        return 0;
    return static_cast<qint64>(std::trunc(std::clamp(value, -1e15, 1e15)));
}

void drawStretched(const QImage& source, QImage& target) {
    PictureDrawing::drawStretched(target, target.rect(), source);
}

// The innermost budget of this thread, null when none is open. Each budget remembers the one
// before it in outer.
thread_local RXPictureBudget* openBudget = nullptr;
// The sum over all Leaving objects alive on this thread: pixels the document still counts but is
// about to lose.
thread_local qint64 leavingPixels = 0;

// Negative sides count as 0, since two of them would otherwise multiply to a positive area. A NaN
// stays a NaN, which take relies on.
double area(double width, double height) {
    return std::max(width, 0.0) * std::max(height, 0.0);
}

} // namespace

RXPictureBudget::RXPictureBudget(qint64 pixels) : left(std::max<qint64>(pixels, 0)), outer(openBudget) {
    openBudget = this;
}

// The amount is held for the object's life and taken back by the destructor. The object must exist
// before the document's budget is opened, because that constructor reads the sum once.
RXPictureBudget::Leaving::Leaving(qint64 leaving) : pixels(std::max<qint64>(leaving, 0)) {
    leavingPixels += pixels;
}

RXPictureBudget::Leaving::~Leaving() {
    leavingPixels -= pixels;
}

// What is left is the limit less what the document holds, plus what is leaving: with room for 10
// pixels and 4 leaving, 14 may be taken. The clamp keeps a document already over the limit at 0.
// The refusal of an earlier load is cleared here, so that what stands in the document afterwards
// belongs to this budget.
RXPictureBudget::RXPictureBudget(RXDocument& document)
    : left(std::clamp<qint64>(kPixels - document.getPicturePixels() + leavingPixels, 0, kPixels)),
      outer(openBudget), document(&document) {
    document.setPictureRefusal(QString());
    openBudget = this;
}

// The document is written to here, so it must outlive the budget. Without a refusal the text stays
// empty, as the constructor set it.
RXPictureBudget::~RXPictureBudget() {
    openBudget = outer;
    if (document && refused > 0)
        document->setPictureRefusal(refusal());
}

// Only the first reason is kept; from the second refusal on the total is added, which includes the
// first.
QString RXPictureBudget::refusal() const {
    QString message = firstReason;
    if (refused > 1)
        message += QStringLiteral(" (%1 pictures were refused)").arg(refused);
    return message;
}

RXPictureBudget* RXPictureBudget::current() {
    return openBudget;
}

// The source and the shown size are both charged: 100 × 50 shown at 200 × 100 takes 5,000 + 20,000
// pixels. A caller that needs no second picture passes 0 for the shown sides.
bool RXPictureBudget::take(double width, double height, double shownWidth, double shownHeight) {
    const double pixels = area(width, height) + area(shownWidth, shownHeight);
    // Written as a negation so that a NaN lands here too: an area of 0 costs nothing and is
    // accepted, a NaN is refused.
    if (!(pixels > 0))
        return pixels == 0;
    QString picture = QStringLiteral("%1 × %2").arg(width, 0, 'f', 0).arg(height, 0, 'f', 0);
    if (area(shownWidth, shownHeight) > 0)
        picture += QStringLiteral(" shown at %1 × %2").arg(shownWidth, 0, 'f', 0).arg(shownHeight, 0, 'f', 0);
    return takeFromOpen(pixels, picture);
}

// For a picture that exists already, charged with what it holds rather than with sizes from a
// file.
bool RXPictureBudget::take(const RXPicture& picture) {
    const QImage& source = picture.getOriginalPicture();
    return takeFromOpen(double(picture.getHeldPixels()),
                        QStringLiteral("%1 × %2").arg(source.width()).arg(source.height()));
}

// With no budget open, the picture is measured against a fresh one that ends with this call. Such
// pictures are limited one by one and not added up.
bool RXPictureBudget::takeFromOpen(double pixels, const QString& picture) {
    if (openBudget)
        return openBudget->takePixels(pixels, picture);
    RXPictureBudget alone;
    return alone.takePixels(pixels, picture);
}

// The comparison is made in double, because a huge area would not fit the integer; after it the
// conversion is within range. A refusal takes nothing: with 100 left, 150 is refused and a
// following 80 is still accepted.
bool RXPictureBudget::takePixels(double pixels, const QString& picture) {
    if (pixels <= double(left)) {
        left -= qint64(pixels);
        return true;
    }
    record(QStringLiteral("A picture of %1 pixels was refused: the pictures of one document may hold %2 "
                          "megapixels in all")
               .arg(picture)
               .arg(kPixels / (1024 * 1024)));
    return false;
}

// Without an open budget the reason is dropped, so a caller that must not lose it tests current()
// first, as RXParagraph::createXmlItem does.
void RXPictureBudget::refuse(const QString& reason) {
    if (openBudget)
        openBudget->record(reason);
}

void RXPictureBudget::record(const QString& reason) {
    if (refused++ == 0)
        firstReason = reason;
}

// The shown picture is added only when it is larger than the source: 100 × 100 shown at 200 × 150
// holds 40,000 pixels, shown at 50 × 50 only the source's 10,000.
qint64 RXPicture::getHeldPixels() const {
    const auto pixels = [](double width, double height) {
        return qint64(area(std::trunc(width), std::trunc(height)));
    };
    const qint64 source = pixels(originalPicture.width(), originalPicture.height());
    // A shown size at scale 1 is what the XML and RTF forms store, the scaled picture what
    // the item holds at the zoom; a smaller one is held within the source's count.
    const qint64 shown =
        std::max(pixels(double(currentWidth) * scaledWidthFactor, double(currentHeight) * scaledHeightFactor),
                 pixels(scaledPicture.width(), scaledPicture.height()));
    return source + (shown > source ? shown : 0);
}

// While inhibit is set, setPicture neither clears the saved forms nor restarts the document's
// update. The flag is lifted afterwards, so that later changes are marked as usual.
RXPicture::RXPicture(IRichTextControl* parent, const QImage& picture, bool newId, bool inhibit)
    : RXObject(parent, newId) {
    inhibitUpdates = inhibit;
    setPicture(picture);
    inhibitUpdates = false;
}

// The saved forms are copied and not computed again, which is why the copy is built with updates
// inhibited. The factors must follow the construction, because setPicture puts them back to 1. The
// source is already in the format opaqueSource wants, so both items share its pixels.
std::shared_ptr<RXObject> RXPicture::clone() {
    auto copyItem = std::make_shared<RXPicture>(parentControl, originalPicture, true, true);
    copyItem->hexPictureCache = hexPictureCache;
    copyItem->rtfPictData = rtfPictData;
    copyItem->scaledWidthFactor = scaledWidthFactor;
    copyItem->scaledHeightFactor = scaledHeightFactor;
    copy(copyItem.get());
    return copyItem;
}

// Code 0 clears both lines and makes the text colour black; 3 and 4 toggle, so a second call
// undoes the first. Other codes change nothing.
void RXPicture::changeStyle(qint64 style) {
    switch (style) {
    case 0:
        underline = false;
        strikeThrough = false;
        textColor = 0x000000;
        break;
    case 3:
        underline = !underline;
        break;
    case 4:
        strikeThrough = !strikeThrough;
        break;
    default:
        break;
    }
}

// Each side is held between 3 and 32767, and a picture still too large in all becomes 3 × 3
// instead of being reduced in proportion: 10000 × 10000 would take 400,000,000 bytes and falls
// back. The product needs the 64-bit type, as two full sides exceed 32 bits.
QSize RXPicture::newPictureSize(qint64 width, qint64 height) {
    qint64 w = std::clamp(width, kMinimumSide, kMaximumSide);
    qint64 h = std::clamp(height, kMinimumSide, kMaximumSide);
    if (w * h * 4 > kMaximumBytes) {
        w = kMinimumSide;
        h = kMinimumSide;
    }
    return QSize(int(w), int(h));
}

QImage RXPicture::createNewPicture(qint64 width, qint64 height, int) {
    const QSize size = newPictureSize(width, height);
    QImage picture(size, QImage::Format_RGB32);
    // A picture left null would count as no character at all and vanish from its paragraph.
    PictureMemoryError::raiseIfNull(picture, size);
    picture.fill(Qt::white);
    return picture;
}

// A picture already in the opaque format is returned as it is and shares its pixels. Any other is
// drawn over white, so its transparent parts turn white.
QImage RXPicture::opaqueSource(const QImage& picture) {
    if (picture.format() == QImage::Format_RGB32)
        return picture;
    QImage source(picture.size(), QImage::Format_RGB32);
    PictureMemoryError::raiseIfNull(source, picture.size());
    source.fill(Qt::white);
    PictureDrawing::drawStretched(source, source.rect(), picture);
    return source;
}

// If the size already fits, the source itself comes back and no second set of pixels is held.
// Whoever paints on the result then causes a copy.
QImage RXPicture::shownFrom(const QImage& source, qint64 width, qint64 height) {
    const QSize size = newPictureSize(width, height);
    if (size == source.size() && source.format() == QImage::Format_RGB32)
        return source;
    QImage shown = createNewPicture(width, height);
    drawStretched(source, shown);
    return shown;
}

// The argument must not be a reference to this item's own originalPicture, which is emptied before
// the argument is read.
void RXPicture::setPicture(const QImage& picture) {
    if (picture.isNull())
        throw NilObjectException(QStringLiteral("Nil picture"));
    // The old pictures go before the new ones are made, so that both are never held together.
    originalPicture = QImage();
    originalPicture = opaqueSource(picture);
    qint64 w = 0;
    qint64 h = 0;
    // Gives the size in points, held to the page, and sets slope on the way. The item needs its
    // document for this.
    naturalSizeFor(originalPicture, w, h);
    const double s = control().getDisplayScale();
    const qint64 displayWidth = truncPicture64(double(w) * s);
    const qint64 displayHeight = truncPicture64(double(h) * s);
    // Has to be decided while the old display is still there; once it is emptied the answer would
    // always be yes.
    const bool resized = display.isNull() || display.size() != newPictureSize(displayWidth, displayHeight);
    display = QImage();
    display = shownFrom(originalPicture, displayWidth, displayHeight);
    if (resized)
        resetScaled();
    markForUpdate();
    currentWidth = w;
    currentHeight = h;
}

// The factor applies to the size in points, not to the source's pixels: a picture 200 points wide
// with factor 0.5 becomes a source 100 pixels wide. The finer source is given up, and setPicture
// fits the result to the page again.
void RXPicture::scalePicture(double factor) {
    // Stretched in points: the picture it becomes is shown at that size at every zoom. Drawn
    // from the source, not from what the zoom shows of it, which a small zoom would have
    // left with fewer pixels.
    QImage stretched = createNewPicture(truncPicture64(double(currentWidth) * factor),
                                        truncPicture64(double(currentHeight) * factor));
    drawStretched(originalPicture, stretched);
    setPicture(stretched);
}

// The result refers to a member, so it changes with the next rebuild; keep a copy if it has to
// last.
const QImage& RXPicture::getPicture() const {
    return scaledPicture.isNull() ? display : scaledPicture;
}

qint64 RXPicture::getPictureHeight() const {
    return truncPicture64(double(currentHeight) * scaledHeightFactor * control().getDisplayScale());
}

void RXPicture::getCurrentSize(qint64& width, qint64& height) {
    width = truncPicture64(getWidth(1.0, 0));
    height = truncPicture64(getHeight(1.0));
}

void RXPicture::pageLimits(double scale, qint64& maxWidth, qint64& maxHeight) const {
    const RXDocument* document = checked(doc, "document");
    maxWidth = truncPicture64(RXUtilities::getScaledLength(document->getMarginWidth(), scale, 72));
    maxHeight = truncPicture64(RXUtilities::getScaledLength(document->getMarginHeight(), scale, 72));
}

// Brings the display to the size this picture would need without drawing the picture: a newly made
// display is plain white. Without a picture the display, the scaled picture and the slope are all
// reset.
void RXPicture::adjustDisplay(const QImage* picture) {
    if (!picture || picture->isNull()) {
        display = QImage();
        resetScaled();
        slope = 1.0;
        return;
    }
    qint64 w = 0;
    qint64 h = 0;
    naturalSizeFor(*picture, w, h);
    const double s = control().getDisplayScale();
    w = truncPicture64(double(w) * s);
    h = truncPicture64(double(h) * s);
    if (display.isNull() || display.width() != w || display.height() != h) {
        display = createNewPicture(w, h);
        resetScaled();
    }
}

// Besides its two results this writes slope. Both callers turn away a null picture first, whose
// width of 0 would leave no usable quotient.
void RXPicture::naturalSizeFor(const QImage& picture, qint64& width, qint64& height) {
    qint64 maxW = 0;
    qint64 maxH = 0;
    pageLimits(1.0, maxW, maxH);
    width = picture.width();
    height = picture.height();
    slope = double(picture.height()) / double(picture.width());
    checkDimensions(width, height, maxW, maxH, true);
    // As a picture of that size is made: no side below the least.
    const QSize made = newPictureSize(width, height);
    width = made.width();
    height = made.height();
}

// The factor that shows a natural side at the wanted number of points: 50 of 100 gives 0.5, while
// 1 of 100 is raised to 3 points and gives 0.03. A natural side of 0 or less gives 1.
double RXPicture::shownFactor(double shown, qint64 natural) {
    if (natural <= 0)
        return 1.0;
    const double points = std::max(shown, double(kMinimumSide));
    double factor = points / double(natural);
    // The quotient may be rounded down by a last bit, and every whole size taken from it
    // afterwards (the size at scale 1, the pixels at a zoom, the form written) would then
    // lose a point or a pixel.
    if (double(natural) * factor < points)
        factor = std::nextafter(factor, std::numeric_limits<double>::infinity());
    return factor;
}

// Both pictures are sized for the same zoom, so the zoom cancels out: 300 pixels over a display of
// 200 gives 1.5. If either is missing there is nothing to compare and both factors are 1.
void RXPicture::calculateScaleFactor() {
    if (scaledPicture.isNull() || display.isNull()) {
        scaledWidthFactor = 1.0;
        scaledHeightFactor = 1.0;
        return;
    }
    scaledWidthFactor = double(scaledPicture.width()) / double(display.width());
    scaledHeightFactor = double(scaledPicture.height()) / double(display.height());
}

// The picture goes first, because its absence is what makes the calculation answer 1.
void RXPicture::resetScaled() {
    scaledPicture = QImage();
    calculateScaleFactor();
}

// Drops the saved forms at once, so that none of the old picture is left, and leaves making new
// ones to updateData.
void RXPicture::markForUpdate() {
    if (inhibitUpdates)
        return;
    hexPictureCache.clear();
    rtfPictData.clear();
    needsUpdate = true;
    if (doc)
        doc->restartUpdateData();
}

void RXPicture::updateData(bool force) {
    if (!force && !needsUpdate)
        return;
    computeSavedForms();
    // Cleared only after the forms exist: if computing them throws, the item stays marked and the
    // next call tries again.
    needsUpdate = false;
}

// The descent is added as it is, not multiplied by the scale, and Height adds it twice: 100 points
// at scale 2 with a descent of 3 give an ascent of 203 and a height of 206.
double RXPicture::Ascent(double scale) {
    return double(currentHeight) * scaledHeightFactor * scale + descent;
}

double RXPicture::Height(double scale) {
    return double(currentHeight) * scaledHeightFactor * scale + 2 * descent;
}

double RXPicture::Width(double scale, double) {
    return double(currentWidth) * scaledWidthFactor * scale;
}

// A picture cannot be divided, so the part asked for is the whole width, whatever the positions.
double RXPicture::PartialWidth(qint64, qint64, double scale, double) {
    return double(currentWidth) * scaledWidthFactor * scale;
}

void RXPicture::ScaleChanged() {
    rebuildShownPictures(!scaledPicture.isNull());
}

// The factors are kept and only the pixels are made anew: 100 points with factor 1.5 at zoom 2
// give 300 pixels. Everything comes from the source, so zooming out and in again loses no detail.
// The caller must say whether a scaled picture is wanted, since the old one is gone by the time it
// would be tested.
void RXPicture::rebuildShownPictures(bool scaled) {
    const double s = control().getDisplayScale();
    // The old pictures go first, so that they and their successors are never held together.
    display = QImage();
    scaledPicture = QImage();
    display = shownFrom(originalPicture, truncPicture64(double(currentWidth) * s),
                        truncPicture64(double(currentHeight) * s));
    if (scaled)
        scaledPicture = shownFrom(originalPicture, truncPicture64(double(currentWidth) * scaledWidthFactor * s),
                                  truncPicture64(double(currentHeight) * scaledHeightFactor * s));
    // A painter would detach a picture shared with the source: only a picture that paints
    // itself gets one.
    if (printsItself()) {
        QPainter g(&shownPicture());
        ScaleChangedEvent(g);
    }
}

QImage RXPicture::getHighlightPicture(qint64 width, qint64 height) const {
    QImage overlay(int(width), int(height), QImage::Format_ARGB32);
    const quint32 rgb = control().getFocusState()
                            ? (SystemColors::toSystemValue(SystemColors::highlight()) & 0xFFFFFF)
                            : kPictureSelectionWithoutFocus;
    QColor color = SystemColors::fromSystemValue(rgb);
    color.setAlpha(kOverlayAlpha);
    overlay.fill(color);
    return overlay;
}

// The highlight goes onto a new image, so that the shown picture stays as it was for the next
// painting. The picture is drawn first and the half-transparent overlay second; the other way
// round the picture would cover it.
QImage RXPicture::selectImage(const QImage& picture, bool selected) const {
    if (!selected)
        return picture;
    QImage highlighted(picture.size(), QImage::Format_RGB32);
    PictureDrawing::drawStretched(highlighted, highlighted.rect(), picture);
    PictureDrawing::drawStretched(highlighted, highlighted.rect(),
                                  getHighlightPicture(picture.width(), picture.height()));
    return highlighted;
}

void RXPicture::PaintBackground(QPainter& g, qint64 x, qint64, qint64, qint64, double top, double lineHeight,
                                bool printing, double scale) {
    if (display.isNull())
        return;
    const QImage& p = getPicture();
    // The selection is filled on screen only, and not while the picture is being resized;
    // otherwise the item's own background colour is used, if it has one. Both fill the height of
    // the line, not just of the picture.
    if (!resizeMode && !printing && isSelected()) {
        const QColor color = SystemColors::fromSystemValue(getObjectColor());
        g.setPen(color);
        saveSelectDimensions(x, truncPicture64(top), p.width(), truncPicture64(lineHeight));
        g.fillRect(
            QRectF(double(x), double(truncPicture64(top)), p.width(), double(truncPicture64(lineHeight))),
            color);
    } else if (useBackgroundColor()) {
        const QColor color = SystemColors::fromSystemValue(getBackgroundColor());
        // On screen the width is that of the shown pixels, in print it has to be computed for the
        // print scale.
        const qint64 w = printing ? truncPicture64(getWidth(scale, 0)) : p.width();
        g.setPen(color);
        g.fillRect(
            QRectF(double(x), double(truncPicture64(top)), double(w), double(truncPicture64(lineHeight))),
            color);
    }
}

// y is the baseline on which the picture stands. The screen gets the shown pixels as they are;
// print works out its own size and uses the source, so that the zoom does not decide the quality
// on paper.
void RXPicture::PaintForeground(QPainter& g, qint64 x, qint64 y, qint64 left, qint64 right,
                                double beforeSpace, double afterSpace, bool printing, double scale) {
    if (display.isNull())
        return;
    const double s = getObjectScale(printing, scale);
    if (!printing) {
        // The subclass paints the shown picture itself, before the highlight is laid over
        // a copy of it.
        if (printsItself()) {
            QPainter own(&shownPicture());
            PaintForegroundEvent(own, x, y, left, right, beforeSpace, afterSpace, printing, scale);
        }
        const QImage t = resizeMode ? getPicture() : selectImage(getPicture(), isSelected());
        // The top follows from the picture's bottom: a baseline at 200 and a height of 50 with no
        // nudge give 150.
        const qint64 top = truncPicture64(double(y - t.height()) + nudge * s);
        g.drawImage(QRectF(QRect(int(x), int(top), t.width(), t.height())), t);
        if (resizeMode)
            drawHandlesAndBorder(g, x, top, y, t.width(), t.height());
        drawLines(g, t.width(), x, y, printing, scale);
        return;
    }
    const qint64 w = truncPicture64(double(currentWidth) * scaledWidthFactor * s);
    const qint64 h = truncPicture64(double(currentHeight) * scaledHeightFactor * s);
    if (printsItself()) {
        QImage printed = createNewPicture(w, h);
        {
            // The inner block ends this painter before the image is drawn into g.
            QPainter own(&printed);
            PaintForegroundEvent(own, x, y, left, right, beforeSpace, afterSpace, printing, scale);
        }
        // Placed by the image's real height, because createNewPicture may have changed the size
        // asked for.
        g.drawImage(QPointF(double(x), double(y - printed.height())), printed);
    } else {
        // Print from the source picture at the print scale, its bottom on the baseline.
        g.drawImage(QRectF(QRect(int(x), int(y - h), int(w), int(h))), originalPicture);
    }
    drawLines(g, w, x, y, printing, scale);
}

// Drawn after the picture on screen and in print, or the picture would hide the lines. Where they
// overlap, the later one lies on top.
void RXPicture::drawLines(QPainter& g, qint64 w, qint64 x, qint64 y, bool printing, double scale) {
    drawUnderline(&g, w, x, y, printing, scale);
    drawMark(&g, w, x, y, printing, scale);
    drawStrikethrough(&g, w, x, y, printing, scale);
}
