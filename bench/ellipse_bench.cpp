// One million ellipse overlap tests, the mix a crowded battle step asks: range ellipses against
// enemy bodies scattered around them, many of them near the range boundary.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "battle/rules/ellipse_collision_test.h"

namespace {

struct Pair {
    double x0, y0, wx0, wy0, x1, y1, wx1, wy1;
};

std::vector<Pair> pairs(int count) {
    std::mt19937 random(42);
    std::uniform_real_distribution<double> offset(-160.0, 160.0);
    std::uniform_real_distribution<double> range(40.0, 120.0);
    std::uniform_real_distribution<double> body(8.0, 30.0);
    std::vector<Pair> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double w = range(random);
        out.push_back({0.0, 0.0, w, 0.65 * w, offset(random), offset(random) * 0.65, body(random), body(random)});
    }
    return out;
}

void BM_EllipseCollideMillion(benchmark::State& state) {
    const EllipseCollisionTest test(5);
    const std::vector<Pair> all = pairs(1000000);
    for (auto _ : state) {
        int hits = 0;
        for (const Pair& p : all) hits += test.collide(p.x0, p.y0, p.wx0, p.wy0, p.x1, p.y1, p.wx1, p.wy1) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(all.size()));
}
BENCHMARK(BM_EllipseCollideMillion)->Unit(benchmark::kMillisecond);

}  // namespace
