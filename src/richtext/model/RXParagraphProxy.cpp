#include "richtext/model/RXParagraphProxy.h"

#include "richtext/model/RXParagraph.h"

#include <QDebug>
#include <QStringList>

RXParagraphProxy::RXParagraphProxy(IRichTextControl* control, RXParagraph* paragraph, qint64 page,
                                   qint64 lineStart, qint64 lineEnd, double composePosition)
    : RXBase(control), parent(paragraph) {
    if (page >= 0)
        this->page = page;
    this->lineStart = lineStart;
    this->lineEnd = lineEnd;
    this->composePosition = composePosition;
    id = RXUtilities::getNewID();
}

RXParagraphProxy::~RXParagraphProxy() = default;

void RXParagraphProxy::audit() {
    QStringList broken;
    if (!parent)
        broken << QStringLiteral("no paragraph");
    if (lineStart > lineEnd)
        broken << QStringLiteral("lines %1 to %2").arg(lineStart).arg(lineEnd);
    if (page < 0)
        broken << QStringLiteral("page %1").arg(page);
    if (parent && lineEnd > parent->getLineCount() - 1)
        broken << QStringLiteral("last line %1 of %2").arg(lineEnd).arg(parent->getLineCount());
#ifndef QT_NO_DEBUG
    if (!broken.isEmpty())
        qWarning() << "Paragraph proxy" << id << "broken:" << broken.join(QStringLiteral(", "));
#endif
}

void RXParagraphProxy::clear() {
    if (parent)
        parent->removeProxy(id);
    // Pages are not modelled here: the page step of detaching comes with them.
    parent = nullptr;
}
