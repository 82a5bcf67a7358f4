// Reading a settings file of many lines (a file grown by another program, or
// damaged): the time to open it and look every value up once.
#include "foundation/SettingsFile.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace {

void BM_OpenSettingsFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Palvo Sender.ini"));
    QByteArray text;
    const int lines = int(state.range(0));
    for (int i = 0; i < lines; ++i)
        text += "Value" + QByteArray::number(i) + "=" + QByteArray::number(i * 7) + "\n";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        state.SkipWithError("could not write the settings file");
        return;
    }
    file.close();
    for (auto _ : state) {
        palvo::SettingsFile key(path);
        benchmark::DoNotOptimize(key.open(false));
        benchmark::DoNotOptimize(key.value(QStringLiteral("Shrink")));
    }
    state.SetComplexityN(lines);
}
BENCHMARK(BM_OpenSettingsFile)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace

BENCHMARK_MAIN();
