#include "analysis/printlayout.h"

// Fitting the chart on a printed page and in the print preview, the margin fields and the page
// sketch, the print run, and the messages that refuse a fit.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "common/catalogue.h"

namespace orv {

namespace {

// Texts of the refusals. The page setup and the printer are named so the user knows where to
// change something.
UserMessage NoRoomMessage(const ChartPage& chart, std::string_view caption) {
  return {MsgFormat(msgPrintNoRoom, {chart.marginLeftMm, chart.marginTopMm}), std::string(caption),
          MsgStyle::Warning};
}

UserMessage NoChartMessage(std::string_view caption) {
  return {std::string(Msg(msgPrintNoChart)), std::string(caption), MsgStyle::Warning};
}

UserMessage NoPageMessage() {
  return {std::string(Msg(msgPrintNoPage)), std::string(Msg(msgHintPrint)), MsgStyle::Error};
}

// The whole fit for given offsets and room; refuses a scale that is not a positive finite
// number, and offsets or scales that a float cannot carry.
PageFit Fit(const ChartPage& chart, double offsetX, double offsetY, double roomX, double roomY,
            std::string_view caption) {
  PageFit fit;
  const double chartWidth = static_cast<double>(chart.plotRight) + 20.0;
  const double chartHeight = chart.imageHeight;
  if (chartWidth <= 0.0 || chartHeight <= 0.0) {
    fit.refusal = NoChartMessage(caption);
    return fit;
  }
  const double scaleX = roomX / chartWidth;
  const double scaleY = roomY / chartHeight;
  constexpr double kLimit = kChartCoordLimit;
  const auto usable = [&](double scale) {
    return std::isfinite(scale) && scale > 0.0 && scale<kLimit&& static_cast<float>(scale)> 0.0f;
  };
  if (!usable(scaleX) || !usable(scaleY) || chart.marginLeftMm < 0 || chart.marginTopMm < 0 ||
      offsetX >= kLimit || offsetY >= kLimit) {
    fit.refusal = NoRoomMessage(chart, caption);
    return fit;
  }
  fit.transform = PageTransform{static_cast<float>(scaleX), static_cast<float>(scaleY),
                                static_cast<float>(offsetX), static_cast<float>(offsetY)};
  return fit;
}

}  // namespace

double MarginOffset(int mm, int dpi) {
  const std::int64_t dots = static_cast<std::int64_t>(mm) * dpi;
  return std::trunc(static_cast<double>(dots) * kInchPerMm);
}

namespace {

// The chart on a sheet of `width` x `height` pixels at the given resolution: offsets from the
// margins, the chart stretched over the rest. Both the printer page and the preview's sheet go
// through here, so their layouts are one.
PageFit SheetFit(const ChartPage& chart, double dpiX, double dpiY, double width, double height,
                 std::string_view caption) {
  const double offsetX = std::trunc(chart.marginLeftMm * dpiX * kInchPerMm);
  const double offsetY = std::trunc(chart.marginTopMm * dpiY * kInchPerMm);
  return Fit(chart, offsetX, offsetY, width - offsetX, height - offsetY, caption);
}

}  // namespace

PageFit PrintFit(const ChartPage& chart, int dpiX, int dpiY, int pageWidth, int pageHeight) {
  if (dpiX <= 0 || dpiY <= 0 || pageWidth <= 0 || pageHeight <= 0) {
    PageFit fit;
    fit.refusal = NoPageMessage();
    return fit;
  }
  const double offsetX = MarginOffset(chart.marginLeftMm, dpiX);
  const double offsetY = MarginOffset(chart.marginTopMm, dpiY);
  return Fit(chart, offsetX, offsetY, pageWidth - offsetX, pageHeight - offsetY, Msg(msgHintPrint));
}

PreviewSheet PreviewSheetOf(const PrinterPage& page, int imageWidth, int imageHeight) {
  if (page.dpiX <= 0 || page.dpiY <= 0 || page.width <= 0 || page.height <= 0 || imageWidth <= 0 ||
      imageHeight <= 0)
    return {};
  // One factor for both directions keeps the page's proportions.
  const double factor = std::min(static_cast<double>(imageWidth) / page.width,
                                 static_cast<double>(imageHeight) / page.height);
  const int width = std::clamp(static_cast<int>(std::lround(page.width * factor)), 1, imageWidth);
  const int height =
      std::clamp(static_cast<int>(std::lround(page.height * factor)), 1, imageHeight);
  return {width, height, page.dpiX * factor, page.dpiY * factor};
}

PageFit PreviewFit(const ChartPage& chart, const PrinterPage& page, int imageWidth,
                   int imageHeight) {
  const PreviewSheet sheet = PreviewSheetOf(page, imageWidth, imageHeight);
  if (sheet.width <= 0 || sheet.height <= 0) {
    PageFit fit;
    fit.refusal = NoPageMessage();
    return fit;
  }
  return SheetFit(chart, sheet.dpiX, sheet.dpiY, sheet.width, sheet.height, Msg(msgTitlePreview));
}

ChartPage PageOf(const ChartLayout& layout, int marginLeftMm, int marginTopMm) {
  return {layout.PlotRight, layout.BoxHeight, marginLeftMm, marginTopMm};
}

std::optional<UserMessage> PrintChart(Printer& printer, const RecordedData& data,
                                      const ChartLayout& layout, const ChartStyle& style,
                                      int marginLeftMm, int marginTopMm) {
  const PageFit fit = PrintFit(PageOf(layout, marginLeftMm, marginTopMm), printer.DpiX(),
                               printer.DpiY(), printer.PageWidth(), printer.PageHeight());
  if (!fit) return fit.refusal;
  Canvas* canvas = printer.BeginDoc(kPrintJobTitle);
  if (!canvas) {
    return UserMessage{std::string(Msg(msgPrintNoStart)), std::string(Msg(msgHintPrint)),
                       MsgStyle::Error};
  }
  const PageTransform& t = *fit.transform;
  Draw(*canvas, kTargetPrinter, t.ScaleX, t.ScaleY, t.OffsetX, t.OffsetY, data, layout, style);
  if (!printer.EndDoc()) {
    return UserMessage{std::string(Msg(msgPrintNoFinish)), std::string(Msg(msgHintPrint)),
                       MsgStyle::Error};
  }
  return std::nullopt;
}

SketchRect PageSketch(const SketchRect& sheet, int marginLeftMm, int marginTopMm) {
  const int left = std::clamp(marginLeftMm, 0, kMaxMarginMm);
  const int top = std::clamp(marginTopMm, 0, kMaxMarginMm);
  return {sheet.left + left, sheet.top + top, std::max(sheet.width - left - 1, 0),
          std::max(sheet.height - top - 1, 0)};
}

std::optional<int> ParseMarginField(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  const auto last = text.find_last_not_of(' ');
  const std::string_view digits = text.substr(first, last - first + 1);
  if (digits.empty() || digits.size() > 2) return std::nullopt;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace orv
