// A document whose pictures fill the budget (two 8192 x 4096 pictures, 256 MB of pixels),
// through what a user does with it, in a child process of its own: its load from RTF, the
// background refresh of the pictures' saved forms followed by an RTF save, an XML save, and
// that XML read back into an empty document. For each step the process's peak resident
// memory while it ran (the high-water mark started again just before it, so what the
// process already held counts) and its time: `load_MB`, `refresh_rtf_MB`, `save_xml_MB`,
// `read_xml_MB` (the read counts the 512 MB XML text it is given) and `load_s` ... `read_xml_s`.
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXUpdateDataTimer.h"
#include "richtext/model/RXUtilities.h"
#include "support/FakeRichTextControl.h"
#include "support/PeakMemory.h"

#include <QBuffer>
#include <QImage>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

struct BudgetSteps {
    double megabytes[4] = {-1, -1, -1, -1};
    double seconds[4] = {-1, -1, -1, -1};
};

QByteArray budgetFillingRtf() {
    QImage image(8192, 4096, QImage::Format_RGB32);
    image.fill(0xFF336699);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QByteArray group = "{\\pict\\pngblip " + png.toHex() + "}";
    return "{\\rtf1 a" + group + group + "b\\par}";
}

BudgetSteps budgetSteps() {
    RXUtilities::initialize();
    const QByteArray rtf = budgetFillingRtf();
    FakeRichTextControl control;
    control.allowPictures = true;
    RXDocument document(&control);
    control.doc = &document;
    document.deleteAll();
    BudgetSteps steps;
    int step = 0;
    const auto measured = [&](const auto& work) {
        malloc_trim(0);
        resetPeakMemory();
        const auto start = std::chrono::steady_clock::now();
        work();
        steps.seconds[step] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        steps.megabytes[step] = double(statusKilobytes("VmHWM:")) / 1024.0;
        ++step;
    };
    measured([&] { document.setRTF(rtf); });
    QByteArray savedRtf;
    measured([&] {
        RXUpdateDataTimer& refresh = *document.getUpdateDataTimer();
        while (refresh.isActive())
            refresh.Action();
        savedRtf = document.getRTF();
    });
    savedRtf.clear();
    QString xml;
    measured([&] { xml = document.getXML(); });
    document.setXML(QString());
    measured([&] { document.setXML(xml); });
    control.doc = nullptr;
    return steps;
}

void BM_PicturesFillingTheBudget(benchmark::State& state) {
    BudgetSteps steps;
    for (auto _ : state)
        steps = inChildProcess(budgetSteps, BudgetSteps{});
    const char* const names[] = {"load", "refresh_rtf", "save_xml", "read_xml"};
    for (int i = 0; i < 4; ++i) {
        state.counters[std::string(names[i]) + "_MB"] = steps.megabytes[i];
        state.counters[std::string(names[i]) + "_s"] = steps.seconds[i];
    }
}

} // namespace

BENCHMARK(BM_PicturesFillingTheBudget)->Iterations(1)->Unit(benchmark::kSecond);
