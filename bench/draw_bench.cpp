// One full chart redraw as the main window does it on every change: 15 channels over about 1900
// pixel columns, four value axes, the dotted grid, painted through the QPainter canvas onto the
// 4000 x 1500 screen bitmap. A frame should stay well below 16 ms. For comparison, the same Draw
// on a canvas that paints nothing: the renderer's own share.
//
// DRAW_BENCH_PNG=path saves the bitmap painted with the dotted grid, to look at the chart.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "analysis/chartrender.h"
#include "ui/qpaintercanvas_qt.h"

namespace {

using namespace orv;

struct Scene {
  RecordedData data;
  ChartLayout layout;
  ChartStyle style;

  Scene() {
    RecordedHeader& h = data.header;
    h.ChannelCount = kRecordedChannels;
    h.RecordDay = 12;
    h.RecordMonth = 6;
    h.RecordYear = 2024;
    h.IdentWords = {520, 3, 1, 42};
    h.ErrorCodes = {"17", "243"};
    data.fileTitle = "run.dat";
    TSetClass& g = h.GraphSet;
    g.Title = "Acceleration test";
    for (int i = 0; i < kRecordedChannels; ++i) {
      h.Channels[i].Name = "Channel " + std::to_string(i + 1);
      g.Select[i] = 1;
      g.Axis[i] = i < 4 ? 1 : 0;
      g.Scale[i] = 10.0f * static_cast<float>(i + 1);
      g.Displ[i] = 3 + 3 * i;
      g.Color[i] = Rgb(64 + 12 * i, 255 - 12 * i, (40 * i) & 0xFF);
      g.LineStyle[i] = static_cast<std::uint8_t>(i % 4);
    }
    // The main window at 1000 pixels of client width, extended mode.
    LayoutChart(layout, 1000, 1440, data, kGraphExtended);
    const int columns = layout.Columns();
    for (int i = 0; i < kRecordedChannels; ++i) {
      std::vector<float>& c = data.view.DatMassiv[i];
      c.assign(kMaxPlotColumns, kNoValue);
      for (int j = 0; j < columns; ++j) {
        if ((j + i) % 7 == 3) continue;  // fewer samples than columns leave gaps
        c[j] = g.Scale[i] * (2.0f + 1.5f * std::sin(0.01f * static_cast<float>(j * (i + 1))));
      }
    }
    RecordedView& v = data.view;
    v.TimeStart = 0.0f;
    v.TimeEnd = 100.0f;
    v.TickStep = 10.0;
    v.TickCount = 10.0f;
    v.TickPx = static_cast<float>(columns) / v.TickCount;
  }
};

// Paints nothing, measures text as a fixed-pitch font would.
class NullCanvas : public Canvas {
 public:
  void SetPen(const CanvasPen& pen) override { pen_ = pen; }
  const CanvasPen& Pen() const override { return pen_; }
  void SetFont(const CanvasFont& font) override { font_ = font; }
  const CanvasFont& Font() const override { return font_; }
  void Rectangle(int, int, int, int, std::int32_t) override {}
  void FillSpans(std::span<const CanvasSpan> spans, std::int32_t) override {
    benchmark::DoNotOptimize(spans.data());
  }
  void MoveTo(int x, int) override { benchmark::DoNotOptimize(x); }
  void LineTo(int x, int) override { benchmark::DoNotOptimize(x); }
  void TextOut(int, int, std::string_view text) override { benchmark::DoNotOptimize(text); }
  int TextWidth(std::string_view text) override { return static_cast<int>(text.size()) * 5; }
  int TextHeight(std::string_view) override { return 10; }

 private:
  CanvasPen pen_;
  CanvasFont font_;
};

void BM_DrawQPainter(benchmark::State& state) {
  Scene scene;
  scene.style.gridToggle = state.range(0) != 0;
  QImage image(4000, 1500, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&image);
    QPainterCanvas canvas(painter);
    Draw(canvas, kTargetScreen, 1.0f, 1.0f, 0.0f, 0.0f, scene.data, scene.layout, scene.style);
  }
  state.counters["columns"] = scene.layout.Columns();
  const char* png = std::getenv("DRAW_BENCH_PNG");
  if (png != nullptr && !scene.style.gridToggle) image.save(QString::fromLocal8Bit(png));
}
// Argument 0: the dotted grid (the default look); 1: tick marks only.
BENCHMARK(BM_DrawQPainter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DrawNullCanvas(benchmark::State& state) {
  Scene scene;
  NullCanvas canvas;
  for (auto _ : state) {
    Draw(canvas, kTargetScreen, 1.0f, 1.0f, 0.0f, 0.0f, scene.data, scene.layout, scene.style);
  }
}
BENCHMARK(BM_DrawNullCanvas)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
