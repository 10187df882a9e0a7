#pragma once
// The printing service: one printer, set up by the printer setup and chosen in the print
// dialog. Printing asks it for its resolution and printable page, begins a document with a job
// title, draws on the page's canvas and ends the document. The desktop puts a real printer or a
// PDF file behind it, tests a recording one.

#include <string_view>

#include "base/canvas.h"

namespace orv {

class Printer {
 public:
  virtual ~Printer() = default;

  // Dots per inch, horizontally and vertically.
  virtual int DpiX() = 0;
  virtual int DpiY() = 0;
  // The printable page in device pixels.
  virtual int PageWidth() = 0;
  virtual int PageHeight() = 0;
  // Sets the job title and begins the document. The first page's canvas, valid until EndDoc,
  // or nullptr when the printer cannot start.
  virtual Canvas* BeginDoc(std::string_view title) = 0;
  // Ends the document begun last; false when it could not be finished.
  virtual bool EndDoc() = 0;
};

}  // namespace orv
