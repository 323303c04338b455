// Questions about points and offsets inside a page part.
#include "richtext/model/RXParagraphProxy.h"

#include "app/core/RuntimeException.h"
#include "richtext/model/RXLine.h"
#include "richtext/model/RXParagraph.h"

double RXParagraphProxy::findLineHeightToOffset(qint64 offset, bool top, double scale) const {
    const RXParagraph& paragraph = *checked(parent, "paragraph");
    double above = 0.0;
    double through = 0.0;
    const auto first = paragraph.getLine(lineStart);
    qint64 start = first ? first->getParagraphOffset() - 1 : 0;
    for (qint64 i = lineStart; i <= lineEnd; ++i) {
        const auto line = paragraph.getLine(i);
        if (!line)
            break;
        above = through;
        const qint64 end = start + line->getLength();
        through += line->getHeight(1.0) * scale;
        if (start <= offset && offset < end)
            break;
        start = end;
    }
    return top ? above : through;
}
