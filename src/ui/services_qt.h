/*
 * Declares the Qt-backed message boxes, shell and dialogs behind the program's service interfaces.
 * It also declares inline helpers that turn the program's UTF-8 and Windows-1252 byte strings into
 * QString and read locale settings. QtDialogs owns the printer that printer setup changes and
 * printing uses.
 */
#pragma once
// The desktop's implementations of the program's services.

#include <QLocale>
#include <QString>
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "base/cp1252.h"
#include "base/services.h"

class QPrinter;

namespace orv {

class QtPrinter;

inline QString ToQ(std::string_view utf8) {
  // The explicit length means the view does not need a terminating NUL.
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// An 8-bit (Windows-1252) text of a file, for a widget.
inline QString FromAnsi(std::string_view bytes) {
  return QString::fromStdU16String(Cp1252ToUtf16(bytes));
}

// The decimal separator of the user's locale, for number pictures.
inline char LocaleDecimalSeparator() {
  // Only a single ASCII character can serve in a byte picture. A locale using ',' gives ',', while
  // a longer or non-ASCII separator falls back to '.'.
  const QString point = QLocale().decimalPoint();
  return point.size() == 1 && point[0].unicode() < 0x80 ? static_cast<char>(point[0].unicode())
                                                        : '.';
}

// The locale's abbreviated month names, January first, as Windows-1252 bytes.
inline std::array<std::string, 12> LocaleShortMonthNames() {
  std::array<std::string, 12> names;
  const QLocale locale;
  // QLocale counts months from 1, so month m is stored at index m - 1.
  for (int m = 1; m <= 12; ++m)
    names[static_cast<std::size_t>(m - 1)] =
        Utf16ToCp1252(locale.monthName(m, QLocale::ShortFormat).toStdU16String());
  return names;
}

class QtMessageBoxes final : public MessageBoxes {
 public:
  void Show(std::string_view body, std::string_view caption, MsgStyle style) override;
  bool Ask(std::string_view body, std::string_view caption) override;
};

class QtShell final : public Shell {
 public:
  bool Open(const std::filesystem::path& document) override;
  void Explore(const std::filesystem::path& folder) override;
};

class QtDialogs final : public Dialogs {
 public:
  QtDialogs();
  ~QtDialogs() override;
  std::optional<std::filesystem::path> OpenFileName(std::string_view title,
                                                    const std::vector<FileFilter>& filters,
                                                    const std::filesystem::path& start) override;
  std::optional<std::filesystem::path> SaveFileName(std::string_view title,
                                                    const std::vector<FileFilter>& filters,
                                                    const std::filesystem::path& start,
                                                    bool confirmOverwrite = true) override;
  bool PrinterSetup() override;
  orv::Printer* PrintDialog() override;
  std::optional<std::int32_t> ChooseColor(std::int32_t initial) override;

  // The printer that printer setup configures and printing uses.
  QPrinter& Printer();

 private:
  // Declared before printerService_, so it is destroyed after it: the QtPrinter holds a reference
  // to this QPrinter and must not outlive it.
  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<QtPrinter> printerService_;
};

}  // namespace orv
