/*
 * Checks what is left after Backspace, Delete, a range deletion, deletion of the selection and
 * deletion of everything: the texts, the paragraph numbering, the caret, the dirty marks and the
 * selection. Deleting across a paragraph end joins the two paragraphs into the earlier one, which
 * keeps its own formatting. The last fixture swaps in a document that can be put into resize mode,
 * where a key acts on the picture and not at the caret.
 */
#include "ModelFixture.h"
#include "ResizableDocument.h"

#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXPage.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"

// Deleting from a document of text paragraphs, each one plain run.
class RXDocumentDeletionTest : public ModelFixture {
protected:
    struct Place {
        qint64 paragraph, offset;
        bool bias;
        bool operator==(const Place&) const = default;
    };

    // Builds new paragraphs each time, so that no case sees the edits of the one before.
    void setTexts(const QStringList& texts) {
        document->clearParagraphs();
        for (qint64 i = 0; i < texts.size(); ++i)
            paragraphWith(i, {std::make_shared<RXStyleRun>(&control, texts[i], true, -1)});
    }
    QStringList texts() const {
        QStringList out;
        for (qint64 i = 0; i < document->getParagraphCount(); ++i)
            out << document->getParagraph(i)->getText(false);
        return out;
    }
    RXInsertionPoint& caret() { return document->getInsertionPoint(); }
    Place place() { return {caret().io.paragraph, caret().io.offset, caret().io.bias}; }
    // The paragraph handed in is not null, so a null afterwards shows that deleteCharacter reset
    // it because nothing was joined. After a join it is the paragraph that vanished. The caret has
    // to be placed first, since deleteCharacter takes its position from there.
    bool key(bool forward, Place at) {
        caret().setInsertionPoint(at.paragraph, at.offset, true, at.bias);
        std::shared_ptr<RXParagraph> detached = std::make_shared<RXParagraph>(&control, -1);
        const bool joined = document->deleteCharacter(forward, detached);
        lastDetached = detached;
        return joined;
    }
    std::shared_ptr<RXParagraph> lastDetached;
};

TEST_F(RXDocumentDeletionTest, KeysDeleteOneCharacterOrJoinParagraphs) {
    const QStringList start{QStringLiteral("abcd"), QStringLiteral("ef"), QStringLiteral("ghijk")};
    struct Case {
        const char* name;
        bool forward;
        Place at;
        bool joined;
        QStringList expected;
        Place after;
    };
    // Backspace at (1, 0) joins at the old end of paragraph 0, so the caret goes to (0, 4). Delete
    // leaves the caret where it stood, even at offset 5, one past the end of "abcd". Backspace
    // from offset 1 reaches the paragraph start, and there the bias turns true.
    const Case cases[] = {
        {"Backspace at the start", false, {0, 0, true}, false, start, {0, 0, true}},
        {"Delete at the end", true, {2, 5, false}, false, start, {2, 5, false}},
        {"Delete past the end", true, {2, 6, false}, false, start, {2, 6, false}},
        {"Backspace joins", false, {1, 0, true}, true, {QStringLiteral("abcdef"), QStringLiteral("ghijk")}, {0, 4, false}},
        {"Delete joins", true, {0, 4, false}, true, {QStringLiteral("abcdef"), QStringLiteral("ghijk")}, {0, 4, false}},
        {"Delete after the end joins", true, {0, 5, false}, true, {QStringLiteral("abcdef"), QStringLiteral("ghijk")}, {0, 5, false}},
        {"Backspace inside", false, {0, 2, false}, false, {QStringLiteral("acd"), QStringLiteral("ef"), QStringLiteral("ghijk")}, {0, 1, false}},
        {"Delete inside", true, {0, 2, false}, false, {QStringLiteral("abd"), QStringLiteral("ef"), QStringLiteral("ghijk")}, {0, 2, false}},
        {"Backspace after the first", false, {0, 1, false}, false, {QStringLiteral("bcd"), QStringLiteral("ef"), QStringLiteral("ghijk")}, {0, 0, true}},
    };
    for (const Case& c : cases) {
        setTexts(start);
        // Marks the paragraph that vanishes in a join. Its alignment must turn up in the detached
        // paragraph, and paragraph 0 must keep its own value of 1.
        document->getParagraph(1)->setAlignment(2);
        EXPECT_EQ(key(c.forward, c.at), c.joined) << c.name;
        EXPECT_EQ(texts(), c.expected) << c.name;
        EXPECT_EQ(place(), c.after) << c.name;
        // A join removes a paragraph, so those after it have to be renumbered without a gap.
        for (qint64 i = 0; i < document->getParagraphCount(); ++i)
            EXPECT_EQ(document->getParagraph(i)->getAbsoluteIndex(), i) << c.name;
        if (c.joined) {
            ASSERT_NE(lastDetached, nullptr) << c.name;
            EXPECT_EQ(lastDetached->getAlignment(), 2) << c.name; // the vanished paragraph's
            // The detached paragraph keeps its formatting but belongs to no document: its index is
            // -1, and its text has moved to the paragraph it was joined to.
            EXPECT_EQ(lastDetached->getAbsoluteIndex(), -1);
            EXPECT_EQ(lastDetached->getLength(), 0);
            EXPECT_EQ(document->getParagraph(0)->getAlignment(), 1) << c.name;
        } else {
            EXPECT_EQ(lastDetached, nullptr) << c.name;
        }
    }
}

TEST_F(RXDocumentDeletionTest, ATabAndASurrogatePairGoWhole) {
    const QString pair = QString::fromUcs4(U"\U0001F600");
    // The pair fills units 1 and 2, so Backspace at 3 has to remove two units and put the caret at
    // 1. Delete at 1 removes the same two and leaves the caret there. Removing one unit would
    // leave half a character in the text.
    setTexts({QStringLiteral("a") + pair + QStringLiteral("b")});
    key(false, {0, 3, false});
    EXPECT_EQ(texts(), QStringList{QStringLiteral("ab")});
    EXPECT_EQ(place(), (Place{0, 1, false}));
    setTexts({QStringLiteral("a") + pair + QStringLiteral("b")});
    key(true, {0, 1, false});
    EXPECT_EQ(texts(), QStringList{QStringLiteral("ab")});
    EXPECT_EQ(place(), (Place{0, 1, false}));

    document->clearParagraphs();
    // The tab is an item of its own with a length of 1, between offsets 2 and 3. Backspace at 3
    // removes that item whole, and the runs on both sides keep their text.
    paragraphWith(0, {std::make_shared<RXStyleRun>(&control, QStringLiteral("ab"), true, -1),
                      std::make_shared<RXTab>(&control, true),
                      std::make_shared<RXStyleRun>(&control, QStringLiteral("cd"), true, -1)});
    key(false, {0, 3, false});
    EXPECT_EQ(texts(), QStringList{QStringLiteral("abcd")});
    EXPECT_EQ(place(), (Place{0, 2, false}));
}

TEST_F(RXDocumentDeletionTest, RangesJoinTheirEndParagraphs) {
    struct Case {
        QStringList start;
        Place from, to;
        QStringList expected;
    };
    // The joined paragraph is the start of the first and the rest of the last: from (0, 2) to (2,
    // 1) leaves "ab" and "h". Paragraphs in between go completely, empty ones too. A range whose
    // ends are equal deletes no text, but it is still expected to mark paragraph 0 and all pages
    // dirty.
    const Case cases[] = {
        {{QStringLiteral("abc"), QStringLiteral("def"), QStringLiteral("gh")}, {0, 2, false}, {2, 1, false}, {QStringLiteral("abh")}},
        {{QStringLiteral("abc"), QStringLiteral("def")}, {0, 1, false}, {1, 0, true}, {QStringLiteral("adef")}},
        {{QStringLiteral("abc"), QStringLiteral("def")}, {0, 1, false}, {1, 3, false}, {QStringLiteral("a")}},
        {{QStringLiteral("abc"), QStringLiteral("def"), QStringLiteral("x")}, {0, 1, false}, {0, 1, false}, {QStringLiteral("abc"), QStringLiteral("def"), QStringLiteral("x")}},
        {{QStringLiteral("abc"), QString(), QString(), QStringLiteral("xy")}, {0, 3, false}, {3, 0, true}, {QStringLiteral("abcxy")}},
    };
    for (const Case& c : cases) {
        setTexts(c.start);
        document->getParagraph(0)->setAlignment(3);
        caret().setInsertionPoint(0, 1, true, false);
        // Clears the marks left by building the paragraphs, so that index 0 can be dirty only
        // through deleteSegment.
        document->clearDirtyParagraphs();
        const RXInsertionOffset from(document.get(), c.from.paragraph, c.from.offset, c.from.bias);
        const RXInsertionOffset to(document.get(), c.to.paragraph, c.to.offset, c.to.bias);
        document->deleteSegment(&from, &to);
        EXPECT_EQ(texts(), c.expected) << c.start.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(document->getParagraph(0)->getAlignment(), 3);
        EXPECT_TRUE(document->getDirtyIndexes().contains(0));
        EXPECT_TRUE(document->areAllPagesDirty());
        // deleteSegment does not place the caret. It stays at (0, 1), which no range here removes;
        // moving it is left to deleteSelected.
        EXPECT_EQ(place(), (Place{0, 1, false}));
        for (qint64 i = 0; i < document->getParagraphCount(); ++i)
            EXPECT_EQ(document->getParagraph(i)->getAbsoluteIndex(), i);
    }
    // Paragraph 9 does not exist, and the second call has a null start. Either way nothing is
    // deleted, so the text of the last case above is still there.
    const RXInsertionOffset missing(document.get(), 9, 0, true);
    const RXInsertionOffset first(document.get(), 0, 0, true);
    document->deleteSegment(&first, &missing);
    document->deleteSegment(nullptr, &first);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("abcxy")});
}

TEST_F(RXDocumentDeletionTest, DeletingTheSelectionPutsTheCaretWhereItBegan) {
    setTexts({QStringLiteral("ab"), QStringLiteral("cdef"), QStringLiteral("gh"), QStringLiteral("ij")});
    // The caret starts in a paragraph that is joined away, so its old place cannot be kept. It
    // must end at (1, 2), where the selection began.
    caret().setInsertionPoint(3, 1, true, false);
    document->selectSegment(1, 2, 3, 0);
    document->deleteSelected();
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("ab"), QStringLiteral("cdij")}));
    EXPECT_EQ(place(), (Place{1, 2, false}));
    EXPECT_FALSE(document->isSelected());
    EXPECT_FALSE(document->hasDirtyParagraphs()); // composed

    // A selection starting after a paragraph's end.
    document->setSelectionRange(1, 5, 1, 5);
    document->deleteSelected();
    EXPECT_EQ(place(), (Place{1, 4, false}));
    document->deleteSelected(); // nothing selected: nothing happens
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("ab"), QStringLiteral("cdij")}));
}

TEST_F(RXDocumentDeletionTest, DeletingEverythingLeavesOneEmptyParagraphOnOnePage) {
    setTexts({QStringLiteral("ab"), QStringLiteral("cdef")});
    document->compose();
    // The selection and the caret both reach into paragraph 1, which is about to go. Both have to
    // be reset, or they would refer to a paragraph that no longer exists.
    document->selectSegment(0, 1, 1, 2);
    caret().setInsertionPoint(1, 3, true, false);
    document->deleteAll();
    EXPECT_EQ(texts(), QStringList{QString()});
    EXPECT_EQ(document->getNumberOfPages(), 1);
    EXPECT_EQ(document->getPage(0)->getParagraphCount(), 1);
    EXPECT_FALSE(document->isSelected());
    EXPECT_FALSE(document->isInResizeMode());
    EXPECT_EQ(place(), (Place{0, 0, true}));
}

// Resize mode: the picture is deleted where it is, whatever the caret does.
class RXDocumentResizeDeletionTest : public ModelFixture {
protected:
    // The control is pointed at the resizable document before paragraphs are added. A new
    // paragraph comes with an item of its own, so the items are cleared before the runs and the
    // picture go in. addObjectFast is followed by makeDirty and updatePositions, which bring the
    // offsets up to date: the picture sits between offsets 2 and 3.
    RXDocumentResizeDeletionTest() {
        control.allowPictures = true;
        resizable = std::make_unique<ResizableDocument>(&control);
        control.doc = resizable.get();
        auto first = resizable->addNewParagraph();
        first->items.clear();
        first->addObjectFast(std::make_shared<RXStyleRun>(&control, QStringLiteral("ab"), true, -1));
        picture = std::make_shared<RXPicture>(&control, RXPicture::createNewPicture(8, 8), true, false);
        first->addObjectFast(picture);
        first->addObjectFast(std::make_shared<RXStyleRun>(&control, QStringLiteral("cd"), true, -1));
        first->makeDirty();
        first->updatePositions(true);
        auto second = resizable->addNewParagraph();
        second->items.clear();
        second->addObjectFast(std::make_shared<RXStyleRun>(&control, QStringLiteral("efgh"), true, -1));
        second->makeDirty();
        second->updatePositions(true);
        resizable->compose();
    }
    std::unique_ptr<ResizableDocument> resizable;
    std::shared_ptr<RXPicture> picture;
};

TEST_F(RXDocumentResizeDeletionTest, DeleteRemovesThePictureAloneAndEndsResizeMode) {
    for (bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "Delete" : "Backspace");
        // The pass before deleted the picture and a letter, so the paragraph is filled again. The
        // same picture object is put back.
        resizable->getParagraph(0)->items.clear();
        resizable->getParagraph(0)->addObjectFast(std::make_shared<RXStyleRun>(&control, QStringLiteral("ab"), true, -1));
        resizable->getParagraph(0)->addObjectFast(picture);
        resizable->getParagraph(0)->addObjectFast(std::make_shared<RXStyleRun>(&control, QStringLiteral("cd"), true, -1));
        resizable->getParagraph(0)->makeDirty();
        resizable->getParagraph(0)->updatePositions(true);
        // The caret is put into the other paragraph on purpose: a deletion that went by the caret
        // would change "efgh".
        resizable->getInsertionPoint().setInsertionPoint(1, 2, true, false);
        // The 1 is the picture's index among the paragraph's items, after the run "ab"; its offset
        // in the text would be 2.
        resizable->enterResizeMode(picture, resizable->getParagraph(0), 1);

        std::shared_ptr<RXParagraph> detached;
        EXPECT_FALSE(resizable->deleteCharacter(forward, detached));
        EXPECT_EQ(resizable->getParagraph(0)->getText(false), QStringLiteral("abcd"));
        EXPECT_EQ(resizable->getParagraph(1)->getText(false), QStringLiteral("efgh"));
        EXPECT_FALSE(resizable->isInResizeMode());
        // The caret moves to where the picture was, so the next key goes on from there and not
        // from its old place in paragraph 1.
        EXPECT_EQ(resizable->getInsertionPoint().io.paragraph, 0);
        EXPECT_EQ(resizable->getInsertionPoint().io.offset, 2);

        // A second key before any composition is an ordinary one at the caret.
        resizable->deleteCharacter(forward, detached);
        EXPECT_EQ(resizable->getParagraph(0)->getText(false), forward ? QStringLiteral("abd") : QStringLiteral("acd"));
        EXPECT_EQ(resizable->getParagraph(1)->getText(false), QStringLiteral("efgh"));
    }
}
