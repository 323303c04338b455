/*
 * Checks how pictures are saved to XML and RTF and read back. The tests build images whose colours
 * follow from their coordinates, send them through getXML and the XML text form, and compare the
 * decoded bytes or the rebuilt image. Others go the opposite way: they make RXPicture elements by
 * hand, with older, damaged or oversized contents, and check what the reading constructor makes of
 * them. The last ones cover the cached forms of a picture, which hold until markForUpdate is
 * called.
 */
#include "DocumentFixture.h"

#include "richtext/model/RXCustom.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/XmlElement.h"
#include "richtext/model/XmlElementTree.h"
#include "richtext/rtf/RTFWriter.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>

#include <utility>
#include <vector>

namespace {

// A host object that paints itself red and offers no XML or RTF of its own.
class RedObject : public RXCustom {
public:
    using RXCustom::RXCustom;

protected:
    // The filled area is far larger than the 4 x 3 object the test creates, so every pixel of the
    // resulting picture is red.
    void Paint(QPainter& g, bool printing, double scale) override { g.fillRect(0, 0, 100, 100, Qt::red); }
};

class RXPictureXmlTest : public DocumentFixture {
protected:
    // The flag is set in the constructor, so it already holds when a test body builds its first
    // picture.
    RXPictureXmlTest() { control.allowPictures = true; }

    // Every pixel its own colour, so order and place show.
    static QImage numbered(int width, int height) {
        // Pixel (2, 1), for example, is 21, 12, 103. The red value stays within a byte up to x =
        // 25, and the tests here stay far below that.
        QImage picture(width, height, QImage::Format_RGB32);
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y)
                picture.setPixel(x, y, qRgb(10 * x + 1, 10 * y + 2, 100 + x + y));
        }
        return picture;
    }

    // Passes the item through real XML text, not just the element tree, so that writing and
    // reading are both exercised. If the paragraph does not come back with exactly one child, an
    // empty element is returned and the caller's expectations fail on it.
    XmlElement written(RXObject& item) {
        XmlElement paragraph(QStringLiteral("RXParagraph"));
        item.getXML(paragraph);
        const XmlElement back = XmlElementTree::read(XmlElementTree::write(paragraph));
        return back.childCount() == 1 ? *back.child(0) : XmlElement();
    }

    // Sets no sw or sh, so a test that cares about the shown size adds them itself. The sizes are
    // qint64 and go in unchecked; the bytes may be of any length, whether or not they fit the
    // size.
    static XmlElement pictureElement(qint64 width, qint64 height, const QByteArray& bytes) {
        XmlElement element(QStringLiteral("RXPicture"));
        element.setAttribute(QStringLiteral("d"), QString::fromLatin1(bytes.toBase64()));
        element.setAttribute(QStringLiteral("w"), QString::number(width));
        element.setAttribute(QStringLiteral("h"), QString::number(height));
        return element;
    }

    // Alpha is masked off, because only the three colour bytes are stored. The size assertion
    // keeps the loop within both images, but it leaves only this helper: the calling test runs on
    // after a mismatch.
    static void expectSamePixels(const QImage& actual, const QImage& expected) {
        ASSERT_EQ(actual.size(), expected.size());
        for (int x = 0; x < expected.width(); ++x) {
            for (int y = 0; y < expected.height(); ++y)
                EXPECT_EQ(actual.pixel(x, y) & 0xFFFFFF, expected.pixel(x, y) & 0xFFFFFF) << x << "," << y;
        }
    }
};

TEST_F(RXPictureXmlTest, PixelsAreStoredColumnByColumnWithoutAlpha) {
    RXPicture picture(&control, numbered(3, 2), true, false);
    const XmlElement element = written(picture);
    EXPECT_EQ(element.name(), QStringLiteral("RXPicture"));
    EXPECT_EQ(element.attribute(u"w"), QStringLiteral("3"));
    EXPECT_EQ(element.attribute(u"h"), QStringLiteral("2"));
    // Three columns of two pixels at three bytes each make the 18 bytes asserted next, and that
    // assertion must come before the indexing below.
    const QByteArray bytes = QByteArray::fromBase64(element.attribute(u"d").toLatin1());
    ASSERT_EQ(bytes.size(), 18);
    // The expected order of the triples: y runs fastest, so the second triple is the pixel below
    // the first one, not the one to its right.
    const int order[][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};
    for (int i = 0; i < 6; ++i) {
        const int x = order[i][0];
        const int y = order[i][1];
        EXPECT_EQ(uchar(bytes[3 * i]), 10 * x + 1) << i;
        EXPECT_EQ(uchar(bytes[3 * i + 1]), 10 * y + 2) << i;
        EXPECT_EQ(uchar(bytes[3 * i + 2]), 100 + x + y) << i;
    }
    EXPECT_EQ(XmlElementTree::toNumber(element.attribute(u"sw")), 3.0);
    // Shown never less than 3 high.
    EXPECT_EQ(XmlElementTree::toNumber(element.attribute(u"sh")), 3.0);
}

// The pixel text goes into the output from the picture's saved form, byte for byte as the
// same text set as an ordinary value is written.
TEST_F(RXPictureXmlTest, ThePixelTextIsWrittenAsItsOrdinaryValueWouldBe) {
    RXPicture picture(&control, numbered(3, 2), true, false);
    XmlElement paragraph(QStringLiteral("RXParagraph"));
    picture.getXML(paragraph);
    // A copy of the tree, so that changing the attribute below leaves the element that getXML
    // filled as it was.
    XmlElement asText = paragraph;
    XmlElement& element = *asText.child(0);
    // Sets the attribute to the text it already has. The value is unchanged, but it is now held as
    // one given through setAttribute, which is the other way of writing to compare with.
    element.setAttribute(QStringLiteral("d"), element.attribute(u"d"));
    const QString written = XmlElementTree::write(paragraph);
    EXPECT_EQ(written, XmlElementTree::write(asText));
    // The six triples of numbered(3, 2) written out by hand, column by column. Pixel (1, 1), for
    // example, is 11, 12, 102, or 0b 0c 66.
    const QByteArray bytes("\x01\x02\x64\x01\x0c\x65\x0b\x02\x65\x0b\x0c\x66\x15\x02\x66\x15\x0c\x67", 18);
    // The order of the attributes is part of the check. The pattern stops before the end of the
    // tag, so further attributes may follow sh.
    EXPECT_TRUE(written.contains(QStringLiteral("<RXPicture d=\"%1\" w=\"3\" h=\"2\" sw=\"3\" sh=\"3\"")
                                     .arg(QString::fromLatin1(bytes.toBase64()))))
        << written.toStdString();
}

TEST_F(RXPictureXmlTest, APictureComesBackWithItsPixelsAndAttributes) {
    RXPicture picture(&control, numbered(5, 4), true, false);
    picture.underline = true;
    picture.ChangeHyperLink(QStringLiteral("http://x/"), false);
    // The object is built from the element alone, so underline and the link can only have come
    // through the XML.
    const RXPicture back(&control, written(picture), true);
    expectSamePixels(back.getOriginalPicture(), numbered(5, 4));
    EXPECT_TRUE(back.underline);
    EXPECT_EQ(back.rare().HyperLink, QStringLiteral("http://x/"));
    // A picture takes up one position in the text, whatever its size.
    EXPECT_EQ(back.getLength(), 1);
}

TEST_F(RXPictureXmlTest, TheOlderLayoutWithAnExtraColumnAndRowReads) {
    // (w + 1) x (h + 1) triples, x outer: the extra column and row are dropped.
    const int width = 2;
    const int height = 2;
    // For 2 x 2 this makes 27 bytes instead of 12. A column then takes three triples, so pixel (1,
    // 0) starts at byte 9 and not at byte 6; a reader using the plain height would shift every
    // column after the first.
    QByteArray bytes;
    for (int x = 0; x <= width; ++x) {
        for (int y = 0; y <= height; ++y) {
            bytes.append(char(10 * x + 1));
            bytes.append(char(10 * y + 2));
            bytes.append(char(100 + x + y));
        }
    }
    const RXPicture picture(&control, pictureElement(width, height, bytes), true);
    expectSamePixels(picture.getOriginalPicture(), numbered(width, height));
}

TEST_F(RXPictureXmlTest, PixelTextOfAnyOtherLengthFillsFromTheStart) {
    // Too short: two triples, then zeros.
    const QByteArray shortText("\x01\x02\x03\x04\x05\x06", 6);
    const RXPicture shortPicture(&control, pictureElement(2, 2, shortText), true);
    const QImage& small = shortPicture.getOriginalPicture();
    ASSERT_EQ(small.size(), QSize(2, 2));
    // The first byte of a triple is red, the highest of the three in the pixel value. The second
    // triple goes to (0, 1), below the first.
    EXPECT_EQ(small.pixel(0, 0) & 0xFFFFFF, 0x010203u);
    EXPECT_EQ(small.pixel(0, 1) & 0xFFFFFF, 0x040506u);
    EXPECT_EQ(small.pixel(1, 0) & 0xFFFFFF, 0x000000u);

    // Too long: the rest is not read.
    const RXPicture longPicture(&control, pictureElement(1, 1, QByteArray(5000, '\x7F')), true);
    // Only the first three of the 5000 bytes are needed, and the surplus does not enlarge the
    // picture.
    EXPECT_EQ(longPicture.getOriginalPicture().size(), QSize(1, 1));
    EXPECT_EQ(longPicture.getOriginalPicture().pixel(0, 0) & 0xFFFFFF, 0x7F7F7Fu);
}

// Pixel text of every form a file may hold, long enough for the reader to take it as
// Latin-1 or too short for that, read from XML text: each gives the pixels its bytes
// give, column by column. Characters outside Base64 are passed over.
TEST_F(RXPictureXmlTest, PixelTextOfEveryFormReadsAsItsBytes) {
    // The cast keeps the low eight bits: at x = 47 the red value 471 is stored as 215. That does
    // no harm, since the text and the expected picture are made from the same bytes.
    const auto bytesOf = [](int columns, int rows) {
        QByteArray bytes;
        for (int x = 0; x < columns; ++x)
            for (int y = 0; y < rows; ++y)
                for (const int value : {10 * x + 1, 7 * y + 2, 100 + x + y})
                    bytes += char(value);
        return bytes;
    };
    // The bytes' pixels as stored: a text of the writer's length fills the picture, any
    // other the older layout's one more row, zeros after its end.
    const auto expectedPicture = [](int width, int height, const QByteArray& bytes) {
        QImage picture(width, height, QImage::Format_RGB32);
        // White is what remains when there are no bytes at all; with even one byte, the missing
        // ones count as zero and give black instead.
        picture.fill(Qt::white);
        if (bytes.isEmpty())
            return picture;
        // The number of triples per column. For 5 x 4, a text of 60 bytes has 4 per column and
        // pixel (1, 0) starts at byte 12; any other length is read with 5, and the same pixel
        // starts at byte 15.
        const qint64 rows = bytes.size() == qsizetype(width) * height * 3 ? height : height + 1;
        // Each byte is tested by itself, so a text that ends inside a triple still gives that
        // pixel its first one or two colours.
        const auto at = [&bytes](qint64 i) {
            return i < bytes.size() ? int(uchar(bytes[i])) : 0;
        };
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y) {
                const qint64 i = (x * rows + y) * 3;
                picture.setPixel(x, y, qRgb(at(i), at(i + 1), at(i + 2)));
            }
        return picture;
    };
    struct Case {
        const char* name;
        int width;
        int height;
        QString text;
        // True where the text is exactly what the writer would produce for the picture, and so
        // should be written out again unchanged.
        bool savedForm;
    };
    std::vector<Case> cases;
    // The larger size gives 4608 bytes or 6144 Base64 characters, enough for the long form; the
    // smaller gives 60 bytes or 80 characters, which is not.
    for (const auto& [width, height] : {std::pair{48, 32}, std::pair{5, 4}}) {
        const QString text = QString::fromLatin1(bytesOf(width, height).toBase64());
        const QString older = QString::fromLatin1(bytesOf(width + 1, height + 1).toBase64());
        QString spread = text;
        // Going from the end to the start keeps the remaining positions unaffected by earlier
        // insertions. Odd positions get an asterisk and even ones a Greek letter, which Latin-1
        // cannot hold.
        for (qsizetype i = spread.size() - 1; i > 0; i -= 5)
            spread.insert(i, i % 2 ? QStringLiteral("*") : QString(QChar(0x3A9)));
        cases.push_back({"the writer's", width, height, text, true});
        cases.push_back({"the older layout", width, height, older, false});
        // Cutting 80 characters to 43 leaves 32 whole bytes: ten triples and two bytes of the
        // eleventh.
        cases.push_back(
            {"short, ending within a pixel", width, height, text.left(text.size() / 2 + 3), false});
        // Seven bytes encode to twelve characters, the last two being padding.
        cases.push_back({"short, with padding", width, height,
                         QString::fromLatin1(bytesOf(width, height).left(7).toBase64()), false});
        // The first text encodes a multiple of three bytes and so has no padding, which lets the
        // two decode as one run. For 5 x 4 that is 60 + 90 = 150 bytes.
        cases.push_back({"long", width, height, text + older, false});
        cases.push_back({"with characters outside Base64", width, height, spread, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2, %3")
                         .arg(c.width)
                         .arg(c.height)
                         .arg(QLatin1StringView(c.name))
                         .toStdString());
        // Parsed from text, because the reader decides how the attribute is held. The pixel text
        // contains no percent sign, so the later arg calls find only their own places.
        const XmlElement paragraph = XmlElementTree::read(
            QStringLiteral("<RXParagraph><RXPicture d=\"%1\" w=\"%2\" h=\"%3\"/></RXParagraph>")
                .arg(c.text)
                .arg(c.width)
                .arg(c.height));
        // The cache is looked at before the XML is asked for, so whatever it holds comes from the
        // constructor.
        RXPicture picture(&control, *paragraph.child(0), true);
        // A long text as the writer writes it, as pictures' pixels are, is kept as read.
        EXPECT_EQ(!picture.hexPictureCache.isEmpty(), c.savedForm && c.width == 48);
        expectSamePixels(picture.getOriginalPicture(),
                         expectedPicture(c.width, c.height, QByteArray::fromBase64(c.text.toLatin1())));
        // Text as the writer writes it is the picture's saved form; any other is rebuilt.
        EXPECT_EQ(written(picture).attribute(u"d") == c.text, c.savedForm);
    }
}

TEST_F(RXPictureXmlTest, NoPixelTextGivesABlankPictureOfTheSize) {
    XmlElement element(QStringLiteral("RXPicture"));
    element.setAttribute(QStringLiteral("w"), QStringLiteral("4"));
    element.setAttribute(QStringLiteral("h"), QStringLiteral("6"));
    const RXPicture picture(&control, element, true);
    ASSERT_EQ(picture.getOriginalPicture().size(), QSize(4, 6));
    // The corner furthest from the origin, white like the rest of a blank picture.
    EXPECT_EQ(picture.getOriginalPicture().pixel(3, 5) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(RXPictureXmlTest, SizesNoPictureCanHaveGiveABlankThreeByThree) {
    // The limits cover more than the sides: 32768 x 1 is refused though it has few pixels, and
    // 20000 x 20000, with 400 million, though each side is shorter than that. The product of the
    // last pair does not fit in 64 bits, so multiplying before checking would overflow.
    const std::pair<const char*, const char*> sizes[] = {
        {"0", "0"},
        {"-5", "4"},
        {"100000", "100000"},
        {"32768", "1"},
        {"20000", "20000"},
        {"NaN", "2"},
        {"", ""},
        {"9223372036854775807", "9223372036854775807"},
    };
    for (const auto& [w, h] : sizes) {
        // Short pixel text, and text long enough for the reader to hold as Latin-1.
        for (const QString& d : {QStringLiteral("AAAA"), QStringLiteral("AAAA").repeated(2000)}) {
            const XmlElement paragraph = XmlElementTree::read(
                QStringLiteral("<RXParagraph><RXPicture w=\"%1\" h=\"%2\" d=\"%3\"/></RXParagraph>")
                    .arg(QString::fromLatin1(w), QString::fromLatin1(h), d));
            const RXPicture picture(&control, *paragraph.child(0), true);
            EXPECT_EQ(picture.getOriginalPicture().size(), QSize(3, 3)) << w << " x " << h;
        }
    }
    // One pixel is a picture; it is shown at least 3 wide.
    const RXPicture tiny(&control, pictureElement(1, 1, QByteArray("\x00\x00\xFF", 3)), true);
    // The least shown width affects only the display; the stored image keeps its single pixel,
    // whose last byte makes it blue.
    EXPECT_EQ(tiny.getOriginalPicture().size(), QSize(1, 1));
    EXPECT_EQ(tiny.getOriginalPicture().pixel(0, 0) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(RXPictureXmlTest, TheShownSizeComesFromSwAndSh) {
    XmlElement element = pictureElement(10, 8, {});
    element.setAttribute(QStringLiteral("sw"), QStringLiteral("20"));
    const RXPicture wide(&control, element, true);
    // The factor is the shown size over the source size, 20 / 10. Without sh the height keeps the
    // factor 1.
    EXPECT_EQ(wide.scaledWidthFactor, 2.0);
    EXPECT_EQ(wide.scaledHeightFactor, 1.0);
    EXPECT_EQ(wide.getPicture().width(), 20);
    EXPECT_EQ(wide.getPicture().height(), 8);

    // A shown size from outside that no picture can have leaves the source's size.
    element.setAttribute(QStringLiteral("sw"), QStringLiteral("1e12"));
    // The element still holds the sw and sh set so far, so each call replaces or adds just the one
    // value.
    element.setAttribute(QStringLiteral("sh"), QStringLiteral("-4"));
    const RXPicture huge(&control, element, true);
    EXPECT_EQ(huge.scaledWidthFactor, 1.0);
    EXPECT_EQ(huge.getPicture().width(), 10);
}

TEST_F(RXPictureXmlTest, TheRtfPictureIsThePngOfThePictureAndIsCached) {
    RXPicture picture(&control, numbered(4, 3), true, false);
    RTFWriter writer;
    writer.newParagraph();
    picture.getRTF(writer);
    const QByteArray group = picture.getPictureRTFData();
    ASSERT_TRUE(group.startsWith("{\\pict \\pngblip \\picw4 \\pich3 ")) << group.left(40).constData();
    // The hex digits run from the last space of the header to the closing brace, which chopped
    // removes.
    const QByteArray hex = group.mid(group.lastIndexOf(' ') + 1).chopped(1);
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(QByteArray::fromHex(hex), "PNG"));
    expectSamePixels(decoded, numbered(4, 3));
    // The header checked above is exactly 30 characters long, so this shows that the picture group
    // reached the writer without comparing the image data.
    EXPECT_TRUE(writer.getRTF().contains(group.left(30)));

    // The second time the text comes from the cache, until the picture is marked changed.
    picture.originalPicture.fill(Qt::black);
    // The image was changed directly, without telling the picture, so an unchanged group proves
    // that nothing was encoded again.
    EXPECT_EQ(picture.getPictureRTFData(), group);
    picture.markForUpdate();
    EXPECT_NE(picture.getPictureRTFData(), group);
}

TEST_F(RXPictureXmlTest, TheDumpOfAPictureFramesItsPositions) {
    RXPicture picture(&control, numbered(2, 2), true, false);
    picture.setPosition(4);
    QStringList lines;
    picture.dump(lines);
    // The end position is that of the last character covered, not one past it: with a length of 1,
    // both are 4.
    EXPECT_EQ(lines, (QStringList{"Picture", "", "Start Position: 4", "End Position: 4", ""}));
}

TEST_F(RXPictureXmlTest, AHostObjectWithoutItsOwnXmlComesBackAsItsPicture) {
    // The 4 x 3 size given here is the size the saved picture must have.
    const auto object = RXCustom::make<RedObject>(&control, 4, 3, true);
    XmlElement paragraph(QStringLiteral("RXParagraph"));
    object->getXML(paragraph);
    ASSERT_EQ(paragraph.childCount(), 1);
    EXPECT_EQ(paragraph.child(0)->name(), QStringLiteral("RXPicture"));
    // Read back as an ordinary picture: the type of the host object is not restored, only what it
    // painted.
    const RXPicture back(&control, *paragraph.child(0), true);
    ASSERT_EQ(back.getOriginalPicture().size(), QSize(4, 3));
    EXPECT_EQ(back.getOriginalPicture().pixel(2, 1) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(RXPictureXmlTest, TheBackgroundUpdateFillsBothSavedForms) {
    RXPicture picture(&control, numbered(3, 3), true, false);
    picture.markForUpdate();
    // Both caches must be empty first, or the checks after updateData would prove nothing.
    EXPECT_TRUE(picture.hexPictureCache.isEmpty());
    EXPECT_TRUE(picture.rtfPictData.isEmpty());
    // One call fills both forms and clears the mark, so the picture does not count as changed
    // afterwards.
    picture.updateData(false);
    EXPECT_FALSE(picture.hexPictureCache.isEmpty());
    EXPECT_FALSE(picture.rtfPictData.isEmpty());
    EXPECT_FALSE(picture.needsUpdate);
}

} // namespace
