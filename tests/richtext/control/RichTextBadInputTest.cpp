/*
 * Sends random and extreme keys, text, mouse moves, wheel turns, sizes, scales and drops to a rich
 * text control, then checks that it is still consistent. Exceptions that reach the process-wide
 * handler are collected in one list. The tests feed the control through small senders, and
 * expectSound reads and clears that list, checks the caret and forces a redraw. Random sequences
 * start from fixed seeds, so the same build replays a failing run.
 */
#include "ForwardedControlFixture.h"

#include "core/UnhandledExceptions.h"
#include "richtext/control/RXCScrollbar.h"
#include "richtext/model/RXParagraph.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QRandomGenerator>
#include <QWheelEvent>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Input no user means to give, through the forwarding host as a real one arrives: after
// each burst nothing has escaped an entry point, the caret lies inside the document, and the
// display is drawn again when asked.
class RichTextBadInput : public ForwardedControl {
protected:
    void SetUp() override {
        // The handler captures this fixture, so TearDown has to replace it with an empty one
        // before the fixture goes away. A null pointer is recorded as "unknown", since there is no
        // message to read from it.
        UnhandledExceptions::setHandler([this](const std::exception* e) {
            escaped << (e ? QString::fromUtf8(e->what()) : QStringLiteral("unknown"));
        });
    }
    void TearDown() override { UnhandledExceptions::setHandler({}); }

    // The ASSERT lines leave only this function, not the calling test; they keep a bad paragraph
    // index from reaching getParagraph below. Clearing the list lets a test call this once for
    // each round without reporting an old failure again.
    void expectSound() {
        EXPECT_TRUE(escaped.isEmpty()) << escaped.join(QStringLiteral("; ")).toStdString();
        escaped.clear();
        ASSERT_GE(doc().getParagraphCount(), 1);
        const RXInsertionOffset at = doc().getInsertionOffset();
        ASSERT_GE(at.paragraph, 0);
        ASSERT_LT(at.paragraph, doc().getParagraphCount());
        EXPECT_GE(at.offset, 0);
        // The offset may equal the length, because the caret can stand behind the last character:
        // "gamma" allows 0 to 5.
        EXPECT_LE(at.offset, doc().getParagraph(at.paragraph)->getLength());
        // The burst has already drawn some number of times, so the check is for growth from here
        // and not for a fixed count.
        const int before = displayDraws;
        control->update(true, true);
        EXPECT_GT(displayDraws, before);
    }

    // sendEvent delivers at once, so the events can live on the stack and their handlers have run
    // on return. The release follows each press so that no key stays held into the next one.
    void sendKey(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(control, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::sendEvent(control, &release);
    }

    // Key code 0 names no key, so the text alone says what was entered. It may hold several UTF-16
    // units in one event.
    void sendText(const QString& text) { sendKey(0, Qt::NoModifier, text); }

    // Any key, with the text a keyboard gives it: printable keys their character (Control
    // chords the control character), the rest none.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QString text;
        if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) {
            QChar c(key);
            // Control is tested before Shift, so Control+Shift+A also gives character 1: 'A' is
            // 0x41, and 0x41 & 0x1f is 0x01. Control+Space gives a string of length one that holds
            // the null character, not an empty string.
            if (modifiers & Qt::ControlModifier)
                text = QChar(c.toUpper().unicode() & 0x1f);
            else
                text = (modifiers & Qt::ShiftModifier) ? c.toUpper() : c.toLower();
        }
        sendKey(key, modifiers, text);
    }

    // The pixel delta is left empty, so the whole motion is in the angle delta, where 120 is one
    // notch of a common wheel.
    void wheel(const QPoint& point, const QPoint& angle) {
        QWheelEvent event(QPointF(point), control->mapToGlobal(QPointF(point)), QPoint(), angle, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(control, &event);
    }

    // What the handler has caught since expectSound last cleared it; any entry fails the next
    // check.
    QStringList escaped;
};

// Every key the tests know, with and without each modifier.
std::vector<Qt::Key> everyKey() {
    std::vector<Qt::Key> keys{Qt::Key_Escape, Qt::Key_Tab,     Qt::Key_Backtab, Qt::Key_Backspace, Qt::Key_Return,
                              Qt::Key_Enter,  Qt::Key_Insert,  Qt::Key_Delete,  Qt::Key_Pause,     Qt::Key_Print,
                              Qt::Key_Clear,  Qt::Key_Home,    Qt::Key_End,     Qt::Key_Left,      Qt::Key_Up,
                              Qt::Key_Right,  Qt::Key_Down,    Qt::Key_PageUp,  Qt::Key_PageDown,  Qt::Key_Shift,
                              Qt::Key_Control, Qt::Key_Alt,    Qt::Key_CapsLock, Qt::Key_NumLock,  Qt::Key_Menu,
                              Qt::Key_Help};
    for (int f = Qt::Key_F1; f <= Qt::Key_F35; ++f)
        keys.push_back(Qt::Key(f));
    // Counting by number also takes in 0x61 to 0x7a, which have no Qt::Key name of their own. With
    // the 26 named keys and F1 to F35 the list has 26 + 35 + 95 = 156 entries.
    for (int c = Qt::Key_Space; c <= Qt::Key_AsciiTilde; ++c)
        keys.push_back(Qt::Key(c));
    return keys;
}

const Qt::KeyboardModifiers kModifierSets[] = {Qt::NoModifier,
                                               Qt::ShiftModifier,
                                               Qt::ControlModifier,
                                               Qt::AltModifier,
                                               Qt::MetaModifier,
                                               Qt::ControlModifier | Qt::ShiftModifier,
                                               Qt::KeypadModifier};

// Each pass sends 7 * 156 = 1092 presses into one document without resetting it, so later keys
// meet whatever the earlier ones left. The text is opened anew for the read-only pass because the
// writable pass may have edited it.
TEST_F(RichTextBadInput, EveryKeyWithAndWithoutModifiers) {
    for (const bool readOnly : {false, true}) {
        openForwarded({QStringLiteral("alpha beta"), QStringLiteral("gamma")});
        control->setReadOnly(readOnly);
        putCaret(0, 5);
        for (const Qt::KeyboardModifiers modifiers : kModifierSets)
            for (const Qt::Key key : everyKey())
                press(key, modifiers);
        expectSound();
        if (readOnly) {
            EXPECT_EQ(texts(), (QStringList{QStringLiteral("alpha beta"), QStringLiteral("gamma")}));
        }
    }
}

// About one step in ten sends a surrogate pair, one in ten a combining sequence, and the other
// eight a random key with a random modifier set. Soundness is checked once, after the last step.
TEST_F(RichTextBadInput, TenThousandKeysInABurst) {
    giveScrollbars();
    openForwarded({QStringLiteral("start")});
    const std::vector<Qt::Key> keys = everyKey();
    QRandomGenerator random(20261215);
    for (int i = 0; i < 10000; ++i) {
        switch (random.bounded(10)) {
        case 0:
            sendText(QString::fromUtf8("\xF0\x9F\x98\x80")); // a surrogate pair
            break;
        case 1:
            sendText(QString::fromUtf8("e\xCC\x81")); // a combining mark
            break;
        default:
            press(keys[random.bounded(int(keys.size()))],
                  kModifierSets[random.bounded(int(std::size(kModifierSets)))]);
            break;
        }
    }
    expectSound();
}

TEST_F(RichTextBadInput, TypedTextGoesInWhole) {
    openForwarded({});
    QString typed;
    QRandomGenerator random(7);
    for (int i = 0; i < 1000; ++i) {
        static const QString kPieces[] = {QStringLiteral("a"), QStringLiteral(" "),
                                          QString::fromUtf8("\xF0\x9F\x98\x80"), QString::fromUtf8("e\xCC\x81"),
                                          QString::fromUtf8("\xD7\xA9"), QStringLiteral("\u00e9")};
        const QString& piece = kPieces[random.bounded(int(std::size(kPieces)))];
        sendText(piece);
        typed += piece;
    }
    EXPECT_EQ(texts(), QStringList{typed});
    expectSound();
}

TEST_F(RichTextBadInput, MouseAndWheelBursts) {
    control->setAllowPictures(true);
    giveScrollbars();
    for (const bool empty : {true, false}) {
        QStringList paragraphs;
        // The test on empty stands in the loop condition, so the first pass adds no paragraph and
        // opens a document without text.
        for (int i = 0; !empty && i < 60; ++i)
            paragraphs << QStringLiteral("paragraph %1 with a few words in it").arg(i);
        openForwarded(paragraphs);
        // A real drag of the selection would wait for the platform; the press rules that
        // lead to it are the same without one.
        control->setDragAndDrop(false);
        if (!empty) {
            putCaret(3, 4);
            control->insertPicture(filledPicture(60, 40, qRgb(0, 128, 0)));
        }
        // Taken after the picture goes in, so that whatever it adds to the text belongs to the
        // state compared later.
        const QStringList before = texts();
        QRandomGenerator random(empty ? 11 : 12);
        const auto anywhere = [&] {
            // The upper bound is exclusive, so points run from 40 pixels before the control to 39
            // beyond its width and height, and some events fall outside it.
            return QPoint(random.bounded(-40, control->width() + 40), random.bounded(-40, control->height() + 40));
        };
        for (int i = 0; i < 1500; ++i) {
            const QPoint point = anywhere();
            const Qt::KeyboardModifiers modifiers = random.bounded(4) == 0 ? Qt::ShiftModifier : Qt::NoModifier;
            switch (random.bounded(6)) {
            case 0:
                QTest::mouseClick(control, Qt::LeftButton, modifiers, point);
                break;
            case 1:
                // A plain click comes first, as it does when a user double-clicks.
                QTest::mouseClick(control, Qt::LeftButton, {}, point);
                QTest::mouseDClick(control, Qt::LeftButton, {}, point);
                QTest::mouseRelease(control, Qt::LeftButton, {}, point);
                break;
            case 2:
                QTest::mousePress(control, Qt::LeftButton, modifiers, point);
                for (int step = 0; step < 4; ++step)
                    QTest::mouseMove(control, anywhere());
                // The release comes at a fresh point, perhaps outside the control, but it does
                // come, so no button stays down for the next step.
                QTest::mouseRelease(control, Qt::LeftButton, {}, anywhere());
                break;
            case 3:
                // Up to 100 notches either way on both axes (12000 / 120), far more than a user
                // turns at once.
                wheel(point, QPoint(random.bounded(-12000, 12000), random.bounded(-12000, 12000)));
                break;
            case 4:
                QTest::mouseMove(control, point);
                break;
            default:
                // Steps the fixture's clock instead of waiting, so the next click comes either
                // shortly or long after the last one.
                clock.advance(random.bounded(2) ? 0.02 : 5.0);
                break;
            }
        }
        // Clicks and drags select and move the caret; they change no text.
        EXPECT_EQ(texts(), before);
        for (const RXCScrollbar* bar : {control->getHScrollbar(), control->getVScrollbar()})
            if (bar) {
                EXPECT_GE(bar->value(), bar->minimum());
                EXPECT_LE(bar->value(), bar->maximum());
            }
        expectSound();
    }
}

TEST_F(RichTextBadInput, OddSizesAndScales) {
    giveScrollbars();
    openForwarded({QStringLiteral("some text here")});
    for (const QSize size : {QSize(0, 0), QSize(1, 1), QSize(2, 40), QSize(300, 1)}) {
        // Packs both sizes into one number for the failure message: 2 by 40 shows as 2040, 300 by
        // 1 as 300001.
        SCOPED_TRACE(size.width() * 1000 + size.height());
        resizeControl(size.width(), size.height());
        for (const double scale : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity(), 1000.0, 0.001}) {
            control->setScale(scale, true);
            QTest::keyClicks(control, QStringLiteral("x"));
            QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(0, 0));
            wheel(QPoint(0, 0), QPoint(0, -360));
            click(Qt::Key_PageDown);
            click(Qt::Key_End);
            // The list is read but not cleared here, so one exception also fails the later rounds
            // and the final check.
            EXPECT_TRUE(escaped.isEmpty()) << escaped.join(QStringLiteral("; ")).toStdString();
        }
        EXPECT_TRUE(std::isfinite(control->getScale()));
    }
    // An ordinary size and scale again, so the last checks show that the control recovers from the
    // odd ones.
    resizeControl(300, 200);
    control->setScale(1.0, true);
    // What went in is the typed x's, wherever the clicks left the caret.
    const QString all = texts().join(QString());
    // Removing every x also takes the one in "text", which leaves "some tet here".
    EXPECT_EQ(QString(all).remove(QLatin1Char('x')), QStringLiteral("some tet here")) << all.toStdString();
    // One x from "text" and one typed for each of 4 sizes and 6 scales, 25 in all.
    EXPECT_EQ(all.count(QLatin1Char('x')), 1 + 4 * 6);
    expectSound();
}

TEST_F(RichTextBadInput, FiftyMegabytesOfMalformedXmlOrRtfDropChangeNothing) {
    openForwarded({QStringLiteral("ab")});
    const qsizetype size = 50LL * 1024 * 1024;
    // XML whose first element never ends; RTF of groups opened without end.
    QByteArray xml = "<RXC><p a=\"";
    // The attribute value is never closed, so its end is still missing after 52,428,800 more
    // bytes.
    xml += QByteArray(size, 'x');
    QByteArray rtf = "{\\rtf1 ";
    // A reader that called itself for each group would go 52,428,800 calls deep.
    rtf += QByteArray(size, '{');
    // QByteArray shares its data on copying, so the pairs do not duplicate the large buffers.
    for (const auto& [type, data] :
         {std::pair{QStringLiteral("application/x-rxcx"), xml}, std::pair{QStringLiteral("text/rtf"), rtf}}) {
        SCOPED_TRACE(type.toStdString());
        control->setText(QStringLiteral("ab"));
        QMimeData drop;
        drop.setData(type, data);
        // Dropped between the two letters, so anything inserted there would part them.
        control->handleDrop(drop, nullptr, at(0, 1));
        EXPECT_EQ(texts().join(QString()), QStringLiteral("ab"));
        expectSound();
    }
}

} // namespace
