// Pictures from outside input: what a few bytes declare is judged before any pixel exists,
// against the control's choice and one budget per load or paste, and the rest still loads.
#include "DocumentFixture.h"

#include "app/core/RuntimeException.h"
#include "app/core/UnhandledExceptions.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXPicture.h"
#include "richtext/rtf/RTFUtilities.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace {

// Address-space limits cannot hold a sanitizer's shadow memory.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLimitsApply = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLimitsApply = false;
#else
constexpr bool kLimitsApply = true;
#endif
#else
constexpr bool kLimitsApply = true;
#endif

long statusKilobytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Runs `work` in a child whose address space may grow by `megabytes` at most: true when
// the work finished there and answered true.
bool withinAddressSpace(long megabytes, const std::function<bool()>& work) {
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        const rlim_t limit = rlim_t(statusKilobytes("VmSize:") + megabytes * 1024) * 1024;
        const rlimit limited{limit, limit};
        if (setrlimit(RLIMIT_AS, &limited) != 0)
            _exit(2);
        bool answer = false;
        try {
            answer = work();
        } catch (...) {
            answer = false;
        }
        _exit(answer ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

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

    // The text without the pictures' characters.
    QString letters() const { return text().remove(QLatin1Char(' ')); }

    QString text() const {
        QString all;
        for (qint64 i = 0; i < document->getParagraphCount(); ++i)
            all += document->getParagraph(i)->getText(false) + QLatin1Char('|');
        return all;
    }
};

// Inputs of a few bytes that once built hundreds of megabytes each: each now loads within a
// small address space, keeps its text, and holds no more pictures than the budget allows.
TEST_F(RXPictureBudgetTest, FewBytesNeverBuildHundredsOfMegabytes) {
    if (!kLimitsApply)
        GTEST_SKIP() << "address-space limits do not apply under the sanitizers";
    const QByteArray smallPng = RTFUtilities::binaryToHex(pngOf(twoByOne()));
    QByteArray framedMetafiles = "{\\rtf1 before";
    for (int i = 0; i < 64; ++i)
        framedMetafiles += "{\\pict\\wmetafile8\\picw32767\\pich1024 " + smallPng + "}";
    framedMetafiles += " after\\par}";
    struct Case {
        const char* name;
        std::function<void(RXDocument&)> load;
        qint64 mostPictures;
        QString text;
    };
    const Case cases[] = {
        {"four pictures of 8192 x 4096 without data",
         [](RXDocument& d) {
             d.setXML(documentXml(QStringLiteral("<RXStyleRun t=\"a\"/><RXPicture w=\"8192\" h=\"4096\"/>"), 4));
         },
         0, QStringLiteral("a|a|a|a|")},
        {"a picture of 32767 x 1024 with one byte of data",
         [](RXDocument& d) {
             d.setXML(documentXml(
                 QStringLiteral("<RXStyleRun t=\"a\"/><RXPicture w=\"32767\" h=\"1024\" d=\"AA==\"/>")));
         },
         0, QStringLiteral("a|")},
        {"four single pixels shown at 8000 x 4000",
         [](RXDocument& d) {
             d.setXML(documentXml(QStringLiteral("<RXStyleRun t=\"a\"/><RXPicture w=\"1\" h=\"1\" d=\"AAAA\" "
                                                 "sw=\"8000\" sh=\"4000\"/>"),
                                  4));
         },
         2, QStringLiteral("a|a|a|a|")},
        {"the same pasted",
         [](RXDocument& d) {
             d.insertXml(documentXml(QStringLiteral("<RXStyleRun t=\"a\"/><RXPicture w=\"1\" h=\"1\" d=\"AAAA\" "
                                                    "sw=\"8000\" sh=\"4000\"/>"),
                                     4),
                         false, false);
         },
         2, QStringLiteral("a|a|a|a|")},
        {"64 metafiles framed at 32767 x 1024", [&](RXDocument& d) { d.setRTF(framedMetafiles); }, 2,
         QStringLiteral("beforeafter||")},
        {"the same pasted", [&](RXDocument& d) { d.insertRtfString(framedMetafiles); }, 2,
         QStringLiteral("beforeafter||")},
    };
    for (const Case& c : cases) {
        document->setXML(QString());
        EXPECT_TRUE(withinAddressSpace(1000, [&] {
            const ReportedErrors errors;
            c.load(*document);
            return pictureCount() <= c.mostPictures && letters() == c.text &&
                   errors.messages.size() == 1;
        })) << c.name;
    }
}

TEST_F(RXPictureBudgetTest, RefusalsLeaveTheRestAndAreReportedOncePerLoad) {
    const ReportedErrors errors;
    document->setXML(documentXml(QStringLiteral("<RXStyleRun t=\"a\"/><RXPicture w=\"4\" h=\"4\"/>"
                                                "<RXStyleRun t=\"b\"/><RXPicture w=\"100\" h=\"100\" d=\"AAAA\"/>"
                                                "<RXStyleRun t=\"c\"/>")));
    EXPECT_EQ(text(), QStringLiteral("abc|"));
    EXPECT_EQ(pictureCount(), 0);
    ASSERT_EQ(errors.messages.size(), 1);
    EXPECT_TRUE(errors.messages[0].startsWith(QStringLiteral("OutOfMemoryException A picture without pixel data")))
        << errors.messages[0].toStdString();
    EXPECT_TRUE(errors.messages[0].contains(QStringLiteral("2 pictures were refused")));

    // A picture whose data covers it, or falls short by a little, still loads.
    document->setXML(documentXml(QStringLiteral("<RXPicture w=\"3\" h=\"2\" d=\"") + pixelData(3, 2) +
                                 QStringLiteral("\"/><RXPicture w=\"60\" h=\"60\" d=\"AAAA\"/>")));
    EXPECT_EQ(pictureCount(), 2);
    EXPECT_EQ(errors.messages.size(), 1);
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
        EXPECT_EQ(errors.messages.size(), 1); // the inner one's, at its close
    }
    EXPECT_EQ(RXPictureBudget::current(), nullptr);
    EXPECT_EQ(errors.messages.size(), 2);
    // Without a load each picture is judged alone.
    EXPECT_TRUE(RXPictureBudget::take(8000, 8000));
    EXPECT_FALSE(RXPictureBudget::take(9000, 8000));
    EXPECT_EQ(errors.messages.size(), 3);
}

TEST_F(RXPictureBudgetTest, AFailedLoadReportsItsOwnErrorOnly) {
    const ReportedErrors errors;
    EXPECT_ANY_THROW(document->setXML(
        QStringLiteral("<root><Paragraphs><RXParagraph><RXPicture w=\"4\" h=\"4\"/></RXParagraph></Paragraphs><oops")));
    EXPECT_TRUE(errors.messages.isEmpty());
    EXPECT_EQ(document->getParagraphCount(), 1);
}

// A control that takes no pictures gets none decoded: the declared sizes cost nothing and
// nothing is reported, the text still loads.
TEST_F(RXPictureBudgetTest, AControlWithoutPicturesDecodesNone) {
    if (!kLimitsApply)
        GTEST_SKIP() << "address-space limits do not apply under the sanitizers";
    control.allowPictures = false;
    const QByteArray framed = "{\\rtf1 a{\\pict\\wmetafile8\\picw32767\\pich1024 " +
                              RTFUtilities::binaryToHex(pngOf(twoByOne())) + "}b\\par}";
    const QString claimed = documentXml(QStringLiteral("<RXStyleRun t=\"a\"/><RXPicture w=\"32767\" h=\"1024\" "
                                                       "d=\"AA==\" sw=\"30000\" sh=\"1000\"/>"));
    const std::function<void(RXDocument&)> loads[] = {
        [&](RXDocument& d) { d.setRTF(framed); },
        [&](RXDocument& d) { d.insertRtfString(framed); },
        [&](RXDocument& d) { d.setXML(claimed); },
        [&](RXDocument& d) { d.insertXml(claimed, false, false); },
    };
    for (const auto& load : loads) {
        document->setXML(QString());
        EXPECT_TRUE(withinAddressSpace(60, [&] {
            const ReportedErrors errors;
            load(*document);
            return pictureCount() == 0 && !text().isEmpty() && errors.messages.isEmpty();
        }));
    }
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
