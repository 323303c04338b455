#include "richtext/control/DragItem.h"

#include <QDrag>
#include <QMimeData>
#include <QWidget>

#include <algorithm>

const QString DragItem::kXmlType = QStringLiteral("RXCx");
const QString DragItem::kRtfType = QStringLiteral("Rich Text Format");
const QString DragItem::kSourceType = QStringLiteral("RXCp");
const QString DragItem::kXmlMime = QStringLiteral("application/x-rxcx");
const QString DragItem::kRtfMime = QStringLiteral("text/rtf");
const QString DragItem::kRtfMimeAlias = QStringLiteral("application/rtf");
const QString DragItem::kSourceMime = QStringLiteral("application/x-rxcp");

std::unique_ptr<QMimeData> DragItem::toMimeData() const {
    auto data = std::make_unique<QMimeData>();
    if (!mText.isEmpty())
        data->setText(mText);
    if (!mPicture.isNull())
        data->setImageData(mPicture);
    if (raw.contains(kXmlType))
        data->setData(kXmlMime, raw.value(kXmlType));
    if (raw.contains(kRtfType)) {
        data->setData(kRtfMime, raw.value(kRtfType));
        data->setData(kRtfMimeAlias, raw.value(kRtfType));
    }
    if (privateRaw.contains(kSourceType))
        data->setData(kSourceMime, privateRaw.value(kSourceType));
    return data;
}

void DragItem::takeMimeData(const QMimeData& data) {
    if (data.hasText())
        mText = data.text();
    // A picture of another program comes as image bytes, decoded only by the drop once it has
    // measured them: a drag passing over the control decodes nothing.
    const QStringList formats = data.formats();
    const bool pictureBytes = std::any_of(formats.cbegin(), formats.cend(), [](const QString& format) {
        return format.startsWith(QLatin1String("image/"));
    });
    if (data.hasImage() && !pictureBytes)
        mPicture = qvariant_cast<QImage>(data.imageData());
    if (data.hasFormat(kXmlMime))
        raw.insert(kXmlType, data.data(kXmlMime));
    if (data.hasFormat(kRtfMime))
        raw.insert(kRtfType, data.data(kRtfMime));
    else if (data.hasFormat(kRtfMimeAlias))
        raw.insert(kRtfType, data.data(kRtfMimeAlias));
    if (data.hasFormat(kSourceMime))
        privateRaw.insert(kSourceType, data.data(kSourceMime));
}

void QDragItem::Drag() {
    if (!source)
        return;
    // Qt deletes the drag once it ends; the drop handler of the target does the move, so
    // the action exec answers leaves nothing to do here.
    auto* drag = new QDrag(source);
    drag->setMimeData(toMimeData().release());
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}
