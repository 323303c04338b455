// The main() of the benchmark programs that need Qt's core application and nothing else of
// their own: set up as the program's main() does, so every date loaded is a local-time
// conversion as in the program.
#include "platform/ProcessEnvironment.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    ProcessEnvironment::init();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
