#include "richtext/control/RichText.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraph.h"

#include <QGuiApplication>

#include <functional>

namespace {

// The wait cursor for the time of an undoable edit, taken down however the edit ends.
class UndoWaitCursor {
public:
    UndoWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~UndoWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    UndoWaitCursor(const UndoWaitCursor&) = delete;
    UndoWaitCursor& operator=(const UndoWaitCursor&) = delete;
};

// What an undo history would keep of an edit. The control keeps no history: a snapshot
// lives for the command that takes it.
struct UndoSnapshot {
    QString label;
    RXInsertionOffset start;
    RXInsertionOffset endBefore;
    RXInsertionOffset endAfter;
    QString xmlBefore;
    QString xmlAfter;
    RXUtilities::ParagraphAttributes attributes;

    explicit UndoSnapshot(RXDocument* document) : start(document), endBefore(document), endAfter(document) {}
};

// The undoable edits' common order: the range and XML before, the starting paragraph's
// attributes, the edit, the range after (held inside its paragraph) and its XML, then the
// second TextChanged.
void runUndoableEdit(RXDocument& document, const std::function<void()>& edit,
                     const std::function<void()>& textChanged) {
    UndoWaitCursor waiting;
    UndoSnapshot snapshot(&document);
    snapshot.xmlBefore = document.getSelectedXML(snapshot.start, snapshot.endBefore);
    snapshot.attributes =
        checked(document.getParagraph(snapshot.start.paragraph).get(), "paragraph")->getParagraphAttributes();
    edit();
    snapshot.endAfter = document.getInsertionOffset();
    const qint64 excess =
        snapshot.endAfter.offset - checked(snapshot.endAfter.getParagraph().get(), "paragraph")->getLength();
    if (excess > 0) {
        snapshot.endAfter.offset -= excess;
        snapshot.start.offset -= excess;
    }
    snapshot.xmlAfter = document.getXML(&snapshot.start, &snapshot.endAfter);
    textChanged();
}

} // namespace

void RichText::InsertTextWithUndo(const QString& text) {
    if (mReadOnly)
        return;
    runUndoableEdit(*checked(doc.get(), "document"), [&] { insertText(text); }, [this] { raiseTextChanged(); });
}

void RichText::InsertRTFWithUndo(const QByteArray& rtf) {
    if (mReadOnly)
        return;
    runUndoableEdit(*checked(doc.get(), "document"), [&] { insertRTF(rtf); }, [this] { raiseTextChanged(); });
}

void RichText::insertPictureWithUndo(const QImage& picture) {
    if (mReadOnly)
        return;
    runUndoableEdit(*checked(doc.get(), "document"), [&] { insertPicture(picture, QString()); },
                    [this] { raiseTextChanged(); });
}

void RichText::saveUndoDelete(const QString& label) {
    RXDocument* document = checked(doc.get(), "document");
    if (!document->isSelected())
        return;
    UndoSnapshot record(document);
    record.label = label;
    document->getSelectionRange(record.start, record.endBefore);
    // Where deleteSelected will leave the caret.
    const qint64 length = checked(record.start.getParagraph().get(), "paragraph")->getLength();
    if (record.start.offset > length)
        record.start.offset = std::max<qint64>(record.start.offset - 1, 0);
}
