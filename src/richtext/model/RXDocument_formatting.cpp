// Character formatting of a range of the document: the range cut into one piece per
// paragraph, each handed to its paragraph.
#include "richtext/model/RXDocument.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXParagraph.h"

#include <functional>
#include <utility>

namespace {

// A paragraph's characters first to last (from 1, both included), or all of it.
using PieceChange = std::function<void(RXParagraph&, qint64, qint64)>;
using WholeChange = std::function<void(RXParagraph&)>;

// Hands each paragraph of the range its piece: the paragraphs between the ends whole,
// walking back from the one before the last, then the first, then the last. False, with
// nothing changed, when an end lies in no paragraph.
bool changeRangePieces(const RXDocument& document, const RXInsertionOffset* start, const RXInsertionOffset* end,
                       const PieceChange& piece, const WholeChange& whole) {
    checked(start, "range start");
    checked(end, "range end");
    // A reversed pair would send the walk below the first paragraph, down to the
    // document's start.
    if (end->paragraph < start->paragraph || (end->paragraph == start->paragraph && end->offset < start->offset))
        std::swap(start, end);
    // A swap above exchanges only this function's own pointers, so the caller's offsets keep their
    // order. Both paragraphs are looked up before the first change, which is what makes false mean
    // that nothing was touched.
    const auto first = document.getParagraph(start->paragraph);
    const auto last = document.getParagraph(end->paragraph);
    if (!first || !last)
        return false;
    // Offsets are caret places, so the first character covered is one past the start: offsets 2
    // and 5 give characters 3 to 5. Equal offsets give an empty piece whose first number is above
    // its last, such as 5 and 4 for offset 4.
    if (first->getId() == last->getId()) {
        piece(*first, start->offset + 1, end->offset);
        return true;
    }
    // The walk ends at the first paragraph, which is left for the step below because it may be
    // covered only in part. Neighbouring paragraphs have none between them, so the loop stops at
    // once.
    for (qint64 index = last->getAbsoluteIndex() - 1; index >= 0; --index) {
        const auto middle = document.getParagraph(index);
        if (!middle || middle->getId() == first->getId())
            break;
        whole(*middle);
    }
    // A start at offset 0 covers the whole first paragraph, since the range runs on past its end.
    // With a start at 3 in a paragraph of 10, characters 4 to 10 are changed.
    if (start->offset == 0)
        whole(*first);
    else
        piece(*first, start->offset + 1, first->getLength());
    // An end at or beyond the last character takes the whole paragraph. That includes an empty
    // last paragraph, whose length 0 is reached by any offset from 0 up.
    if (last->getLength() <= end->offset)
        whole(*last);
    else
        piece(*last, 0, end->offset);
    return true;
}

// The change, then the selection selected again so that it matches what it covers.
void changeRangeAndReselect(RXDocument& document, const RXInsertionOffset* start, const RXInsertionOffset* end,
                            const PieceChange& piece, const WholeChange& whole) {
    // When an end lies in no paragraph nothing was changed, so the selection is left alone as
    // well.
    if (changeRangePieces(document, start, end, piece, whole))
        document.reselect();
}

} // namespace

// The pattern for the methods below: one lambda for a piece, one for a whole paragraph, both
// calling the paragraph method of the same purpose. The two must stay in step, or a range over
// several paragraphs would be formatted differently at its ends and in its middle. This overload
// passes no colour on.
void RXDocument::changeBackgroundColor(const RXInsertionOffset* start, const RXInsertionOffset* end) {
    changeRangeAndReselect(
        *this, start, end, [](RXParagraph& p, qint64 first, qint64 last) { p.changeBackgroundColor(first, last); },
        [](RXParagraph& p) { p.changeBackgroundColor(); });
}

void RXDocument::changeBackgroundColor(const RXInsertionOffset* start, const RXInsertionOffset* end,
                                       quint32 color) {
    changeRangeAndReselect(
        *this, start, end,
        [color](RXParagraph& p, qint64 first, qint64 last) { p.changeBackgroundColor(first, last, color); },
        [color](RXParagraph& p) { p.changeBackgroundColor(color); });
}

void RXDocument::changeCharacterStyle(const RXInsertionOffset* start, const RXInsertionOffset* end,
                                      qint64 styleId) {
    // The style travels as its id and is not looked up here, so an unknown id is a matter for the
    // paragraph.
    changeRangeAndReselect(
        *this, start, end,
        [styleId](RXParagraph& p, qint64 first, qint64 last) { p.changeCharacterStyle(first, last, styleId); },
        [styleId](RXParagraph& p) { p.changeCharacterStyle(styleId); });
}

void RXDocument::changeFont(const QString& fontName, const RXInsertionOffset* start, const RXInsertionOffset* end) {
    // The name is captured by reference. That holds because the lambdas run before this call
    // returns; a change kept for later would need its own copy.
    changeRangeAndReselect(
        *this, start, end,
        [&fontName](RXParagraph& p, qint64 first, qint64 last) { p.changeFont(first, last, fontName); },
        [&fontName](RXParagraph& p) { p.changeFont(fontName); });
}

void RXDocument::ChangeHyperLink(const RXInsertionOffset* start, const RXInsertionOffset* end, const QString& link,
                                 bool inNewWindow) {
    // The link text and the window flag go to every paragraph of the range alike, so a link across
    // a paragraph end is set separately in each.
    changeRangeAndReselect(
        *this, start, end,
        [&link, inNewWindow](RXParagraph& p, qint64 first, qint64 last) {
            p.ChangeHyperLink(first, last, link, inNewWindow);
        },
        [&link, inNewWindow](RXParagraph& p) { p.ChangeHyperLink(link, inNewWindow); });
}

void RXDocument::ChangeHyperLinkColor(const RXInsertionOffset* start, const RXInsertionOffset* end, quint32 normal,
                                      quint32 rollover, quint32 visited, quint32 disabled, bool ulNormal,
                                      bool ulRollover, bool ulVisited, bool ulDisabled) {
    // Four colours and then four flags, each group of one type: two swapped arguments would still
    // compile. Both lambdas have to keep the order normal, rollover, visited, disabled.
    changeRangeAndReselect(
        *this, start, end,
        [=](RXParagraph& p, qint64 first, qint64 last) {
            p.ChangeHyperLinkColor(first, last, normal, rollover, visited, disabled, ulNormal, ulRollover, ulVisited,
                                   ulDisabled);
        },
        [=](RXParagraph& p) {
            p.ChangeHyperLinkColor(normal, rollover, visited, disabled, ulNormal, ulRollover, ulVisited, ulDisabled);
        });
}

void RXDocument::changeMark(const RXInsertionOffset* start, const RXInsertionOffset* end) {
    changeRangeAndReselect(
        *this, start, end, [](RXParagraph& p, qint64 first, qint64 last) { p.changeMark(first, last); },
        [](RXParagraph& p) { p.changeMark(); });
}

// Differs from the overload above by the colour alone. In the paragraph the argument count picks
// the version: one for a whole paragraph, three for a piece.
void RXDocument::changeMark(const RXInsertionOffset* start, const RXInsertionOffset* end, quint32 color) {
    changeRangeAndReselect(
        *this, start, end, [color](RXParagraph& p, qint64 first, qint64 last) { p.changeMark(first, last, color); },
        [color](RXParagraph& p) { p.changeMark(color); });
}

// The value comes before the range here but after it in the paragraph's call, so the order changes
// on the way.
void RXDocument::changeOpacity(double opacity, const RXInsertionOffset* start, const RXInsertionOffset* end) {
    changeRangeAndReselect(
        *this, start, end,
        [opacity](RXParagraph& p, qint64 first, qint64 last) { p.ChangeOpacity(first, last, opacity); },
        [opacity](RXParagraph& p) { p.ChangeOpacity(opacity); });
}

void RXDocument::ChangeShadow(bool hasShadow, quint32 color, double offset, double blur, double opacity,
                              double angle, const RXInsertionOffset* start, const RXInsertionOffset* end) {
    // The shadow's settings are handed on together, including when `hasShadow` is false. Offset,
    // blur, opacity and angle are all doubles, so the compiler would not notice a changed order.
    changeRangeAndReselect(
        *this, start, end,
        [=](RXParagraph& p, qint64 first, qint64 last) {
            p.ChangeShadow(first, last, hasShadow, color, offset, blur, opacity, angle);
        },
        [=](RXParagraph& p) { p.ChangeShadow(hasShadow, color, offset, blur, opacity, angle); });
}

void RXDocument::changeSize(qint64 size, const RXInsertionOffset* start, const RXInsertionOffset* end) {
    // Size and character numbers share one type. In the piece call the size must stay last, or it
    // would be taken for a character number.
    changeRangeAndReselect(
        *this, start, end, [size](RXParagraph& p, qint64 first, qint64 last) { p.changeSize(first, last, size); },
        [size](RXParagraph& p) { p.changeSize(size); });
}

// The named styles below come through here, each with a fixed code from 0 to 6. Setting bold on
// offsets 2 to 5 of one paragraph ends as a change of characters 3 to 5 with code 1 and the value
// true. The codes have to match those the paragraph understands.
void RXDocument::changeStyle(const RXInsertionOffset* start, const RXInsertionOffset* end, qint64 code,
                             bool value) {
    changeRangeAndReselect(
        *this, start, end,
        [code, value](RXParagraph& p, qint64 first, qint64 last) { p.changeStyle(first, last, code, value); },
        [code, value](RXParagraph& p) { p.changeStyle(code, value); });
}

// Plain is a code with a value like the others; no other style is switched off at this level.
void RXDocument::changePlainStyle(const RXInsertionOffset* start, const RXInsertionOffset* end, bool value) {
    changeStyle(start, end, 0, value);
}

void RXDocument::changeBoldStyle(const RXInsertionOffset* start, const RXInsertionOffset* end, bool value) {
    changeStyle(start, end, 1, value);
}

void RXDocument::changeItalicStyle(const RXInsertionOffset* start, const RXInsertionOffset* end, bool value) {
    changeStyle(start, end, 2, value);
}

void RXDocument::changeUnderlineStyle(const RXInsertionOffset* start, const RXInsertionOffset* end, bool value) {
    changeStyle(start, end, 3, value);
}

void RXDocument::changeStrikeThrough(const RXInsertionOffset* start, const RXInsertionOffset* end, bool value) {
    changeStyle(start, end, 4, value);
}

// Superscript and subscript have separate codes, and neither method clears the other's; how they
// combine is settled below this level.
void RXDocument::changeSuperscript(const RXInsertionOffset* start, const RXInsertionOffset* end, bool value) {
    changeStyle(start, end, 5, value);
}

void RXDocument::changeSubscript(const RXInsertionOffset* start, const RXInsertionOffset* end, bool value) {
    changeStyle(start, end, 6, value);
}

void RXDocument::changeTextColor(const RXInsertionOffset* start, const RXInsertionOffset* end, quint32 color) {
    changeRangeAndReselect(
        *this, start, end, [color](RXParagraph& p, qint64 first, qint64 last) { p.changeColor(first, last, color); },
        [color](RXParagraph& p) { p.changeColor(color); });
}

void RXDocument::changeToLowerCase(const RXInsertionOffset* start, const RXInsertionOffset* end) {
    // The case methods change the text itself piece by piece, and the selection is then selected
    // again as for the formatting.
    changeRangeAndReselect(
        *this, start, end, [](RXParagraph& p, qint64 first, qint64 last) { p.changeToLowerCase(first, last); },
        [](RXParagraph& p) { p.changeToLowerCase(); });
}

void RXDocument::changeToTitleCase(const RXInsertionOffset* start, const RXInsertionOffset* end) {
    // Each paragraph gets its own call and sees only its own piece, so no state about words is
    // carried from one paragraph to the next.
    changeRangeAndReselect(
        *this, start, end, [](RXParagraph& p, qint64 first, qint64 last) { p.changeToTitleCase(first, last); },
        [](RXParagraph& p) { p.changeToTitleCase(); });
}

void RXDocument::changeToUpperCase(const RXInsertionOffset* start, const RXInsertionOffset* end) {
    changeRangeAndReselect(
        *this, start, end, [](RXParagraph& p, qint64 first, qint64 last) { p.changeToUpperCase(first, last); },
        [](RXParagraph& p) { p.changeToUpperCase(); });
}

// A change relative to the present size, so it matters that the walk hands out each paragraph
// once: a character visited twice would grow by two steps. The same holds for making the font
// smaller.
void RXDocument::makeFontBigger(const RXInsertionOffset* start, const RXInsertionOffset* end) {
    changeRangeAndReselect(
        *this, start, end, [](RXParagraph& p, qint64 first, qint64 last) { p.makeFontBigger(first, last); },
        [](RXParagraph& p) { p.makeFontBigger(); });
}

void RXDocument::makeFontSmaller(const RXInsertionOffset* start, const RXInsertionOffset* end) {
    changeRangeAndReselect(
        *this, start, end, [](RXParagraph& p, qint64 first, qint64 last) { p.makeFontSmaller(first, last); },
        [](RXParagraph& p) { p.makeFontSmaller(); });
}

// Removes links within the range only: a paragraph covered in part is told which characters to
// treat, one covered whole gets the call without numbers.
void RXDocument::removeHyperLink(const RXInsertionOffset* start, const RXInsertionOffset* end) {
    changeRangeAndReselect(
        *this, start, end, [](RXParagraph& p, qint64 first, qint64 last) { p.removeHyperlinks(first, last); },
        [](RXParagraph& p) { p.removeHyperlinks(); });
}

// Unlike the other changes this one does not select again, so a caller that needs the selection
// refreshed must do it. The style is captured as a plain pointer, used only during this call, and
// has to live that long.
void RXDocument::updateWithStyle(const RXInsertionOffset* start, const RXInsertionOffset* end,
                                 const RXCharacterStyle* style) {
    changeRangePieces(
        *this, start, end, [style](RXParagraph& p, qint64 first, qint64 last) { p.updateWithStyle(first, last, style); },
        [style](RXParagraph& p) { p.updateWithStyle(style); });
}
