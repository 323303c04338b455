#pragma once

#include "richtext/model/RXBase.h"

#include <QString>
#include <QStringList>

#include <memory>

class QAction;
class QColor;
class QMenu;
class QPainter;
class RTFStyleAttributes;
class RTFWriter;
class RXCharacterStyle;
class RXParagraph;
class XmlElement;

// The base of every inline item of a paragraph: style runs, tabs, markers, pictures and
// custom objects. It keeps the item's place in its paragraph, the attributes every kind
// shares, and where it was last drawn; measuring and painting are the subclasses' (the
// protected event handlers, which answer 0 or nothing here).
//
// Positions are 1-based characters of the paragraph; pixels are 64-bit integers taken
// from doubles by truncation. Items are held by shared pointers: a paragraph shares them
// with its lines.
class RXObject : public RXBase, public std::enable_shared_from_this<RXObject> {
public:
    // With `newId`, the item takes a fresh id (before the control is asked for its
    // document, so a missing control raises NilObjectException after the id was drawn).
    RXObject(IRichTextControl* parent, bool newId);
    ~RXObject() override;

    // The same item for the base and tabs; a new one for the kinds that hold content.
    virtual std::shared_ptr<RXObject> clone();
    // Copies this item's attributes, id and positions included, into `target`.
    void copy(RXObject* target) const;
    using RXBase::copy;

    bool callConstructContextualMenu(QMenu* base, qint64 x, qint64 y);
    bool callContextualMenuAction(QAction* item);
    void callScaleChanged();

    // Attribute changes.
    void changeBackgroundColor();
    void changeBackgroundColor(quint32 color);
    void changeColor(quint32 color);
    void ChangeHyperLink(const QString& target, bool newWindow);
    void ChangeHyperLinkColor(quint32 normal, quint32 rollover, quint32 visited, quint32 disabled,
                              bool ulNormal, bool ulRollover, bool ulVisited, bool ulDisabled);
    void changeMark();
    void changeMark(quint32 color);
    void ChangeOpacity(double value);
    void ChangeShadow(bool on, quint32 color, double offset, double blur, double opacity, double angle);
    // Codes: 0 plain, 1 bold, 2 italic, 3 underline, 4 strike-through, 5 superscript,
    // 6 subscript; the base handles 0, 3 and 4.
    virtual void changeStyle(qint64 code, bool value);
    void clearLines();
    virtual void copyStyleData(const RTFStyleAttributes* attributes);
    virtual void updateWithStyle(const RXCharacterStyle* style);

    // Text editing; items without text ignore it.
    virtual void deleteLeft(qint64 position) {}
    virtual void deleteMid(qint64 first, qint64 last) {}
    virtual void deleteRight(qint64 position) {}
    virtual void deleteText(qint64 position) {}
    virtual void insertText(qint64 offset, const QString& text) {}

    // Painting, through the subclasses' handlers. drawForeground records where it drew;
    // `withoutDecorations` leaves underline, strike-through and mark out of this one
    // drawing (a line shows a shared item so at its ends) and changes nothing in the item.
    void drawBackground(QPainter* g, qint64 x, qint64 y, qint64 left, qint64 right, double top,
                        double lineHeight, bool printing, double scale);
    void drawForeground(QPainter* g, qint64 page, qint64 x, qint64 y, qint64 left, qint64 right,
                        double beforeSpace, double afterSpace, bool printing, double scale,
                        bool withoutDecorations = false);

    // Decorations and highlights. x is the item's left edge, right the right edge of the
    // line's text area, y the baseline; on screen the scale is the control's display scale.
    void drawHyperLink(QPainter* g, qint64 width, qint64 x, qint64 y, bool printing, double scale);
    void drawMark(QPainter* g, qint64 width, qint64 x, qint64 y, bool printing, double scale);
    void drawObjectBackground(QPainter* g, qint64 x, qint64 right, double top, double height, bool printing,
                              double scale);
    void drawSelectedBackground(QPainter* g, qint64 x, qint64 right, double top, double height,
                                bool printing);
    void drawStrikethrough(QPainter* g, qint64 width, qint64 x, qint64 y, bool printing, double scale);
    void drawUnderline(QPainter* g, qint64 width, qint64 x, qint64 y, bool printing, double scale);

    // Measuring, through the subclasses' handlers.
    double getAscent(double scale);
    double getDescent(double scale);
    double getHeight(double scale);
    double getWidth(double scale, double x);
    double getWidth(qint64 first, qint64 last, double scale, double x);

    quint32 getBackgroundColor() const { return backgroundColor; }
    virtual QString getCharacter(qint64 position) const;
    qint64 getEndPosition() const { return endPosition; }
    quint32 getHyperLinkColor(qint64 state) const;
    void getHyperLinkColorAndUnderline(quint32& normal, quint32& rollover, quint32& visited,
                                       quint32& disabled, bool& ulNormal, bool& ulRollover, bool& ulVisited,
                                       bool& ulDisabled) const;
    qint64 getId() const { return id; }
    void getLastDrawnCoordinates(qint64& page, qint64& x, qint64& y) const;
    virtual qint64 getLength() const { return 1; }
    RXParagraph* getParagraph() const { return paragraph; }
    qint64 getStartPosition() const { return startPosition; }
    // One character of code 0 for a search, a blank otherwise.
    virtual QString getText(bool search) const;
    virtual QString getText(qint64 first, qint64 last) const;
    qint64 getTrimSide() const { return trimSide; }
    bool hasLines() const { return underline || strikeThrough || marked; }
    virtual bool isEmpty(bool strict) const { return false; }
    virtual bool isMonolithic() const { return true; }
    virtual bool isResizable() const { return false; }
    virtual bool isSame(RXObject* other) { return true; }
    void removeHyperlinks();
    virtual void reset() {}
    virtual qint64 seekEndPosition(qint64 first, qint64 width) { return 0; }
    void setParagraph(RXParagraph* p) { paragraph = p; }
    void setPosition(qint64 position);
    void setTrimSide(qint64 code);
    bool useBackgroundColor() const { return useBackgroundColorFlag; }

    // XML: appends the item's element to its paragraph's; the base writes nothing, so
    // markers are not stored.
    virtual void getXML(XmlElement& paragraphElement);
    // The attributes every kind shares, ending with the host's tag.
    void getBaseXML(XmlElement& element);
    // RTF: the base sets the shared character attributes on the writer's current context.
    virtual void getRTF(RTFWriter& writer);
    // Appends the item's diagnostic lines.
    virtual void dump(QStringList& lines) const;

    // Selection against the document's selection range.
    bool isSelected();
    // Local, 1-based and not clamped; (-1, -1) when the selection misses the item.
    void getSelection(qint64& first, qint64& last);
    bool isFirstPositionSelected();
    bool isLastPositionSelected();
    void saveSelectDimensions(qint64 x, qint64 y, qint64 width, qint64 height);
    void getSelectionDimensions(qint64& x, qint64& y, qint64& width, qint64& height) const;
    double getObjectScale(bool printing, double scale) const;
    // The highlight of an item selected as a whole.
    quint32 getObjectColor() const;

protected:
    struct Rare;

public:
    // The attributes few items use (link, shadow, opacity, the saved selection rectangle)
    // live in one block, allocated on the first write that changes one of them. Without it
    // the item reads the values a new item has, from one block all such items share, so
    // reading never allocates. A reference from rare() lasts only until the next change.
    const Rare& rare() const;
    Rare& rareForWrite();

    // Fields, with the values a new item has. Grouped by size, each group in alphabetical
    // order: a paragraph holds one item per run, and every line holds its own copy of a
    // shared one, so padding between mixed sizes would add to every one of them.
    qint64 id = 0;
    // The paragraph holding the item; a back reference.
    RXParagraph* paragraph = nullptr;

private:
    // Among the fields of its size, so the small ones below pack with the private flag at
    // the end without a gap.
    std::unique_ptr<Rare> mRare;

public:
    // Positions in the paragraph and where the item was last drawn (page, pixels), narrow:
    // a paragraph never nears 2^31 characters, nor a drawing 2^31 pixels or pages.
    qint32 endPosition = 0;
    qint32 lastDrawnPage = 0;
    qint32 lastDrawnX = -11;
    qint32 lastDrawnY = 0;
    qint32 startPosition = 0;

    quint32 backgroundColor = 0xFFFFFF;
    // The link colours stay with the item: items read from a file take the control's
    // colours, which would otherwise give nearly every item a block of its own.
    quint32 hyperLinkColor = 0x0000FF;
    quint32 hyperLinkColorDisabled = 0xC0C0C0;
    quint32 hyperLinkColorRollover = 0xFF0000;
    quint32 hyperLinkColorVisited = 0x800080;
    quint32 markColor = 0x000000;
    quint32 textColor = 0x000000;

    bool marked = false;
    bool strikeThrough = false;
    // A code 0..3.
    qint8 trimSide = 0;
    bool underline = false;
    bool useBackgroundColorFlag = false;

protected:
    // Reading an item's element: the shared attributes (the host gets the tag), and the
    // link's with the given defaults for colours the element lacks.
    void readBaseXML(const XmlElement& element);
    void readHyperLinkXML(const XmlElement& element, quint32 normal, quint32 rollover, quint32 visited,
                          quint32 disabled);
    void writeCommonRTF(RTFWriter& writer) const;

    // The events the subclasses handle. Unhandled, they answer 0 or False and do nothing.
    virtual double Ascent(double scale) { return 0.0; }
    virtual bool ConstructContextualMenu(QMenu* base, qint64 x, qint64 y) { return false; }
    virtual bool ContextualMenuAction(QAction* item) { return false; }
    virtual double Height(double scale) { return 0.0; }
    virtual void PaintBackground(QPainter& g, qint64 x, qint64 y, qint64 left, qint64 right, double top,
                                 double lineHeight, bool printing, double scale) {}
    virtual void PaintForeground(QPainter& g, qint64 x, qint64 y, qint64 left, qint64 right,
                                 double beforeSpace, double afterSpace, bool printing, double scale) {}
    virtual double PartialWidth(qint64 first, qint64 last, double scale, double x) { return 0.0; }
    virtual void ScaleChanged() {}
    virtual double Width(double scale, double x) { return 0.0; }

    // Writes one attribute of the block, allocating it only when the value changes.
    template <typename T> void setRare(T Rare::*field, const T& value);
    // Replaces the whole block; values equal to a new item's leave none.
    void assignRare(const Rare& values);

private:
    struct SelectionRange;
    SelectionRange selectionRange() const;

    static const Rare kRareDefaults;
    // Set while drawForeground paints without decorations.
    bool mDecorationsLeftOut = false;
    quint32 highlightColor() const;
    void drawDecorationLine(QPainter& g, qint64 x, qint64 y, qint64 width, qint64 penHeight,
                            const QColor& color);
};

struct RXObject::Rare {
    // Grouped by size like the item's own fields.
    double colorOpacity = 0.0;
    QString HyperLink;
    qint64 selectHeight = 0;
    qint64 selectWidth = 0;
    qint64 selectX = 0;
    qint64 selectY = 0;
    double shadowAngle = 0.0;
    double shadowBlur = 0.0;
    double shadowOffset = 0.0;
    double shadowOpacity = 0.0;

    quint32 shadowColor = 0x000000;

    bool emptySelect = false;
    bool hasShadow = false;
    bool inNewWindow = false;
    bool noHyperlinkUlDisabled = false;
    bool noHyperlinkUlNormal = false;
    bool noHyperlinkUlRollover = false;
    bool noHyperlinkUlVisited = false;
    bool useCustomHyperLinkColor = false;

    bool operator==(const Rare&) const = default;
};

inline const RXObject::Rare& RXObject::rare() const {
    return mRare ? *mRare : kRareDefaults;
}

template <typename T> void RXObject::setRare(T Rare::*field, const T& value) {
    if (rare().*field == value)
        return;
    rareForWrite().*field = value;
}
