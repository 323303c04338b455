#include "EditingFixture.h"

#include "core/UnhandledExceptions.h"
#include "platform/PictureReader.h"
#include "richtext/control/DragItem.h"
#include "richtext/rtf/RTFUtilities.h"
#include "support/LimitedChild.h"

#include <QBuffer>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <unistd.h>

#include <cstdio>

// The control's drags, moves and drops: what a drag carries, how a move rearranges the
// document, and that data from anywhere else only ever goes in as a copy.
class RichTextDragAndDrop : public EditingFixture {
protected:
    QString selectedText() {
        RXInsertionOffset start(&doc());
        RXInsertionOffset end(&doc());
        doc().getSelectionRange(start, end);
        return doc().getText(start, end);
    }

    // A picture at character position `position` (from 1) of the paragraph, in resize mode.
    std::shared_ptr<RXPicture> pictureInResizeMode(qint64 paragraph, qint64 position) {
        control->setInsertionPoint(paragraph, position - 1, false);
        control->insertPicture(filledPicture(12, 7, qRgb(0, 0, 255)));
        const auto pictures = picturesOf(paragraph);
        EXPECT_EQ(pictures.size(), 1u);
        doc().setResizePicture(pictures.at(0), doc().getParagraph(paragraph));
        return pictures.at(0);
    }

    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    static QByteArray pngBytes(int width = 5, int height = 4) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        filledPicture(width, height, qRgb(255, 0, 0)).save(&buffer, "PNG");
        return bytes;
    }

    // An RTF picture group of a PNG of that size.
    static QByteArray pngGroup(int width, int height) {
        return "{\\pict\\pngblip " + RTFUtilities::binaryToHex(pngBytes(width, height)) + "}";
    }

    QTemporaryDir folder;
};

TEST_F(RichTextDragAndDrop, ContentDragCarriesTextXmlRtfAndTheControlsSourceNumber) {
    openWith({QStringLiteral("abcXYZ")});
    control->selectSegment(0, 0, 0, 3);
    const std::unique_ptr<DragItem> item = control->handleContentDrag(4, 5, true);
    ASSERT_NE(dynamic_cast<RXTestDragItem*>(item.get()), nullptr);

    RXInsertionOffset start = at(0, 0);
    RXInsertionOffset end = at(0, 3);
    EXPECT_EQ(item->text(), QStringLiteral("abc"));
    EXPECT_EQ(item->rawData(QStringLiteral("RXCx")), doc().getXML(&start, &end).toUtf8());
    EXPECT_EQ(item->rawData(QStringLiteral("Rich Text Format")), doc().getRTF(&start, &end));
    EXPECT_TRUE(item->rawData(QStringLiteral("Rich Text Format")).startsWith("{\\rtf"));
    EXPECT_EQ(item->privateRawData(QStringLiteral("RXCp")),
              QByteArray::number(control->getDragSourceNumber()));
    EXPECT_FALSE(item->rawDataAvailable(QStringLiteral("RXCp")));
    EXPECT_TRUE(item->rawData(QStringLiteral("other")).isEmpty());
    EXPECT_FALSE(item->pictureAvailable());
    EXPECT_EQ(item->mouseCursor(), Qt::ArrowCursor);

    // The XML is the range itself: another control reads it back as the moved text.
    RichText other(window.get());
    other.ensurePolished();
    other.setXML(QString::fromUtf8(item->rawData(QStringLiteral("RXCx"))));
    EXPECT_EQ(other.getDoc()->getParagraph(0)->getText(false), QStringLiteral("abc"));

    // What Qt carries, under the platform's names.
    const std::unique_ptr<QMimeData> mime = item->toMimeData();
    EXPECT_EQ(mime->data(QStringLiteral("application/x-rxcx")), item->rawData(QStringLiteral("RXCx")));
    EXPECT_EQ(mime->data(QStringLiteral("text/rtf")), item->rawData(QStringLiteral("Rich Text Format")));
    EXPECT_EQ(mime->data(QStringLiteral("application/x-rxcp")), item->privateRawData(QStringLiteral("RXCp")));
    EXPECT_EQ(mime->text(), QStringLiteral("abc"));
    // The drag started nothing: the document is as it was.
    EXPECT_EQ(texts(), QStringList{QStringLiteral("abcXYZ")});
}

TEST_F(RichTextDragAndDrop, EachControlIsItsOwnDragSource) {
    openWith({QStringLiteral("a")});
    RichText other(window.get());
    EXPECT_GT(control->getDragSourceNumber(), 0);
    EXPECT_NE(other.getDragSourceNumber(), control->getDragSourceNumber());
}

TEST_F(RichTextDragAndDrop, DragRectangleIsTheSelectionsMovedByThePointersTravelSinceThePress) {
    openWith({QStringLiteral("abcXYZ")});
    control->selectSegment(0, 0, 0, 3);
    control->update(true, true);
    control->handleMouseDown(40, 20);
    ASSERT_EQ(control->getMouseDownX(), 40);
    qint64 x = 0, y = 0, width = 0, height = 0;
    control->findSelectionRectangle(x, y, width, height);
    const std::unique_ptr<DragItem> item = control->handleContentDrag(47, 29, true);
    EXPECT_EQ(item->rectangle(), QRect(int(x + 7), int(y + 9), int(width), int(height)));
}

TEST_F(RichTextDragAndDrop, PictureDragNamesItsParagraphAndPositionEvenAwayFromTheCaret) {
    control->setAllowPictures(true);
    openWith({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("wxyz")});
    const auto picture = pictureInResizeMode(2, 5);
    // The caret's paragraph does not hold the picture; the drag still finds it.
    control->setInsertionPoint(qint64(0), qint64(0), false);
    const std::unique_ptr<DragItem> item = control->handlePictureDrag(0, 0, true);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->privateRawData(QStringLiteral("RXCp")),
              QStringLiteral("%1/2/5").arg(control->getDragSourceNumber()).toLatin1());
    EXPECT_EQ(item->picture(), picture->getOriginalPicture());
    RXInsertionOffset start = at(2, 4);
    RXInsertionOffset end = at(2, 5);
    EXPECT_EQ(item->rawData(QStringLiteral("RXCx")), doc().getXML(&start, &end).toUtf8());
    EXPECT_EQ(item->rawData(QStringLiteral("Rich Text Format")), doc().getRTF(&start, &end));
    EXPECT_FALSE(item->textAvailable());
}

TEST_F(RichTextDragAndDrop, NoDragWithoutDragAndDropOrAPictureInResizeMode) {
    control->setAllowPictures(true);
    openWith({QStringLiteral("abc")});
    control->selectSegment(0, 0, 0, 2);
    EXPECT_EQ(control->handlePictureDrag(0, 0, true), nullptr);
    pictureInResizeMode(0, 2);
    control->setDragAndDrop(false);
    EXPECT_EQ(control->handleContentDrag(0, 0, true), nullptr);
    EXPECT_EQ(control->handlePictureDrag(0, 0, true), nullptr);
}

// Moves of a selected range to a target: the document's texts and the selection after.
struct MoveCase {
    const char* name;
    QStringList paragraphs;
    qint64 startParagraph, startOffset, endParagraph, endOffset;
    qint64 targetParagraph, targetOffset;
    QStringList result;
    const char* selection;
    const char* selected;
};

class RichTextContentMoves : public RichTextDragAndDrop, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(RichTextContentMoves, MovesTheRangeAndSelectsItAtItsNewPlace) {
    const MoveCase& c = GetParam();
    openWith(c.paragraphs);
    control->selectSegment(c.startParagraph, c.startOffset, c.endParagraph, c.endOffset);
    RXInsertionOffset start(&doc());
    RXInsertionOffset end(&doc());
    doc().getSelectionRange(start, end);
    control->handleMoveContent(start, end, at(c.targetParagraph, c.targetOffset));
    EXPECT_EQ(texts(), c.result);
    EXPECT_EQ(selection(), QString::fromLatin1(c.selection));
    EXPECT_EQ(selectedText(), QString::fromLatin1(c.selected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RichTextContentMoves,
    ::testing::Values(
        MoveCase{"ToTheEnd", {"abcXYZ"}, 0, 0, 0, 3, 0, 6, {"XYZabc"}, "(0, 3)-(0, 6)", "abc"},
        MoveCase{"OnePastTheRange", {"abcXYZ"}, 0, 0, 0, 3, 0, 4, {"XabcYZ"}, "(0, 1)-(0, 4)", "abc"},
        MoveCase{"ToTheStart", {"abcXYZ"}, 0, 3, 0, 6, 0, 0, {"XYZabc"}, "(0, 0)-(0, 3)", "XYZ"},
        MoveCase{
            "IntoTheRangeNothingMoves", {"abcXYZ"}, 0, 0, 0, 3, 0, 2, {"abcXYZ"}, "(0, 0)-(0, 3)", "abc"},
        MoveCase{
            "ToTheRangesEndNothingMoves", {"abcXYZ"}, 0, 0, 0, 3, 0, 3, {"abcXYZ"}, "(0, 0)-(0, 3)", "abc"},
        // A point right of a paragraph's last line hits the place just after its end.
        MoveCase{"PastTheParagraphsEnd", {"abcXYZ"}, 0, 0, 0, 3, 0, 7, {"XYZabc"}, "(0, 3)-(0, 6)", "abc"},
        MoveCase{"PastTheParagraphsEndRightAfterTheRangeNothingMoves",
                 {"abcXYZ"},
                 0,
                 3,
                 0,
                 6,
                 0,
                 7,
                 {"abcXYZ"},
                 "(0, 3)-(0, 6)",
                 "XYZ"},
        MoveCase{"ToALaterParagraph", {"abc", "XYZ"}, 0, 0, 0, 1, 1, 2, {"bc", "XYaZ"}, "(1, 2)-(1, 3)", "a"},
        MoveCase{"ToALaterParagraphsStart",
                 {"abc", "XYZ"},
                 0,
                 0,
                 0,
                 1,
                 1,
                 0,
                 {"bc", "aXYZ"},
                 "(1, 0)-(1, 1)",
                 "a"},
        MoveCase{
            "ToAnEarlierParagraph", {"abc", "XYZ"}, 1, 1, 1, 3, 0, 1, {"aYZbc", "X"}, "(0, 1)-(0, 3)", "YZ"}),
    [](const ::testing::TestParamInfo<MoveCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(RichTextDragAndDrop, PictureMovesToTheTargetAndNothingStaysSelected) {
    control->setAllowPictures(true);
    openWith({QStringLiteral("abcd")});
    pictureInResizeMode(0, 2);
    control->handleMovePicture(at(0, 2), at(0, 5));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("abcd ")});
    ASSERT_EQ(picturesOf(0).size(), 1u);
    EXPECT_EQ(picturesOf(0).at(0)->getOriginalPicture().size(), QSize(12, 7));
    EXPECT_EQ(selection(), QStringLiteral("none"));
}

// A move takes nothing from the picture budget: in a document whose pictures hold all but a
// little of it, a picture moved in either direction stays whole, as does what surrounds it.
TEST_F(RichTextDragAndDrop, MovingAPictureInAFullDocumentKeepsIt) {
    control->setAllowPictures(true);
    openWith({QStringLiteral("ab")});
    // Two pictures of 8192 x 4095 and one of 100 x 100 leave less than 10,000 of the
    // budget's 64 megapixels: "L L s a b".
    const QByteArray large = pngGroup(8192, 4095);
    control->setInsertionPoint(qint64(0), qint64(0), false);
    ASSERT_TRUE(control->insertRTF("{\\rtf1 " + large + large + pngGroup(100, 100) + "}"));
    ASSERT_EQ(picturesOf(0).size(), 3u);
    const auto sizes = [this] {
        QList<QSize> all;
        for (const auto& picture : picturesOf(0))
            all << picture->getOriginalPicture().size();
        return all;
    };
    const QSize l(8192, 4095);
    const QSize s(100, 100);
    control->handleMovePicture(at(0, 3), at(0, 5));
    EXPECT_EQ(sizes(), (QList<QSize>{l, l, s}));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("  ab ")});
    control->handleMovePicture(at(0, 5), at(0, 0));
    EXPECT_EQ(sizes(), (QList<QSize>{s, l, l}));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("   ab")});
}

// A picture that would take the document's pictures past their budget is the drop's or
// paste's own refusal: the rest goes in, the answer is false, the document says why, and
// nothing reaches the application's error handling.
TEST_F(RichTextDragAndDrop, APictureOverTheBudgetIsTheDropsOwnRefusal) {
    control->setAllowPictures(true);
    openWith({QStringLiteral("ab")});
    int errors = 0;
    UnhandledExceptions::setHandler([&errors](const std::exception*) { ++errors; });
    const QByteArray large = pngGroup(8192, 4095);
    control->setInsertionPoint(qint64(0), qint64(0), false);
    EXPECT_TRUE(control->insertRTF("{\\rtf1 " + large + large + "}"));
    EXPECT_TRUE(doc().getPictureRefusal().isEmpty());
    const QByteArray small = "{\\rtf1 X" + pngGroup(200, 200) + "Y}";

    QMimeData rtf;
    rtf.setData(QStringLiteral("text/rtf"), small);
    EXPECT_FALSE(control->handleDrop(rtf, nullptr, at(0, 4)));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("  abXY")});
    EXPECT_EQ(picturesOf(0).size(), 2u);
    EXPECT_TRUE(
        doc().getPictureRefusal().startsWith(QStringLiteral("A picture of 200 × 200 pixels was refused")))
        << doc().getPictureRefusal().toStdString();

    // A paste answers the same; the next one that fits answers for itself.
    EXPECT_FALSE(control->insertRTF(small));
    EXPECT_EQ(picturesOf(0).size(), 2u);
    EXPECT_TRUE(control->insertRTF("{\\rtf1 Z}"));
    EXPECT_TRUE(doc().getPictureRefusal().isEmpty());
    EXPECT_EQ(errors, 0);
    UnhandledExceptions::setHandler({});
}

TEST_F(RichTextDragAndDrop, PictureDroppedJustBeforeItselfChangesNothingNotEvenTheDisplay) {
    control->setAllowPictures(true);
    openWith({QStringLiteral("abcd")});
    const auto picture = pictureInResizeMode(0, 2);
    displayDraws = 0;
    control->handleMovePicture(at(0, 2), at(0, 1));
    EXPECT_EQ(doc().getParagraph(0)->findOffsetOfPicture(picture.get()), 2);
    EXPECT_EQ(displayDraws, 0);
}

TEST_F(RichTextDragAndDrop, OwnDragDroppedOnItselfMoves) {
    openWith({QStringLiteral("abcXYZ")});
    control->selectSegment(0, 0, 0, 3);
    const std::unique_ptr<QMimeData> data = control->handleContentDrag(0, 0, true)->toMimeData();
    EXPECT_TRUE(control->handleDrop(*data, control, at(0, 6)));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("XYZabc")});
    EXPECT_EQ(selectedText(), QStringLiteral("abc"));
}

TEST_F(RichTextDragAndDrop, OwnPictureDragDroppedOnItselfMovesThePicture) {
    control->setAllowPictures(true);
    openWith({QStringLiteral("abcd")});
    pictureInResizeMode(0, 2);
    const std::unique_ptr<QMimeData> data = control->handlePictureDrag(0, 0, true)->toMimeData();
    EXPECT_TRUE(control->handleDrop(*data, control, at(0, 5)));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("abcd ")});
    EXPECT_EQ(picturesOf(0).size(), 1u);
}

// Drops that only look like the control's own: each inserts a copy at the target and
// deletes nothing.
TEST_F(RichTextDragAndDrop, ForgedOrForeignSourceInsertsACopyAndDeletesNothing) {
    openWith({QStringLiteral("abcXYZ")});
    control->selectSegment(0, 0, 0, 3);
    const std::unique_ptr<QMimeData> genuine = control->handleContentDrag(0, 0, true)->toMimeData();
    RichText other(window.get());
    struct Drop {
        const char* name;
        QByteArray source;
        const QObject* qtSource;
    };
    for (const Drop& drop :
         {Drop{"our number, no Qt source", QByteArray::number(control->getDragSourceNumber()), nullptr},
          Drop{"our number, another control", QByteArray::number(control->getDragSourceNumber()), &other},
          Drop{"another number from us", QByteArray::number(control->getDragSourceNumber() + 1), control},
          Drop{"garbage from us", QByteArrayLiteral("1/x/-3"), control}}) {
        SCOPED_TRACE(drop.name);
        control->setText(QStringLiteral("abcXYZ"));
        control->selectSegment(0, 0, 0, 3);
        QMimeData data;
        for (const QString& format : genuine->formats())
            data.setData(format, genuine->data(format));
        data.setData(QStringLiteral("application/x-rxcp"), drop.source);
        EXPECT_TRUE(control->handleDrop(data, drop.qtSource, at(0, 6)));
        EXPECT_EQ(texts(), QStringList{QStringLiteral("abcXYZabc")});
    }
}

TEST_F(RichTextDragAndDrop, SyntheticDropEventWithAForgedSourceInsertsACopy) {
    openWith({QStringLiteral("abcXYZ")});
    control->selectSegment(0, 0, 0, 3);
    QMimeData data;
    data.setData(QStringLiteral("application/x-rxcx"),
                 control->handleContentDrag(0, 0, true)->rawData(QStringLiteral("RXCx")));
    data.setData(QStringLiteral("application/x-rxcp"), QByteArray::number(control->getDragSourceNumber()));
    // Far below the text: no character there, so the copy goes in at the caret.
    control->setInsertionPoint(qint64(0), qint64(6), false);
    // Qt hands a drop only to the widget that took the drag's entry.
    QDragEnterEvent enter(QPoint(5, 190), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    enter.setAccepted(false);
    QCoreApplication::sendEvent(control, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 190), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QCoreApplication::sendEvent(control, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    EXPECT_EQ(texts().join(QString()).count(QStringLiteral("abc")), 2);
    EXPECT_TRUE(texts().join(QString()).startsWith(QStringLiteral("abcXYZ")));
}

// Another program's picture as the window system offers it: image bytes, and a decoded
// picture made only when asked for.
class OfferedPicture final : public QMimeData {
public:
    mutable int decodes = 0;
    QStringList formats() const override { return {QStringLiteral("image/png")}; }
    bool hasFormat(const QString& type) const override {
        return type == QLatin1String("image/png") || type == QLatin1String("application/x-qt-image");
    }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override {
        if (type == QLatin1String("application/x-qt-image")) {
            ++decodes;
            return QImage(8, 8, QImage::Format_ARGB32);
        }
        return QByteArray("\x89PNG");
    }
};

TEST_F(RichTextDragAndDrop, APictureOfAnotherProgramPassingOverTheControlIsNotDecoded) {
    openWith({QStringLiteral("abc")});
    control->setAllowPictures(true);
    OfferedPicture data;
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QCoreApplication::sendEvent(control, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(control, &leave);
    EXPECT_EQ(data.decodes, 0);
}

TEST_F(RichTextDragAndDrop, ForeignDataGoesInByItsRichestKind) {
    control->setAllowPictures(true);
    openWith({QStringLiteral("ab")});
    QMimeData rtf;
    rtf.setData(QStringLiteral("text/rtf"), QByteArrayLiteral("{\\rtf1 {\\b R}}"));
    rtf.setText(QStringLiteral("plain"));
    EXPECT_TRUE(control->handleDrop(rtf, nullptr, at(0, 1)));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("aRb")});

    QMimeData text;
    text.setText(QStringLiteral("T"));
    EXPECT_TRUE(control->handleDrop(text, nullptr, at(0, 0)));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("TaRb")});

    QMimeData image;
    image.setImageData(filledPicture(3, 3, qRgb(0, 255, 0)));
    EXPECT_TRUE(control->handleDrop(image, nullptr, at(0, 4)));
    EXPECT_EQ(picturesOf(0).size(), 1u);

    QMimeData nothing;
    nothing.setData(QStringLiteral("application/x-unknown"), "x");
    EXPECT_FALSE(control->handleDrop(nothing, nullptr, at(0, 0)));
    control->setReadOnly(true);
    EXPECT_FALSE(control->handleDrop(text, nullptr, at(0, 0)));
    EXPECT_EQ(doc().getParagraph(0)->getLength(), 5);
}

// Data dropped as RTF, XML or text is held to the size of the largest file a drop takes:
// one byte more is refused whole, before any reader sees it.
TEST_F(RichTextDragAndDrop, DroppedDataOverTheFileLimitIsRefused) {
    openWith({QStringLiteral("ab")});
    const qsizetype limit = qsizetype(RichText::kMaxDroppedFileBytes);
    // Line ends are no text in RTF: the padding adds nothing to the document.
    const auto padded = [](const QByteArray& start, const QByteArray& end, qsizetype size, char pad) {
        QByteArray bytes(size, pad);
        bytes.replace(0, start.size(), start);
        bytes.replace(size - end.size(), end.size(), end);
        return bytes;
    };
    const struct {
        const char* name;
        QString type;
        QByteArray data;
    } drops[] = {
        {"RTF", QStringLiteral("text/rtf"), padded("{\\rtf1 X", "Y}", limit + 1, '\n')},
        {"RTF by its other name", QStringLiteral("application/rtf"),
         padded("{\\rtf1 X", "Y}", limit + 1, '\n')},
        {"the control's XML", QStringLiteral("application/x-rxcx"),
         padded("<RXC>", "</RXC>", limit + 1, ' ')},
        {"text", QStringLiteral("text/plain"), padded("X", "Y", limit + 1, ' ')},
    };
    for (const auto& drop : drops) {
        SCOPED_TRACE(drop.name);
        control->setText(QStringLiteral("ab"));
        QMimeData data;
        data.setData(drop.type, drop.data);
        EXPECT_FALSE(control->handleDrop(data, nullptr, at(0, 1)));
        EXPECT_EQ(texts(), QStringList{QStringLiteral("ab")});
    }
}

// Files dropped on the control: what each inserts, and its answer.
TEST_F(RichTextDragAndDrop, DroppedFilesGoInByTheirContentThenTheirSuffix) {
    control->setAllowPictures(true);
    openWith({QStringLiteral("ab")});
    ASSERT_TRUE(folder.isValid());
    struct FileCase {
        const char* name;
        QString path;
        bool inserted;
        QString text;
        size_t pictures;
    };
    const QString oversized = writeFile(QStringLiteral("big.txt"), "x");
    QFile::resize(oversized, RichText::kMaxDroppedFileBytes + 1);
    QDir(folder.path()).mkdir(QStringLiteral("sub.txt"));
    const FileCase cases[] = {
        {"upper-case TXT", writeFile(QStringLiteral("notes.TXT"), "hello"), true, QStringLiteral("ahellob"),
         0},
        {"UTF-8 with BOM", writeFile(QStringLiteral("u.txt"), "\xEF\xBB\xBF\xC3\xA9"), true,
         QStringLiteral("a\u00E9b"), 0},
        {"rtf", writeFile(QStringLiteral("story.rtf"), "{\\rtf1 R}"), true, QStringLiteral("aRb"), 0},
        {"doc", writeFile(QStringLiteral("letter.doc"), "hello"), false, QStringLiteral("ab"), 0},
        {"no suffix, no picture", writeFile(QStringLiteral("plain"), "hello"), false, QStringLiteral("ab"),
         0},
        {"PNG without suffix", writeFile(QStringLiteral("picture"), pngBytes()), true, QStringLiteral("a b"),
         1},
        {"over the size limit", oversized, false, QStringLiteral("ab"), 0},
        {"a folder", folder.filePath(QStringLiteral("sub.txt")), false, QStringLiteral("ab"), 0},
        {"missing", folder.filePath(QStringLiteral("gone.txt")), false, QStringLiteral("ab"), 0},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        control->setText(QStringLiteral("ab"));
        EXPECT_EQ(control->handleFolderDrop(c.path, at(0, 1)), c.inserted);
        EXPECT_EQ(texts(), QStringList{c.text});
        EXPECT_EQ(picturesOf(0).size(), c.pictures);
    }
    // The picture keeps the file it came from.
    control->setText(QStringLiteral("ab"));
    control->handleFolderDrop(cases[5].path, at(0, 1));
    ASSERT_EQ(picturesOf(0).size(), 1u);
    EXPECT_EQ(picturesOf(0).at(0)->getOriginalPicture().size(), QSize(5, 4));
}

TEST_F(RichTextDragAndDrop, DroppedFileUrlsGoInAndOtherUrlsDoNot) {
    openWith({QStringLiteral("ab")});
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(writeFile(QStringLiteral("a.txt"), "X")),
                  QUrl(QStringLiteral("http://127.0.0.1/b.txt"))});
    EXPECT_TRUE(control->handleDrop(data, nullptr, at(0, 2)));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("abX")});
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("http://127.0.0.1/b.txt"))});
    EXPECT_FALSE(control->handleDrop(remote, nullptr, at(0, 0)));
}

TEST_F(RichTextDragAndDrop, OpenRegistersItsDropsAndSharesOneFileType) {
    open();
    EXPECT_TRUE(control->acceptDrops());
    const QStringList types = control->acceptedDropTypes();
    for (const char* type :
         {"text/plain", "text/rtf", "application/x-rxcx", "application/x-rxcp", "text/uri-list"})
        EXPECT_TRUE(types.contains(QString::fromLatin1(type))) << type;
    const auto fileType = RichText::dropFileTypes();
    ASSERT_NE(fileType, nullptr);
    EXPECT_EQ(fileType->Name, QStringLiteral("RXCDropType"));
    RichText second(window.get());
    second.ensurePolished();
    EXPECT_EQ(RichText::dropFileTypes(), fileType);
}

TEST_F(RichTextDragAndDrop, ReadOnlyOrWithoutDragAndDropRegistersNothing) {
    control->setDragAndDrop(false);
    open();
    EXPECT_FALSE(control->acceptDrops());
    EXPECT_TRUE(control->acceptedDropTypes().isEmpty());
    control->setReadOnly(true);
    control->setDragAndDrop(true);
    control->setUpAcceptDrops();
    EXPECT_FALSE(control->acceptDrops());
    EXPECT_TRUE(control->acceptedDropTypes().isEmpty());
}

TEST_F(RichTextDragAndDrop, HostSeesTheDragEnterAndExitAndMayRefuse) {
    openWith({QStringLiteral("ab")});
    QStringList seen;
    bool refuse = false;
    control->events.DragEnter = [&](DragItem& item, int) {
        seen << QStringLiteral("enter ") + item.text();
        return refuse;
    };
    control->events.DragExit = [&](DragItem& item, int) {
        seen << QStringLiteral("exit ") + item.text();
    };
    QMimeData data;
    data.setText(QStringLiteral("hi"));
    for (const bool refused : {false, true}) {
        refuse = refused;
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        enter.setAccepted(false);
        QCoreApplication::sendEvent(control, &enter);
        EXPECT_EQ(enter.isAccepted(), !refused);
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(control, &leave);
    }
    // A refused drag never left: it never came in.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("enter hi"), QStringLiteral("exit hi"),
                                 QStringLiteral("enter hi")}));
}

// Data from outside that no reader should take whole: the drop answers, the document keeps
// what it had, and nothing escapes.
TEST_F(RichTextDragAndDrop, HostileDropsLeaveTheDocumentWhole) {
    openWith({QStringLiteral("ab")});
    QByteArray deepXml = "<RXC>";
    for (int i = 0; i < 300; ++i)
        deepXml += "<p>";
    QByteArray png = pngBytes();
    // The header claims 20,000 × 20,000 pixels, with its checksum made to match.
    const QByteArray side = QByteArray::fromHex("00004E20");
    png.replace(16, 4, side);
    png.replace(20, 4, side);
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : png.mid(12, 17)) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i)
        png[29 + i] = char(crc >> (24 - 8 * i));
    const QString bigPicture = writeFile(QStringLiteral("huge"), png);
    struct Hostile {
        const char* name;
        QString type;
        QByteArray data;
        // The RTF reader takes what it can read, here nothing; the XML reader refuses.
        bool answer;
    };
    for (const Hostile& drop :
         {Hostile{"malformed XML", QStringLiteral("application/x-rxcx"), QByteArrayLiteral("<RXC><p><x"),
                  false},
          Hostile{"nesting too deep", QStringLiteral("application/x-rxcx"), deepXml, false},
          Hostile{"RTF garbage", QStringLiteral("text/rtf"), QByteArrayLiteral("{\\rtf1 {{{{\\bin99999999 "),
                  true},
          Hostile{"a file of no readable picture", QStringLiteral("text/uri-list"),
                  QUrl::fromLocalFile(bigPicture).toEncoded() + "\r\n", false}}) {
        SCOPED_TRACE(drop.name);
        control->setText(QStringLiteral("ab"));
        QMimeData data;
        data.setData(drop.type, drop.data);
        EXPECT_EQ(control->handleDrop(data, nullptr, at(0, 1)), drop.answer);
        const QString all = texts().join(QLatin1Char('\r'));
        EXPECT_TRUE(all.startsWith(QLatin1Char('a')) && all.endsWith(QLatin1Char('b'))) << all.toStdString();
        EXPECT_TRUE(picturesOf(0).empty());
    }

    // Text with NUL bytes goes in without them.
    control->setText(QStringLiteral("ab"));
    QMimeData text;
    text.setText(QStringLiteral("x\u0000y"));
    EXPECT_TRUE(control->handleDrop(text, nullptr, at(0, 1)));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("axyb")});
}

namespace {

constexpr char kDropCaseVariable[] = "FULGARA_PICTURE_DROP_CASE";

// Processor seconds a limited drop may use: only a hang reaches them. A drop takes a few
// milliseconds; a decode shows in the pixels decoded, whatever the time.
constexpr rlim_t kDropHangSeconds = 5;

// A drop of a picture that would be refused, run in a process of its own started afresh
// (a forked copy could inherit a lock another thread held), whose address space may grow by
// 300 MB: the drag's picture holds 256 MB already, and a copy of it takes as much again.
bool refusedWithoutDecoding(const QString& name) {
    return LimitedChild::runCase(QStringLiteral("RichTextDragAndDrop.DISABLED_LimitedDrop"),
                                 {{QString::fromLatin1(kDropCaseVariable), name}});
}

} // namespace

// A picture dropped on a control that takes no pictures, or one that would take the
// document's pictures past their budget, is refused from the size its data declares: no
// pixel of it is made, the document keeps what it had, and the drop answers that it was
// refused.
TEST_F(RichTextDragAndDrop, PictureDropsARefusedDocumentWouldHoldAreNeverDecoded) {
    if (!LimitedChild::kLimitsApply)
        GTEST_SKIP() << "address-space limits do not apply under the sanitizers";
    for (const char* name : {"file, no pictures", "image data, no pictures", "file past the budget",
                             "image data past the budget", "drop event, no pictures"})
        EXPECT_TRUE(refusedWithoutDecoding(QString::fromLatin1(name))) << name;
}

// The child's side of the test above.
TEST_F(RichTextDragAndDrop, DISABLED_LimitedDrop) {
    const QString name = qEnvironmentVariable(kDropCaseVariable);
    const bool pastBudget = name.contains(QStringLiteral("budget"));
    control->setAllowPictures(pastBudget);
    openWith({QStringLiteral("ab")});
    if (pastBudget) {
        // 40 of the budget's 64 megapixels, held before the limits are set.
        const QByteArray group = pngGroup(5000, 4000);
        control->insertRTF("{\\rtf1 " + group + group + "}");
        if (picturesOf(0).size() != 2)
            _exit(3);
    }
    const qsizetype heldBefore = picturesOf(0).size();
    const QStringList textBefore = texts();
    // 121 MB of pixels as a file (the largest a single decode takes is 128 MB), 256 MB as
    // the picture of a drag.
    const QString path = writeFile(QStringLiteral("large.png"), pngBytes(5500, 5500));
    const bool imageData = name.startsWith(QStringLiteral("image"));
    QMimeData data;
    if (imageData)
        data.setImageData(filledPicture(8000, 8000, qRgb(1, 2, 3)));
    else
        data.setUrls({QUrl::fromLocalFile(path)});
    if (!LimitedChild::limitThisProcess(300, kDropHangSeconds))
        _exit(2);
    const qint64 decodedBefore = PictureReader::decodedPixels();
    bool answer = true;
    if (name.startsWith(QStringLiteral("drop event"))) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(control, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        drop.setAccepted(false);
        QCoreApplication::sendEvent(control, &drop);
        answer = drop.isAccepted() && drop.dropAction() != Qt::IgnoreAction;
    } else {
        answer = control->handleDrop(data, nullptr, at(0, 1));
    }
    // The file's picture would decode to 121 MB, within the address space: only the count
    // tells that it was never decoded. A drag's picture is decoded before the drop, so the
    // count tells nothing of it.
    const qint64 decoded = PictureReader::decodedPixels() - decodedBefore;
    const bool held = !answer && texts() == textBefore && qsizetype(picturesOf(0).size()) == heldBefore &&
                      (imageData || decoded == 0);
    if (!held)
        fprintf(stderr, "%s: answer %d, text %s, %lld pixels decoded\n", qPrintable(name), int(answer),
                qPrintable(texts().join(QLatin1Char('|'))), decoded);
    _exit(held ? LimitedChild::kCaseHeld : 1);
}
