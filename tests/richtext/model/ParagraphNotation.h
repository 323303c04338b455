#pragma once

#include <QString>

#include <memory>
#include <vector>

class IRichTextControl;
class RXDocument;
class RXObject;
class RXParagraph;

// A paragraph's items written short, so that paragraph tests read as tables:
// "[He][TAB][|b][llo]" is a run "He", a tab, an empty bold run and a run "llo".
//   [text]      a style run; "|" then marks: b bold, i italic, u underline, s strike-through,
//               ^ superscript, _ subscript, m marked, k a link ("]", "|" and "\" are escaped
//               with "\" in the text)
//   [TAB]       a tab          [PIC]   a picture (3 × 3)          [MARK]  a marker
namespace ParagraphNotation {

// The items of a notation, new and unnumbered.
std::vector<std::shared_ptr<RXObject>> read(IRichTextControl& control, const QString& notation);
// The notation of a list of items, or of a paragraph's items.
QString print(const std::vector<std::shared_ptr<RXObject>>& items);
QString print(const RXParagraph& paragraph);
// Every paragraph of a document, apart by " / "; without the empty runs that cutting leaves
// beside the others when asked (an empty paragraph keeps its one run).
QString print(const RXDocument& document, bool withoutEmptyRuns = false);
// The document's paragraph at `index` (the document grows to hold it), holding only the
// items of a notation, marked dirty and numbered from 1.
std::shared_ptr<RXParagraph> fill(RXDocument& document, IRichTextControl& control, qint64 index,
                                  const QString& notation);

} // namespace ParagraphNotation
