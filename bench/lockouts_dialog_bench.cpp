// The Lockouts dialog with a large list: opening it, and showing the list
// again after a change (as after an import or a delete).
//   QT_QPA_PLATFORM=offscreen bench_lockouts_dialog

#include <benchmark/benchmark.h>

#include <QApplication>
#include <random>

#include "lockouts/qt/lockouts_dialog.h"

namespace {

using namespace veltra::lockouts;

// Seeded with a fixed 7, so every run and both benchmarks list the same lockouts: indices 0, 3, 6
// and so on are X band and the rest K, headings cycle through 0 to 359 by index, and the whole set
// goes to the engine in one AddAll call.
void Fill(LockoutEngine& engine, int count) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> lat(47.0, 55.0);
    std::uniform_real_distribution<double> lon(6.0, 15.0);
    std::vector<Lockout> all;
    for (int i = 0; i < count; ++i) {
        Lockout l;
        l.band = i % 3 ? veltra::kK : veltra::kX;
        l.place = {lat(rng), lon(rng)};
        l.heading = i % 360;
        l.passes = 3;
        l.locked = true;
        l.firstSeen = l.lastSeen = 1.8e9;
        all.push_back(l);
    }
    engine.AddAll(std::move(all));
}

// The three callbacks return an empty QString, false and nothing, without waiting on a user, so no
// question the dialog asks can hold up the timed loop.
LockoutsDialog::Ask NoQuestions() {
    return {[](bool) { return QString(); }, [](const QString&) { return false; },
            [](const QString&) {}};
}

// Each iteration builds, shows and destroys a fresh dialog over the same filled engine, so the
// time covers construction, the events the show posts and teardown.
void BM_OpenTheList(benchmark::State& state) {
    LockoutEngine engine;
    Fill(engine, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        LockoutsDialog dialog(engine, NoQuestions());
        dialog.show();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_OpenTheList)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The dialog is built and shown once, outside the loop, so only refresh and the events it posts
// are timed.
void BM_ShowTheListAgain(benchmark::State& state) {
    LockoutEngine engine;
    Fill(engine, static_cast<int>(state.range(0)));
    LockoutsDialog dialog(engine, NoQuestions());
    dialog.show();
    for (auto _ : state) {
        dialog.refresh();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ShowTheListAgain)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

// QApplication comes first because widgets need one; it also takes Qt's own options out of argc
// and argv before benchmark::Initialize reads what is left.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
