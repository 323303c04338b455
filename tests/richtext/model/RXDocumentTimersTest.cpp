/*
 * Exercises the two background timers of a document, one that spell checks paragraphs and one that
 * refreshes picture data. Both walk the document one paragraph per tick, keep their place in an
 * index, and switch themselves off on the tick that finds no paragraph left. Tests call Action()
 * by hand in place of a timer firing, which makes each step exact; just the last one lets the
 * event loop fire the timer. The control's spell check callback records the texts it is given, and
 * that record shows which paragraphs were worked and in what order.
 */
#include "DocumentFixture.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXSpellCheckTimer.h"
#include "richtext/model/RXUpdateDataTimer.h"
#include "support/TimeRoom.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>

namespace {

// A document of three paragraphs whose spell checks are recorded, driven tick by tick.
class RXDocumentTimersTest : public DocumentFixture {
protected:
    // The callback is installed after the texts are added, so nothing from the setup can end up in
    // the record. It returns an empty list of words, which lets each check finish without a result
    // to apply.
    RXDocumentTimersTest() {
        for (const char* text : {"one", "two", "three"})
            document->addNewParagraph()->addText(QString::fromLatin1(text), -1);
        control.onSpellCheckParagraph = [this](const QString& text) {
            checked.append(text);
            return std::vector<std::shared_ptr<RXSpellCheckWord>>{};
        };
    }

    // Dereferences the document's timer, which is null after releaseThreads(), so a test that
    // releases must not call this until the timers are started again.
    RXSpellCheckTimer& spellCheck() { return *document->getSpellCheckTimer(); }

    QStringList checked;
};

TEST_F(RXDocumentTimersTest, ANewDocumentHasBothTimersOffAtTheFirstParagraph) {
    // The casts give both pointers the common base type that the braced list needs.
    for (RXBaseTimer* timer :
         {static_cast<RXBaseTimer*>(document->getUpdateDataTimer()), static_cast<RXBaseTimer*>(&spellCheck())}) {
        ASSERT_NE(timer, nullptr);
        EXPECT_FALSE(timer->isActive());
        EXPECT_EQ(timer->index, 0);
        EXPECT_FALSE(timer->needsRestart);
        EXPECT_EQ(timer->doc, document.get());
    }
    EXPECT_EQ(document->getUpdateDataTimer()->interval(), 25);
    EXPECT_EQ(spellCheck().interval(), 1);
}

TEST_F(RXDocumentTimersTest, APassWorksOneParagraphPerTickAndEndsOnTheNext) {
    document->checkSpelling(true);
    EXPECT_TRUE(spellCheck().isActive());
    // Starting a pass does no work by itself; the first paragraph waits for the first tick.
    EXPECT_TRUE(checked.isEmpty());

    const QStringList expected{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")};
    for (int tick = 1; tick <= 3; ++tick) {
        spellCheck().Action();
        EXPECT_EQ(checked, expected.mid(0, tick)) << tick;
        EXPECT_TRUE(spellCheck().isActive()) << tick;
    }
    // The fourth tick finds no paragraph at index 3, so it stops the timer and puts the index back
    // to 0 for the next pass.
    spellCheck().Action();
    EXPECT_FALSE(spellCheck().isActive());
    EXPECT_EQ(spellCheck().index, 0);
    EXPECT_EQ(checked.size(), 3);
}

TEST_F(RXDocumentTimersTest, RestartsDuringAPassGiveExactlyOneMorePass) {
    document->checkSpelling(true);
    spellCheck().Action();
    spellCheck().Action();
    // A request during a pass is only remembered, and a second one adds nothing. Had it started
    // over at once, the count would be 2 + 4 = 6 ticks and 5 checks.
    document->checkSpelling(true);
    document->checkSpelling(true);
    // Starts at the two ticks already made. The limit of 100 below turns a timer that never stops
    // into a failed count instead of a hang.
    int ticks = 2;
    while (spellCheck().isActive() && ticks < 100) {
        spellCheck().Action();
        ++ticks;
    }
    // Two passes of three paragraphs, each ended by a tick that finds none.
    EXPECT_EQ(ticks, 8);
    EXPECT_EQ(checked.size(), 6);
    EXPECT_FALSE(spellCheck().needsRestart);
}

TEST_F(RXDocumentTimersTest, AParagraphWhoseWorkAlwaysFailsIsPassedOver) {
    control.onSpellCheckParagraph = [this](const QString& text) -> std::vector<std::shared_ptr<RXSpellCheckWord>> {
        if (text == QLatin1String("two"))
            throw OutOfBoundsException(QStringLiteral("the host's dictionary broke"));
        checked.append(text);
        return {};
    };
    // The exception must not escape Action(), and the failing paragraph must not be retried: the
    // ticks go to "one", "two" (fails), "three" and the end, as many as in a clean pass.
    document->checkSpelling(true);
    for (int tick = 1; tick <= 4; ++tick)
        spellCheck().Action();
    EXPECT_EQ(checked, (QStringList{QStringLiteral("one"), QStringLiteral("three")}));
    EXPECT_FALSE(spellCheck().isActive());
}

TEST_F(RXDocumentTimersTest, ThePicturesOfAParagraphRefreshOnItsTick) {
    control.allowPictures = true;
    QImage pixels(2, 1, QImage::Format_RGB32);
    pixels.fill(Qt::red);
    auto picture = std::make_shared<RXPicture>(&control, pixels, true, false);
    document->getParagraph(1)->addObject(picture);
    // The cache is emptied so that finding it filled later proves the tick rebuilt it.
    picture->hexPictureCache.clear();
    picture->markForUpdate();

    RXUpdateDataTimer& timer = *document->getUpdateDataTimer();
    EXPECT_TRUE(timer.isActive());
    // This tick works paragraph 0; the picture sits in paragraph 1 and has to wait for the second.
    timer.Action();
    EXPECT_TRUE(picture->needsUpdate);
    timer.Action();
    EXPECT_FALSE(picture->needsUpdate);
    EXPECT_FALSE(picture->hexPictureCache.isEmpty());
    timer.Action();
    timer.Action();
    EXPECT_FALSE(timer.isActive());
}

TEST_F(RXDocumentTimersTest, CheckingInTheForegroundChecksEveryParagraphAtOnce) {
    // The foreground check is done when the call returns and never starts the timer.
    document->checkSpelling(false);
    EXPECT_EQ(checked.size(), 3);
    EXPECT_FALSE(spellCheck().isActive());
}

TEST_F(RXDocumentTimersTest, AfterReleaseRestartsDoNothingAndASecondReleaseFails) {
    // A QPointer turns null when its object is destroyed, so the check below shows that the timer
    // is gone as soon as releaseThreads() returns.
    QPointer<RXUpdateDataTimer> updateData = document->getUpdateDataTimer();
    document->releaseThreads();
    EXPECT_TRUE(updateData.isNull());
    EXPECT_EQ(document->getUpdateDataTimer(), nullptr);
    EXPECT_EQ(document->getSpellCheckTimer(), nullptr);

    // Without timers the two requests differ: restarting the data update is silently ignored,
    // while a background spell check throws. startThreads() creates the timers again, after which
    // a release is valid once more.
    EXPECT_NO_THROW(document->restartUpdateData());
    EXPECT_THROW(document->checkSpelling(true), NilObjectException);
    EXPECT_THROW(document->releaseThreads(), NilObjectException);
    document->startThreads();
    EXPECT_NO_THROW(document->releaseThreads());
}

TEST_F(RXDocumentTimersTest, AKilledTimerStaysOffAndItsTicksDoNothing) {
    // A timer of its own, apart from the document's. kill() also cuts its link to the document, so
    // a late tick has nothing to work on and returns quietly.
    RXSpellCheckTimer timer(document.get(), 1);
    timer.restart();
    timer.kill();
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(timer.doc, nullptr);
    timer.Action();
    EXPECT_FALSE(timer.isActive());
    EXPECT_TRUE(checked.isEmpty());
}

TEST_F(RXDocumentTimersTest, TheEventLoopRunsABackgroundPassToItsEnd) {
    // No Action() call here: the timer fires only while this thread processes events, so the loop
    // below has to keep pumping them.
    document->checkSpelling(true);
    QElapsedTimer waited;
    waited.start();
    // The limit only catches a hang: the pass takes four firings of a millisecond.
    while (spellCheck().isActive() && waited.elapsed() < TimeRoom::ms(30000))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    EXPECT_FALSE(spellCheck().isActive());
    EXPECT_EQ(checked.size(), 3);
}

} // namespace
