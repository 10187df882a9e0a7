// The desktop's printer dialogs: the printer the program prints on, and its setup.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>

#include "base/printer.h"
#include "ui/services_qt.h"

namespace orv {
namespace {

TEST(QtDialogsTest, ThePrinterStartsLandscapeAsThePreviewShowsIt) {
  QtDialogs dialogs;
  EXPECT_EQ(dialogs.Printer().pageLayout().orientation(), QPageLayout::Landscape);
  // The preview reads the same printer's page.
  orv::Printer* page = dialogs.SetUpPrinter();
  ASSERT_NE(page, nullptr);
  EXPECT_GT(page->PageWidth(), page->PageHeight());
}

// The printer setup is a page setup dialog (paper and orientation), not the print dialog, and
// confirming it prints nothing.
TEST(QtDialogsTest, PrinterSetupIsAPageSetupThatNeverPrints) {
  QtDialogs dialogs;
  const QString pdf = QDir::temp().filePath("orv-printer-setup-test.pdf");
  QFile::remove(pdf);
  dialogs.Printer().setOutputFormat(QPrinter::PdfFormat);
  dialogs.Printer().setOutputFileName(pdf);
  bool wasPageSetup = false;
  bool wasPrintDialog = false;
  QTimer::singleShot(0, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    wasPageSetup = qobject_cast<QPageSetupDialog*>(modal) != nullptr;
    wasPrintDialog = qobject_cast<QPrintDialog*>(modal) != nullptr;
    static_cast<QDialog*>(modal)->accept();
  });
  EXPECT_TRUE(dialogs.PrinterSetup());
  EXPECT_TRUE(wasPageSetup);
  EXPECT_FALSE(wasPrintDialog);
  EXPECT_FALSE(QFile::exists(pdf));
}

}  // namespace
}  // namespace orv
