#pragma once

#include "richtext/model/RXDocument.h"
#include "richtext/model/RXPointerList.h"
#include "richtext/rtf/RTFReader.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class RXObject;
class RXParagraph;

// Builds the content of a document from an RTF text: the reader's text, tabs and pictures
// become the items of paragraphs, its paragraph marks split the paragraph at the caret, and
// at the end the page set-up and the style sheet go to the document. Everything goes in at
// the caret, which moves behind what went in. One reader serves one parse.
class RxcRtfReader : public RTFReader {
public:
    // Starts in the paragraph that holds the document's caret. With useDocumentAttributes
    // the RTF's page size and margins replace the document's at the end; with applyStyles a
    // "\s" word in the body applies its style of the sheet.
    RxcRtfReader(RXDocument* document, bool useDocumentAttributes, bool applyStyles);
    ~RxcRtfReader() override;

private:
    void addString(const QByteArray& utf8);
    // addString, with a paragraph end for each line separator.
    void addLines(const QByteArray& utf8);
    void addPicture(const QImage& picture);
    // Puts the collected items in at the caret and, unless this is the last flush, splits
    // the paragraph behind them.
    void createNewParagraph(bool last);
    qint64 getInsertionLength() const;
    void updateParagraphAttributes();
    void updateStyleAttributes();
    void finish(const RTFDocumentAttributes& attributes);
    // The page set-up of the RTF, taken only as a set that leaves room for text.
    void applyPageSetup(const RTFDocumentAttributes& attributes);
    void addStyleSheet();

    RXDocument* doc = nullptr;
    std::shared_ptr<RXParagraph> currentParagraph;
    RXPointerList<RXObject> items;
    std::optional<RXDocument::ParagraphsAside> following;
    bool firstParagraph = true;
    bool useDocumentAttributes = false;
};
