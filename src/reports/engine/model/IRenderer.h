#pragma once

#include "reports/engine/model/Forward.h"

namespace PXR_Pagrin {

// What draws a document: the traversal calls one operation per document, page, group and
// item, in drawing order. The screen and printer renderer, the PDF renderer and the tests'
// recording renderer implement it.
class IRenderer {
public:
    virtual ~IRenderer() = default;
    virtual void BeginDocument(Document& document, const View& view) = 0;
    virtual void BeginGroup(GroupItem& group, const View& view) = 0;
    virtual void BeginPage(IPage& page, const View& view) = 0;
    virtual void EndDocument(Document& document, const View& view) = 0;
    virtual void EndGroup(GroupItem& group, const View& view) = 0;
    virtual void EndPage(IPage& page, const View& view) = 0;
    virtual void Image(ImageItem& item, const View& view) = 0;
    virtual void Line(LineItem& item, const View& view) = 0;
    virtual void Oval(OvalItem& item, const View& view) = 0;
    virtual void Rect(RectItem& item, const View& view) = 0;
    virtual void RoundRect(RoundRectItem& item, const View& view) = 0;
    virtual void RTFText(RTFTextItem& item, const View& view) = 0;
    virtual void Text(TextItem& item, const View& view) = 0;
};

} // namespace PXR_Pagrin
