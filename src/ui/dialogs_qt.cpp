// The file, colour, print and printer setup dialogs on the toolkit's own dialogs.

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QStringList>

#include "common/folders.h"
#include "ui/printer_qt.h"
#include "ui/services_qt.h"
#include "ui/stacking_qt.h"

namespace orv {

namespace {

// Each filter becomes "description (pattern)", joined by ";;" as QFileDialog expects; for example
// {Text, *.txt} and {All, *} give "Text (*.txt);;All (*)", and an empty list gives an empty
// string.
QString FilterText(const std::vector<FileFilter>& filters) {
  QStringList parts;
  for (const auto& f : filters)
    parts << ToQ(f.description) + " (" + ToQ(f.pattern) + ")";
  return parts.join(";;");
}

// A bare name or no name starts in a folder the user can write.
QString StartPath(const std::filesystem::path& start) {
  if (start.is_absolute()) return QString::fromStdString(start.string());
  const std::filesystem::path folder =
      DialogStartFolder(QDir::currentPath().toStdString(), QDir::homePath().toStdString());
  // With no name the dialog opens in the folder itself; a bare name such as log.csv is joined to
  // that folder, so the dialog starts there with that name.
  return QString::fromStdString((start.empty() ? folder : folder / start).string());
}

std::optional<std::filesystem::path> Answer(const QString& name) {
  // QFileDialog returns an empty string on cancel, which becomes nullopt so callers can tell a
  // cancel from a choice.
  if (name.isEmpty()) return std::nullopt;
  return std::filesystem::path(name.toStdString());
}

}  // namespace

QtDialogs::QtDialogs() = default;
QtDialogs::~QtDialogs() = default;

std::optional<std::filesystem::path> QtDialogs::OpenFileName(std::string_view title,
                                                             const std::vector<FileFilter>& filters,
                                                             const std::filesystem::path& start) {
  return Answer(QFileDialog::getOpenFileName(DialogParent(), ToQ(title), StartPath(start),
                                             FilterText(filters)));
}

std::optional<std::filesystem::path> QtDialogs::SaveFileName(std::string_view title,
                                                             const std::vector<FileFilter>& filters,
                                                             const std::filesystem::path& start,
                                                             bool confirmOverwrite) {
  // Without confirmation the dialog accepts a file that already exists without asking.
  const QFileDialog::Options options =
      confirmOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite;
  return Answer(QFileDialog::getSaveFileName(DialogParent(), ToQ(title), StartPath(start),
                                             FilterText(filters), nullptr, options));
}

QPrinter& QtDialogs::Printer() {
  // Made once on first use and kept, so the print dialog, the page setup and the printer service
  // all share one QPrinter and its settings.
  if (!printer_) {
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The chart is wider than high, and the preview shows it so.
    printer_->setPageOrientation(QPageLayout::Landscape);
  }
  return *printer_;
}

std::optional<std::int32_t> QtDialogs::ChooseColor(std::int32_t initial) {
  // Colours are packed with red in the lowest byte, green in the next and blue in the third:
  // 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
  const QColor start(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF);
  const QColor c = QColorDialog::getColor(start, DialogParent());
  if (!c.isValid()) return std::nullopt;
  return static_cast<std::int32_t>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

orv::Printer* QtDialogs::PrintDialog() {
  QPrintDialog dialog(&Printer(), DialogParent());
  // A cancelled dialog gives nullptr; otherwise the printer service uses the choices just made on
  // the shared QPrinter.
  if (dialog.exec() != QDialog::Accepted) return nullptr;
  return SetUpPrinter();
}

orv::Printer* QtDialogs::SetUpPrinter() {
  // Created on first need and owned here, so every call returns the same object.
  if (!printerService_) printerService_ = std::make_unique<QtPrinter>(Printer());
  return printerService_.get();
}

// Paper and orientation only: the page setup never prints.
bool QtDialogs::PrinterSetup() {
  QPageSetupDialog dialog(&Printer(), DialogParent());
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace orv
