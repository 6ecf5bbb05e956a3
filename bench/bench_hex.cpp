/*
 * Times stringFromHexString on 400 hex digits, and reports throughput in the 200 bytes they
 * encode, not in digits.
 */
#include <benchmark/benchmark.h>

#include "store/HexRecord.h"

static void BM_stringFromHexString200(benchmark::State& state)
{
    const QString hex = QString::fromLatin1(QByteArray(200, 'q').toHex());
    for (auto _ : state)
        benchmark::DoNotOptimize(stringFromHexString(hex));
    state.SetBytesProcessed(state.iterations() * 200);
}
BENCHMARK(BM_stringFromHexString200);

BENCHMARK_MAIN();
