/*
 * Checks the control's undoable insertions: the text, caret and pictures they leave, how often
 * they raise TextChanged, and whether the wait cursor is up at that moment. Each test opens its
 * document through one helper that logs every such event with the cursor's state, then compares
 * the log. The override cursor belongs to the whole application, so several tests also check that
 * it is gone afterwards.
 */
#include "EditingFixture.h"

#include "richtext/model/RXCustom.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

// Logs, with every TextChanged, whether the wait cursor was showing then.
class RichTextUndo : public EditingFixture {
protected:
    void openLoggingCursor(const QStringList& paragraphs) {
        openWith(paragraphs);
        // Set after the opening, so this handler sees only the events of later steps. The override
        // cursor is null when none is set and has to be tested before its shape is read.
        control->events.TextChanged = [this] {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            log << (cursor && cursor->shape() == Qt::WaitCursor ? QStringLiteral("TextChanged/wait")
                                                                 : QStringLiteral("TextChanged"));
        };
    }
};

TEST_F(RichTextUndo, UndoableEditsTellTwiceUnderTheWaitCursor) {
    control->setAllowPictures(true);
    openLoggingCursor({QStringLiteral("ab")});
    const QStringList twice{QStringLiteral("TextChanged/wait"), QStringLiteral("TextChanged/wait")};
    control->setInsertionPoint(qint64(0), qint64(1), false);
    control->InsertTextWithUndo(QStringLiteral("X"));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("aXb")});
    EXPECT_EQ(log, twice);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    log.clear();
    // The caret stands after the X just inserted, so the Y lands between X and b.
    control->InsertRTFWithUndo("{\\rtf1 Y}");
    EXPECT_EQ(texts(), QStringList{QStringLiteral("aXYb")});
    EXPECT_EQ(log, twice);

    log.clear();
    control->insertPictureWithUndo(filledPicture(8, 8, qRgb(0, 255, 0)));
    EXPECT_EQ(picturesOf(0).size(), 1u);
    EXPECT_EQ(log, twice);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(RichTextUndo, UndoableEditReplacesTheSelection) {
    openLoggingCursor({QStringLiteral("hello"), QStringLiteral("world")});
    // Runs from after "hel" to after "wo", across the paragraph break. Replacing it therefore
    // joins the paragraphs into "hel-rld", with the caret at 4, just after the dash.
    control->selectSegment(0, 3, 1, 2);
    control->InsertTextWithUndo(QStringLiteral("-"));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("hel-rld")});
    EXPECT_EQ(caret(), QStringLiteral("(0, 4)"));
}

TEST_F(RichTextUndo, ReadOnlyControlTakesNoUndoableEdit) {
    openLoggingCursor({QStringLiteral("ab")});
    control->setReadOnly(true);
    // Drops anything the switch to read-only logged, so an empty log below speaks for the three
    // refused edits alone.
    log.clear();
    control->InsertTextWithUndo(QStringLiteral("X"));
    control->InsertRTFWithUndo("{\\rtf1 Y}");
    control->insertPictureWithUndo(filledPicture(8, 8, qRgb(0, 255, 0)));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("ab")});
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(RichTextUndo, NullPictureStillShowsTheWaitCursorAndTellsOnce) {
    openLoggingCursor({QStringLiteral("ab")});
    control->insertPictureWithUndo(QImage());
    EXPECT_EQ(texts(), QStringList{QStringLiteral("ab")});
    // A null picture inserts nothing and raises one event instead of the usual two, but the wait
    // cursor must still be put back.
    EXPECT_EQ(log, QStringList{QStringLiteral("TextChanged/wait")});
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(RichTextUndo, CustomObjectTellsOnceWithoutTheWaitCursor) {
    control->setAllowPictures(true);
    openLoggingCursor({QStringLiteral("ab")});
    control->setReadOnly(true);
    log.clear();
    // Read-only does not hold this call back, unlike the undoable insertions: the object goes in
    // and is counted among the paragraph's pictures.
    control->insertCustomObject(std::make_shared<RXCustom>(control, 12, 12, true), QStringLiteral("ignored"));
    EXPECT_EQ(log, QStringList{QStringLiteral("TextChanged")});
    EXPECT_EQ(picturesOf(0).size(), 1u);
}

TEST_F(RichTextUndo, SaveUndoDeleteChangesNothing) {
    openLoggingCursor({QStringLiteral("abc"), QStringLiteral("def")});
    control->saveUndoDelete(QStringLiteral("Delete"));
    control->selectSegment(0, 1, 1, 2);
    // Read after selecting, because only the next call must leave the caret where it is.
    const QString caretBefore = caret();
    control->saveUndoDelete(QStringLiteral("Clear"));
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("abc"), QStringLiteral("def")}));
    EXPECT_EQ(selection(), QStringLiteral("(0, 1)-(1, 2)"));
    EXPECT_EQ(caret(), caretBefore);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(RichTextUndo, UndoLimitChangesNoBehaviour) {
    openLoggingCursor({QStringLiteral("ab")});
    control->setUndoLimit(0);
    control->InsertTextWithUndo(QStringLiteral("c"));
    control->InsertTextWithUndo(QStringLiteral("d"));
    // A limit of 0 does not block edits. The caret starts at 0 and follows each insertion, so "c"
    // then "d" gives "cdab", and two events for each edit make four.
    EXPECT_EQ(texts(), QStringList{QStringLiteral("cdab")});
    EXPECT_EQ(log.size(), 4);
}

} // namespace
