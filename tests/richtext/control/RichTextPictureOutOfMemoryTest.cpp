// A picture that cannot be made for want of memory, as the control's own answers tell it:
// a load, a paste or a drop that left it out answers false and the document's picture
// refusal says why; a picture dropped alone leaves the document as it was.
#include "EditingFixture.h"

#include "richtext/control/DragItem.h"
#include "support/LimitedChild.h"

#include "richtext/rtf/PictureFixtures.h"
#include "richtext/rtf/RTFUtilities.h"

#include <QBuffer>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr char kShortOfMemoryCase[] = "FULGARA_CONTROL_OUT_OF_MEMORY_CASE";

// Room for everything the cases do but a 4096 × 4096 picture's 64 MB of pixels; processor
// seconds against a hang only, the work taking well under one.
constexpr long kControlShortOfMemory = 48;
constexpr rlim_t kControlHangSeconds = 60;

class RichTextPictureOutOfMemory : public EditingFixture {
public:
    using ControlFixture::control;
    using ControlFixture::doc;
    using EditingFixture::at;
    using EditingFixture::filledPicture;
    // The RTF the control writes for "a", a small picture, "b", a 4096 × 4096 picture, "c";
    // the control is emptied again.
    QByteArray controlsOwnRtf() {
        control->insertText(QStringLiteral("a"));
        control->insertPicture(filledPicture(16, 16, qRgb(0, 0, 255)));
        control->insertText(QStringLiteral("b"));
        control->insertPicture(filledPicture(4096, 4096, qRgb(0, 0, 255)));
        control->insertText(QStringLiteral("c"));
        const QByteArray rtf = doc().getRTF();
        control->setText(QString());
        return rtf;
    }

    // The XML the control writes for "a", a 16 × 16 picture, "b", an 8 × 8 picture shown at
    // 4096 × 4096, "c": a few bytes of pixels whose shown picture takes 64 MB. The control
    // is emptied again.
    QByteArray controlsOwnXml() {
        control->insertText(QStringLiteral("a"));
        control->insertPicture(filledPicture(16, 16, qRgb(0, 0, 255)));
        control->insertText(QStringLiteral("b"));
        control->insertPicture(filledPicture(8, 8, qRgb(0, 0, 255)));
        control->insertText(QStringLiteral("c"));
        QString xml = doc().getXML();
        control->setText(QString());
        // Resizing is held to the page: the larger shown size is written in.
        const QString shown = QStringLiteral(R"(sw="8" sh="8")");
        if (xml.count(shown) != 1)
            _exit(2);
        return xml.replace(shown, QStringLiteral(R"(sw="4096" sh="4096")")).toUtf8();
    }

    static QByteArray largePng() {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        filledPicture(4096, 4096, qRgb(0, 0, 255)).save(&buffer, "PNG");
        return bytes;
    }

    // The text of the first paragraph without its pictures' characters.
    QString letters() {
        QString text;
        const auto paragraph = doc().getParagraph(0);
        for (qint64 i = 0; i < paragraph->getItemCount(); ++i)
            if (!std::dynamic_pointer_cast<RXPicture>(paragraph->getItem(i)))
                text += paragraph->getItem(i)->getText(false);
        return text;
    }

    QTemporaryDir folder;
    // A picture the host holds, made before the limit.
    QImage heldPicture;
};

// A drop from another program: the picture's bytes, which Qt also offers as an image.
class PictureFromElsewhere : public QMimeData {
public:
    explicit PictureFromElsewhere(const QByteArray& png) { setData(QStringLiteral("image/png"), png); }
    bool hasFormat(const QString& type) const override {
        return type == QLatin1String("application/x-qt-image") || QMimeData::hasFormat(type);
    }
};

// What the control is asked under the limit, given what was made before it: its answer.
struct ShortOfMemory {
    const char* name;
    // Made before the limit.
    std::function<QByteArray(RichTextPictureOutOfMemory&)> prepare;
    std::function<bool(RichTextPictureOutOfMemory&, const QByteArray&)> ask;
    // What the first paragraph holds after it: its letters and pictures.
    QString letters;
    size_t pictures;
    // Done with what was made, before the limit.
    std::function<void(RichTextPictureOutOfMemory&, const QByteArray&)> settle = {};
    // What the display must show afterwards, when it matters.
    std::function<bool(RichTextPictureOutOfMemory&)> shows = {};
};

const std::vector<ShortOfMemory>& shortOfMemoryCases() {
    static const std::vector<ShortOfMemory> cases = {
        {"the control's own RTF loaded", &RichTextPictureOutOfMemory::controlsOwnRtf,
         [](RichTextPictureOutOfMemory& t, const QByteArray& rtf) { return t.control->setRTF(rtf); },
         QStringLiteral("abc"), 1},
        {"the control's own RTF pasted", &RichTextPictureOutOfMemory::controlsOwnRtf,
         [](RichTextPictureOutOfMemory& t, const QByteArray& rtf) { return t.control->insertRTF(rtf); },
         QStringLiteral("xabcy"), 1},
        {"the control's own RTF dropped", &RichTextPictureOutOfMemory::controlsOwnRtf,
         [](RichTextPictureOutOfMemory& t, const QByteArray& rtf) {
             QMimeData data;
             data.setData(DragItem::kRtfMime, rtf);
             return t.control->handleDrop(data, nullptr, t.at(0, 1));
         },
         QStringLiteral("xabcy"), 1},
        {"the control's own XML loaded", &RichTextPictureOutOfMemory::controlsOwnXml,
         [](RichTextPictureOutOfMemory& t, const QByteArray& xml) {
             return t.control->setXML(QString::fromUtf8(xml));
         },
         QStringLiteral("abc"), 1},
        {"the control's own XML pasted", &RichTextPictureOutOfMemory::controlsOwnXml,
         [](RichTextPictureOutOfMemory& t, const QByteArray& xml) {
             return t.control->insertXML(QString::fromUtf8(xml));
         },
         QStringLiteral("xabcy"), 1},
        {"the control's own XML dropped", &RichTextPictureOutOfMemory::controlsOwnXml,
         [](RichTextPictureOutOfMemory& t, const QByteArray& xml) {
             QMimeData data;
             data.setData(DragItem::kXmlMime, xml);
             return t.control->handleDrop(data, nullptr, t.at(0, 1));
         },
         QStringLiteral("xabcy"), 1},
        {"PNG data dropped", [](RichTextPictureOutOfMemory&) { return RichTextPictureOutOfMemory::largePng(); },
         [](RichTextPictureOutOfMemory& t, const QByteArray& png) {
             const PictureFromElsewhere data(png);
             return t.control->handleDrop(data, nullptr, t.at(0, 1));
         },
         QStringLiteral("xy"), 0},
        {"a PNG file dropped", [](RichTextPictureOutOfMemory&) { return RichTextPictureOutOfMemory::largePng(); },
         [](RichTextPictureOutOfMemory& t, const QByteArray& png) {
             const QString path = t.folder.filePath(QStringLiteral("large.png"));
             QFile file(path);
             if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size())
                 _exit(2);
             file.close();
             QMimeData data;
             data.setUrls({QUrl::fromLocalFile(path)});
             return t.control->handleDrop(data, nullptr, t.at(0, 1));
         },
         QStringLiteral("xy"), 0},
        // The picture already takes the room its copy would need.
        {"a picture handed over whole",
         [](RichTextPictureOutOfMemory& t) {
             t.heldPicture = RichTextPictureOutOfMemory::filledPicture(4096, 4096, qRgb(0, 0, 255));
             return QByteArray();
         },
         [](RichTextPictureOutOfMemory& t, const QByteArray&) { return t.control->insertPicture(t.heldPicture); },
         QStringLiteral("xy"), 0},
    };
    return cases;
}

bool askedShortOfMemory(size_t index) {
    return LimitedChild::runCase(QStringLiteral("RichTextPictureOutOfMemory.DISABLED_ShortOfMemory"),
                                 {{QString::fromLatin1(kShortOfMemoryCase), QString::number(index)}});
}

} // namespace

TEST_F(RichTextPictureOutOfMemory, ALoadPasteOrDropThatLeftAPictureOutSaysSo) {
    if (!LimitedChild::kLimitsApply)
        GTEST_SKIP() << "address-space limits do not apply under the sanitizers";
    for (size_t i = 0; i < shortOfMemoryCases().size(); ++i)
        EXPECT_TRUE(askedShortOfMemory(i)) << shortOfMemoryCases()[i].name;
}

// The child's side of the test above.
TEST_F(RichTextPictureOutOfMemory, DISABLED_ShortOfMemory) {
    const size_t index = qEnvironmentVariable(kShortOfMemoryCase).toULong();
    if (index >= shortOfMemoryCases().size())
        _exit(2);
    const ShortOfMemory& c = shortOfMemoryCases()[index];
    control->setAllowPictures(true);
    openWith({});
    const QByteArray input = c.prepare(*this);
    if (!folder.isValid())
        _exit(2);
    control->setText(QStringLiteral("xy"));
    control->setInsertionPoint(qint64(0), qint64(1), false);
    if (!LimitedChild::limitThisProcess(kControlShortOfMemory, kControlHangSeconds))
        _exit(2);
    bool held = false;
    try {
        const bool answer = c.ask(*this, input);
        const QString refusal = doc().getPictureRefusal();
        held = !answer && refusal.contains(QStringLiteral("not enough memory")) && letters() == c.letters &&
               picturesOf(0).size() == c.pictures;
        if (!held)
            fprintf(stderr, "%s: answer %d, \"%s\", %zu pictures, refusal \"%s\"\n", c.name, int(answer),
                    qPrintable(letters()), picturesOf(0).size(), qPrintable(refusal));
    } catch (const std::exception& error) {
        fprintf(stderr, "%s: %s\n", c.name, error.what());
    }
    _exit(held ? LimitedChild::kCaseHeld : 1);
}

// A bitmap whose frame is beyond what one picture may take (128 MB) is refused with its
// reason by every way RTF comes in, as a PNG of that size is, never shown at its own size.
TEST_F(RichTextPictureOutOfMemory, AFrameBeyondWhatOnePictureMayTakeIsRefusedAsAPngIs) {
    control->setAllowPictures(true);
    openWith({});
    const QByteArray bitmap = RTFUtilities::binaryToHex(PictureFixtures::dib(PictureFixtures::twoByOne()));
    QImage large(9000, 4000, QImage::Format_Mono);
    large.fill(0);
    const QByteArray png = RTFUtilities::binaryToHex(PictureFixtures::encoded(large, "PNG"));
    const std::pair<QByteArray, QString> groups[] = {
        {"{\\pict\\dibitmap0\\picw9000\\pich4000 " + bitmap + "}", QStringLiteral("9000 × 4000")},
        {"{\\pict\\dibitmap0\\picw4097\\pich8192 " + bitmap + "}", QStringLiteral("4097 × 8192")},
        {"{\\pict\\dibitmap0\\picw32767\\pich32767 " + bitmap + "}", QStringLiteral("32767 × 32767")},
        {"{\\pict\\pngblip " + png + "}", QStringLiteral("9000 × 4000")},
    };
    struct Way {
        const char* name;
        std::function<bool(RichTextPictureOutOfMemory&, const QByteArray&)> read;
        QString letters;
    };
    const Way ways[] = {
        {"loaded", [](RichTextPictureOutOfMemory& t, const QByteArray& rtf) { return t.control->setRTF(rtf); },
         QStringLiteral("ab")},
        {"pasted", [](RichTextPictureOutOfMemory& t, const QByteArray& rtf) { return t.control->insertRTF(rtf); },
         QStringLiteral("xaby")},
        {"dropped",
         [](RichTextPictureOutOfMemory& t, const QByteArray& rtf) {
             QMimeData data;
             data.setData(DragItem::kRtfMime, rtf);
             return t.control->handleDrop(data, nullptr, t.at(0, 1));
         },
         QStringLiteral("xaby")},
        {"pasted with undo",
         [](RichTextPictureOutOfMemory& t, const QByteArray& rtf) {
             t.control->InsertRTFWithUndo(rtf);
             return t.doc().getPictureRefusal().isEmpty();
         },
         QStringLiteral("xaby")},
    };
    for (const auto& [group, size] : groups)
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.name) + " " + size.toStdString());
            control->setText(QStringLiteral("xy"));
            control->setInsertionPoint(qint64(0), qint64(1), false);
            EXPECT_FALSE(way.read(*this, "{\\rtf1 a" + group + "b}"));
            EXPECT_EQ(letters(), way.letters);
            EXPECT_TRUE(picturesOf(0).empty());
            EXPECT_EQ(doc().getPictureRefusal(),
                      QStringLiteral("A picture of %1 pixels was refused: one picture may take 128 MB of memory at most")
                          .arg(size));
        }
}

namespace {

constexpr char kNoThreadCase[] = "FULGARA_CONTROL_NO_THREAD_CASE";

// Room for reading two 4096 × 4096 pictures whole, from the control's own XML (their pixel
// text and the tree read from it) or RTF; processor seconds against a hang only.
constexpr long kControlRoomForTwo = 1200;
constexpr rlim_t kNoThreadHangSeconds = 20;

// The ink of red text at half its opacity, in at least `pixels` pixels of the display: red
// half-way over the page's grey, whatever grey the page has.
bool showsHalfRedInk(RichTextPictureOutOfMemory& t, int pixels) {
    const QImage* display = t.control->getDisplayPicture();
    if (!display)
        return false;
    int inked = 0;
    for (int y = 0; y < display->height(); ++y)
        for (int x = 0; x < display->width(); ++x) {
            const QColor c = display->pixelColor(x, y);
            const int through = c.green();
            if (std::abs(c.blue() - through) <= 2 && std::abs(c.red() - through - 127) <= 3 && through >= 60)
                ++inked;
        }
    if (inked < pixels)
        fprintf(stderr, "%d pixels of the display show the text's ink\n", inked);
    return inked >= pixels;
}

// The control's own XML or RTF of "a", two 4096 × 4096 pictures, "b".
QByteArray twoLargePictures(RichTextPictureOutOfMemory& t, bool xml) {
    t.control->insertText(QStringLiteral("a"));
    t.control->insertPicture(RichTextPictureOutOfMemory::filledPicture(4096, 4096, qRgb(0, 0, 255)));
    t.control->insertPicture(RichTextPictureOutOfMemory::filledPicture(4096, 4096, qRgb(0, 255, 0)));
    t.control->insertText(QStringLiteral("b"));
    const QByteArray written = xml ? t.doc().getXML().toUtf8() : t.doc().getRTF();
    t.control->setText(QString());
    return written;
}

const std::vector<ShortOfMemory>& noThreadCases() {
    static const std::vector<ShortOfMemory> cases = {
        {"the control's own XML loaded", [](RichTextPictureOutOfMemory& t) { return twoLargePictures(t, true); },
         [](RichTextPictureOutOfMemory& t, const QByteArray& xml) {
             return t.control->setXML(QString::fromUtf8(xml));
         },
         QStringLiteral("ab"), 2},
        {"the control's own XML pasted", [](RichTextPictureOutOfMemory& t) { return twoLargePictures(t, true); },
         [](RichTextPictureOutOfMemory& t, const QByteArray& xml) {
             return t.control->insertXML(QString::fromUtf8(xml));
         },
         QStringLiteral("xaby"), 2},
        {"the control's own RTF loaded", [](RichTextPictureOutOfMemory& t) { return twoLargePictures(t, false); },
         [](RichTextPictureOutOfMemory& t, const QByteArray& rtf) { return t.control->setRTF(rtf); },
         QStringLiteral("ab"), 2},
        {"the control's own RTF pasted", [](RichTextPictureOutOfMemory& t) { return twoLargePictures(t, false); },
         [](RichTextPictureOutOfMemory& t, const QByteArray& rtf) { return t.control->insertRTF(rtf); },
         QStringLiteral("xaby"), 2},
        {"a picture with transparency inserted",
         [](RichTextPictureOutOfMemory& t) {
             t.heldPicture = QImage(4096, 4096, QImage::Format_ARGB32);
             t.heldPicture.fill(qRgba(0, 0, 255, 128));
             return QByteArray();
         },
         [](RichTextPictureOutOfMemory& t, const QByteArray&) { return t.control->insertPicture(t.heldPicture); },
         QStringLiteral("xy"), 1},
        // Below a zoom of 1 the page is drawn shrunk, smoothly.
        {"the control's own XML loaded at a zoom of 0.5",
         [](RichTextPictureOutOfMemory& t) { return twoLargePictures(t, true); },
         [](RichTextPictureOutOfMemory& t, const QByteArray& xml) {
             return t.control->setXML(QString::fromUtf8(xml));
         },
         QStringLiteral("ab"), 2,
         [](RichTextPictureOutOfMemory& t, const QByteArray&) { t.control->setScale(0.5, true); }},
        {"the control's own XML pasted at a zoom of 0.5",
         [](RichTextPictureOutOfMemory& t) { return twoLargePictures(t, true); },
         [](RichTextPictureOutOfMemory& t, const QByteArray& xml) {
             return t.control->insertXML(QString::fromUtf8(xml));
         },
         QStringLiteral("xaby"), 2,
         [](RichTextPictureOutOfMemory& t, const QByteArray&) { t.control->setScale(0.5, true); }},
        {"a zoom of 0.5 set on the pictures",
         [](RichTextPictureOutOfMemory& t) { return twoLargePictures(t, true); },
         [](RichTextPictureOutOfMemory& t, const QByteArray&) {
             t.control->setScale(0.5, true);
             return true;
         },
         QStringLiteral("xaby"), 2,
         [](RichTextPictureOutOfMemory& t, const QByteArray& xml) {
             t.control->insertXML(QString::fromUtf8(xml));
         }},
        {"a zoom of 0.75 set on the pictures",
         [](RichTextPictureOutOfMemory& t) { return twoLargePictures(t, true); },
         [](RichTextPictureOutOfMemory& t, const QByteArray&) {
             t.control->setScale(0.75, true);
             return true;
         },
         QStringLiteral("xaby"), 2,
         [](RichTextPictureOutOfMemory& t, const QByteArray& xml) {
             t.control->insertXML(QString::fromUtf8(xml));
         }},
        // The page is drawn at full size and shrunk: letters of 400 points are drawn as
        // shapes, their colour seen through.
        {"a zoom of 0.25 set on text of 400 points in a see-through colour",
         [](RichTextPictureOutOfMemory&) { return QByteArray(); },
         [](RichTextPictureOutOfMemory& t, const QByteArray&) {
             t.control->setScale(0.25, true);
             return true;
         },
         QStringLiteral("xy"), 0,
         [](RichTextPictureOutOfMemory& t, const QByteArray&) {
             t.control->selectSegment(0, 0, 0, 2);
             t.control->changeSize(400);
             t.control->changeTextColor(0xFF0000);
             t.control->ChangeOpacity(50);
             t.control->setInsertionPoint(qint64(0), qint64(2), false);
         },
         [](RichTextPictureOutOfMemory& t) {
             return showsHalfRedInk(t, 200);
         }},
    };
    return cases;
}

} // namespace

// Pictures read or shown when no thread can be started, as when the address space is used
// up: the load or paste ends with the pictures, at a zoom below 1 as well, and so does a
// change to such a zoom, which shows the page shrunk smoothly, large text in a see-through
// colour too. Qt's painting hands large fills to a thread pool and waits for it, which never
// ended when the pool could not start its thread.
TEST_F(RichTextPictureOutOfMemory, ALoadOrPasteEndsWhenNoThreadCanStart) {
    if (!LimitedChild::kLimitsApply)
        GTEST_SKIP() << "address-space limits do not apply under the sanitizers";
    for (size_t i = 0; i < noThreadCases().size(); ++i)
        EXPECT_TRUE(LimitedChild::runCase(QStringLiteral("RichTextPictureOutOfMemory.DISABLED_NoThread"),
                                          {{QString::fromLatin1(kNoThreadCase), QString::number(i)}}))
            << noThreadCases()[i].name;
}

// The child's side of the test above.
TEST_F(RichTextPictureOutOfMemory, DISABLED_NoThread) {
    const size_t index = qEnvironmentVariable(kNoThreadCase).toULong();
    if (index >= noThreadCases().size())
        _exit(2);
    const ShortOfMemory& c = noThreadCases()[index];
    control->setAllowPictures(true);
    openWith({});
    const QByteArray input = c.prepare(*this);
    control->setText(QStringLiteral("xy"));
    control->setInsertionPoint(qint64(0), qint64(1), false);
    if (c.settle)
        c.settle(*this, input);
    if (!LimitedChild::limitWithoutThreads(kControlRoomForTwo, kNoThreadHangSeconds))
        _exit(2);
    bool held = false;
    try {
        const bool answer = c.ask(*this, input);
        const QString refusal = doc().getPictureRefusal();
        held = answer && refusal.isEmpty() && letters() == c.letters && picturesOf(0).size() == c.pictures &&
               (!c.shows || c.shows(*this));
        if (!held)
            fprintf(stderr, "%s: answer %d, \"%s\", %zu pictures, refusal \"%s\"\n", c.name, int(answer),
                    qPrintable(letters()), picturesOf(0).size(), qPrintable(refusal));
    } catch (const std::exception& error) {
        fprintf(stderr, "%s: %s\n", c.name, error.what());
    }
    _exit(held ? LimitedChild::kCaseHeld : 1);
}

namespace {

constexpr char kMoveCase[] = "FULGARA_CONTROL_MOVE_CASE";
constexpr rlim_t kMoveHangSeconds = 20;

// A move of the control's own 4096 × 4096 picture under a limit of address space.
struct ShortMove {
    const char* name;
    long megabytes;
    // The picture's place after "ab|" and the target, in the one paragraph "ab" + picture + "cd".
    bool byPictureDrag;
    qint64 target;
};

const std::vector<ShortMove>& shortMoves() {
    static const std::vector<ShortMove> moves = {
        {"picture dragged back, 48 MB of room", 48, true, 0},
        {"picture dragged on, 48 MB of room", 48, true, 5},
        {"selection dragged back, 48 MB of room", 48, false, 0},
        {"selection dragged on, 48 MB of room", 48, false, 5},
        {"picture dragged back, 150 MB of room", 150, true, 0},
        {"picture dragged on, 150 MB of room", 150, true, 5},
        {"selection dragged back, 150 MB of room", 150, false, 0},
        {"selection dragged on, 150 MB of room", 150, false, 5},
        {"picture dragged back, 400 MB of room", 400, true, 0},
        {"selection dragged on, 400 MB of room", 400, false, 5},
    };
    return moves;
}

} // namespace

// Moving the control's own picture when memory runs short is refused as a paste is: the
// drop answers false, the document says why and keeps the picture where it was; a move that
// found the memory holds the picture at its target. Nothing escapes.
TEST_F(RichTextPictureOutOfMemory, AMoveShortOfMemoryIsRefusedWithItsReason) {
    if (!LimitedChild::kLimitsApply)
        GTEST_SKIP() << "address-space limits do not apply under the sanitizers";
    for (size_t i = 0; i < shortMoves().size(); ++i)
        EXPECT_TRUE(LimitedChild::runCase(QStringLiteral("RichTextPictureOutOfMemory.DISABLED_ShortMove"),
                                          {{QString::fromLatin1(kMoveCase), QString::number(i)}}))
            << shortMoves()[i].name;
}

// The child's side of the test above.
TEST_F(RichTextPictureOutOfMemory, DISABLED_ShortMove) {
    const size_t index = qEnvironmentVariable(kMoveCase).toULong();
    if (index >= shortMoves().size())
        _exit(2);
    const ShortMove& m = shortMoves()[index];
    control->setAllowPictures(true);
    control->setDragAndDrop(true);
    openWith({QStringLiteral("abcd")});
    control->setInsertionPoint(qint64(0), qint64(2), false);
    control->insertPicture(filledPicture(4096, 4096, qRgb(0, 0, 255)));
    if (picturesOf(0).size() != 1)
        _exit(3);
    const auto pictureAt = [this]() -> qint64 {
        const auto paragraph = doc().getParagraph(0);
        return paragraph->findOffsetOfPicture(picturesOf(0).at(0).get());
    };
    QMimeData data;
    if (m.byPictureDrag) {
        doc().setResizePicture(picturesOf(0).at(0), doc().getParagraph(0));
        data.setData(DragItem::kSourceMime, QStringLiteral("%1/0/3").arg(control->getDragSourceNumber()).toLatin1());
    } else {
        control->selectSegment(0, 2, 0, 3);
        data.setData(DragItem::kSourceMime, QByteArray::number(control->getDragSourceNumber()));
    }
    if (!LimitedChild::limitThisProcess(m.megabytes, kMoveHangSeconds))
        _exit(2);
    bool held = false;
    try {
        const bool answer = control->handleDrop(data, control, at(0, m.target));
        const QString refusal = doc().getPictureRefusal();
        const bool moved = picturesOf(0).size() == 1 && pictureAt() == (m.target == 0 ? 1 : 5) && letters() == QStringLiteral("abcd");
        const bool kept = picturesOf(0).size() == 1 && pictureAt() == 3 && letters() == QStringLiteral("abcd");
        held = answer ? moved && refusal.isEmpty() : kept && refusal.contains(QStringLiteral("not enough memory"));
        if (!held)
            fprintf(stderr, "%s: answer %d, \"%s\", %zu pictures, picture at %lld, refusal \"%s\"\n", m.name,
                    int(answer), qPrintable(letters()), picturesOf(0).size(),
                    picturesOf(0).empty() ? -1LL : pictureAt(), qPrintable(refusal));
    } catch (const std::exception& error) {
        fprintf(stderr, "%s: %s\n", m.name, error.what());
    }
    _exit(held ? LimitedChild::kCaseHeld : 1);
}


namespace {

constexpr char kRefusedMoveCase[] = "FULGARA_CONTROL_REFUSED_MOVE_CASE";
constexpr char kRefusedMoveRoom[] = "FULGARA_CONTROL_REFUSED_MOVE_ROOM";

// Room in which the copy of a 4096 × 4096 picture (64 MB of pixels, read from a pixel text
// of 64 million characters held in a string of twice that) cannot be made: it fails while
// its XML is read, and while its picture is decoded.
constexpr long kRefusingRooms[] = {150, 210};

struct Place {
    qint64 paragraph;
    qint64 offset;
};

// A move of the control's own 4096 × 4096 picture, alone or with text around it, in a
// document of a few paragraphs: the picture goes in at its place, then the picture in
// resize mode, or the selection from start to end, is dropped at the target.
struct RefusedMove {
    const char* name;
    QStringList paragraphs;
    Place picture;
    bool byPictureDrag;
    Place start;
    Place end;
    Place target;
    // A paragraph centred, whose look a copy's first paragraph put at its start takes; or -1.
    qint64 centred;
};

const std::vector<RefusedMove>& refusedMoves() {
    const QString abcd = QStringLiteral("abcd");
    const QString ef = QStringLiteral("ef");
    const QString gh = QStringLiteral("gh");
    static const std::vector<RefusedMove> moves = {
        {"the picture dragged on in its paragraph", {abcd}, {0, 2}, true, {0, 2}, {0, 3}, {0, 5}, -1},
        {"the picture dragged back in its paragraph", {abcd}, {0, 2}, true, {0, 2}, {0, 3}, {0, 0}, -1},
        {"the picture and a letter dragged on to the next paragraph",
         {abcd, ef}, {0, 2}, false, {0, 2}, {0, 4}, {1, 1}, -1},
        {"the picture and a letter dragged back to the previous paragraph",
         {ef, abcd}, {1, 2}, false, {1, 2}, {1, 4}, {0, 1}, -1},
        {"paragraphs dragged on to the start of a centred one",
         {abcd, ef, gh}, {0, 2}, false, {0, 2}, {1, 1}, {2, 0}, 2},
        {"paragraphs dragged back to the start of a centred one",
         {gh, abcd, ef}, {1, 2}, false, {1, 2}, {2, 1}, {0, 0}, 0},
    };
    return moves;
}

// What a refused move must leave as it was.
struct DocumentState {
    QString text;
    QString copiedText;
    QString xml;
    QByteArray rtf;
    QString selection;
    QString caret;
    bool resizing = false;

    bool operator==(const DocumentState&) const = default;
};

} // namespace

// A move refused for want of memory leaves the document exactly as it was: its text, the
// text a copy of all of it gives, its XML and RTF, the selection, the caret and the picture in
// resize mode, whichever way and wherever the content goes and wherever the copy failed.
// The move used to leave its first marker (a character of no length that reads as a
// space) and the run it split, the caret at the target and no selection, and a copy's
// first paragraph's look on a paragraph it was dropped at the start of.
TEST_F(RichTextPictureOutOfMemory, ARefusedMoveLeavesTheDocumentAsItWas) {
    if (!LimitedChild::kLimitsApply)
        GTEST_SKIP() << "address-space limits do not apply under the sanitizers";
    for (size_t i = 0; i < refusedMoves().size(); ++i)
        for (const long room : kRefusingRooms)
            EXPECT_TRUE(
                LimitedChild::runCase(QStringLiteral("RichTextPictureOutOfMemory.DISABLED_RefusedMove"),
                                      {{QString::fromLatin1(kRefusedMoveCase), QString::number(i)},
                                       {QString::fromLatin1(kRefusedMoveRoom), QString::number(room)}}))
                << refusedMoves()[i].name << ", " << room << " MB of room";
}

// The child's side of the test above.
TEST_F(RichTextPictureOutOfMemory, DISABLED_RefusedMove) {
    const size_t index = qEnvironmentVariable(kRefusedMoveCase).toULong();
    const long room = qEnvironmentVariable(kRefusedMoveRoom).toLong();
    if (index >= refusedMoves().size() || room <= 0)
        _exit(2);
    const RefusedMove& m = refusedMoves()[index];
    control->setAllowPictures(true);
    control->setDragAndDrop(true);
    openWith(m.paragraphs);
    if (m.centred >= 0) {
        control->setInsertionPoint(m.centred, qint64(0), false);
        control->changeCenterAlignment();
    }
    control->setInsertionPoint(m.picture.paragraph, m.picture.offset, false);
    control->insertPicture(filledPicture(4096, 4096, qRgb(0, 0, 255)));
    if (picturesOf(m.picture.paragraph).size() != 1)
        _exit(3);
    const auto arrange = [&] {
        if (m.byPictureDrag) {
            doc().setResizePicture(picturesOf(m.picture.paragraph).at(0),
                                   doc().getParagraph(m.picture.paragraph));
        } else {
            control->selectSegment(m.start.paragraph, m.start.offset, m.end.paragraph, m.end.offset);
        }
    };
    const auto places = [this](DocumentState& state) {
        state.selection = selection();
        state.caret = caret();
        state.resizing = doc().isInResizeMode();
    };
    const auto content = [this](DocumentState& state) {
        state.text = doc().getText();
        state.xml = doc().getXML();
        state.rtf = doc().getRTF();
        // What a copy of the whole document gives as text, without the XML and RTF it
        // also writes.
        const qint64 last = doc().getParagraphCount() - 1;
        state.copiedText =
            doc().getText(doc().newInsertionOffset(0, 0),
                          doc().newInsertionOffset(last, doc().getParagraph(last)->getLength()));
    };
    // The copy of the whole document, taken for its text, selects it all: the drag's
    // selection comes after it.
    DocumentState before;
    content(before);
    arrange();
    places(before);
    QMimeData data;
    data.setData(DragItem::kSourceMime, m.byPictureDrag ? QStringLiteral("%1/%2/%3")
                                                              .arg(control->getDragSourceNumber())
                                                              .arg(m.picture.paragraph)
                                                              .arg(m.picture.offset + 1)
                                                              .toLatin1()
                                                        : QByteArray::number(control->getDragSourceNumber()));
    if (!LimitedChild::limitThisProcess(room, kMoveHangSeconds))
        _exit(2);
    bool answer = true;
    try {
        answer = control->handleDrop(data, control, at(m.target.paragraph, m.target.offset));
    } catch (const std::exception& error) {
        fprintf(stderr, "%s, %ld MB: %s\n", m.name, room, error.what());
        _exit(1);
    }
    const QString refusal = doc().getPictureRefusal();
    DocumentState after;
    places(after);
    // Writing the picture's XML takes more room than the move had.
    if (!LimitedChild::liftAddressSpaceLimit())
        _exit(2);
    content(after);
    const bool held = !answer && refusal.contains(QStringLiteral("not enough memory")) && after == before;
    if (!held)
        fprintf(stderr,
                "%s, %ld MB: answer %d, refusal \"%s\", text \"%s\" became \"%s\", copied text %s, XML %s, "
                "RTF %s, selection %s became %s, caret %s became %s, resize mode %d became %d\n",
                m.name, room, int(answer), qPrintable(refusal), qPrintable(before.text),
                qPrintable(after.text), before.copiedText == after.copiedText ? "kept" : "changed",
                before.xml == after.xml ? "kept" : "changed", before.rtf == after.rtf ? "kept" : "changed",
                qPrintable(before.selection), qPrintable(after.selection), qPrintable(before.caret),
                qPrintable(after.caret), int(before.resizing), int(after.resizing));
    _exit(held ? LimitedChild::kCaseHeld : 1);
}
