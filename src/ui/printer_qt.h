#pragma once
// The printing service on a QPrinter: a real printer, or a PDF file for tests and orv-tool.

#include <QPainter>
#include <memory>
#include <optional>

#include "base/printer.h"

class QPrinter;

namespace orv {

class QPainterCanvas;

class QtPrinter final : public Printer {
 public:
  // The printer must outlive the adapter.
  explicit QtPrinter(QPrinter& printer);
  ~QtPrinter() override;
  QtPrinter(const QtPrinter&) = delete;
  QtPrinter& operator=(const QtPrinter&) = delete;

  int DpiX() override;
  int DpiY() override;
  int PageWidth() override;
  int PageHeight() override;
  Canvas* BeginDoc(std::string_view title) override;
  bool EndDoc() override;

 private:
  QPrinter& printer_;
  std::optional<QPainter> painter_;
  std::unique_ptr<QPainterCanvas> canvas_;
};

// A printer that writes one PDF file: A4 landscape, no page margins of its own, at `dpi`.
std::unique_ptr<QPrinter> MakePdfPrinter(const QString& file, int dpi = 1200);

}  // namespace orv
