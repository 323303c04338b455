#include "richtext/control/RichText.h"

#include "core/EventGuard.h"
#include "core/RuntimeException.h"
#include "platform/PictureReader.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXMarker.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXSegment.h"
#include "richtext/model/XmlElementTree.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <optional>
#include <utility>
#include <vector>

namespace {

std::shared_ptr<RichText::FileType>& sharedDropFileType() {
    static std::shared_ptr<RichText::FileType> type;
    return type;
}

// Qt's names for the drop kinds the control registers.
const QString kDropTextType = QStringLiteral("text/plain");
const QString kDropFileListType = QStringLiteral("text/uri-list");
constexpr qint64 kDropReadPiece = 1024 * 1024;

// The caret, the selection and the picture in resize mode, as a refused move gives them
// back once the paragraphs are as they were.
class SelectionKept {
public:
    explicit SelectionKept(RXDocument& document)
        : caret(document.getInsertionOffset()), start(&document), end(&document),
          selected(document.isSelected()), resizing(document.getResizePicture()) {
        if (selected)
            document.getSelectionRange(start, end);
        if (const std::shared_ptr<RXParagraph> holder = document.getResizeParagraph())
            resizingParagraph = holder->getAbsoluteIndex();
    }

    void putBack(RXDocument& document) const {
        document.setResizePicture();
        const std::shared_ptr<RXParagraph> holder =
            resizing ? document.getParagraph(resizingParagraph) : nullptr;
        if (holder) {
            holder->updatePositions(false);
            if (holder->findOffsetOfPicture(resizing.get()) >= 0)
                document.setResizePicture(resizing, holder);
        }
        document.deselectAll();
        if (selected) {
            RXInsertionOffset first = start;
            RXInsertionOffset last = end;
            document.selectSegment(&first, &last);
        }
        document.setInsertionPoint(&caret, false);
    }

private:
    RXInsertionOffset caret;
    RXInsertionOffset start;
    RXInsertionOffset end;
    bool selected;
    std::shared_ptr<RXPicture> resizing;
    qint64 resizingParagraph = -1;
};

// A content drag names its source alone; a picture drag adds "/paragraph/offset".
struct DragSource {
    qint64 number = -1;
    bool isPicture = false;
    qint64 paragraph = 0;
    qint64 offset = 0;
};

std::optional<DragSource> parseDragSource(const QByteArray& text) {
    const QList<QByteArray> parts = text.split('/');
    if (parts.size() != 1 && parts.size() != 3)
        return std::nullopt;
    DragSource source;
    bool ok = false;
    source.number = parts[0].toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    if (parts.size() == 3) {
        bool paragraphOk = false;
        bool offsetOk = false;
        source.isPicture = true;
        source.paragraph = parts[1].toLongLong(&paragraphOk);
        source.offset = parts[2].toLongLong(&offsetOk);
        if (!paragraphOk || !offsetOk || source.paragraph < 0 || source.offset < 1)
            return std::nullopt;
    }
    return source;
}

} // namespace

qint64 RichText::nextDragSourceNumber() {
    static std::atomic<qint64> serial{0};
    return ++serial;
}

std::shared_ptr<RichText::FileType> RichText::dropFileTypes() {
    return sharedDropFileType();
}

void RichText::setDropFileTypes(const std::shared_ptr<FileType>& type) {
    sharedDropFileType() = type;
}

QRect RichText::dragRectangle(int x, int y) {
    qint64 left = 0;
    qint64 top = 0;
    qint64 width = 0;
    qint64 height = 0;
    findSelectionRectangle(left, top, width, height);
    return QRect(int(x + left - mouseDownX), int(y + top - mouseDownY), int(width), int(height));
}

std::unique_ptr<DragItem> RichText::handleContentDrag(int x, int y, bool test) {
    if (!mDragAndDrop)
        return nullptr;
    RXDocument* document = checked(doc.get(), "document");
    const QRect rectangle = dragRectangle(x, y);
    std::unique_ptr<DragItem> item;
    if (test)
        item = std::make_unique<RXTestDragItem>();
    else
        item = std::make_unique<QDragItem>(this);
    item->setRectangle(rectangle);
    RXInsertionOffset start(document);
    RXInsertionOffset end(document);
    document->getSelectionRange(start, end);
    item->setText(document->getText(start, end));
    item->setRawData(DragItem::kXmlType, document->getXML(&start, &end).toUtf8());
    item->setRawData(DragItem::kRtfType, document->getRTF(&start, &end));
    item->setPrivateRawData(DragItem::kSourceType, QByteArray::number(dragSourceNumber));
    item->setMouseCursor(Qt::ArrowCursor);
    item->Drag();
    return item;
}

std::unique_ptr<DragItem> RichText::handlePictureDrag(int x, int y, bool test) {
    if (!mDragAndDrop)
        return nullptr;
    RXDocument* document = checked(doc.get(), "document");
    const std::shared_ptr<RXPicture> picture = document->getResizePicture();
    if (!picture)
        return nullptr;
    // The picture's own paragraph, not the caret's, which need not hold it.
    const std::shared_ptr<RXParagraph> paragraph = document->findParagraphContainingPicture(picture.get());
    if (!paragraph)
        return nullptr;
    const qint64 pictureStart = paragraph->findOffsetOfPicture(picture.get());
    if (pictureStart < 1)
        return nullptr;
    std::unique_ptr<DragItem> item;
    if (test)
        item = std::make_unique<RXTestDragItem>();
    else
        item = std::make_unique<QDragItem>(this);
    item->setRectangle(dragRectangle(x, y));
    const qint64 paragraphIndex = paragraph->getAbsoluteIndex();
    const RXInsertionOffset before(document, paragraphIndex, pictureStart - 1, pictureStart - 1 == 0);
    const RXInsertionOffset after(document, paragraphIndex, pictureStart, false);
    item->setPicture(picture->getOriginalPicture());
    item->setRawData(DragItem::kXmlType, document->getXML(&before, &after).toUtf8());
    item->setRawData(DragItem::kRtfType, document->getRTF(&before, &after));
    item->setPrivateRawData(
        DragItem::kSourceType,
        QStringLiteral("%1/%2/%3").arg(dragSourceNumber).arg(paragraphIndex).arg(pictureStart).toLatin1());
    item->setMouseCursor(Qt::ArrowCursor);
    item->Drag();
    return item;
}

bool RichText::handleMoveContent(const RXInsertionOffset& sourceStart, const RXInsertionOffset& sourceEnd,
                                 RXInsertionOffset target) {
    RXDocument* document = checked(doc.get(), "document");
    // A point right of a paragraph's last line hits the place just after its end; the
    // content goes to the end itself, which may be the range's own end.
    if (const std::shared_ptr<RXParagraph> paragraph = target.getParagraph())
        target.offset = std::min(target.offset, paragraph->getLength());
    // Deleting the range first would leave such a target pointing past what is left.
    if (target.operator_compare(&sourceStart) > 0 && target.operator_compare(&sourceEnd) <= 0)
        return true;
    document->markDirtySelectedParagraphs();
    document->setPictureRefusal(QString());
    // A move that is refused leaves the document as it was: the paragraphs it changes (the
    // range's and those at the target, where a copy's first paragraph may also take the
    // target's look) are kept before it starts and put back, with the caret and selection.
    const SelectionKept selection(*document);
    std::optional<RXDocument::ParagraphsKept> kept;
    const auto takeBack = [&] {
        if (kept)
            kept->putBack();
        document->compose();
        selection.putBack(*document);
    };
    bool moved = false;
    try {
        kept.emplace(*document,
                     std::vector<std::pair<qint64, qint64>>{{sourceStart.paragraph, sourceEnd.paragraph},
                                                            {target.paragraph - 1, target.paragraph}});
        const QString xml = document->getXML(&sourceStart, &sourceEnd);
        // The content goes in before its source goes, its pictures counted once.
        qint64 movedPixels = 0;
        const RXSegment content = document->getSegment(&sourceStart, &sourceEnd);
        for (qint64 i = 0; i < content.getNumberOfParagraphs(); ++i)
            movedPixels += checked(content.getParagraph(i).get(), "paragraph")->getPicturePixels();
        const RXPictureBudget::Leaving leaving(movedPixels);
        document->deselectAll();
        document->setResizePicture();
        moved = target.operator_compare(&sourceEnd) > 0 ? handleMoveContentDown(xml, sourceStart, sourceEnd, target)
                                                        : handleMoveContentUp(xml, sourceStart, sourceEnd, target);
    } catch (const std::bad_alloc& error) {
        // Refused as a paste short of memory is: the drop says why and nothing escapes.
        const auto* notMade = dynamic_cast<const PictureMemoryError*>(&error);
        document->setPictureRefusal(notMade ? notMade->message() : PictureMemoryError::describe(QSize()));
    } catch (...) {
        takeBack();
        update(true, true);
        throw;
    }
    if (!moved)
        takeBack();
    update(true, true);
    return moved;
}

bool RichText::handleMoveContentUp(const QString& xml, const RXInsertionOffset& sourceStart,
                                   const RXInsertionOffset& sourceEnd, const RXInsertionOffset& target) {
    RXDocument* document = checked(doc.get(), "document");
    setInsertionPoint(&target, false);
    document->insertXml(xml, false, false);
    // A copy not made whole goes with the rest of the move, taken back by the caller.
    if (!document->getPictureRefusal().isEmpty())
        return false;
    document->compose();
    RXInsertionOffset start = target.clone();
    RXInsertionOffset end = document->getInsertionOffset();
    // The source lies after the target: the copy moved it by the paragraphs it added, and
    // within the target's paragraph by what the copy's last paragraph holds.
    const auto shifted = [&](const RXInsertionOffset& place) {
        if (place.paragraph == target.paragraph)
            return RXInsertionOffset(document, end.paragraph, end.offset + place.offset - target.offset, place.bias);
        return RXInsertionOffset(document, place.paragraph + end.paragraph - target.paragraph, place.offset, place.bias);
    };
    const RXInsertionOffset movedStart = shifted(sourceStart);
    const RXInsertionOffset movedEnd = shifted(sourceEnd);
    document->deleteSegment(&movedStart, &movedEnd);
    document->compose();
    document->selectSegment(&start, &end);
    return true;
}

bool RichText::handleMoveContentDown(const QString& xml, const RXInsertionOffset& sourceStart,
                                     const RXInsertionOffset& sourceEnd, RXInsertionOffset target) {
    RXDocument* document = checked(doc.get(), "document");
    const std::shared_ptr<RXParagraph> targetParagraph = target.getParagraph();
    checked(targetParagraph.get(), "paragraph");
    if (target.offset > targetParagraph->getLength())
        target.offset = targetParagraph->getLength();
    // Markers of length 0 follow the edges of the inserted content while the deletion
    // shifts paragraphs and offsets. The first sits one place before the target: at a
    // paragraph's start that is the end of the previous paragraph, and the content then
    // starts the paragraph after the marker's.
    const bool atParagraphStart = target.offset == 0;
    const std::optional<RXInsertionOffset> markerPlace = target.operator_subtract(1);
    if (!markerPlace)
        return false;
    setInsertionPoint(&*markerPlace, false);
    const std::shared_ptr<RXParagraph> markerParagraph = markerPlace->getParagraph();
    auto startMarker = std::make_shared<RXMarker>(this, 1);
    startMarker->setParagraph(checked(markerParagraph.get(), "paragraph"));
    document->insertObject(startMarker);
    setInsertionPoint(&target, false);
    document->insertXml(xml, false, false);
    // A copy not made whole goes with the markers and the rest of the move, taken back by
    // the caller; the source is never deleted.
    if (!document->getPictureRefusal().isEmpty())
        return false;
    document->compose();
    const RXInsertionOffset endPlace = document->getInsertionOffset();
    auto endMarker = std::make_shared<RXMarker>(this, 2);
    endMarker->setParagraph(checked(endPlace.getParagraph().get(), "paragraph"));
    document->insertObject(endMarker);
    document->compose();
    document->deleteSegment(&sourceStart, &sourceEnd);
    document->compose();

    RXParagraph* startParagraph = checked(startMarker->getParagraph(), "paragraph");
    RXParagraph* endParagraph = checked(endMarker->getParagraph(), "paragraph");
    RXInsertionOffset start =
        atParagraphStart ? RXInsertionOffset(document, startParagraph->getAbsoluteIndex() + 1, 0, true)
                         : RXInsertionOffset(document, startParagraph->getAbsoluteIndex(),
                                             startMarker->getEndPosition() + 1, false);
    RXInsertionOffset end(document, endParagraph->getAbsoluteIndex(), endMarker->getEndPosition(), false);
    startParagraph->removeMarkers();
    endParagraph->removeMarkers();
    document->compose();
    document->selectSegment(&start, &end);
    return true;
}

bool RichText::handleMovePicture(const RXInsertionOffset& pictureEnd, const RXInsertionOffset& target) {
    RXDocument* document = checked(doc.get(), "document");
    const std::optional<RXInsertionOffset> afterTarget = target.operator_add(1);
    if (afterTarget && pictureEnd.operator_compare(&*afterTarget) == 0)
        return true;
    bool moved = true;
    const bool previous = setInhibitUpdates(true);
    if (document->getPictureAtOffset(&pictureEnd)) {
        if (const std::optional<RXInsertionOffset> pictureStart = pictureEnd.operator_subtract(1)) {
            // A refused move gives the picture back in resize mode, as it was dragged.
            const SelectionKept selection(*document);
            document->setResizePicture();
            RXInsertionOffset start = *pictureStart;
            RXInsertionOffset end = pictureEnd.clone();
            document->selectSegment(&start, &end);
            moved = handleMoveContent(start, end, target);
            if (moved) {
                document->deselectResizePictures();
                document->deselectAll();
            } else {
                selection.putBack(*document);
            }
        }
    }
    setInhibitUpdates(previous);
    update(true, true);
    return moved;
}

bool RichText::handleFolderDrop(const QString& path, const RXInsertionOffset& target) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxDroppedFileBytes)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Read as far as the file goes, in pieces: one read of the most a drop takes would first
    // allocate all of that, whatever the file holds.
    QByteArray bytes;
    bytes.reserve(qsizetype(std::min<qint64>(info.size(), kMaxDroppedFileBytes) + 1));
    while (bytes.size() <= kMaxDroppedFileBytes) {
        const QByteArray piece = file.read(std::min<qint64>(kMaxDroppedFileBytes + 1 - bytes.size(), kDropReadPiece));
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    file.close();
    if (bytes.size() > kMaxDroppedFileBytes)
        return false;
    RXDocument* document = checked(doc.get(), "document");
    // A picture is judged by the size its data declares before it is decoded.
    const QSize size = PictureReader::standard().measure(bytes);
    if (size.isValid()) {
        const std::optional<QImage> picture =
            admittedPicture(size, [&] { return PictureReader::standard().read(bytes); });
        if (!picture)
            return false;
        if (!picture->isNull()) {
            document->deselectAll();
            setInsertionPoint(&target, true);
            return insertPicture(*picture, path);
        }
    }
    const QString suffix = RXUtilities::getSuffix(info.fileName()).toLower();
    if (suffix == QLatin1String("txt")) {
        QString text;
        try {
            if (!RXUtilities::readTextFile(path, text))
                return false;
        } catch (const RuntimeException&) {
            return false;
        }
        document->deselectAll();
        setInsertionPoint(&target, true);
        insertText(text);
        return true;
    }
    if (suffix == QLatin1String("rtf")) {
        document->deselectAll();
        setInsertionPoint(&target, true);
        return insertRTF(bytes);
    }
    return false;
}

bool RichText::admitsPicture(const QSize& size) {
    if (!AllowPictures())
        return false;
    const RXPictureBudget pictures(*checked(doc.get(), "document"));
    return RXPictureBudget::take(size.width(), size.height());
}

bool RichText::refusePicture(const QString& reason) {
    const RXPictureBudget pictures(*checked(doc.get(), "document"));
    RXPictureBudget::refuse(reason);
    return false;
}

std::optional<QImage> RichText::admittedPicture(const QSize& size, const std::function<QImage()>& make) {
    if (!admitsPicture(size))
        return std::nullopt;
    try {
        return make();
    } catch (const PictureMemoryError& error) {
        refusePicture(error.message());
        return std::nullopt;
    }
}

bool RichText::handleDrop(const QMimeData& data, const QObject* source, const RXInsertionOffset& target) {
    RXDocument* document = checked(doc.get(), "document");
    if (mReadOnly)
        return false;
    // Only Qt can tell that the drag started here; the data alone can be forged by anyone.
    if (source == this && data.hasFormat(DragItem::kSourceMime)) {
        const std::optional<DragSource> origin = parseDragSource(data.data(DragItem::kSourceMime));
        if (origin && origin->number == dragSourceNumber) {
            if (origin->isPicture) {
                const RXInsertionOffset pictureEnd(document, origin->paragraph, origin->offset, false);
                if (!pictureEnd.getParagraph())
                    return false;
                return handleMovePicture(pictureEnd, target);
            }
            if (!document->isSelected())
                return false;
            RXInsertionOffset start(document);
            RXInsertionOffset end(document);
            document->getSelectionRange(start, end);
            return handleMoveContent(start, end, target);
        }
    }
    if (data.hasUrls()) {
        bool inserted = false;
        for (const QUrl& url : data.urls())
            if (url.isLocalFile() && handleFolderDrop(url.toLocalFile(), target))
                inserted = true;
        return inserted;
    }
    // False when the insertion left something out: a picture refused for the budget.
    const auto insertAtTarget = [&](const std::function<bool()>& insert) {
        document->deselectAll();
        setInsertionPoint(&target, true);
        try {
            return insert();
        } catch (const XmlException&) {
            // XML that the reader refuses (malformed, too deep) inserts nothing.
            update(true, true);
            return false;
        }
    };
    // Dropped data is held to the size of the largest file a drop takes: the readers build
    // several times its size from it.
    if (data.hasFormat(DragItem::kXmlMime)) {
        const QByteArray xml = data.data(DragItem::kXmlMime);
        if (xml.size() > kMaxDroppedFileBytes)
            return false;
        return insertAtTarget([&] { return insertXML(QString::fromUtf8(xml)); });
    }
    for (const QString& type : {DragItem::kRtfMime, DragItem::kRtfMimeAlias})
        if (data.hasFormat(type)) {
            const QByteArray rtf = data.data(type);
            if (rtf.size() > kMaxDroppedFileBytes)
                return false;
            return insertAtTarget([&] { return insertRTF(rtf); });
        }
    if (data.hasImage()) {
        // The bytes of a picture from elsewhere are measured before they are decoded; a
        // picture of this program is decoded already, and insertPicture judges its size.
        bool fromElsewhere = false;
        for (const QString& format : data.formats()) {
            if (!format.startsWith(QLatin1String("image/")))
                continue;
            const QByteArray bytes = data.data(format);
            fromElsewhere = fromElsewhere || !bytes.isEmpty();
            const QSize size = PictureReader::imageFileSize(bytes);
            if (!size.isValid())
                continue;
            const std::optional<QImage> picture =
                admittedPicture(size, [&] { return PictureReader::decodeImageFile(bytes); });
            if (!picture)
                return false;
            if (!picture->isNull())
                return insertAtTarget([&] { return insertPicture(*picture); });
        }
        // Bytes of no size that can be read before decoding are not decoded.
        if (fromElsewhere || !AllowPictures())
            return false;
        const QImage picture = qvariant_cast<QImage>(data.imageData());
        if (!picture.isNull()) {
            if (!admitsPicture(picture.size()))
                return false;
            return insertAtTarget([&] { return insertPicture(picture); });
        }
    }
    if (data.hasText()) {
        const QString text = data.text();
        // A character for each byte of a text file.
        if (text.size() > kMaxDroppedFileBytes)
            return false;
        return insertAtTarget([&] {
            insertText(text);
            return true;
        });
    }
    return false;
}

void RichText::setUpAcceptDrops() {
    if (mReadOnly || !mDragAndDrop)
        return;
    dropTypes = {kDropTextType,      QStringLiteral("image/*"), DragItem::kRtfMime, DragItem::kRtfMimeAlias,
                 DragItem::kXmlMime, DragItem::kSourceMime,     kDropFileListType};
    if (!sharedDropFileType())
        sharedDropFileType() = std::make_shared<FileType>(FileType{QStringLiteral("RXCDropType")});
    setAcceptDrops(true);
}

bool RichText::acceptsDrop(const QMimeData& data) const {
    if (dropTypes.isEmpty())
        return false;
    if (data.hasImage())
        return true;
    for (const QString& type : dropTypes)
        if (data.hasFormat(type))
            return true;
    return false;
}

bool RichText::Event_DragEnter(DragItem& item, int action) {
    return events.DragEnter ? events.DragEnter(item, action) : false;
}

void RichText::Event_DragExit(DragItem& item, int action) {
    if (events.DragExit)
        events.DragExit(item, action);
}

void RichText::dragEnterEvent(QDragEnterEvent* e) {
    EventGuard::run([this, e] {
        if (!acceptsDrop(*e->mimeData()))
            return;
        enteredDrag = std::make_unique<ReceivedDragItem>();
        enteredDrag->takeMimeData(*e->mimeData());
        // As with the framework's notice, a host that answers true refuses the drag.
        if (Event_DragEnter(*enteredDrag, int(e->proposedAction())))
            enteredDrag.reset();
        else
            e->acceptProposedAction();
    });
}

void RichText::dragMoveEvent(QDragMoveEvent* e) {
    EventGuard::run([this, e] {
        if (enteredDrag && acceptsDrop(*e->mimeData()))
            e->acceptProposedAction();
        else
            e->ignore();
    });
}

void RichText::dragLeaveEvent(QDragLeaveEvent* e) {
    EventGuard::run([this] {
        if (!enteredDrag)
            return;
        const std::unique_ptr<DragItem> item = std::move(enteredDrag);
        Event_DragExit(*item, int(Qt::IgnoreAction));
    });
    e->accept();
}

void RichText::dropEvent(QDropEvent* e) {
    EventGuard::run([this, e] {
        enteredDrag.reset();
        RXDocument* document = doc.get();
        if (!document || !initialized || !acceptsDrop(*e->mimeData()))
            return;
        const QPoint point = e->position().toPoint();
        const std::optional<RXInsertionOffset> hit = document->findXYOffset(point.x(), point.y());
        const RXInsertionOffset target = hit ? *hit : document->getInsertionOffset();
        // A move is done here; the source must not delete anything afterwards.
        const bool moved = e->source() == this;
        if (handleDrop(*e->mimeData(), e->source(), target)) {
            e->setDropAction(moved ? Qt::MoveAction : Qt::CopyAction);
            e->accept();
        } else {
            // A refused drop says so: its source keeps what it dragged.
            e->setDropAction(Qt::IgnoreAction);
            e->ignore();
        }
    });
}
