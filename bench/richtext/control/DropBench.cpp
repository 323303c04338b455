// A text file's worth of words dropped on the control as a person drops one, until the
// control is idle again: a control set up as the demo window has it (edit view, Arial 14,
// both host bars, spelling checked while typing against the en_US dictionary, every drag
// accepted) on a shown offscreen window receives a drag that enters, moves over it and
// drops text of short lines of words; the event loop then runs until a firing of the update
// timer finds nothing left that the drop put off (the deferred update, the scroll to the
// caret) and no paragraph waits for composition or a spelling pass.
//
// BM_DropTextToIdle/1 and /4: 1 MB and 4 MB dropped on an empty control.
// BM_DropTextIntoTextToIdle/1 and /4: the same dropped on the first line of a document that
// already holds a quarter as much text, all of it after the drop.
// Each reports the seconds from the drag's entry to idle, `MB` the size dropped and
// `paragraphs` the document's after the drop; the 4 MB run adds `ratio_4x`, its time over
// the 1 MB run's: about 4 when the drop takes time linear in its size.

#include "richtext/control/RXCScrollbar.h"
#include "richtext/control/RXUpdateTimer.h"
#include "richtext/control/RichText.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXSpellCheckTimer.h"
#include "support/richtext/ForwardingHost.h"
#include "support/richtext/SpellingHost.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QMimeData>
#include <QVBoxLayout>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>

namespace {

const char* const kDroppedWords[] = {
    "lightning", "alarm",   "station", "strike",  "distance", "kilometres", "storm",   "cell",
    "the",       "of",      "and",     "a",       "to",       "within",     "sensor",  "field",
    "mill",      "reading", "clear",   "warning", "zone",     "after",      "minutes", "thunder",
    "is",        "was",     "nearby",  "outside", "radius",   "count",      "e-mail",  "operator",
};

// About `bytes` characters of a text file: lines of 4 to 15 words, each ended by "\n",
// the same for every run.
QString droppedText(qint64 bytes) {
    std::mt19937 engine(41);
    QString text;
    text.reserve(bytes + 128);
    while (text.size() < bytes) {
        const std::uint32_t words = 4 + engine() % 12;
        for (std::uint32_t w = 0; w < words; ++w) {
            if (w > 0)
                text += QLatin1Char(' ');
            text += QLatin1String(kDroppedWords[engine() % std::size(kDroppedWords)]);
        }
        text += QLatin1Char('\n');
    }
    return text;
}

// The demo window's control, shown with the focus (which starts its update timer).
class DropTarget {
public:
    DropTarget() {
        window = std::make_unique<QWidget>();
        window->resize(640, 400);
        control = new RichText(window.get());
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(control);
        control->setMode(RichText::EditView);
        control->setDefaultFont(QStringLiteral("Arial"));
        control->setDefaultFontSize(14);
        control->setSpellCheckWhileTyping(true);
        horizontal = new RXCScrollbar(Qt::Horizontal, window.get());
        horizontal->resize(100, 16);
        vertical = new RXCScrollbar(Qt::Vertical, window.get());
        vertical->resize(16, 100);
        control->events.GetHorizontalScrollbar = [this] { return horizontal; };
        control->events.GetVerticalScrollbar = [this] { return vertical; };
        ForwardingHost::install(*control);
        control->events.DragEnter = [](DragItem&, int) { return false; };
        spelling.install(*control);
        window->show();
        window->activateWindow();
        control->setFocus();
        QApplication::processEvents();
        if (!control->getFocusState()) {
            QFocusEvent in(QEvent::FocusIn);
            QCoreApplication::sendEvent(control, &in);
        }
        if (!control->isInitialized() || !control->getFocusState() || !control->isVisible())
            throw std::runtime_error("the control is not shown open with the focus");
        if (!spelling.isLoaded())
            throw std::runtime_error("no dictionary");
    }
    ~DropTarget() { window.reset(); }
    DropTarget(const DropTarget&) = delete;
    DropTarget& operator=(const DropTarget&) = delete;

    // Enter, a few moves across the control, the drop at `point`.
    bool drop(const QString& text, QPointF point) {
        QMimeData data;
        data.setText(text);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(control, &enter);
        if (!enter.isAccepted())
            return false;
        for (int step = 1; step <= 4; ++step) {
            QDragMoveEvent move(QPoint(10 + step * 40, 10 + step * 30), Qt::CopyAction, &data, Qt::LeftButton,
                                Qt::NoModifier);
            QApplication::sendEvent(control, &move);
        }
        QDropEvent dropped(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(control, &dropped);
        return dropped.isAccepted();
    }

    // Runs the event loop until a firing of the update timer finds nothing left to do.
    void waitUntilIdle() {
        RXDocument& document = *control->getDoc();
        bool fired = false;
        const auto connection =
            QObject::connect(control->getUpdateTimer(), &QTimer::timeout, [&] { fired = true; });
        for (;;) {
            fired = false;
            while (!fired)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (!document.hasDirtyParagraphs() && !document.getSpellCheckTimer()->isActive())
                break;
        }
        QObject::disconnect(connection);
        // Whatever the firing asked Qt to paint.
        QApplication::processEvents();
    }

    RichText* control = nullptr;

private:
    std::unique_ptr<QWidget> window;
    RXCScrollbar* horizontal = nullptr;
    RXCScrollbar* vertical = nullptr;
    SpellingHost spelling;
};

// The 1 MB run's seconds, by benchmark, for the 4 MB run's ratio.
std::optional<double>& oneMegabyteSeconds(bool intoText) {
    static std::optional<double> seconds[2];
    return seconds[intoText ? 1 : 0];
}

// Once a run, a small drop that loads what the first drop would otherwise pay for (the
// fonts' shaping caches, the dictionary's first words) outside the figures.
void warmUp() {
    static bool warm = false;
    if (warm)
        return;
    warm = true;
    DropTarget demo;
    demo.drop(droppedText(64 * 1024), QPointF(demo.control->width() / 2.0, demo.control->height() / 2.0));
    demo.waitUntilIdle();
}

void dropToIdle(benchmark::State& state, bool intoText) {
    warmUp();
    const qint64 megabytes = state.range(0);
    const QString text = droppedText(megabytes * 1024 * 1024);
    const QString held = intoText ? droppedText(megabytes * 1024 * 1024 / 4) : QString();
    double seconds = 0;
    qint64 paragraphs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto demo = std::make_unique<DropTarget>();
        QPointF point(demo->control->width() / 2.0, demo->control->height() / 2.0);
        if (intoText) {
            demo->control->setText(held);
            demo->control->setInsertionPoint(0, 0, true);
            // On the first line: the drop goes in front of nearly all the text.
            point = QPointF(5, 5);
        }
        // The window settled (laid out, painted) as a person's is before anything is dropped.
        demo->waitUntilIdle();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (!demo->drop(text, point)) {
            state.SkipWithError("the drop was refused");
            return;
        }
        demo->waitUntilIdle();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        paragraphs = demo->control->getDoc()->getParagraphCount();
        state.PauseTiming();
        demo.reset();
        state.ResumeTiming();
    }
    state.counters["MB"] = double(megabytes);
    state.counters["paragraphs"] = double(paragraphs);
    if (megabytes == 1)
        oneMegabyteSeconds(intoText) = seconds;
    else if (megabytes == 4 && oneMegabyteSeconds(intoText))
        state.counters["ratio_4x"] = seconds / *oneMegabyteSeconds(intoText);
}

void BM_DropTextToIdle(benchmark::State& state) {
    dropToIdle(state, false);
}
BENCHMARK(BM_DropTextToIdle)->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DropTextIntoTextToIdle(benchmark::State& state) {
    dropToIdle(state, true);
}
BENCHMARK(BM_DropTextIntoTextToIdle)
    ->Arg(1)
    ->Arg(4)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
