/*
 * Adapts a QPrinter to the program's Printer interface. BeginDoc opens a QPainter on the printer
 * and wraps it in a QPainterCanvas, and that canvas pointer is good until EndDoc or the
 * destructor, which ends a document left open. MakePdfPrinter builds a QPrinter that writes a PDF.
 */
#include "ui/printer_qt.h"

// The printing service on a QPrinter, and the PDF printer for tests and orv-tool.

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include "ui/qpaintercanvas_qt.h"
#include "ui/services_qt.h"

namespace orv {

QtPrinter::QtPrinter(QPrinter& printer) : printer_(printer) {}

QtPrinter::~QtPrinter() {
  // A document left open is ended, so the printer is free again.
  if (painter_) EndDoc();
}

int QtPrinter::DpiX() {
  return printer_.logicalDpiX();
}

int QtPrinter::DpiY() {
  return printer_.logicalDpiY();
}

int QtPrinter::PageWidth() {
  return printer_.width();
}

int QtPrinter::PageHeight() {
  return printer_.height();
}

// A document still open is ended first, which destroys the canvas handed out before. If the
// painter cannot begin, it is dropped, so a later EndDoc returns false.
Canvas* QtPrinter::BeginDoc(std::string_view title) {
  if (painter_) EndDoc();
  printer_.setDocName(ToQ(title));
  painter_.emplace();
  if (!painter_->begin(&printer_)) {
    painter_.reset();
    return nullptr;
  }
  canvas_ = std::make_unique<QPainterCanvas>(*painter_);
  return canvas_.get();
}

bool QtPrinter::EndDoc() {
  if (!painter_) return false;
  // The canvas's pending polyline needs a painter that is still active, and the canvas goes before
  // the painter it refers to.
  canvas_->Flush();
  canvas_.reset();
  const bool ended = painter_->end();
  painter_.reset();
  // Success needs both a clean end() and a printer left in neither the error nor the aborted
  // state.
  return ended && printer_.printerState() != QPrinter::Error &&
         printer_.printerState() != QPrinter::Aborted;
}

std::unique_ptr<QPrinter> MakePdfPrinter(const QString& file, int dpi) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(file);
  printer->setResolution(dpi);
  printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
  return printer;
}

}  // namespace orv
