#pragma once

#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXPicture.h"

#include <memory>

// A document that can be put into resize mode the way the control's mouse handling does
// it: the picture, its paragraph and the handle under the pointer, with the picture's
// handles on.
class ResizableDocument : public RXDocument {
public:
    using RXDocument::RXDocument;

    void enterResizeMode(const std::shared_ptr<RXPicture>& picture, const std::shared_ptr<RXParagraph>& paragraph,
                         qint64 handle) {
        resizePicture = picture;
        resizeParagraph = paragraph;
        resizeHandle = handle;
        picture->setResizeMode(true);
    }
};
