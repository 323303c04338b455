#pragma once

#include <QByteArray>
#include <QImage>
#include <QMap>
#include <QPointer>
#include <QRect>
#include <QString>

#include <memory>

class QMimeData;
class QWidget;

// What a drag of the rich-text control carries, by the control's own type names ("RXCx",
// "Rich Text Format", "RXCp"), with the platform's MIME names only where the data meets
// Qt. Type names match exactly.
class DragItem {
public:
    virtual ~DragItem() = default;

    // The control's type names and the MIME types they travel as.
    static const QString kXmlType;
    static const QString kRtfType;
    static const QString kSourceType;
    static const QString kXmlMime;
    static const QString kRtfMime;
    static const QString kRtfMimeAlias;
    static const QString kSourceMime;

    QString text() const { return mText; }
    void setText(const QString& text) { mText = text; }
    bool textAvailable() const { return !mText.isEmpty(); }
    QImage picture() const { return mPicture; }
    void setPicture(const QImage& picture) { mPicture = picture; }
    bool pictureAvailable() const { return !mPicture.isNull(); }

    // Empty for a type never set.
    QByteArray rawData(const QString& type) const { return raw.value(type); }
    void setRawData(const QString& type, const QByteArray& data) { raw.insert(type, data); }
    // Private data does not count here.
    bool rawDataAvailable(const QString& type) const { return raw.contains(type); }
    QByteArray privateRawData(const QString& type) const { return privateRaw.value(type); }
    void setPrivateRawData(const QString& type, const QByteArray& data) { privateRaw.insert(type, data); }

    Qt::CursorShape mouseCursor() const { return cursor; }
    void setMouseCursor(Qt::CursorShape shape) { cursor = shape; }
    // Where the dragged content shows, in the coordinates of the control's window.
    QRect rectangle() const { return rect; }
    void setRectangle(const QRect& r) { rect = r; }

    // The data as Qt carries it.
    std::unique_ptr<QMimeData> toMimeData() const;
    // The item of data that arrived from Qt (a drag entering the control).
    void takeMimeData(const QMimeData& data);

    // Runs the drag; it returns when the drag ends.
    virtual void Drag() = 0;

private:
    QString mText;
    QImage mPicture;
    QMap<QString, QByteArray> raw;
    QMap<QString, QByteArray> privateRaw;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    QRect rect;
};

// A drag that Qt runs from the widget.
class QDragItem : public DragItem {
public:
    explicit QDragItem(QWidget* source) : source(source) {}
    void Drag() override;

private:
    QPointer<QWidget> source;
};

// Keeps the data in the program: its drag never starts.
class RXTestDragItem : public DragItem {
public:
    void Drag() override {}
};

// Data that Qt brought in: nothing to start.
class ReceivedDragItem : public DragItem {
public:
    void Drag() override {}
};
