/*
 * Builds a dialog that shows the load profile as text and lets the user copy it. The constructor
 * sets up a side picture, a caption and a read-only, unwrapped text box. On each show raised by
 * the program, showEvent calls FormShow. FormShow sets the title from the catalogue, reads the
 * profile lines through the session's exchange, joins them with newlines and disables the box.
 * CopyBtnClick puts the whole text on the clipboard.
 */
#include "ecu/tloadprofile3dform.h"

// The 3D load profile window: the profile read when shown and the button that copies it.

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStringList>
#include <QTransform>
#include <QVBoxLayout>

#include "common/catalogue.h"
#include "ecu/loadprofile.h"
#include "ecu/session.h"
#include "ui/pictures_qt.h"
#include "ui/services_qt.h"

namespace orv {

TLoadProfile3DForm::TLoadProfile3DForm(Session& program, QWidget* parent)
    : QDialog(parent), program_(program) {
  setObjectName("LoadProfile3DForm");

  label1_ = new QLabel(this);
  label1_->setObjectName("Label1");
  memo1_ = new QPlainTextEdit(this);
  memo1_->setObjectName("Memo1");
  memo1_->setReadOnly(true);
  memo1_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Columns wide enough for the largest cell, 4095.938; the whole table fits without scrolling.
  const QFontMetrics metrics(memo1_->font());
  const int column = metrics.horizontalAdvance("4095.938  ");
  memo1_->setTabStopDistance(column);
  // Room for six tab columns plus 24 pixels, and eight lines of text.
  memo1_->setMinimumSize(6 * column + 24, 8 * metrics.lineSpacing());
  // Disabled, yet as readable as an enabled text.
  QPalette palette = memo1_->palette();
  palette.setColor(QPalette::Disabled, QPalette::Text,
                   palette.color(QPalette::Active, QPalette::Text));
  palette.setColor(QPalette::Disabled, QPalette::Base,
                   palette.color(QPalette::Active, QPalette::Base));
  memo1_->setPalette(palette);

  auto* copy = new QPushButton("Copy", this);
  copy->setObjectName("CopyBtn");
  copy->setAutoDefault(false);  // Enter belongs to Close
  auto* close = new QPushButton("Close", this);
  close->setObjectName("Button2");
  close->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(copy);
  buttons->addWidget(close);

  auto* right = new QVBoxLayout;
  right->addWidget(label1_);
  right->addWidget(memo1_, 1);
  right->addLayout(buttons);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(SidePictureLabel(this, QSize(64, 220)), 0, Qt::AlignTop);
  layout->addLayout(right, 1);

  connect(copy, &QPushButton::clicked, this, &TLoadProfile3DForm::CopyBtnClick);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TLoadProfile3DForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous shows come from the window system, such as restoring a minimized window. They do
  // not read the profile again; only shows the program asks for do.
  if (!event->spontaneous()) FormShow();
}

void TLoadProfile3DForm::FormShow() {
  const QString title = " " + ToQ(Msg(msgMenuLoadProfile)) + " ";
  setWindowTitle(title);
  label1_->setText(title);
  memo1_->clear();
  memo1_->setEnabled(true);

  QStringList lines;
  // Each string from the reader becomes one line, with cells using the locale's decimal separator.
  // An empty result leaves the box empty.
  for (const std::string& line : ReadLoadProfileText(program_.exchange, LocaleDecimalSeparator()))
    lines << ToQ(line);
  memo1_->setPlainText(lines.join('\n'));
  // The table is for reading and copying, not for editing.
  memo1_->setEnabled(false);
}

void TLoadProfile3DForm::CopyBtnClick() {
  // The selection only highlights the text; the clipboard always gets the full text from
  // toPlainText.
  memo1_->selectAll();
  QGuiApplication::clipboard()->setText(memo1_->toPlainText());
}

}  // namespace orv
