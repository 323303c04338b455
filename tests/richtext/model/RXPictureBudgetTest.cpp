// Pictures from outside input: what a few bytes declare is judged before any pixel exists,
// against the control's choice and one budget per load or paste, and the rest still loads.
#include "DocumentFixture.h"

#include "core/RuntimeException.h"
#include "core/UnhandledExceptions.h"
#include "platform/PictureReader.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXUpdateDataTimer.h"
#include "richtext/model/RXUtilities.h"
#include "richtext/rtf/RTFUtilities.h"
#include "support/FixedTextMeasurer.h"
#include "support/LimitedChild.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>


#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

constexpr char kCaseVariable[] = "FULGARA_PICTURE_LIMIT_CASE";
constexpr char kLimitVariable[] = "FULGARA_PICTURE_LIMIT_MB";

// Runs the named case of LimitedLoads in a process of its own whose address space may grow
// by `megabytes` at most: true when the load finished there and its checks held.
bool withinAddressSpace(long megabytes, const QString& name) {
    return LimitedChild::runCase(QStringLiteral("RXPictureBudgetTest.DISABLED_LimitedLoad"),
                                 {{QString::fromLatin1(kCaseVariable), name},
                                  {QString::fromLatin1(kLimitVariable), QString::number(megabytes)}});
}

// Processor seconds a limited case may use: only a hang reaches them. The slowest case (two
// 32-megapixel pictures written as XML and read back) takes about 8 s on a quiet machine and
// up to 25 s beside a parallel build; what a case must not do shows in the pixels it decodes
// and in its address space.
constexpr rlim_t kHangSeconds = 200;

// Sets this process's limits: its address space now plus what the variable allows, and
// kHangSeconds more of processor time than it has used.
bool limitAddressSpace() {
    return LimitedChild::limitThisProcess(qEnvironmentVariable(kLimitVariable).toLong(), kHangSeconds);
}

// The pixels of one picture that fills half the budget, and of the 8000 x 4000 picture below.
constexpr qint64 kHalfBudget = 8192 * 4096;
constexpr qint64 kLargePixels = 8000 * 4000;

QByteArray pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage twoByOne() {
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 0, 255));
    return image;
}

QString documentXml(const QString& items, int copies = 1) {
    QString paragraphs;
    for (int i = 0; i < copies; ++i)
        paragraphs += QStringLiteral("<RXParagraph>") + items + QStringLiteral("</RXParagraph>");
    return QStringLiteral("<root><Paragraphs>") + paragraphs + QStringLiteral("</Paragraphs></root>");
}

QString pixelData(qint64 width, qint64 height) {
    return QString::fromLatin1(QByteArray(width * height * 3, '\x40').toBase64());
}

// The application's error handling, as the loads reach it.
class ReportedErrors {
public:
    ReportedErrors() {
        UnhandledExceptions::setHandler([this](const std::exception* error) {
            const auto* runtime = dynamic_cast<const RuntimeException*>(error);
            messages << (runtime ? runtime->className() + QLatin1Char(' ') + runtime->Message()
                                 : QStringLiteral("?"));
        });
    }
    ~ReportedErrors() { UnhandledExceptions::setHandler({}); }

    QStringList messages;
};

class RXPictureBudgetTest : public DocumentFixture {
protected:
    RXPictureBudgetTest() { control.allowPictures = true; }

    qint64 pictureCount() const {
        qint64 count = 0;
        for (qint64 i = 0; i < document->getParagraphCount(); ++i) {
            RXParagraph* paragraph = document->getParagraph(i).get();
            for (qint64 k = 0; k < paragraph->getItemCount(); ++k)
                count += dynamic_cast<RXPicture*>(paragraph->getItem(k).get()) ? 1 : 0;
        }
        return count;
    }

    // The pixels of the pictures' sources and of the sizes they are shown at, at scale 1: what
    // the layout takes them to be, whether or not their pictures could be made.
    double heldAndShownPixels() const {
        double pixels = 0;
        for (qint64 i = 0; i < document->getParagraphCount(); ++i) {
            RXParagraph* paragraph = document->getParagraph(i).get();
            for (qint64 k = 0; k < paragraph->getItemCount(); ++k)
                if (const auto* p = dynamic_cast<RXPicture*>(paragraph->getItem(k).get()))
                    pixels += double(p->getOriginalPicture().width()) * p->getOriginalPicture().height() +
                              double(p->currentWidth) * p->scaledWidthFactor * double(p->currentHeight) *
                                  p->scaledHeightFactor;
        }
        return pixels;
    }

    // The text without the pictures' characters.
    QString letters() const { return text().remove(QLatin1Char(' ')); }

    QString text() const {
        QString all;
        for (qint64 i = 0; i < document->getParagraphCount(); ++i)
            all += document->getParagraph(i)->getText(false) + QLatin1Char('|');
        return all;
    }
};

// A load under an address-space limit: what it reads, whether the control takes pictures,
// and what the document holds after it.
struct LimitedLoad {
    const char* name;
    long megabytes;
    bool picturesAllowed;
    std::function<void(RXDocument&)> load;
    qint64 mostPictures;
    QString letters;
    qsizetype reports;
    // Only pictures the document takes are decoded: a refused one costs its header alone.
    qint64 mostDecodedPixels;
};

QByteArray framedMetafiles(int count) {
    const QByteArray smallPng = RTFUtilities::binaryToHex(pngOf(twoByOne()));
    QByteArray rtf = "{\\rtf1 before";
    for (int i = 0; i < count; ++i)
        rtf += "{\\pict\\wmetafile8\\picw32767\\pich1024 " + smallPng + "}";
    return rtf + " after\\par}";
}

// Inputs of a few bytes that once built hundreds of megabytes each: each now loads within a
// small address space, keeps its text, and holds no more pictures than the budget allows.
// A control that takes no pictures gets none decoded: their declared sizes cost nothing and
// nothing is reported.
const std::vector<LimitedLoad>& limitedLoads() {
    static const QString withoutData =
        documentXml(QStringLiteral("<RXStyleRun t=\"a\"/><RXPicture w=\"8192\" h=\"4096\"/>"), 4);
    static const QString oneByte =
        documentXml(QStringLiteral("<RXStyleRun t=\"a\"/><RXPicture w=\"32767\" h=\"1024\" d=\"AA==\" "
                                   "sw=\"30000\" sh=\"1000\"/>"));
    static const QString shownLarge = documentXml(
        QStringLiteral("<RXStyleRun t=\"a\"/><RXPicture w=\"1\" h=\"1\" d=\"AAAA\" sw=\"8000\" sh=\"4000\"/>"), 4);
    static const QByteArray framed = framedMetafiles(64);
    static const std::vector<LimitedLoad> loads = {
        {"four pictures of 8192 x 4096 without data", 1000, true,
         [](RXDocument& d) { d.setXML(withoutData); }, 0, QStringLiteral("a|a|a|a|"), 1, 0},
        {"a picture of 32767 x 1024 with one byte of data", 1000, true,
         [](RXDocument& d) { d.setXML(oneByte); }, 0, QStringLiteral("a|"), 1, 0},
        {"four single pixels shown at 8000 x 4000", 1000, true, [](RXDocument& d) { d.setXML(shownLarge); },
         2, QStringLiteral("a|a|a|a|"), 1, 2},
        {"the same pasted", 1000, true, [](RXDocument& d) { d.insertXml(shownLarge, false, false); }, 2,
         QStringLiteral("a|a|a|a|"), 1, 2},
        {"64 metafiles framed at 32767 x 1024", 1000, true, [](RXDocument& d) { d.setRTF(framed); }, 2,
         QStringLiteral("beforeafter||"), 1, 2 * 2},
        {"the same pasted", 1000, true, [](RXDocument& d) { d.insertRtfString(framed); }, 2,
         QStringLiteral("beforeafter||"), 1, 2 * 2},
        {"framed metafiles, no pictures allowed", 60, false, [](RXDocument& d) { d.setRTF(framed); }, 0,
         QStringLiteral("beforeafter||"), 0, 0},
        {"the same pasted", 60, false, [](RXDocument& d) { d.insertRtfString(framed); }, 0,
         QStringLiteral("beforeafter||"), 0, 0},
        {"one byte for 32767 x 1024, no pictures allowed", 60, false,
         [](RXDocument& d) { d.setXML(oneByte); }, 0, QStringLiteral("a|"), 0, 0},
        {"the same pasted", 60, false, [](RXDocument& d) { d.insertXml(oneByte, false, false); }, 0,
         QStringLiteral("a|"), 0, 0},
    };
    return loads;
}

// A picture of one colour as PNG: the 8-bit form decodes to 4 bytes a pixel, the 1-bit form
// stays a few kilobytes however large its size.
QByteArray pngOfSize(int width, int height, bool oneBit = false) {
    QImage image(width, height, oneBit ? QImage::Format_Mono : QImage::Format_RGB32);
    image.fill(oneBit ? 1 : 0xFF336699);
    return pngOf(image);
}

QByteArray rtfOf(const QByteArray& groups) {
    return "{\\rtf1 a" + groups + "b\\par}";
}

QByteArray pictureGroup(const QByteArray& words, const QByteArray& data, int copies = 1) {
    const QByteArray group = "{\\pict" + words + " " + RTFUtilities::binaryToHex(data) + "}";
    return group.repeated(copies);
}

// Inputs that built more than the next load takes, or hundreds of megabytes and many
// seconds of decoding from a few bytes: each now runs within a small address space, decodes
// no picture that the budget refuses, and the document holds no more than the budget. The
// input is made before the limits are set.
struct BoundedRun {
    const char* name;
    long megabytes;
    std::function<QByteArray()> input;
    std::function<void(RXDocument&, const QByteArray&)> run;
    // Exactly: a picture left out because memory ran short would pass for a bound kept.
    qint64 pictures;
    QString letters;
    // What the pictures taken cost to decode: a picture refused after its decode, or one
    // decoded twice, shows here as it would in the time taken on an idle machine.
    qint64 mostDecodedPixels;
};

// The load, and the background refresh of its pictures' saved forms run to its end.
void loadAndRefresh(RXDocument& document, const QByteArray& rtf) {
    document.setRTF(rtf);
    RXUpdateDataTimer& refresh = *document.getUpdateDataTimer();
    while (refresh.isActive())
        refresh.Action();
}

std::vector<RXPicture*> picturesOf(RXDocument& document) {
    std::vector<RXPicture*> pictures;
    for (qint64 i = 0; i < document.getParagraphCount(); ++i) {
        RXParagraph* paragraph = document.getParagraph(i).get();
        for (qint64 k = 0; k < paragraph->getItemCount(); ++k)
            if (auto* picture = dynamic_cast<RXPicture*>(paragraph->getItem(k).get()))
                pictures.push_back(picture);
    }
    return pictures;
}

// The colour the pixel text below gives each pixel: its place shows in it, so that a picture
// read with its rows and columns mixed up is told apart.
QRgb patternPixel(int x, int y) {
    return qRgb(x & 0xFF, y & 0xFF, ((x >> 8) * 16 + (y >> 8)) & 0xFF);
}

// The pixel text the writer writes for a picture of that pattern: red, green and blue bytes
// column by column, each top to bottom, as Base64.
QByteArray patternPixelText(int width, int height) {
    QByteArray bytes(qsizetype(width) * height * 3, Qt::Uninitialized);
    char* at = bytes.data();
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            const QRgb colour = patternPixel(x, y);
            *at++ = char(qRed(colour));
            *at++ = char(qGreen(colour));
            *at++ = char(qBlue(colour));
        }
    return bytes.toBase64();
}

const QByteArray& largePng() {
    static const QByteArray png = pngOfSize(8000, 4000);
    return png;
}

const std::vector<BoundedRun>& boundedRuns() {
    const auto setRtf = [](RXDocument& d, const QByteArray& rtf) {
        d.setRTF(rtf);
    };
    const auto pasteRtf = [](RXDocument& d, const QByteArray& rtf) {
        d.insertRtfString(rtf);
    };
    const auto framedLarge = [] {
        return rtfOf(pictureGroup("\\wmetafile8\\picw1\\pich1", largePng(), 10));
    };
    static const std::vector<BoundedRun> runs = {
        {"four pastes of two 32-megapixel pictures", 1000,
         [] { return rtfOf(pictureGroup("\\pngblip", pngOfSize(8192, 4096), 2)); },
         [](RXDocument& d, const QByteArray& rtf) {
             for (int i = 0; i < 4; ++i)
                 d.insertRtfString(rtf);
         },
         2, QStringLiteral("ab|ab|ab|ab||"), 2 * kHalfBudget},
        {"ten metafiles framed at 1 x 1 around 8000 x 4000", 1000, framedLarge, setRtf, 2,
         QStringLiteral("ab||"), 2 * kLargePixels},
        {"the same pasted", 1000, framedLarge, pasteRtf, 2, QStringLiteral("ab||"), 2 * kLargePixels},
        {"negative, oversized and overflowing frames around 8000 x 4000", 1000,
         [] {
             return rtfOf(pictureGroup("\\wmetafile8\\picw-1\\pich-1", largePng(), 3) +
                          pictureGroup("\\dibitmap\\picw40000\\pich1", largePng(), 3) +
                          pictureGroup("\\emfblip\\picw99999999999\\pich99999999999", largePng(), 3));
         },
         setRtf, 2, QStringLiteral("ab||"), 2 * kLargePixels},
        {"two frames that fill the budget", 600,
         [] { return rtfOf(pictureGroup("\\wmetafile8\\picw8192\\pich4095", pngOf(twoByOne()), 2)); }, setRtf,
         2, QStringLiteral("ab||"), 2 * 2},
        // The saved forms are refreshed in the background after the load, each picture's in
        // turn, and then written: together they stay within about twice the pixels (256 MB
        // of them). The address space runs near 300 MB above what is resident: this run needs
        // about 810 MB of it, and needed 1,100 when the pixel text was held three times over.
        {"a load that fills the budget, its saved forms refreshed and written as RTF", 920,
         [] { return rtfOf(pictureGroup("\\pngblip", pngOfSize(8192, 4096), 2)); },
         [](RXDocument& d, const QByteArray& rtf) {
             loadAndRefresh(d, rtf);
             // A refresh that ran short of memory leaves a form empty and only warns.
             for (RXPicture* picture : picturesOf(d))
                 if (picture->needsUpdate || picture->hexPictureCache.size() != 8192 * 4096 * 4 ||
                     !picture->rtfPictData.endsWith("0049454E44AE426082}"))
                     throw std::runtime_error("a picture's saved forms were not refreshed");
             if (d.getRTF().count("\\picw8192 \\pich4096") != 2)
                 throw std::runtime_error("the pictures were not written");
         },
         2, QStringLiteral("ab||"), 2 * kHalfBudget},
        // Saved as XML after the refresh, each picture's pixel text goes into the written text
        // once, straight from its saved form: the save stays near the pixels, their text and the
        // written text (1,024 MB), at about 1,350 MB of address space; it needed 3,020 when the
        // element tree held the text twice over and the writer copied it twice more. Reading
        // the text back stays below that (the case below); it needed about 2,400 MB and most of
        // the time when the reader copied each picture's text four times over.
        {"a load that fills the budget, its saved forms refreshed, written as XML and read back", 1550,
         [] { return rtfOf(pictureGroup("\\pngblip", pngOfSize(8192, 4096), 2)); },
         [](RXDocument& d, const QByteArray& rtf) {
             loadAndRefresh(d, rtf);
             QString xml = d.getXML();
             if (xml.count(QStringLiteral("<RXPicture d=\"")) != 2)
                 throw std::runtime_error("the pictures were not written");
             d.setXML(QString());
             d.setXML(xml);
             xml.clear();
             for (RXPicture* picture : picturesOf(d))
                 if (picture->getOriginalPicture().size() != QSize(8192, 4096) ||
                     picture->getOriginalPicture().pixel(8191, 4095) != 0xFF336699)
                     throw std::runtime_error("a picture did not come back");
         },
         2, QStringLiteral("ab||"), 2 * kHalfBudget + 2 * kHalfBudget},
        // Read from XML, each picture's pixel text is taken from the caller's text once, as the
        // picture's saved form, and the pixels are decoded from it where it stands: the load
        // stays near the text (512 MB), the pixels and their saved form (256 MB each), at
        // about 1,330 MB of address space and 3 seconds; it needed over 2,000 MB and 14 seconds
        // when the reader copied each picture's text four times over.
        {"two 32-megapixel pictures read from XML", 1500,
         [] {
             const QByteArray picture =
                 "<RXPicture d=\"" + patternPixelText(8192, 4096) + "\" w=\"8192\" h=\"4096\"/>";
             return "<root><Paragraphs><RXParagraph><RXStyleRun t=\"a\"/>" + picture + picture +
                    "<RXStyleRun t=\"b\"/></RXParagraph></Paragraphs></root>";
         },
         [](RXDocument& d, const QByteArray& xml) {
             d.setXML(QString::fromLatin1(xml));
             const qsizetype textStart = xml.indexOf("d=\"") + 3;
             const QByteArrayView text =
                 QByteArrayView(xml).sliced(textStart, xml.indexOf('"', textStart) - textStart);
             for (RXPicture* picture : picturesOf(d)) {
                 const QImage& source = picture->getOriginalPicture();
                 if (source.size() != QSize(8192, 4096))
                     throw std::runtime_error("a picture did not come back");
                 for (const QPoint at :
                      {QPoint(0, 0), QPoint(8191, 4095), QPoint(300, 2000), QPoint(5000, 17)})
                     if (source.pixel(at) != patternPixel(at.x(), at.y()))
                         throw std::runtime_error("a picture's pixels came back moved");
                 if (QByteArrayView(picture->hexPictureCache) != text)
                     throw std::runtime_error("a picture's saved form is not the text read");
             }
         },
         2, QStringLiteral("ab|"), 2 * kHalfBudget},
        {"pictures without a stored size shown at 4000 x 4000", 400,
         [] {
             return documentXml(QStringLiteral(
                                    "<RXStyleRun t=\"a\"/><RXPicture d=\"AAAA\" sw=\"4000\" sh=\"4000\"/>"),
                                16)
                 .toUtf8();
         },
         [](RXDocument& d, const QByteArray& xml) { d.setXML(QString::fromUtf8(xml)); }, 16,
         QStringLiteral("a|").repeated(16), 0},
    };
    return runs;
}

TEST_F(RXPictureBudgetTest, FewBytesNeverBuildHundredsOfMegabytes) {
    if (!LimitedChild::kLimitsApply)
        GTEST_SKIP() << "address-space limits do not apply under the sanitizers";
    for (size_t i = 0; i < limitedLoads().size(); ++i) {
        const LimitedLoad& load = limitedLoads()[i];
        EXPECT_TRUE(withinAddressSpace(load.megabytes, QString::number(i))) << load.name;
    }
}

// The child's side of the test above: one case, in a process of its own.
TEST_F(RXPictureBudgetTest, DISABLED_LimitedLoad) {
    const QString name = qEnvironmentVariable(kCaseVariable);
    if (name.startsWith(QStringLiteral("run"))) {
        const size_t index = name.mid(3).toULong();
        if (index >= boundedRuns().size())
            _exit(2);
        const BoundedRun& run = boundedRuns()[index];
        document->setXML(QString());
        const QByteArray input = run.input();
        if (!limitAddressSpace())
            _exit(2);
        const qint64 decodedBefore = PictureReader::decodedPixels();
        bool held = false;
        try {
            const ReportedErrors errors;
            run.run(*document, input);
            const qint64 decoded = PictureReader::decodedPixels() - decodedBefore;
            // What the pictures hold and show stays within twice the budget: no picture is
            // shown larger than the budget let its source be.
            held = pictureCount() == run.pictures && letters() == run.letters && errors.messages.isEmpty() &&
                   heldAndShownPixels() <= 2.0 * double(RXPictureBudget::kPixels) &&
                   decoded <= run.mostDecodedPixels;
            if (!held)
                fprintf(stderr, "%s: %lld pictures, %s, %lld reports, %lld pixels decoded\n", run.name,
                        pictureCount(), qPrintable(letters()), qint64(errors.messages.size()), decoded);
        } catch (...) {
            held = false;
        }
        _exit(held ? LimitedChild::kCaseHeld : 1);
    }
    const size_t index = name.toULong();
    if (index >= limitedLoads().size() || !limitAddressSpace())
        _exit(2);
    const LimitedLoad& load = limitedLoads()[index];
    control.allowPictures = load.picturesAllowed;
    document->setXML(QString());
    const qint64 decodedBefore = PictureReader::decodedPixels();
    bool held = false;
    try {
        const ReportedErrors errors;
        load.load(*document);
        const qint64 decoded = PictureReader::decodedPixels() - decodedBefore;
        held = pictureCount() <= load.mostPictures && letters() == load.letters &&
               errors.messages.isEmpty() && document->getPictureRefusal().isEmpty() == (load.reports == 0) &&
               decoded <= load.mostDecodedPixels;
        if (!held)
            fprintf(stderr, "%s: %lld pictures, %s, %lld reports, %lld pixels decoded\n", load.name,
                    pictureCount(), qPrintable(letters()), qint64(errors.messages.size()), decoded);
    } catch (...) {
        held = false;
    }
    _exit(held ? LimitedChild::kCaseHeld : 1);
}

TEST_F(RXPictureBudgetTest, WhatADocumentHoldsStaysWithinMemoryAndDecodesOnlyWhatItTakes) {
    if (!LimitedChild::kLimitsApply)
        GTEST_SKIP() << "address-space limits do not apply under the sanitizers";
    for (size_t i = 0; i < boundedRuns().size(); ++i) {
        const BoundedRun& run = boundedRuns()[i];
        EXPECT_TRUE(withinAddressSpace(run.megabytes, QStringLiteral("run%1").arg(i))) << run.name;
    }
}

// Three pastes of a 24-megapixel picture: the document takes what the budget allows, and
// what it then holds it writes and reads back whole.
TEST_F(RXPictureBudgetTest, WhatPastesBuildIsWrittenAndReadBackWhole) {
    RXUtilities::initialize();
    const FixedTextMeasurer measurer;
    const InstalledTextMeasurer installed(measurer);
    const ReportedErrors errors;
    document->setXML(QString());
    const QByteArray rtf = rtfOf(pictureGroup("\\pngblip", pngOfSize(6000, 4000)));
    for (int i = 0; i < 3; ++i)
        document->insertRtfString(rtf);
    const qint64 held = pictureCount();
    EXPECT_EQ(held, 2);
    EXPECT_EQ(letters(), QStringLiteral("ab|ab|ab||"));
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'\n').toStdString();
    EXPECT_TRUE(document->getPictureRefusal().startsWith(
        QStringLiteral("A picture of 6000 × 4000 pixels was refused")))
        << document->getPictureRefusal().toStdString();

    const QByteArray saved = document->getRTF();
    document->deleteAll();
    document->setRTF(saved);
    EXPECT_EQ(pictureCount(), held);
    EXPECT_EQ(letters(), QStringLiteral("ab|ab|ab||"));
    EXPECT_TRUE(document->getPictureRefusal().isEmpty()) << document->getPictureRefusal().toStdString();
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'\n').toStdString();
}

// A refusal is the load's own answer, never a program error: the application's error
// handling hears nothing of it.
TEST_F(RXPictureBudgetTest, RefusalsLeaveTheRestAndAreTheLoadsOwnAnswer) {
    const ReportedErrors errors;
    document->setXML(documentXml(QStringLiteral("<RXStyleRun t=\"a\"/><RXPicture w=\"4\" h=\"4\"/>"
                                                "<RXStyleRun t=\"b\"/><RXPicture w=\"100\" h=\"100\" d=\"AAAA\"/>"
                                                "<RXStyleRun t=\"c\"/>")));
    EXPECT_EQ(text(), QStringLiteral("abc|"));
    EXPECT_EQ(pictureCount(), 0);
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'\n').toStdString();
    const QString refusal = document->getPictureRefusal();
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("A picture without pixel data"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("2 pictures were refused")));

    // A picture whose data covers it, or falls short by a little, still loads, and the next
    // load answers for itself.
    document->setXML(documentXml(QStringLiteral("<RXPicture w=\"3\" h=\"2\" d=\"") + pixelData(3, 2) +
                                 QStringLiteral("\"/><RXPicture w=\"60\" h=\"60\" d=\"AAAA\"/>")));
    EXPECT_EQ(pictureCount(), 2);
    EXPECT_TRUE(document->getPictureRefusal().isEmpty());
    EXPECT_TRUE(errors.messages.isEmpty());
}

TEST_F(RXPictureBudgetTest, TheBudgetIsSharedWithinALoadAndOpenedAgainForTheNext) {
    const ReportedErrors errors;
    {
        RXPictureBudget budget(100);
        EXPECT_EQ(RXPictureBudget::current(), &budget);
        EXPECT_TRUE(RXPictureBudget::take(5, 10));
        EXPECT_TRUE(RXPictureBudget::take(5, 5, 5, 5));
        EXPECT_FALSE(RXPictureBudget::take(1, 1));
        {
            // A paste inside a load has its own.
            RXPictureBudget inner(10);
            EXPECT_TRUE(RXPictureBudget::take(2, 5));
            EXPECT_FALSE(RXPictureBudget::take(1, 1));
        }
        EXPECT_EQ(RXPictureBudget::current(), &budget);
        EXPECT_EQ(budget.remaining(), 0);
        EXPECT_TRUE(RXPictureBudget::take(0, 7));
        EXPECT_EQ(budget.refusedCount(), 1);
    }
    EXPECT_EQ(RXPictureBudget::current(), nullptr);
    // Without a load each picture is judged alone.
    EXPECT_TRUE(RXPictureBudget::take(8000, 8000));
    EXPECT_FALSE(RXPictureBudget::take(9000, 8000));
    EXPECT_TRUE(errors.messages.isEmpty());
}

// A document's budget is what its pictures leave of the whole: a source, and a shown size
// only where it is larger than the source.
TEST_F(RXPictureBudgetTest, ADocumentsBudgetCountsThePicturesItHolds) {
    document->setXML(documentXml(QStringLiteral("<RXPicture w=\"40\" h=\"30\" d=\"") + pixelData(40, 30) +
                                 QStringLiteral("\"/><RXPicture w=\"2\" h=\"2\" d=\"") + pixelData(2, 2) +
                                 QStringLiteral("\" sw=\"20\" sh=\"10\"/><RXPicture w=\"20\" h=\"20\" d=\"") +
                                 pixelData(20, 20) + QStringLiteral("\" sw=\"10\" sh=\"5\"/>")));
    ASSERT_EQ(pictureCount(), 3);
    EXPECT_EQ(document->getPicturePixels(), 40 * 30 + (2 * 2 + 20 * 10) + 20 * 20);
    const RXPictureBudget budget(*document);
    EXPECT_EQ(budget.remaining(), RXPictureBudget::kPixels - document->getPicturePixels());
}

// Pictures behind the caret count while a paste of several paragraphs goes in front of
// them: beside a held picture of 32 megapixels there is room for one more such picture only.
TEST_F(RXPictureBudgetTest, APasteInFrontOfAPictureIsJudgedWithThatPictureCounted) {
    const QString shown = QStringLiteral("<RXPicture w=\"1\" h=\"1\" d=\"AAAA\" sw=\"8000\" sh=\"4000\"/>");
    const QByteArray framed = RTFUtilities::binaryToHex(pngOf(twoByOne()));
    const struct {
        const char* name;
        std::function<void(RXDocument&)> paste;
        QString letters;
    } pastes[] = {
        {"XML",
         [&](RXDocument& d) {
             d.insertXml(QStringLiteral("<x><Paragraphs><RXParagraph><RXStyleRun t=\"p\"/>") + shown +
                             QStringLiteral("</RXParagraph><RXParagraph><RXStyleRun t=\"q\"/>") + shown +
                             QStringLiteral("</RXParagraph></Paragraphs></x>"),
                         false, false);
         },
         QStringLiteral("ap|qb|y|")},
        {"RTF",
         [&](RXDocument& d) {
             d.insertRtfString("{\\rtf1 p{\\pict\\wmetafile8\\picw32767\\pich1024 " + framed +
                               "}\\par q{\\pict\\wmetafile8\\picw32767\\pich1024 " + framed + "}\\par}");
         },
         QStringLiteral("ap|q|b|y|")},
    };
    for (const auto& paste : pastes) {
        SCOPED_TRACE(paste.name);
        document->setXML(QStringLiteral("<root><Paragraphs><RXParagraph><RXStyleRun t=\"ab\"/></RXParagraph>"
                                        "<RXParagraph><RXStyleRun t=\"y\"/>") +
                         shown + QStringLiteral("</RXParagraph></Paragraphs></root>"));
        ASSERT_EQ(pictureCount(), 1);
        document->setInsertionPoint(0, 1, false);
        paste.paste(*document);
        EXPECT_EQ(letters(), paste.letters);
        EXPECT_EQ(pictureCount(), 2);
        EXPECT_TRUE(document->getPictureRefusal().contains(QStringLiteral("megapixels in all")))
            << document->getPictureRefusal().toStdString();
    }
}

TEST_F(RXPictureBudgetTest, AFailedLoadReportsItsOwnErrorOnly) {
    const ReportedErrors errors;
    EXPECT_ANY_THROW(document->setXML(
        QStringLiteral("<root><Paragraphs><RXParagraph><RXPicture w=\"4\" h=\"4\"/></RXParagraph></Paragraphs><oops")));
    EXPECT_TRUE(errors.messages.isEmpty());
    EXPECT_EQ(document->getParagraphCount(), 1);
}

// A picture read in keeps its pixels once: the source is the picture handed in, and a display
// picture of the same size is the source itself until something paints into it.
TEST_F(RXPictureBudgetTest, LoadedPixelsAreNeitherCopiedNorDrawnTwice) {
    QImage source(40, 30, QImage::Format_RGB32);
    source.fill(qRgb(1, 2, 3));
    const RXPicture fromImage(&control, source, true, false);
    EXPECT_EQ(fromImage.getOriginalPicture().constBits(), source.constBits());
    EXPECT_EQ(fromImage.display.constBits(), source.constBits());

    document->setXML(documentXml(QStringLiteral("<RXPicture w=\"40\" h=\"30\" d=\"") + pixelData(40, 30) +
                                 QStringLiteral("\"/>")));
    ASSERT_EQ(pictureCount(), 1);
    const RXPicture* read = nullptr;
    for (qint64 k = 0; k < document->getParagraph(0)->getItemCount() && !read; ++k)
        read = dynamic_cast<RXPicture*>(document->getParagraph(0)->getItem(k).get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->display.constBits(), read->getOriginalPicture().constBits());
    EXPECT_EQ(read->display.pixel(39, 29) & 0xFFFFFF, 0x404040u);
}

} // namespace
