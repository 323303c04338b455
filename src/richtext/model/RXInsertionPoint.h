#pragma once

#include "richtext/model/RXBase.h"
#include "richtext/model/RXInsertionOffset.h"

class RXParagraph;

// The caret of a document: its position, the position it had after the last completed
// move, the page part it is drawn on and its remembered horizontal place.
class RXInsertionPoint : public RXBase {
public:
    // At (0, 0) with bias false. Takes the document itself, since a control that is
    // making its document does not know it yet.
    RXInsertionPoint(IRichTextControl* parent, RXDocument* document, bool trackChanges);
    ~RXInsertionPoint() override;

    bool getBias() const { return io.bias; }
    void setBias(bool value) { io.bias = value; }
    // The paragraph holding the caret; null while the position is unset or outside the
    // document's list.
    RXParagraph* getCurrentParagraph() const;
    // A copy: moving it does not move the caret.
    RXInsertionOffset getOffset() const { return io.clone(); }

    RXInsertionOffset io;
    RXInsertionOffset previousInsertionOffset;
    // The id of the page part the caret is drawn on; -1 for none.
    qint64 currentProxyParagraph = -1;
    bool setProxy = true;
    // The caret's horizontal place at the display scale, indent and alignment included.
    double caretOffset = 0.0;
    bool caretState = false;
    bool trackChanges = false;
};
