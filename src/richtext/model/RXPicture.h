#pragma once

#include "richtext/model/RXObject.h"
#include "richtext/model/XmlElement.h"

#include <QImage>

#include <optional>

class RXDocument;
class RXPictureBudget;

// A picture in a paragraph. The picture as inserted is kept untouched; from it the item
// makes a display picture for the control's display scale (within the printable page)
// and, once resized, a scaled picture at the chosen size. Pictures the item makes are
// opaque and white until drawn into, never smaller than 3 × 3.
class RXPicture : public RXObject {
public:
    // A null picture raises NilObjectException. With `inhibit`, building the pictures does
    // not mark the saved forms stale.
    RXPicture(IRichTextControl* parent, const QImage& picture, bool newId, bool inhibit);
    // From its element in a paragraph's XML. A size outside 1 to 32767 a side or beyond
    // 128 MB of pixels gives a blank 3 × 3 picture shown at that size. Ask admitsXml first:
    // this builds what the element claims.
    RXPicture(IRichTextControl* parent, const XmlElement& element, bool newId);
    // Whether a picture may be built from `element`, decided before a pixel is allocated:
    // the element must carry pixel data that covers its size, and its stored size and a
    // shown size larger than that must fit the open picture budget. A refusal is recorded
    // in the budget.
    static bool admitsXml(const XmlElement& element);
    // What the picture counts against the picture budget: its source, and a shown size
    // larger than the source. Its XML and RTF forms read back within that.
    qint64 getHeldPixels() const;
    // A picture of one pixel, for one read where the control takes no pictures: it counts
    // as the character it stands for, and placing it in a paragraph leaves it out.
    static std::shared_ptr<RXPicture> standIn(IRichTextControl* parent);

    void getXML(XmlElement& paragraphElement) override;
    void getRTF(RTFWriter& writer) override;
    void dump(QStringList& lines) const override;
    // The source picture's pixels as stored in the XML (cached until the picture changes).
    QString getPictureHexData();
    // Builds the source picture from stored pixels and shows it.
    void setPictureHexData(qint64 width, qint64 height, const QString& data);
    // The RTF picture group of the picture as shown (cached until the picture changes).
    QByteArray getPictureRTFData();
    // A host object's own element or RTF; a plain picture has none.
    virtual std::optional<XmlElement> callSaveXML();
    virtual bool callSaveRTF(RTFWriter& writer);

    // A new item of the same source picture and id, shown at its display size.
    std::shared_ptr<RXObject> clone() override;
    qint64 getLength() const override { return display.isNull() ? 0 : 1; }
    bool isMonolithic() const override { return true; }
    bool isResizable() const override { return true; }
    // The picture's own style switch: 3 toggles underline, 4 strike-through, 0 clears both
    // and blackens the text. The base's two-argument form still sets a value.
    void changeStyle(qint64 style);
    using RXObject::changeStyle;

    void setPicture(const QImage& picture);
    void scalePicture(double factor);
    // The scaled picture when there is one, else the display picture.
    const QImage& getPicture() const;
    const QImage& getOriginalPicture() const { return originalPicture; }
    const QImage& getScaledPicture() const { return scaledPicture; }
    qint64 getPictureHeight() const;
    // Width and height at scale 1; the height holds twice the descent.
    void getCurrentSize(qint64& width, qint64& height);
    // An opaque white picture of at least 3 × 3.
    static QImage createNewPicture(qint64 width, qint64 height, int depth = 32);
    // The size createNewPicture gives for a requested size.
    static QSize newPictureSize(qint64 width, qint64 height);

    void setDescent(double value) { descent = value; }
    void setDrawBorder(bool value) { drawBorder = value; }
    bool getDrawHandles() const { return drawHandles; }
    void setDrawHandles(bool value) { drawHandles = value; }
    void setNudge(qint64 value) { nudge = double(value); }

    // Empties the saved forms and has the document refresh them later.
    void markForUpdate();
    void updateData(bool force);

    // Host hooks: a plain picture takes no keys or mouse events.
    virtual bool callKeyDown(const QString& key) { return false; }
    virtual bool callMouseDrag(qint64 x, qint64 y) { return false; }
    virtual bool callMouseWheel(qint64 x, qint64 y, qint64 deltaX, qint64 deltaY) { return false; }
    virtual void callPaint(QPainter& g, bool printing, double scale) {}
    virtual void callGotFocus() {}
    virtual void callLostFocus() {}
    virtual void callMouseDown(qint64 x, qint64 y) {}
    virtual void callMouseMovement(qint64 x, qint64 y) {}
    virtual void callMouseUp(qint64 x, qint64 y) {}
    virtual void callResize();
    virtual void callResized();

    // Resizing. Handles: 0 none, 5 right middle, 7 bottom middle, 8 corner.
    bool isResizeMode() const { return resizeMode; }
    void setResizeMode(bool on);
    qint64 isPointInHandle(qint64 x, qint64 y) const;
    bool isPointWithin(qint64 x, qint64 y) const;
    std::optional<Qt::CursorShape> getCurrentCursor() const { return currentCursor; }
    void setCursor(std::optional<Qt::CursorShape> cursor);
    // One step of a handle drag: left and top are the picture's corner in page
    // coordinates, x and y the mouse in display coordinates.
    void resizePictureMouseDrag(qint64 handle, qint64 left, qint64 top, qint64 x, qint64 y,
                                bool keepProportions);
    void findDeltas(qint64 width, qint64 height, qint64& deltaWidth, qint64& deltaHeight);
    // Holds a size within the limits and above 3 pixels; limits of 0 or less change nothing.
    void checkDimensions(qint64& width, qint64& height, qint64 maxWidth, qint64 maxHeight,
                         bool keepProportions) const;
    // Sizes at scale 1.
    void setPictureSize(qint64 width, qint64 height);
    void resetSize();

    QString associatedFolderItem;
    quint32 borderColor = 0x000000;
    std::optional<Qt::CursorShape> currentCursor;
    qint64 currentHeight = 0;
    qint64 currentWidth = 0;
    double descent = 0.0;
    QImage display;
    bool drawBorder = true;
    bool drawHandles = false;
    // The pixel text, in Latin-1: half the size of the same text as a QString.
    QByteArray hexPictureCache;
    bool inhibitUpdates = false;
    bool needsUpdate = false;
    double nudge = 0.0;
    QImage originalPicture;
    bool resizeMode = false;
    QByteArray rtfPictData;
    double scaledHeightFactor = 1.0;
    QImage scaledPicture;
    double scaledWidthFactor = 1.0;
    double slope = 1.0;

    // The size of a handle's square.
    static constexpr qint64 kHandleSize = 10;

protected:
    double Ascent(double scale) override;
    double Height(double scale) override;
    double Width(double scale, double x) override;
    double PartialWidth(qint64 first, qint64 last, double scale, double x) override;
    void PaintBackground(QPainter& g, qint64 x, qint64 y, qint64 left, qint64 right, double top,
                         double lineHeight, bool printing, double scale) override;
    void PaintForeground(QPainter& g, qint64 x, qint64 y, qint64 left, qint64 right, double beforeSpace,
                         double afterSpace, bool printing, double scale) override;
    void ScaleChanged() override;

    // The picture's own events for subclasses, which paint into its pictures. Unhandled,
    // they answer false.
    virtual bool PaintForegroundEvent(QPainter& g, qint64 x, qint64 y, qint64 left, qint64 right,
                                      double beforeSpace, double afterSpace, bool printing, double scale) {
        return false;
    }
    virtual bool ScaleChangedEvent(QPainter& g) { return false; }
    // Custom objects print what they paint instead of the source picture. Only such a
    // picture gets the paint and scale events, which paint into its shown picture.
    virtual bool printsItself() const { return false; }
    // Filled by the item's XML and RTF forms.
    virtual void computeSavedForms();

    // The picture shown, to draw into.
    QImage& shownPicture() { return scaledPicture.isNull() ? display : scaledPicture; }
    void adjustDisplay(const QImage* picture);
    // The display size of a picture of `picture`'s size within the page; sets the slope.
    void displaySizeFor(const QImage& picture, qint64& width, qint64& height);
    // Builds the display picture and, with `scaled`, the scaled picture from the source at
    // the current size and display scale, each drawn once.
    void rebuildShownPictures(bool scaled);
    void calculateScaleFactor();
    QImage getHighlightPicture(qint64 width, qint64 height) const;
    void resetScaled();
    QImage selectImage(const QImage& picture, bool selected) const;

private:
    // The source as kept: an opaque 32-bit picture is shared, anything else is drawn once
    // over white.
    static QImage opaqueSource(const QImage& picture);
    // A new picture of createNewPicture's size for width × height, drawn from `source`; the
    // source itself when that is its size.
    static QImage shownFrom(const QImage& source, qint64 width, qint64 height);
    void drawHandlesAndBorder(QPainter& g, qint64 x, qint64 top, qint64 y, qint64 w, qint64 h);
    void drawLines(QPainter& g, qint64 w, qint64 x, qint64 y, bool printing, double scale);
    void pageLimits(qint64& maxWidth, qint64& maxHeight) const;
    // Shrinks a shown size of width × height at the display scale, in its proportions, until
    // the document's pictures with this one shown at it fit their budget.
    void holdWithinBudget(qint64& width, qint64& height) const;
};

// The pixels that a document's pictures may hold, stored and shown sizes together. What
// outside input declares is checked here before any pixel is allocated, so that a few bytes
// of XML or RTF never build hundreds of megabytes, and a paste or a drop counts the pictures
// the document holds already, so that whatever it holds it writes and reads back whole.
// While a budget is open on a thread, every picture read from outside input on that thread
// draws from it (a paste inside a load opens its own); a picture read with none open has a
// budget to itself. Refused pictures are left out and the rest of the input loads; when a
// document's budget closes, the first refusal becomes the document's picture refusal, the
// load's or paste's own answer. Refusals are no program error.
class RXPictureBudget {
public:
    static constexpr qint64 kPixels = 64LL * 1024 * 1024;

    explicit RXPictureBudget(qint64 pixels = kPixels);
    // What is left of kPixels beside the pictures the document holds; the document's picture
    // refusal is cleared now and set at the close.
    explicit RXPictureBudget(RXDocument& document);
    ~RXPictureBudget();
    RXPictureBudget(const RXPictureBudget&) = delete;
    RXPictureBudget& operator=(const RXPictureBudget&) = delete;

    // The budget open on this thread; none outside a load or paste.
    static RXPictureBudget* current();
    // Takes the pixels of a picture of width × height, and those of a shown picture of
    // another size when one is given, from the open budget, or checks them alone when none is
    // open. False, with the refusal recorded, when they do not fit.
    static bool take(double width, double height, double shownWidth = 0.0, double shownHeight = 0.0);
    // Takes what a picture built already holds.
    static bool take(const RXPicture& picture);
    // Records a picture refused for `reason` in the open budget, or reports it at once: one
    // beyond the budget, or one whose data is sound but that could not be made.
    static void refuse(const QString& reason);

    // Pixels about to leave the documents of this thread while it lives, which a document's
    // budget opened meanwhile counts as free: a move inserts its content before it deletes
    // the source.
    class Leaving {
    public:
        explicit Leaving(qint64 leaving);
        ~Leaving();
        Leaving(const Leaving&) = delete;
        Leaving& operator=(const Leaving&) = delete;

    private:
        qint64 pixels = 0;
    };

    qint64 remaining() const { return left; }
    qint64 refusedCount() const { return refused; }
    const QString& firstRefusal() const { return firstReason; }

private:
    bool takePixels(double pixels, const QString& picture);
    void record(const QString& reason);

    static bool takeFromOpen(double pixels, const QString& picture);
    // The first refusal, with the count of the others.
    QString refusal() const;

    qint64 left = 0;
    qint64 refused = 0;
    QString firstReason;
    RXPictureBudget* outer = nullptr;
    RXDocument* document = nullptr;
};
