/*
 * Feeds bad or extreme input to the rich text items and the document's loaders, and checks for a
 * defined exception or a bounded, usable result. The first tests build items directly on the
 * fixture's control. The later ones load out-of-range numbers through XML and RTF, then hand the
 * document to a shared helper that checks the numbers, applies a style, composes and draws. The
 * load has to come before that helper, and the helper leaves the caret in the first paragraph, so
 * a paste places the caret again before it inserts.
 */
#include "ModelFixture.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXCustom.h"
#include "richtext/model/RXMarker.h"
#include "richtext/model/RXParagraphStyle.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"
#include "richtext/model/RXTabStop.h"

#include <QPainter>

#include <stdexcept>

namespace {

class RXItemsBadInput : public ModelFixture {};

// A control can be missing in two ways: null given to the constructor, or taken away from a
// finished item. Both have to end in NilObjectException, which a caller can catch, rather than in
// a null pointer being followed.
TEST_F(RXItemsBadInput, aMissingControlRaisesNilObject) {
    EXPECT_THROW(RXStyleRun(nullptr, QStringLiteral("x"), true, -1), NilObjectException);
    EXPECT_THROW(RXTab(nullptr, true), NilObjectException);
    EXPECT_THROW(RXMarker(nullptr, 1), NilObjectException);
    QImage picture(2, 2, QImage::Format_RGB32);
    EXPECT_THROW(RXPicture(nullptr, picture, true, false), NilObjectException);
    EXPECT_THROW(RXCustom(nullptr, 5, 5, true), NilObjectException);

    // The pointer is cleared after a good construction, so a check in the constructor is not
    // enough: the methods called here have to test it again themselves.
    auto run = std::make_shared<RXStyleRun>(&control, QStringLiteral("x"), true, -1);
    run->parentControl = nullptr;
    EXPECT_THROW(run->font(), NilObjectException);
    EXPECT_THROW(run->fontSize(), NilObjectException);
    EXPECT_THROW(run->setFontSize(0), NilObjectException);
    EXPECT_THROW(run->splitOnTabs(), NilObjectException);
    auto tab = std::make_shared<RXTab>(&control, true);
    tab->parentControl = nullptr;
    EXPECT_THROW(tab->getAscent(1.0), NilObjectException);
    EXPECT_THROW(RXUtilities::getStringWidth(nullptr, 1, 1, 1.0), NilObjectException);
    EXPECT_THROW(RXUtilities::getStringAscent(nullptr, 1.0), NilObjectException);
}

TEST_F(RXItemsBadInput, aHostExceptionReachesTheCaller) {
    auto custom = RXCustom::make<RXCustom>(&control, 10, 10, true);
    control.onObjectDoubleClick = [](RXObject&) {
        throw std::runtime_error("host");
    };
    // The first press must not throw, as it stands outside the expectation. The second press at
    // the same point counts as the double click and runs the handler, and the host's exception has
    // to pass out of callMouseDown with its type intact.
    custom->callMouseDown(0, 0);
    EXPECT_THROW(custom->callMouseDown(0, 0), std::runtime_error);
}

TEST_F(RXItemsBadInput, surrogatesEmojiAndControlCharactersMeasureAsCharacters) {
    // An emoji is one character of two units; a NUL and a line end are characters too.
    QString text = QString::fromUtf8("a\xF0\x9F\x98\x80");
    // The NUL is appended separately because fromUtf8 on a C string stops at the first NUL. The
    // text then has five units for getLength, but four characters of 10 each for getWidth, which
    // gives 40.
    text.append(QChar(0)).append(QLatin1Char('\n'));
    auto run = std::make_shared<RXStyleRun>(&control, text, true, -1);
    run->setFontSize(10);
    EXPECT_EQ(run->getLength(), 5);
    EXPECT_EQ(run->getWidth(1.0, 0), 40);
    // Positions count from 1 and the width allowed is 20: the letter takes 10 and the emoji 10, so
    // the last unit that fits is 3.
    EXPECT_EQ(run->seekEndPosition(1, 20), 3) << "the break falls after the pair, never inside it";
    QString lone = QStringLiteral("a");
    // A low surrogate without its partner still measures as one character of 10, and the change of
    // case has to leave it in place while it raises the letter before it.
    lone.append(QChar(0xDC00));
    auto loneRun = std::make_shared<RXStyleRun>(&control, lone, true, -1);
    loneRun->setFontSize(10);
    EXPECT_EQ(loneRun->getWidth(1.0, 0), 20);
    loneRun->changeToTitleCase(QString());
    EXPECT_EQ(loneRun->text, QString(QLatin1Char('A')) + QChar(0xDC00));
}

TEST_F(RXItemsBadInput, aMegabyteRunMeasuresAndSplitsWithoutHarm) {
    QString big(1 << 20, QLatin1Char('w'));
    // Index 500000 counts from zero, so 500000 characters stand before the tab. The split gives
    // the text before, the tab and the text after, the last with 1048576 - 500001 = 548575
    // characters. Measuring does not treat the tab apart: at size 1 it adds 1 like its neighbours.
    big[500000] = QLatin1Char('\t');
    auto run = std::make_shared<RXStyleRun>(&control, big, true, -1);
    run->setFontSize(1);
    EXPECT_EQ(run->getWidth(1.0, 0), double(1 << 20));
    const qint64 end = run->seekEndPosition(1, 1000);
    EXPECT_EQ(end, 1000);
    const auto pieces = run->splitOnTabs();
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0]->getLength(), 500000);
    EXPECT_EQ(pieces[2]->getLength(), (1 << 20) - 500001);
}

TEST_F(RXItemsBadInput, absurdSizesDrawNothingAndStayFinite) {
    auto run = std::make_shared<RXStyleRun>(&control, QStringLiteral("big"), true, -1);
    // This size is far beyond a 32-bit integer, so narrowing it on the way to the font could turn
    // the ascent negative or the height infinite.
    run->setFontSize(1000000000000);
    run->underline = true;
    QImage picture(50, 50, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        // The block ends this painter before the same picture is painted on again below, since a
        // QImage takes one active painter at a time.
        QPainter g(&picture);
        run->drawForeground(&g, 0, 0, 40, 0, 50, 0, 0, false, 1.0);
    }
    EXPECT_GE(run->getAscent(1.0), 0);
    EXPECT_TRUE(std::isfinite(run->getHeight(1.0)));

    auto tab = std::make_shared<RXTab>(&control, true);
    // Tab positions are in inches of 72 points. The huge one must still give a finite width, while
    // a negative one set directly is not held: -5 * 72 = -360.
    tab->setTabPosition(1e300);
    EXPECT_TRUE(std::isfinite(tab->getWidth(1.0, 0)));
    tab->setTabPosition(-5);
    EXPECT_EQ(tab->getWidth(1.0, 0), -360);

    auto p = std::make_shared<RXPicture>(&control, QImage(4, 4, QImage::Format_RGB32), true, false);
    p->setPictureSize(-5, 1000000000000);
    EXPECT_GE(p->getPicture().width(), 3);
    // At four bytes a pixel, 128 MiB allows 33554432 pixels, so the height asked for has to be cut
    // down. The cast comes before the multiplication because the product could overflow an int.
    EXPECT_LE(qint64(p->getPicture().width()) * p->getPicture().height() * 4, qint64(128) * 1024 * 1024);
    p->setNudge(-1000000);
    {
        QPainter g(&picture);
        p->drawForeground(&g, 0, 0, 40, 0, 50, 0, 0, false, 1.0);
    }
}

// Lengths, spacings and sizes from a file come in held within what the layout can draw
// (a page of at most 100 inches), however huge, tiny or negative the file made them, and
// the document loaded from it composes and draws.
class RXLoadedNumbersHeld : public ModelFixture {
protected:
    RXLoadedNumbersHeld() {
        control.allowPictures = true;
        control.displayWidth = 320;
        control.displayHeight = 240;
    }

    // Margins and spaces may be 0 but not negative, while the first indent and the tab stops may
    // reach 100 inches to either side. Line spacing has to stay strictly above 0.
    static void expectHeld(RXParagraph& paragraph) {
        EXPECT_GE(paragraph.getLeftMargin(), 0.0);
        EXPECT_LE(paragraph.getLeftMargin(), 100.0);
        EXPECT_GE(paragraph.getRightMargin(), 0.0);
        EXPECT_LE(paragraph.getRightMargin(), 100.0);
        EXPECT_GE(paragraph.getFirstIndent(), -100.0);
        EXPECT_LE(paragraph.getFirstIndent(), 100.0);
        EXPECT_GE(paragraph.getBeforeParagraphSpace(), 0.0);
        EXPECT_LE(paragraph.getBeforeParagraphSpace(), 100.0);
        EXPECT_GE(paragraph.getAfterParagraphSpace(), 0.0);
        EXPECT_LE(paragraph.getAfterParagraphSpace(), 100.0);
        EXPECT_GT(paragraph.getLineSpacing(), 0.0);
        EXPECT_LE(paragraph.getLineSpacing(), 100.0);
        for (const auto& stop : paragraph.getTabStops()) {
            EXPECT_GE(stop->getTabStop(), -100.0);
            EXPECT_LE(stop->getTabStop(), 100.0);
        }
    }

    // Line spacing has only an upper bound here. Its lower bound is checked on the paragraph once
    // the style has been applied.
    static void expectStyleHeld(const RXParagraphStyle& style) {
        EXPECT_GE(style.getLeftMargin(), 0.0);
        EXPECT_LE(style.getLeftMargin(), 100.0);
        EXPECT_GE(style.getRightMargin(), 0.0);
        EXPECT_LE(style.getRightMargin(), 100.0);
        EXPECT_GE(style.getFirstIndent(), -100.0);
        EXPECT_LE(style.getFirstIndent(), 100.0);
        EXPECT_GE(style.getBeforeSpace(), 0.0);
        EXPECT_LE(style.getBeforeSpace(), 100.0);
        EXPECT_GE(style.getAfterSpace(), 0.0);
        EXPECT_LE(style.getAfterSpace(), 100.0);
        EXPECT_LE(style.getLineSpacing(), 100.0);
    }

    // Every paragraph held, the style "Wide" too and applied to the first paragraph,
    // then the whole composed and drawn in both view modes.
    void expectUsable() {
        for (qint64 i = 0; i < document->getParagraphCount(); ++i)
            expectHeld(*document->getParagraph(i));
        const auto style = document->getParagraphStyle(QStringLiteral("Wide"));
        // A failed ASSERT returns from this helper only and the calling test goes on, but it keeps
        // the null style from being dereferenced below.
        ASSERT_TRUE(style);
        expectStyleHeld(*style);
        document->setInsertionPoint(qint64(0), qint64(0), false);
        document->setParagraphStyle(style->getId());
        for (qint64 i = 0; i < document->getParagraphCount(); ++i)
            expectHeld(*document->getParagraph(i));
        // The mode is set before compose, so both the layout and the drawing run under it.
        for (const int mode : {0, 1}) {
            control.mode = mode;
            document->compose();
            document->draw(0, 0, 240);
        }
        EXPECT_FALSE(control.display.isNull());
    }
};

TEST_F(RXLoadedNumbersHeld, XmlLengthsAreHeldWithinAPage) {
    // Each string goes unchanged into a style's tag and a paragraph's tag, so one entry tests both
    // ways in. The values run from 1e-300 up to 1e308, where a single multiplication by 72 already
    // overflows a double to infinity. The last entry sets many lengths at once, so that held
    // values also meet each other in the layout.
    const QString huge[] = {
        QStringLiteral("lm=\"1e25\""),
        QStringLiteral("fi=\"-1e308\""),
        QStringLiteral("fi=\"1e308\""),
        QStringLiteral("as=\"1e30\""),
        QStringLiteral("bs=\"1e30\""),
        QStringLiteral("as=\"-1e30\" bs=\"-5\""),
        QStringLiteral("rm=\"1e300\""),
        QStringLiteral("ls=\"1e300\""),
        QStringLiteral("ls=\"1e-300\""),
        QStringLiteral("ts=\"1:1e300 2:-1e300 1:2\""),
        QStringLiteral(
            "lm=\"1e25\" rm=\"1e25\" fi=\"-1e25\" as=\"1e25\" bs=\"1e25\" ls=\"1e25\" ts=\"1:1e25\""),
    };
    for (const QString& attributes : huge) {
        SCOPED_TRACE(attributes.toStdString());
        // As a paragraph of a document, and as a paragraph style applied from the menu.
        const QString style =
            QStringLiteral("<ParagraphStyles><s n=\"Normal\"/><s n=\"Wide\" sid=\"7\" lmd=\"true\" "
                           "rmd=\"true\" fid=\"true\" asd=\"true\" bsd=\"true\" lsd=\"true\" ") +
            attributes + QStringLiteral("/></ParagraphStyles>");
        const QString xml =
            QStringLiteral("<x>") + style + QStringLiteral("<Paragraphs><RXParagraph a=\"1\" ") + attributes +
            QStringLiteral("><RXStyleRun t=\"storm cell\" s=\"12\"/><RXTab/><RXStyleRun t=\"x\"/>"
                           "</RXParagraph><RXParagraph/></Paragraphs></x>");
        document->setXML(xml);
        expectUsable();
        // Pasted, the same paragraph is held too.
        document->setInsertionPoint(qint64(1), qint64(0), false);
        // Paragraph 1 exists because the XML ends with an empty second paragraph. The paste
        // therefore lands in a document that already holds the loaded content.
        document->insertXml(xml, true, true);
        expectUsable();
    }
}

TEST_F(RXLoadedNumbersHeld, XmlOpacityAndScriptSizeAreHeld) {
    document->setXML(
        QStringLiteral("<x><Paragraphs><RXParagraph><RXStyleRun t=\"a\" cuto=\"1e300\" cusop=\"-1e300\"/>"
                       "<RXStyleRun t=\"b\" sps=\"true\" os=\"-1e300\"/><RXTab cuto=\"-5\"/>"
                       "</RXParagraph></Paragraphs></x>"));
    const auto paragraph = document->getParagraph(0);
    for (qint64 i = 0; i < paragraph->getItemCount(); ++i) {
        const auto item = paragraph->getItem(i);
        EXPECT_GE(item->rare().colorOpacity, 0.0);
        EXPECT_LE(item->rare().colorOpacity, 100.0);
        EXPECT_GE(item->rare().shadowOpacity, 0.0);
        EXPECT_LE(item->rare().shadowOpacity, 100.0);
        // Opacities are read from any item, but the original font size belongs to runs, so the
        // cast passes over the tab.
        if (const auto* run = dynamic_cast<const RXStyleRun*>(item.get())) {
            EXPECT_GE(run->originalFontSize, 0.0);
            EXPECT_LE(run->originalFontSize, 1000.0);
        }
    }
    expectUsable();
}

TEST_F(RXLoadedNumbersHeld, RtfLengthsAreHeldWithinAPage) {
    // RTF lengths are in twips, 1440 to the inch, so 2147483647 stands for about 1.49 million
    // inches. The last entry has more digits than a 64-bit integer can hold, which tests the
    // number parser as well as the limits.
    const QByteArray words[] = {
        "\\li2147483647",  "\\ri2147483647",
        "\\fi-2147483648", "\\fi2147483647",
        "\\sa2147483647",  "\\sb2147483647",
        "\\sl2147483647",  "\\sl-2147483648",
        "\\tx2147483647",  "\\li99999999999999999999 \\fi-99999999999999999999",
    };
    for (const QByteArray& word : words) {
        SCOPED_TRACE(word.toStdString());
        // In the body, and in a paragraph style of the style sheet applied from the menu.
        const QByteArray rtf = "{\\rtf1{\\stylesheet{\\s0 Normal;}{\\s5" + word + " Wide;}}\\pard" + word +
                               " storm\\tab cell\\par next}";
        // Emptied first, as the control empties it before a load.
        document->deleteAll();
        // The space after each control word in the RTF only ends that word and is not text, so the
        // style's name is read as "Wide" and can be found by it.
        document->setRTF(rtf);
        expectUsable();
        document->setInsertionPoint(qint64(0), qint64(2), false);
        // The caret stands at offset 2, inside the first word, so this insertion has to split
        // existing text instead of adding at a paragraph's edge.
        document->insertRtfString(rtf);
        expectUsable();
    }
}

} // namespace
