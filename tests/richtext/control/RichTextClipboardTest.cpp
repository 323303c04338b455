/*
 * Checks what the control offers for copying and dragging, when its edit actions are available,
 * and where pasted content lands. The copy tests select something, call copySelected and read the
 * application's clipboard, which all tests share, so what they expect must come from their own
 * copy or be put there first. A second control reads RTF and XML back to show that the copied
 * forms carry the paragraphs. The last class works the other way round: it puts an item in the
 * middle of a paragraph, pastes in front of it and compares the order of items and the caret.
 */
#include "EditingFixture.h"

#include "richtext/control/DragItem.h"
#include "richtext/model/RXCustom.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"
#include "support/richtext/RecordingEditMenu.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <functional>

namespace {

class RichTextClipboard : public EditingFixture {
protected:
    // Qt owns the object and may drop it when the clipboard's contents change, so fetch it after
    // the copy and do not keep it across another one.
    static const QMimeData& clipboardData() { return *QGuiApplication::clipboard()->mimeData(); }

    // A second control of the same window, to read what the first one copied.
    RichText& reader() {
        // The window is its parent and deletes it; callers only borrow the reference.
        auto* second = new RichText(window.get());
        second->setGeometry(20, 220, 300, 200);
        second->setDefaultFont(QStringLiteral("Arial"));
        second->setDefaultFontSize(10);
        // Qt polishes a widget when it is first shown, and nothing here shows this one, so it is
        // asked for by hand.
        second->ensurePolished();
        return *second;
    }

    // One entry for each paragraph, so a lost or extra paragraph break fails the comparison just
    // as wrong text does.
    static QStringList textsOf(RichText& other) {
        QStringList result;
        for (qint64 i = 0; i < other.getDoc()->getParagraphCount(); ++i)
            result << other.getDoc()->getParagraph(i)->getText(false);
        return result;
    }
};

TEST_F(RichTextClipboard, TwoParagraphsGoAsLinuxTextRtfAndXml) {
    openWith({QStringLiteral("a"), QStringLiteral("b")});
    control->selectAll();
    control->copySelected();
    const QMimeData& data = clipboardData();
    // The line end is a bare newline, with no carriage return before it.
    EXPECT_EQ(data.text(), QStringLiteral("a\nb"));
    ASSERT_TRUE(data.hasFormat(QStringLiteral("text/rtf")));
    // The same bytes are offered under both names RTF goes by, so a reader that knows only one of
    // them still finds it.
    EXPECT_EQ(data.data(QStringLiteral("application/rtf")), data.data(QStringLiteral("text/rtf")));
    ASSERT_TRUE(data.hasFormat(QStringLiteral("application/x-rxcx")));
    // Copying must not tell the host of any change.
    EXPECT_TRUE(log.isEmpty());

    const QByteArray rtf = data.data(QStringLiteral("text/rtf"));
    const QString xml = QString::fromUtf8(data.data(QStringLiteral("application/x-rxcx")));
    RichText& second = reader();
    second.setRTF(rtf);
    EXPECT_EQ(textsOf(second), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // Loaded over the RTF's result in the same control: two paragraphs and not four show that the
    // XML replaces what was there.
    second.setXML(xml);
    EXPECT_EQ(textsOf(second), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(RichTextClipboard, WithoutASelectionTheClipboardStaysAsItWas) {
    openWith({QStringLiteral("abc")});
    // Known contents to be found again below; an empty clipboard could not show whether the copy
    // had cleared it.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    control->copySelected();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_FALSE(clipboardData().hasFormat(QStringLiteral("application/x-rxcx")));
}

TEST_F(RichTextClipboard, ReadOnlyControlCopiesToo) {
    openWith({QStringLiteral("abcdef")});
    control->setReadOnly(true);
    // The arguments are start paragraph and offset, then end paragraph and offset. Offsets lie
    // between characters, so 1 to 4 is "bcd".
    control->selectSegment(0, 1, 0, 4);
    control->copySelected();
    EXPECT_EQ(clipboardData().text(), QStringLiteral("bcd"));
}

// A picture resized, as a handle drag ends, and copied at once: the clipboard's RTF, a drag's
// and the selection's hold the size shown, not the picture's own, before any refresh.
TEST_F(RichTextClipboard, APictureCopiedRightAfterAResizeGoesAtTheSizeShown) {
    control->setAllowPictures(true);
    openWith({QStringLiteral("ab")});
    control->setInsertionPoint(qint64(0), qint64(1), false);
    control->insertPicture(filledPicture(120, 90, qRgb(0, 0, 255)));
    // Its saved forms are made, as the background refresh makes them.
    picturesOf(0).at(0)->updateData(true);
    // Only the size shown changes to 77 × 58; the image stays 120 × 90, so the two sizes cannot be
    // mistaken for one another in the RTF.
    picturesOf(0).at(0)->setPictureSize(77, 58);
    picturesOf(0).at(0)->callResized();
    control->selectAll();
    control->copySelected();
    // Asked for straight after the copy, with no refresh in between, so the drag meets the same
    // state.
    const std::unique_ptr<DragItem> drag = control->handleContentDrag(4, 5, true);
    ASSERT_NE(drag, nullptr);
    RXInsertionOffset start = at(0, 0);
    RXInsertionOffset end = at(0, 4);
    // Three ways to the same RTF: the clipboard, a drag and the document's own writer. They are
    // checked alike so that none can keep the old size unnoticed.
    const std::pair<const char*, QByteArray> written[] = {
        {"copied", clipboardData().data(QStringLiteral("text/rtf"))},
        {"dragged", drag->rawData(DragItem::kRtfType)},
        {"the selection's", doc().getRTF(&start, &end)},
    };
    for (const auto& [name, rtf] : written) {
        // Exactly one match, so the picture is written once. The blank at the end of the pattern
        // keeps a longer number, such as 580, from matching.
        EXPECT_EQ(rtf.count("\\picw77 \\pich58 "), 1) << name;
        EXPECT_FALSE(rtf.contains("\\picw120")) << name;
    }
}

TEST_F(RichTextClipboard, PictureInResizeModeGoesAsAnImageWithItsXml) {
    control->setAllowPictures(true);
    openWith({QStringLiteral("ab")});
    control->setInsertionPoint(qint64(0), qint64(1), false);
    control->insertPicture(filledPicture(12, 7, qRgb(0, 0, 255)));
    // Picks the picture through resize mode rather than through a text selection; copySelected has
    // to take it from there.
    doc().setResizePicture(picturesOf(0).at(0), doc().getParagraph(0));
    control->copySelected();
    const QMimeData& data = clipboardData();
    ASSERT_TRUE(data.hasImage());
    const QImage image = qvariant_cast<QImage>(data.imageData());
    EXPECT_EQ(image.size(), QSize(12, 7));
    // A point well inside the 12 × 7 image, to show that the pixels came along and not just the
    // size.
    EXPECT_EQ(image.pixel(3, 3), qRgb(0, 0, 255));
    EXPECT_TRUE(data.hasFormat(QStringLiteral("application/x-rxcx")));
    // A program that takes only text or RTF finds nothing to paste here.
    EXPECT_FALSE(data.hasText());
    EXPECT_FALSE(data.hasFormat(QStringLiteral("text/rtf")));
}

TEST_F(RichTextClipboard, ClearDeletesTheSelectionWithOneRedraw) {
    openWith({QStringLiteral("abcdef")});
    control->selectSegment(0, 1, 0, 3);
    // Draws caused by opening and selecting must not count, as exactly one is expected from the
    // command.
    displayDraws = 0;
    control->editClearAction();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("adef")});
    EXPECT_EQ(log, QStringList{QStringLiteral("TextChanged")});
    EXPECT_EQ(displayDraws, 1);
    // Read after the command, so a clear that returned with updates still held back fails here.
    EXPECT_FALSE(control->getInhibitUpdates());
}

TEST_F(RichTextClipboard, ClearDoesNothingReadOnlyOrWithoutASelection) {
    openWith({QStringLiteral("abcdef")});
    // First without a selection while editable, then below with a selection while read-only:
    // either condition alone must stop the deletion.
    control->editClearAction();
    control->selectSegment(0, 1, 0, 3);
    control->setReadOnly(true);
    displayDraws = 0;
    // The action answers true even though it deleted nothing.
    EXPECT_TRUE(control->_EditClear_Action());
    EXPECT_EQ(texts(), QStringList{QStringLiteral("abcdef")});
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(displayDraws, 0);
}

struct AvailabilityCase {
    const char* name;
    bool readOnly;
    bool selected;
    bool copy;
    // Expected for cut as well, since cut also needs to delete.
    bool clear;
};

class EditAvailability : public RichTextClipboard, public ::testing::WithParamInterface<AvailabilityCase> {};

TEST_P(EditAvailability, FollowsTheSelectionAndClearAlsoReadOnly) {
    openWith({QStringLiteral("abcdef")});
    if (GetParam().selected)
        control->selectSegment(0, 1, 0, 3);
    // Set after the selection is made, so the read-only rows have a selection to judge.
    control->setReadOnly(GetParam().readOnly);
    EXPECT_EQ(control->isCopyActionAvailable(), GetParam().copy);
    EXPECT_EQ(control->isClearActionAvailable(), GetParam().clear);
    EXPECT_EQ(control->isCutActionAvailable(), GetParam().clear);
}

// All four combinations. Copy follows the selection alone; clear needs a selection and an editable
// control, so a read-only selection gives copy true and clear false.
const AvailabilityCase kAvailabilityCases[] = {
    {"EditableSelected", false, true, true, true},
    {"EditableNothingSelected", false, false, false, false},
    {"ReadOnlySelected", true, true, true, false},
    {"ReadOnlyNothingSelected", true, false, false, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, EditAvailability, ::testing::ValuesIn(kAvailabilityCases),
                         [](const ::testing::TestParamInfo<AvailabilityCase>& param) { return param.param.name; });

TEST_F(RichTextClipboard, EditMenusClearRunsTheControlsClearWhileItHasTheFocus) {
    RecordingEditMenu menu;
    openWith({QStringLiteral("abcdef")});
    ASSERT_TRUE(menu.handlers.contains(QStringLiteral("EditClear")));
    // Looked up only after the check above, so a missing entry ends the test before its handler is
    // called.
    const auto& [focus, handler] = menu.handlers[QStringLiteral("EditClear")];
    EXPECT_EQ(focus.data(), static_cast<QObject*>(control));
    control->selectSegment(0, 0, 0, 2);
    // Called directly: the focus is not moved here, only the widget recorded with the handler is
    // compared.
    handler();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("cdef")});
}

// What the host pastes (text, RTF or the control's XML) in front of a tab, picture or
// object at the start of a paragraph goes in front of it, in its own order: the same
// whether the paste's own line end split the paragraph there or a Return did before.
class RichTextPasteOrder : public EditingFixture {
protected:
    // "ab", the item, "cd" in one paragraph, the caret after "ab"; gives the item.
    std::shared_ptr<RXObject> startWith(const std::function<void(RichText&)>& insertItem) {
        control->setAllowPictures(true);
        openWith({QStringLiteral("abcd")});
        control->setInsertionPoint(qint64(0), qint64(2), false);
        insertItem(*control);
        // Puts the caret back in front of the item, wherever the insertion left it; the pastes
        // rely on standing between "ab" and the item.
        control->setInsertionPoint(qint64(0), qint64(2), false);
        const auto paragraph = doc().getParagraph(0);
        // "abcd" gives only style runs, so the first item of another kind is the inserted one.
        for (qint64 i = 0; i < paragraph->getItemCount(); ++i)
            if (!dynamic_cast<RXStyleRun*>(paragraph->getItem(i).get()))
                return paragraph->getItem(i);
        // Does not stop the test by itself; the null returned makes the caller's assertion do
        // that.
        ADD_FAILURE() << "no item went in";
        return nullptr;
    }

    // The paragraph's items in order: a run's text, "#" for the item, "\t" for another tab,
    // "P" for another picture.
    QString shown(qint64 index, const std::shared_ptr<RXObject>& item) {
        QString out;
        const auto paragraph = doc().getParagraph(index);
        // A paragraph that does not exist gives an empty string, so the comparison fails instead
        // of the test crashing.
        for (qint64 i = 0; paragraph && i < paragraph->getItemCount(); ++i) {
            const auto each = paragraph->getItem(i);
            // Must come before the type checks: the item may itself be a tab or a picture and
            // would otherwise show as "\t" or "P".
            if (each == item)
                out += QLatin1Char('#');
            else if (dynamic_cast<RXTab*>(each.get()))
                out += QLatin1Char('\t');
            else if (dynamic_cast<RXPicture*>(each.get()))
                out += QLatin1Char('P');
            else
                out += each->getText(false);
        }
        return out;
    }
};

TEST_F(RichTextPasteOrder, PastesGoInFrontOfALeadingItemInTheirOrder) {
    const std::pair<const char*, std::function<void(RichText&)>> kinds[] = {
        {"tab",
         [](RichText& c) {
             c.insertTab(1);
         }},
        {"picture",
         [](RichText& c) {
             c.insertPicture(filledPicture(6, 6, qRgb(0, 128, 0)), QString());
         }},
        {"custom object",
         [](RichText& c) {
             c.insertCustomObject(std::make_shared<RXCustom>(&c, 8, 8, true), QString());
         }},
    };
    using Paste = std::function<void(RichText&, const QString&)>;
    const Paste asText = [](RichText& c, const QString& text) {
        c.insertText(text);
    };
    const Paste asRtf = [](RichText& c, const QString& text) {
        c.insertRTF(text.toUtf8());
    };
    const Paste asXml = [](RichText& c, const QString& text) {
        c.insertXML(text);
    };
    // Ends both XML pastes: a run with X, then the closing tags of the paragraph, the list and the
    // root. The paragraph has to be left open by the part put in front.
    const QString xmlTail = QStringLiteral("<RXStyleRun t=\"X\"/></RXParagraph></Paragraphs></x>");
    struct Case {
        const char* name;
        Paste paste;
        // The whole paste, its line end first; and what follows that line end on its own.
        QString splitting, rest;
        // The second paragraph as shown prints it; the first must be "ab" in every case.
        QString expected;
    };
    // With "\r\tX" pasted between "ab" and the item, the line end leaves "ab" alone and the second
    // paragraph becomes "\tX#cd". In the XML, the empty first paragraph stands for the line end.
    const Case cases[] = {
        {"text", asText, QStringLiteral("\rX"), QStringLiteral("X"), QStringLiteral("X#cd")},
        {"text with a tab", asText, QStringLiteral("\r\tX"), QStringLiteral("\tX"), QStringLiteral("\tX#cd")},
        {"RTF", asRtf, QStringLiteral("{\\rtf1 \\par X}"), QStringLiteral("{\\rtf1 X}"),
         QStringLiteral("X#cd")},
        {"RTF with a tab", asRtf, QStringLiteral("{\\rtf1 \\par\\tab X}"), QStringLiteral("{\\rtf1 \\tab X}"),
         QStringLiteral("\tX#cd")},
        {"XML", asXml, QStringLiteral("<x><Paragraphs><RXParagraph/><RXParagraph>") + xmlTail,
         QStringLiteral("<x><Paragraphs><RXParagraph>") + xmlTail, QStringLiteral("X#cd")},
        {"XML with a tab", asXml,
         QStringLiteral("<x><Paragraphs><RXParagraph/><RXParagraph><RXTab/>") + xmlTail,
         QStringLiteral("<x><Paragraphs><RXParagraph><RXTab/>") + xmlTail, QStringLiteral("\tX#cd")},
    };
    // Three kinds of item, six pastes and two ways to split make 36 runs. startWith opens the
    // document anew for each, so none sees the result of the one before.
    for (const auto& [kind, insertItem] : kinds) {
        for (const Case& c : cases) {
            for (const bool returnFirst : {false, true}) {
                SCOPED_TRACE(std::string(kind) + ", " + c.name +
                             (returnFirst ? ", after a Return" : ", split by the paste"));
                const auto item = startWith(insertItem);
                ASSERT_TRUE(item);
                if (returnFirst) {
                    // The Return splits the paragraph with the item leading the second half, and
                    // the paste then brings only what follows its line end.
                    control->insertText(QStringLiteral("\r"));
                    c.paste(*control, c.rest);
                } else {
                    c.paste(*control, c.splitting);
                }
                EXPECT_EQ(texts().size(), 2);
                EXPECT_EQ(shown(0, item).toStdString(), "ab");
                EXPECT_EQ(shown(1, item).toStdString(), c.expected.toStdString());
                // Everything in front of the item, a tab included, takes one offset, so the index
                // of "#" is also the caret's offset: 1 for "X#cd", 2 for "\tX#cd".
                EXPECT_EQ(caret(), QStringLiteral("(1, %1)").arg(c.expected.indexOf(QLatin1Char('#'))));
            }
        }
    }
}

} // namespace
