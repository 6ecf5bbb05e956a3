#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include <QApplication>
#include <QMouseEvent>

#include <cmath>

#include "media/DrawingCanvas.h"

namespace {

// One pointer move of a long stroke (the same segments on every canvas), painted as the window
// would: the cost per event should stay flat whatever the canvas size, since only the new
// segment is drawn and repainted.
void BM_strokeMove(benchmark::State& state)
{
    const int side = int(state.range(0));
    DrawingCanvas canvas;
    canvas.resize(side, side);
    canvas.show();
    QCoreApplication::processEvents();
    canvas.touchesBegan({10, 10});
    int step = 0;
    for (auto _ : state) {
        const double t = ++step * 0.05;
        const QPointF point(side / 2 + std::cos(t) * side / 3,
                            side / 2 + std::sin(t * 1.3) * side / 3);
        QMouseEvent move(QEvent::MouseMove, point, canvas.mapToGlobal(point), Qt::NoButton,
                         Qt::LeftButton, {});
        QCoreApplication::sendEvent(&canvas, &move);
        QCoreApplication::processEvents(); // paints the region the segment touched
    }
    canvas.touchesEnded();
    state.SetItemsProcessed(state.iterations());
}
// The same without painting: the stroke layer's own cost.
void BM_strokeSegment(benchmark::State& state)
{
    const int side = int(state.range(0));
    DrawingCanvas canvas;
    canvas.resize(side, side);
    canvas.touchesBegan({10, 10});
    int step = 0;
    for (auto _ : state) {
        const double t = ++step * 0.05;
        canvas.touchesMoved(
            QPointF(side / 2 + std::cos(t) * 100, side / 2 + std::sin(t * 1.3) * 100));
    }
    canvas.touchesEnded();
}
BENCHMARK(BM_strokeSegment)->Arg(280)->Arg(1200)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_strokeMove)->Arg(280)->Arg(1200)->Unit(benchmark::kMicrosecond);

// The end of a stroke of 200 segments: the layers merged where the stroke went.
void BM_strokeEnd(benchmark::State& state)
{
    const int side = int(state.range(0));
    DrawingCanvas canvas;
    canvas.resize(side, side);
    canvas.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        canvas.touchesBegan({20, 20});
        for (int i = 0; i < 200; ++i)
            canvas.touchesMoved(QPointF(20 + i * 0.5, 20 + (i % 7)));
        state.ResumeTiming();
        canvas.touchesEnded();
    }
}
BENCHMARK(BM_strokeEnd)->Arg(280)->Arg(1200)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
