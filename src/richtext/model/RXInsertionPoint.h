#pragma once

#include "richtext/model/RXBase.h"
#include "richtext/model/RXInsertionOffset.h"

#include <memory>

class RXParagraph;
class RXParagraphProxy;

// The caret of a document: its position, the position it had after the last completed
// move, the page part it is drawn on and its remembered horizontal place. Every caret move
// ends in one of the setInsertionPoint forms, which clamp the position, pick the page part,
// recompute the horizontal place when asked and tell the host of a real move.
class RXInsertionPoint : public RXBase {
public:
    // At (0, 0) with bias false. Takes the document itself, since a control that is
    // making its document does not know it yet. Only a caret that tracks changes tells the
    // host of its moves.
    RXInsertionPoint(IRichTextControl* parent, RXDocument* document, bool trackChanges);
    ~RXInsertionPoint() override;

    bool getBias() const { return io.bias; }
    void setBias(bool value) { io.bias = value; }
    bool getCaretState() const { return caretState; }
    void setCaretState(bool value) { caretState = value; }
    // The paragraph holding the caret; null while the position is unset or outside the
    // document's list.
    RXParagraph* getCurrentParagraph() const;
    // A copy: moving it does not move the caret.
    RXInsertionOffset getOffset() const { return io.clone(); }
    // Whether the caret stands just after its paragraph's end (length + 1).
    bool isAtEndOfParagraph() const;
    // Hidden, unset, on no page part, at x 0.
    void reset();

    // The main form. A repeated placement only recomputes x when asked. The index is held
    // to the document (past the last paragraph: its end), the offset to the paragraph;
    // (0, 0) always belongs to what follows; otherwise the given bias holds. A change of
    // paragraph or offset, not of the bias alone, is told to the host.
    void setInsertionPoint(qint64 paragraphIndex, qint64 offset, bool recompute, bool bias);
    // None: the document's start.
    void setInsertionPoint(const RXInsertionOffset* position, bool recompute);
    // Nothing for a missing paragraph. (A shared pointer, so that a literal 0 as the
    // index picks the main form.)
    void setInsertionPoint(const std::shared_ptr<RXParagraph>& paragraph, qint64 offset, bool recompute,
                           bool bias);
    // The offset counts from the part's first line; the caret stays on that part.
    void setInsertionPoint(const RXParagraphProxy& proxy, qint64 offset, bool recompute, bool bias);

    // Chooses the page part of the caret's paragraph that holds the caret's line (the bias
    // decides at a soft break that is also a page break); keeps the one a caller named
    // once.
    void findProxy();
    // The caret's x at the display scale, from the line holding it; 0 without a paragraph.
    void calculateCaretOffset();
    double getCaretOffset(bool recompute);
    // The caret's page part. When its paragraph no longer has it (composed again), the
    // document is composed and the part searched again; null when still none.
    std::shared_ptr<RXParagraphProxy> getCurrentProxyParagraph();
    // The distance from the top of the caret's page part down to the caret's line, in
    // whole display pixels; 0 without a part.
    qint64 getHeightToOffset();

    RXInsertionOffset io;
    RXInsertionOffset previousInsertionOffset;
    // The id of the page part the caret is drawn on; -1 for none.
    qint64 currentProxyParagraph = -1;
    // False keeps the part a caller named through the next search.
    bool setProxy = true;
    // The caret's horizontal place at the display scale, indent and alignment included.
    double caretOffset = 0.0;
    bool caretState = false;
    bool trackChanges = false;
};
