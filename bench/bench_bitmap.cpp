#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

// Reference figure for the raster transfers: a plain copy of a 1920 x 1080 32-bit buffer.
static void BM_MemcpyFullHd(benchmark::State& state)
{
    std::vector<unsigned char> src(1920 * 1080 * 4, 1), dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}
BENCHMARK(BM_MemcpyFullHd);

BENCHMARK_MAIN();
