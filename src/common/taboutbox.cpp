/*
 * Builds a fixed-size dialog with the splash picture, product name, version and owner line in a
 * raised panel, and a row of buttons below it. The folder button hands the stored user folder to
 * the shell. The manual button exists only when a manual path was given, and it reports a failed
 * open only when a MessageBoxes pointer was passed. The box keeps a reference to the shell and a
 * pointer to the boxes, so both must outlive it.
 */
#include "common/taboutbox.h"

// The about box window and its buttons that open the user's data folder and the manual.

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/catalogue.h"
#include "common/opendocument.h"
#include "ui/pictures_qt.h"
#include "ui/services_qt.h"

namespace orv {

TAboutBox::TAboutBox(const VerInfo& verInfo, Shell& shell, std::filesystem::path userDir,
                     QWidget* parent, std::filesystem::path manual, MessageBoxes* boxes)
    : QDialog(parent),
      shell_(shell),
      boxes_(boxes),
      userDir_(std::move(userDir)),
      manual_(std::move(manual)) {
  setObjectName("AboutBox");
  setWindowTitle("About");
  setFixedSize(481, 425);
  // Turns off the "?" help button that QDialog adds to the title bar on some platforms.
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* panel = new QFrame(this);
  panel->setObjectName("Panel1");
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Raised);
  panel->setLineWidth(2);

  auto* picture = new QLabel(panel);
  picture->setObjectName("Image1");
  picture->setScaledContents(true);
  picture->setFixedSize(400, 260);
  // The picture is asked for at the label's size, so the fixed size must be set before this line.
  picture->setPixmap(SplashPicture(picture->size()));

  auto* product = new QLabel(ToQ(Msg(msgProductName)), panel);
  product->setObjectName("ProductName");
  QFont big = product->font();
  big.setPointSize(big.pointSize() + 3);
  big.setBold(true);
  product->setFont(big);

  const std::string version = std::string(Msg(msgVersionLabel)) + " " + verInfo.FileVersion();
  auto* versionLabel = new QLabel(ToQ(version), panel);
  versionLabel->setObjectName("Version");

  auto* owner = new QLabel(ToQ(Msg(msgOwnerLine)), panel);
  owner->setObjectName("Copyright");

  auto* panelLayout = new QVBoxLayout(panel);
  panelLayout->addWidget(picture, 0, Qt::AlignHCenter);
  panelLayout->addWidget(product);
  panelLayout->addWidget(versionLabel);
  panelLayout->addWidget(owner);

  auto* folderButton = new QPushButton("Show User Folder", this);
  folderButton->setObjectName("Button1");
  // Turning autoDefault off keeps this button from taking Enter when it has the focus, so OK alone
  // stays the default.
  folderButton->setAutoDefault(false);
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("OKButton");
  ok->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(folderButton);
  // An empty manual path means no manual button and no connection to ManualButtonClick.
  if (!manual_.empty()) {
    auto* manualButton = new QPushButton("User Manual", this);
    manualButton->setObjectName("ManualButton");
    manualButton->setAutoDefault(false);
    buttons->addWidget(manualButton);
    connect(manualButton, &QPushButton::clicked, this, &TAboutBox::ManualButtonClick);
  }
  buttons->addStretch();
  buttons->addWidget(ok);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(panel);
  layout->addLayout(buttons);

  // OK is both the default and the cancel button: Enter and Esc close the box.
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(folderButton, &QPushButton::clicked, this, &TAboutBox::Button1Click);
  ok->setFocus();
}

void TAboutBox::Button1Click() {
  shell_.Explore(userDir_);
}

// As with F1, a manual nothing opened is told with its path.
void TAboutBox::ManualButtonClick() {
  if (boxes_) {
    OpenDocumentOrTell(shell_, *boxes_, manual_);
  } else {
    // Without message boxes the shell's answer is dropped, so a failed open shows nothing.
    shell_.Open(manual_);
  }
}

}  // namespace orv
