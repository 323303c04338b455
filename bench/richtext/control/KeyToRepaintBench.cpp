// From a typed key to the repaint that shows it, beside QTextEdit, as a person at the
// keyboard waits for it: the same 2,150 paragraphs of ordinary text (sentences of common
// words, 40 to 140 words each) in Arial of 14 pixels on both sides, each in a shown
// 640 x 400 window. The control is set up as the demo has it: edit view, both host scroll
// bars, the forwarding host (typing: insertText, which composes and draws at once) and, with
// `spelling` 1, spelling checked while typing against the en_US dictionary; the QTextEdit
// has no spelling. A key press and its release are sent through the application to the
// widget, then events are processed until the widget's repaint has ended (the control's, or
// the QTextEdit viewport's: the clock stops when the paint event has been handled, its
// drawing included, whichever widget draws in it): the time of that is one key's. What the
// key leaves for later runs before the next key, untimed.
//
// BM_KeyToRepaintBesideQt: the caret at the start of the first paragraph (`place` 0) or
// at the end of the last (1), scrolled into view; 200 keys typed into each widget in turn,
// key by key, so that a machine busy with other work weighs on both alike. `ms` and
// `ms_qt` the median key of the control and of the QTextEdit, `vs_qt` the first over the
// second; `ms_p90` and `ms_p90_qt` the 90th percentiles.

#include "ShownControl.h"

#include "richtext/control/RXCScrollbar.h"
#include "richtext/control/RichText.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraph.h"
#include "support/richtext/ForwardingHost.h"
#include "support/richtext/SpellingHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kParagraphs = 2150;
constexpr int kKeys = 200;
constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 400;
constexpr int kFontSize = 14; // pixels
// A paint that has not come within this is taken as never coming.
constexpr qint64 kPaintWaitMs = 5000;
const QString kTyped = QStringLiteral("strike reported near the mill ");

const char* const kWords[] = {
    "lightning", "alarm",   "station", "strike",  "distance", "kilometres", "storm",   "cell",
    "the",       "of",      "and",     "a",       "to",       "within",     "sensor",  "field",
    "mill",      "reading", "clear",   "warning", "zone",     "after",      "minutes", "thunder",
    "is",        "was",     "nearby",  "outside", "radius",   "count",      "operator", "report",
};

// The same paragraphs for every run (a fixed seed, the engine's raw output).
QStringList ordinaryParagraphs() {
    std::mt19937 engine(2150);
    const auto below = [&](std::uint32_t bound) { return engine() % bound; };
    QStringList paragraphs;
    for (int p = 0; p < kParagraphs; ++p) {
        QString text;
        const std::uint32_t words = 40 + below(101);
        bool sentenceStart = true;
        for (std::uint32_t w = 0; w < words; ++w) {
            QString word = QString::fromLatin1(kWords[below(std::size(kWords))]);
            if (sentenceStart)
                word[0] = word[0].toUpper();
            sentenceStart = w + 1 == words || below(12) == 0;
            text += word;
            text += sentenceStart ? QStringLiteral(". ") : QStringLiteral(" ");
        }
        paragraphs << text.trimmed();
    }
    return paragraphs;
}

// Counts the repaints a widget has ended and keeps when the last one did. A filter sees an
// event before the widget handles it: the paint is handed on from here (through the
// widget's other filters, as a QTextEdit's viewport paints through its scroll area's), so
// that its end is seen too.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* watched) { watched->installEventFilter(this); }
    qint64 count = 0;
    std::chrono::steady_clock::time_point lastEnded;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::Paint || handingOn)
            return QObject::eventFilter(watched, e);
        handingOn = true;
        QCoreApplication::sendEvent(watched, e);
        handingOn = false;
        lastEnded = std::chrono::steady_clock::now();
        ++count;
        return true;
    }

private:
    bool handingOn = false;
};

void showAndSettle(QWidget& window) {
    window.resize(kWindowWidth, kWindowHeight);
    window.show();
    window.activateWindow();
    QApplication::processEvents();
}

// One key sent to the widget, and the events run until its repaint has ended; the seconds,
// or a negative number when no paint came.
[[gnu::noinline]] double keyToRepaint(QWidget& target, PaintCounter& paints, QChar character) {
    const Qt::Key key = character == QLatin1Char(' ') ? Qt::Key_Space
                                                        : Qt::Key(Qt::Key_A + (character.toLower().unicode() - 'a'));
    const qint64 before = paints.count;
    QElapsedTimer waited;
    waited.start();
    const auto start = std::chrono::steady_clock::now();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(character));
    QApplication::sendEvent(&target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(character));
    QApplication::sendEvent(&target, &release);
    while (paints.count == before) {
        if (waited.elapsed() > kPaintWaitMs)
            return -1;
        QApplication::processEvents(QEventLoop::AllEvents);
    }
    return std::chrono::duration<double>(paints.lastEnded - start).count();
}

// What a key left for later (a second paint, a deferred layout) is run untimed, so that it
// does not fall into the other widget's time.
[[gnu::noinline]] void settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents(QEventLoop::AllEvents);
}

// The control as the demo holds it.
struct DemoControl {
    explicit DemoControl(const QStringList& paragraphs, bool spellingOn) {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        control = new RichText(&window);
        layout->addWidget(control);
        control->setMode(RichText::EditView);
        control->setDefaultFont(QStringLiteral("Arial"));
        control->setDefaultFontSize(kFontSize);
        control->setSpellCheckWhileTyping(spellingOn);
        horizontal = new RXCScrollbar(Qt::Horizontal, &window);
        horizontal->resize(100, 16);
        vertical = new RXCScrollbar(Qt::Vertical, &window);
        vertical->resize(16, 100);
        control->events.GetHorizontalScrollbar = [this] { return horizontal; };
        control->events.GetVerticalScrollbar = [this] { return vertical; };
        ForwardingHost::install(*control);
        if (spellingOn)
            spelling.install(*control);
        showAndSettle(window);
        control->setFocus();
        control->setText(paragraphs.join(QLatin1Char('\r')));
        QApplication::processEvents();
    }

    void putCaret(bool atEnd) {
        RXDocument& document = *control->getDoc();
        const qint64 paragraph = atEnd ? document.getParagraphCount() - 1 : 0;
        const qint64 offset = atEnd ? document.getParagraph(paragraph)->getLength() : 0;
        control->setInsertionPoint(paragraph, offset, true);
        control->scrollToCaret();
        control->update(true, true);
        QApplication::processEvents();
    }

    QWidget window;
    RichText* control = nullptr;
    RXCScrollbar* horizontal = nullptr;
    RXCScrollbar* vertical = nullptr;
    SpellingHost spelling;
};

struct PlainEditor {
    explicit PlainEditor(const QStringList& paragraphs) {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        edit = new QTextEdit(&window);
        layout->addWidget(edit);
        // In pixels, as the control's size is at its scale 1: 14 points would be 19 pixels.
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(kFontSize);
        edit->setFont(font);
        edit->setPlainText(paragraphs.join(QLatin1Char('\n')));
        showAndSettle(window);
        edit->setFocus();
    }

    void putCaret(bool atEnd) {
        QTextCursor cursor = edit->textCursor();
        cursor.movePosition(atEnd ? QTextCursor::End : QTextCursor::Start);
        edit->setTextCursor(cursor);
        edit->ensureCursorVisible();
        QApplication::processEvents();
    }

    QWidget window;
    QTextEdit* edit = nullptr;
};

double percentile(std::vector<double> seconds, double fraction) {
    std::sort(seconds.begin(), seconds.end());
    const auto index = std::size_t(std::ceil(fraction * double(seconds.size()))) - 1;
    return seconds[std::min(index, seconds.size() - 1)] * 1000.0;
}

void BM_KeyToRepaintBesideQt(benchmark::State& state) {
    const bool atEnd = state.range(0) != 0;
    const bool spellingOn = state.range(1) != 0;
    const QStringList paragraphs = ordinaryParagraphs();
    DemoControl demo(paragraphs, spellingOn);
    PlainEditor plain(paragraphs);
    PaintCounter controlPaints(demo.control);
    PaintCounter plainPaints(plain.edit->viewport());
    std::vector<double> ours;
    std::vector<double> theirs;
    for (auto _ : state) {
        demo.putCaret(atEnd);
        plain.putCaret(atEnd);
        ours.clear();
        theirs.clear();
        double total = 0;
        for (int i = 0; i < kKeys; ++i) {
            const QChar character = kTyped.at(i % kTyped.size());
            const double s = keyToRepaint(*demo.control, controlPaints, character);
            settle();
            const double q = keyToRepaint(*plain.edit, plainPaints, character);
            settle();
            if (s < 0 || q < 0) {
                state.SkipWithError("a key was never painted");
                return;
            }
            ours.push_back(s);
            theirs.push_back(q);
            total += s;
        }
        state.SetIterationTime(total);
    }
    state.counters["ms"] = percentile(ours, 0.5);
    state.counters["ms_qt"] = percentile(theirs, 0.5);
    state.counters["vs_qt"] = state.counters["ms"] / state.counters["ms_qt"];
    state.counters["ms_p90"] = percentile(ours, 0.9);
    state.counters["ms_p90_qt"] = percentile(theirs, 0.9);
}

BENCHMARK(BM_KeyToRepaintBesideQt)
    ->ArgNames({"place", "spelling"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
