// The reference the drawing benchmarks report against: a plain copy of one
// hall-sized 1024 × 728 ARGB frame.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bench_ref {

constexpr int kFrameW = 1024, kFrameH = 728;

// The reference as a benchmark of its own: one plain frame copy per iteration.
inline void PlainFrameCopy(benchmark::State& state) {
    std::vector<uint32_t> src(static_cast<size_t>(kFrameW) * kFrameH, 0xFF336699u), dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size() * 4);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

// Nanoseconds of one plain frame copy, measured with a plain clock.
inline double MeasureFrameCopyNs() {
    std::vector<uint32_t> src(static_cast<size_t>(kFrameW) * kFrameH, 0xFF336699u), dst(src.size());
    auto t0 = std::chrono::steady_clock::now();
    constexpr int kRounds = 200;
    for (int i = 0; i < kRounds; ++i) {
        src[static_cast<size_t>(i)] = static_cast<uint32_t>(i);
        std::memcpy(dst.data(), src.data(), src.size() * 4);
        benchmark::DoNotOptimize(dst.data());
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / kRounds;
}

}  // namespace bench_ref
