#include "link/tcomerrorform.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace orv {
namespace {

TEST(COMErrorForm, OneWindowShowsTheReasonAndBlinks) {
  LinkLostWindows windows(nullptr);
  windows.ShowLinkLost("Checksum error.");
  TCOMErrorForm* form = windows.Window();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->size(), QSize(513, 88));
  EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(form->findChild<QLabel*>("ErrorLabel")->text(), "Checksum error.");

  auto* icon = form->findChild<QLabel*>("ErrorImage");
  const bool before = icon->isVisible();
  form->Timer1Timer();
  EXPECT_NE(icon->isVisible(), before);
  form->Timer1Timer();
  EXPECT_EQ(icon->isVisible(), before);

  // A second failure leaves the open window and its text alone.
  windows.ShowLinkLost("Connection to ECU lost, please check cables and wires!");
  EXPECT_EQ(windows.Window(), form);
  EXPECT_EQ(form->findChild<QLabel*>("ErrorLabel")->text(), "Checksum error.");

  windows.CloseLinkLost();
  EXPECT_EQ(windows.Window(), nullptr);
  windows.CloseLinkLost();  // closing twice is harmless
}

}  // namespace
}  // namespace orv
