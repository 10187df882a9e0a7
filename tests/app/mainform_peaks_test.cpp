// The main window's peaks: the menu item, the remembered choice, and the band of a spike that
// the columns' last samples would hide, built at once or in the background.

#include <QAction>
#include <QImage>
#include <QProgressBar>
#include <fstream>
#include <system_error>

#include "analysis/chartrender.h"
#include "app/chartpeaks.h"
#include "app/tmainform.h"
#include "common/chartoptions.h"
#include "gui_fixture.h"
#include "measure/datalog_fixture.h"

namespace orv {
namespace {

using test::Find;

constexpr int kSamples = 300'000;
constexpr int kSpikeAt = 123'457;
constexpr QRgb kCurve = qRgb(0, 255, 0);

class MainFormPeaksTest : public test::ProgramFixture {
 protected:
  std::unique_ptr<TMainForm> Open() { return ShownMainForm(); }

  // One channel at 100 with a single sample of 4000.
  std::filesystem::path Spiked() {
    test::DatFixture f;
    TDataClass c;
    c.Name = "Boost";
    c.Kind = 2;
    f.channels = {c};
    f.sampleCount = kSamples;
    f.durationMs = kSamples * 20;
    f.samples.assign(kSamples, 100);
    f.samples[kSpikeAt] = 4000;
    f.graphSet.Select[0] = 1;
    f.graphSet.Scale[0] = 1000.0f;
    f.graphSet.Color[0] = Rgb(0, 255, 0);
    const auto path = workDir.path() / "spike.dat";
    const std::vector<std::uint8_t> bytes = f.Build();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // The highest row of the bitmap with a pixel of this colour; the bitmap's height if none.
  static int TopRowOf(TMainForm& form, QRgb color) {
    const QImage image = Find<QWidget>(&form, "Image1")->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if ((image.pixel(x, y) | 0xFF000000u) == (color | 0xFF000000u)) return y;
    return image.height();
  }
};

TEST_F(MainFormPeaksTest, OffByDefaultAndRememberedBesideTheStore) {
  {
    auto form = Open();
    QAction* item = Find<QAction>(form.get(), "GraphPeaksMenu");
    EXPECT_EQ(item->text(), "Pea&ks");
    EXPECT_TRUE(item->isCheckable());
    EXPECT_TRUE(item->isEnabled());  // also before a recording is open
    EXPECT_FALSE(item->isChecked());
    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(ReadChartOptions(UserDir() / "chart.ini").peaks);
  }
  auto form = Open();
  EXPECT_TRUE(Find<QAction>(form.get(), "GraphPeaksMenu")->isChecked());
  EXPECT_TRUE(form->Peaks().On());
}

TEST_F(MainFormPeaksTest, SpikeShowsOnlyWithPeaks) {
  auto form = Open();
  const auto path = Spiked();
  form->OpenDataFile(path);
  ASSERT_TRUE(form->DataLoaded());
  EXPECT_FALSE(form->recorded().view.HasPeaks);
  const int plain = TopRowOf(*form, kCurve);
  const QRgb band = static_cast<QRgb>(PeakBandColor(Rgb(0, 255, 0), kBlack));
  const QRgb bandRgb = qRgb(qBlue(band), qGreen(band), qRed(band));  // stored as 0x00BBGGRR
  EXPECT_EQ(TopRowOf(*form, bandRgb), Find<QWidget>(form.get(), "Image1")->height());

  form->PeaksClick();
  ASSERT_TRUE(form->recorded().view.HasPeaks);
  const int spike = TopRowOf(*form, bandRgb);
  EXPECT_LT(spike, plain - 20);               // far above the curve at 100
  EXPECT_EQ(TopRowOf(*form, kCurve), plain);  // the curve itself is unchanged

  form->PeaksClick();
  EXPECT_FALSE(form->recorded().view.HasPeaks);
  EXPECT_EQ(TopRowOf(*form, bandRgb), Find<QWidget>(form.get(), "Image1")->height());
}

TEST_F(MainFormPeaksTest, BigFileIsSummarisedInTheBackgroundOnce) {
  auto form = Open();
  form->PeaksClick();
  form->Peaks().SetForegroundLimit(0);  // every file counts as big
  auto* bar = Find<QProgressBar>(form.get(), "PeaksProgress");
  EXPECT_TRUE(bar->isHidden());

  const auto path = Spiked();
  form->OpenDataFile(path);
  EXPECT_TRUE(form->Peaks().Building());
  EXPECT_FALSE(bar->isHidden());
  EXPECT_FALSE(form->recorded().view.HasPeaks);  // drawn without bands meanwhile
  ASSERT_TRUE(test::WaitUntil([&] { return form->recorded().view.HasPeaks; }, 20000));
  EXPECT_TRUE(bar->isHidden());
  EXPECT_FALSE(form->Peaks().Building());

  // Opened again in a new run: the summary comes from the cache, no build.
  form.reset();
  form = Open();
  form->Peaks().SetForegroundLimit(0);
  form->OpenDataFile(path);
  EXPECT_FALSE(form->Peaks().Building());
  EXPECT_TRUE(form->recorded().view.HasPeaks);
}

// A background build that ends in an exception: the program goes on, the chart stays drawn
// without bands and the progress bar goes away.
TEST_F(MainFormPeaksTest, BuildThatThrowsLeavesTheChartWithoutBands) {
  auto form = Open();
  form->PeaksClick();
  form->Peaks().SetForegroundLimit(0);
  form->Peaks().SetBuilder([](const std::filesystem::path&, const std::filesystem::path&,
                              const PeakProgress&) -> std::optional<PeakResult> {
    throw std::filesystem::filesystem_error("directory_iterator::operator++",
                                            std::make_error_code(std::errc::io_error));
  });
  auto* bar = Find<QProgressBar>(form.get(), "PeaksProgress");
  form->OpenDataFile(Spiked());
  ASSERT_TRUE(form->DataLoaded());
  const int plain = TopRowOf(*form, kCurve);
  ASSERT_TRUE(test::WaitUntil([&] { return !form->Peaks().Building(); }, 20000));
  EXPECT_TRUE(bar->isHidden());
  EXPECT_FALSE(form->recorded().view.HasPeaks);
  EXPECT_EQ(TopRowOf(*form, kCurve), plain);
  EXPECT_LT(plain, Find<QWidget>(form.get(), "Image1")->height());  // the curve is there
}

}  // namespace
}  // namespace orv
