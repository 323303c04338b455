#include "ModelFixture.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXCustom.h"
#include "richtext/model/RXMarker.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"

#include <QPainter>

#include <stdexcept>

namespace {

class RXItemsBadInput : public ModelFixture {};

TEST_F(RXItemsBadInput, aMissingControlRaisesNilObject) {
    EXPECT_THROW(RXStyleRun(nullptr, QStringLiteral("x"), true, -1), NilObjectException);
    EXPECT_THROW(RXTab(nullptr, true), NilObjectException);
    EXPECT_THROW(RXMarker(nullptr, 1), NilObjectException);
    QImage picture(2, 2, QImage::Format_RGB32);
    EXPECT_THROW(RXPicture(nullptr, picture, true, false), NilObjectException);
    EXPECT_THROW(RXCustom(nullptr, 5, 5, true), NilObjectException);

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
    custom->callMouseDown(0, 0);
    EXPECT_THROW(custom->callMouseDown(0, 0), std::runtime_error);
}

TEST_F(RXItemsBadInput, surrogatesEmojiAndControlCharactersMeasureAsCharacters) {
    // An emoji is one character of two units; a NUL and a line end are characters too.
    QString text = QString::fromUtf8("a\xF0\x9F\x98\x80");
    text.append(QChar(0)).append(QLatin1Char('\n'));
    auto run = std::make_shared<RXStyleRun>(&control, text, true, -1);
    run->setFontSize(10);
    EXPECT_EQ(run->getLength(), 5);
    EXPECT_EQ(run->getWidth(1.0, 0), 40);
    EXPECT_EQ(run->seekEndPosition(1, 20), 3) << "the break falls after the pair, never inside it";
    QString lone = QStringLiteral("a");
    lone.append(QChar(0xDC00));
    auto loneRun = std::make_shared<RXStyleRun>(&control, lone, true, -1);
    loneRun->setFontSize(10);
    EXPECT_EQ(loneRun->getWidth(1.0, 0), 20);
    loneRun->changeToTitleCase(QString());
    EXPECT_EQ(loneRun->text, QString(QLatin1Char('A')) + QChar(0xDC00));
}

TEST_F(RXItemsBadInput, aMegabyteRunMeasuresAndSplitsWithoutHarm) {
    QString big(1 << 20, QLatin1Char('w'));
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
    run->setFontSize(1000000000000);
    run->underline = true;
    QImage picture(50, 50, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter g(&picture);
        run->drawForeground(&g, 0, 0, 40, 0, 50, 0, 0, false, 1.0);
    }
    EXPECT_GE(run->getAscent(1.0), 0);
    EXPECT_TRUE(std::isfinite(run->getHeight(1.0)));

    auto tab = std::make_shared<RXTab>(&control, true);
    tab->setTabPosition(1e300);
    EXPECT_TRUE(std::isfinite(tab->getWidth(1.0, 0)));
    tab->setTabPosition(-5);
    EXPECT_EQ(tab->getWidth(1.0, 0), -360);

    auto p = std::make_shared<RXPicture>(&control, QImage(4, 4, QImage::Format_RGB32), true, false);
    p->setPictureSize(-5, 1000000000000);
    EXPECT_GE(p->getPicture().width(), 3);
    EXPECT_LE(qint64(p->getPicture().width()) * p->getPicture().height() * 4, qint64(128) * 1024 * 1024);
    p->setNudge(-1000000);
    {
        QPainter g(&picture);
        p->drawForeground(&g, 0, 0, 40, 0, 50, 0, 0, false, 1.0);
    }
}

} // namespace
