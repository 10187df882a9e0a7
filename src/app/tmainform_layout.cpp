// The main window's controls: tool bar, menu and work area, with their names, captions, hints
// and shortcuts.

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>

#include "app/mainrules.h"
#include "app/tmainform.h"
#include "common/catalogue.h"
#include "ui/imagecontrol_qt.h"
#include "ui/pictures_qt.h"
#include "ui/services_qt.h"

namespace orv {

namespace {

// The bar is 3 pixels taller than the 50-pixel buttons it holds, and its height is fixed so the
// buttons never stretch.
constexpr int kToolBarHeight = 53;
constexpr int kButtonHeight = 50;
// The start picture keeps this fixed size; FormResize centres it in the scroll box's viewport
// until a recording is opened.
constexpr int kStartPictureWidth = 560;
constexpr int kStartPictureHeight = 330;

using Handler = void (TMainForm::*)();

// Glyph buttons show only an icon, Face buttons show only their bold face text, and a Separator
// becomes a narrow disabled button.
enum class Kind { Glyph, Face, Separator };

// One tool button per row, built in table order. The row's face is read only for Face and its
// glyph only for Glyph, so Separator rows fill those fields and their null handler with values
// that are never used. A latching button is checkable and stays pressed.
struct ToolEntry {
  const char* name;
  Kind kind;
  const char* face;
  Glyph glyph;
  int hint;  // a MsgKey, or -1 for none
  Handler handler;
  bool latching;
};

// Left to right as the tool bar shows them; GraphTypeBox stands before SpeedButton17.
const ToolEntry kTools[] = {
    {"SpeedButton1", Kind::Glyph, "", Glyph::Open, msgHintOpen, &TMainForm::FileOpenMenuClick,
     false},
    {"SpeedButton2", Kind::Glyph, "", Glyph::Print, msgHintPrint, &TMainForm::PrintGraph, false},
    {"SpeedButton3", Kind::Glyph, "", Glyph::PrinterSetup, msgHintPrintSetup,
     &TMainForm::PrintSetupClick, false},
    {"SpeedButton4", Kind::Glyph, "", Glyph::PageSetup, msgHintPageSetup,
     &TMainForm::FileParamMenuClick, false},
    {"SpeedButton14", Kind::Separator, "", Glyph::Open, -1, nullptr, false},
    {"SpeedButton10", Kind::Face, "F2", Glyph::Open, msgHintMeasurement, &TMainForm::BlockDataClick,
     false},
    {"SpeedButton9", Kind::Face, "F3", Glyph::Open, msgHintInformation,
     &TMainForm::BlockInformClick, false},
    {"SpeedButton11", Kind::Face, "F4", Glyph::Open, msgHintErrors, &TMainForm::BlockErrorMenuClick,
     false},
    {"SpeedButton15", Kind::Face, "F5", Glyph::Open, msgMenuSetInstruments,
     &TMainForm::SetInstrClick, false},
    {"SpeedButton12", Kind::Face, "F6", Glyph::Open, msgHintInputSetup,
     &TMainForm::BlockSetInputMenuClick, false},
    {"SpeedButton16", Kind::Separator, "", Glyph::Open, -1, nullptr, false},
    {"SpeedButton5", Kind::Face, "F7", Glyph::Open, msgHintGraphSetup, &TMainForm::SetGraphClick,
     false},
    {"SpeedButton6", Kind::Face, "F8", Glyph::Open, msgHintTimeSelection, &TMainForm::TimeSetClick,
     false},
    {"SpeedButton19", Kind::Separator, "", Glyph::Open, -1, nullptr, false},
    {"SpeedButton13", Kind::Face, "F9", Glyph::Open, -1, &TMainForm::ChangeColorClick, true},
    {"SpeedButton7", Kind::Glyph, "", Glyph::Grid, msgHintGrid, &TMainForm::SetkaClick, true},
    {"CursorButton", Kind::Face, "F10", Glyph::Open, msgHintCursor, &TMainForm::CursorClick, true},
    {"SpeedButton18", Kind::Glyph, "", Glyph::Preview, msgHintPreview, &TMainForm::PreviewClick,
     false},
};
// These rows are added after the graph type box, so the box sits between SpeedButton18 and
// SpeedButton17.
const ToolEntry kToolsAfterBox[] = {
    {"SpeedButton17", Kind::Face, "F1", Glyph::Open, msgHintHelp, &TMainForm::SpeedButton17Click,
     false},
    {"SpeedButton8", Kind::Glyph, "", Glyph::Exit, msgHintExit, &TMainForm::FileExit, false},
};

// One menu item per row, in menu order. The shortcut text is parsed by QKeySequence, and an empty
// string gives no shortcut.
struct MenuEntry {
  const char* name;  // nullptr: a separator
  int caption;       // a MsgKey
  const char* shortcut;
  Handler handler;
  bool checkable;
};

const MenuEntry kFileMenu[] = {
    {"FileOpenMenu", msgMenuOpen, "Ctrl+O", &TMainForm::FileOpenMenuClick, false},
    {"FileRenameMenu", msgMenuRename, "", &TMainForm::FileRenameMenuClick, false},
    {nullptr, 0, "", nullptr, false},
    {"FileTxtMakeMenu", msgMenuTxtExport, "", &TMainForm::FileTxtMakeMenuClick, false},
    {"FileParamMenu", msgMenuPageSetup, "", &TMainForm::FileParamMenuClick, false},
    {nullptr, 0, "", nullptr, false},
    {"FilePrintMenu", msgMenuPrint, "Ctrl+P", &TMainForm::PrintGraph, false},
    {"FilePrSetMenu", msgMenuPrintSetup, "", &TMainForm::PrintSetupClick, false},
    {nullptr, 0, "", nullptr, false},
    {"ExitMenu", msgMenuExit, "Alt+X", &TMainForm::FileExit, false},
};

const MenuEntry kBlockMenu[] = {
    {"BlockDataMenu", msgMenuMeasurement, "F2", &TMainForm::BlockDataClick, false},
    {"BlockInformMenu", msgMenuInformation, "F3", &TMainForm::BlockInformClick, false},
    {"BlockErrorMenu", msgMenuErrors, "F4", &TMainForm::BlockErrorMenuClick, false},
    {"BlockSetInstrMenu", msgMenuSetInstruments, "F5", &TMainForm::SetInstrClick, false},
    {nullptr, 0, "", nullptr, false},
    {"BlockSetInputMenu", msgMenuReceiveSetup, "F6", &TMainForm::BlockSetInputMenuClick, false},
    {"BlockReportMenu", msgMenuReport, "", &TMainForm::MakeReport, false},
    {nullptr, 0, "", nullptr, false},
    {"BlockSetEngineMenu", msgMenuEngineSetup, "", &TMainForm::BlockSetEngineMenuClick, false},
    {"BlockShowLoadProfile3D", msgMenuLoadProfile, "", &TMainForm::BlockShowLoadProfile3DClick,
     false},
};

// The grid, colour and peaks items are checkable. The cursor item is not: CursorClickMenu flips
// the cursor state itself and copies it onto the tool button.
const MenuEntry kGraphMenu[] = {
    {"GraphSetMenu", msgMenuGraphSetup, "F7", &TMainForm::GraphSetMenuClick, false},
    {"GraphSetTimeMenu", msgMenuTimeSelection, "F8", &TMainForm::TimeSetClick, false},
    {"GraphSetkaMenu", msgMenuGrid, "", &TMainForm::SetkaClick, true},
    {"GraphColorMenu", msgMenuColor, "F9", &TMainForm::ChangeColorClick, true},
    {"GraphPeaksMenu", msgPeaks, "", &TMainForm::PeaksClick, true},
    {"GraphCursorMenu", msgMenuCursor, "F10", &TMainForm::CursorClickMenu, false},
    {"GraphPreviewMenu", msgMenuPreview, "", &TMainForm::PreviewClick, false},
};

const MenuEntry kHelpMenu[] = {
    {"HelpHelpMenu", msgMenuHelpHelp, "F1", &TMainForm::HelpHelpMenuClick, false},
    {"HelpAboutMenu", msgMenuAbout, "", &TMainForm::HelpAboutMenuClick, false},
};

// The tables hold message keys as int so that -1 can mean "no hint"; the key is cast back to
// MsgKey here.
QString Text(int key) {
  return ToQ(Msg(static_cast<MsgKey>(key)));
}

}  // namespace

// The button is parented to the tool bar, and its object name lets later findChild lookups reach
// it by the table's name. Examples are the three button members, the tool tips and
// SetControlEnabled.
QToolButton* TMainForm::AddToolButton(const char* name, const QString& face, int width) {
  auto* b = new QToolButton(toolBar_);
  b->setObjectName(name);
  b->setText(face);
  b->setFixedSize(width, kButtonHeight);
  b->setAutoRaise(true);
  toolBar_->addWidget(b);
  return b;
}

void TMainForm::BuildToolBar() {
  toolBar_ = new QToolBar(this);
  toolBar_->setObjectName("ToolBar1");
  toolBar_->setMovable(false);
  toolBar_->setFloatable(false);
  toolBar_->setFixedHeight(kToolBarHeight);
  toolBar_->setIconSize(QSize(32, 32));
  toolBar_->setContextMenuPolicy(Qt::PreventContextMenu);
  addToolBar(Qt::TopToolBarArea, toolBar_);

  // A separator is 8 pixels wide and a real button 46; for a separator the function returns before
  // any handler is connected.
  auto add = [this](const ToolEntry& e) {
    const bool sep = e.kind == Kind::Separator;
    QToolButton* b = AddToolButton(e.name, sep ? QString() : QString(e.face), sep ? 8 : 46);
    if (sep) {
      b->setEnabled(false);
      return b;
    }
    if (e.kind == Kind::Glyph) {
      b->setIcon(ToolGlyph(e.glyph));
      b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    } else {
      QFont f = b->font();
      f.setBold(true);
      b->setFont(f);
      b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    b->setCheckable(e.latching);
    // Every non-separator row in both tables carries a handler, so each real button gets a click
    // connection.
    connect(b, &QToolButton::clicked, this, e.handler);
    return b;
  };
  for (const auto& e : kTools)
    add(e);
  // The box starts with two empty items whose texts ApplyCaptions fills in, so ApplyCaptions has
  // to run after this. Item 0 is the extended type and item 1 the screen-width type.
  graphTypeBox_ = new QComboBox(toolBar_);
  graphTypeBox_->setObjectName("GraphTypeBox");
  graphTypeBox_->setMinimumWidth(150);
  graphTypeBox_->addItem(QString());
  graphTypeBox_->addItem(QString());
  toolBar_->addWidget(graphTypeBox_);
  // activated is emitted only when the user picks an item, so ApplyCaptions' setCurrentIndex(0)
  // does not call ChangeGraphType.
  connect(graphTypeBox_, &QComboBox::activated, this, [this](int) { ChangeGraphType(); });
  for (const auto& e : kToolsAfterBox)
    add(e);

  // These lookups search recursively, so they find the buttons even though the tool bar is their
  // parent. They are kept because other code sets these latching buttons' checked state;
  // CursorClick does this for cursorButton_.
  gridButton_ = findChild<QToolButton*>("SpeedButton7");
  colorButton_ = findChild<QToolButton*>("SpeedButton13");
  cursorButton_ = findChild<QToolButton*>("CursorButton");
}

// The action is parented to the window, not to the menu, and findChild on the window finds it by
// name. An empty sequence leaves the item without a shortcut.
QAction* TMainForm::AddMenuItem(QMenu* menu, const char* name, const QKeySequence& shortcut,
                                Handler handler) {
  auto* a = new QAction(this);
  a->setObjectName(name);
  a->setShortcut(shortcut);
  menu->addAction(a);
  connect(a, &QAction::triggered, this, handler);
  return a;
}

void TMainForm::BuildMenu() {
  QMenuBar* bar = menuBar();
  bar->setObjectName("MainMenu");
  // The generic lambda accepts any of the four tables. It returns the menu so that the Graph menu
  // can take the type submenu.
  auto addMenu = [this, bar](const char* name, const auto& entries) {
    auto* menu = new QMenu(this);
    menu->setObjectName(name);
    bar->addMenu(menu);
    for (const MenuEntry& e : entries) {
      if (e.name == nullptr) {
        menu->addSeparator();
        continue;
      }
      QAction* a = AddMenuItem(menu, e.name, QKeySequence(e.shortcut), e.handler);
      a->setCheckable(e.checkable);
    }
    return menu;
  };
  addMenu("FileMenu", kFileMenu);
  addMenu("BlockMenu", kBlockMenu);
  QMenu* graph = addMenu("GraphMenu", kGraphMenu);
  // The type submenu goes after the Graph menu's table entries; ApplyCaptions gives it its title.
  auto* typeMenu = new QMenu(this);
  typeMenu->setObjectName("GraphTypeSelectMenu");
  graph->addMenu(typeMenu);
  // In the exclusive group, checking one type unchecks the other. Type 1 starts checked, matching
  // the combo box's index 0.
  graphTypeGroup_ = new QActionGroup(this);
  graphTypeGroup_->setExclusive(true);
  graphType1Menu_ = AddMenuItem(typeMenu, "GraphType1Menu", {}, &TMainForm::GraphType1MenuClick);
  graphType2Menu_ = AddMenuItem(typeMenu, "GraphType2Menu", {}, &TMainForm::GraphType2MenuClick);
  for (QAction* a : {graphType1Menu_, graphType2Menu_}) {
    a->setCheckable(true);
    graphTypeGroup_->addAction(a);
  }
  graphType1Menu_->setChecked(true);
  addMenu("HelpMenu", kHelpMenu);

  // These three checkable actions are looked up by the names they got from kGraphMenu.
  gridMenu_ = findChild<QAction*>("GraphSetkaMenu");
  colorMenu_ = findChild<QAction*>("GraphColorMenu");
  peaksMenu_ = findChild<QAction*>("GraphPeaksMenu");
}

void TMainForm::BuildWorkArea() {
  work_ = new QWidget(this);
  work_->setObjectName("WorkArea");
  setCentralWidget(work_);

  scrollBox_ = new QScrollArea(work_);
  scrollBox_->setObjectName("ScrollBox1");
  // Only horizontal scrolling exists: LayoutChart makes the image exactly as high as the scroll
  // box.
  scrollBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scrollBox_->setFrameShape(QFrame::NoFrame);
  QPalette pal = scrollBox_->palette();
  pal.setColor(QPalette::Window, Qt::white);
  scrollBox_->setPalette(pal);
  scrollBox_->setBackgroundRole(QPalette::Window);
  scrollBox_->setAutoFillBackground(true);

  // The scroll area does not resize its content. LayoutChart sizes it to the image width, and
  // never narrower than the viewport.
  scrollContent_ = new QWidget;
  scrollContent_->setObjectName("ScrollContent");
  scrollContent_->setAutoFillBackground(true);
  scrollContent_->setPalette(pal);
  scrollBox_->setWidget(scrollContent_);
  scrollBox_->setWidgetResizable(false);

  // The chart image, the start picture and the cursor line are all children of the scrolled
  // content. They scroll together, and their coordinates are image pixels, which is what
  // CursorMouse relies on.
  image1_ = new ImageControl(scrollContent_);
  image1_->setObjectName("Image1");

  image2_ = new QLabel(scrollContent_);
  image2_->setObjectName("Image2");
  image2_->setScaledContents(true);
  image2_->setFixedSize(kStartPictureWidth, kStartPictureHeight);
  image2_->setPixmap(StartPicture(image2_->size()));

  mainCursor_ = new QFrame(scrollContent_);
  mainCursor_->setObjectName("MainCursor");
  mainCursor_->setFrameShape(QFrame::VLine);
  mainCursor_->setFrameShadow(QFrame::Raised);
  mainCursor_->setLineWidth(2);
  // The top of 22 matches kCursorTop in the cursor code. The height stays 0 until CursorClick or
  // LayoutChart gives the line its length down to the time axis.
  mainCursor_->setGeometry(0, 22, 2, 0);
  // Presses on the line reach the chart image, which decides about dragging it.
  mainCursor_->setAttribute(Qt::WA_TransparentForMouseEvents);
  mainCursor_->hide();

  // The warning lives in the work area, not in the scroll box, so it stays visible when FormResize
  // hides the chart image for a window that is too small.
  warningLabel_ = new QLabel(work_);
  warningLabel_->setObjectName("WarningLabel");
  QFont f = warningLabel_->font();
  f.setPointSize(14);
  f.setBold(true);
  warningLabel_->setFont(f);
  warningLabel_->setStyleSheet("color: #b00000;");
  warningLabel_->move(16, 16);
  warningLabel_->hide();
}

// Every visible text comes from the message catalogue and is looked up by object name, so all
// three Build functions must have run first. Each call also resets the graph type box to index 0.
void TMainForm::ApplyCaptions() {
  auto hints = [this](const auto& entries) {
    for (const ToolEntry& e : entries) {
      // Rows with hint -1 get no tool tip: the separators and SpeedButton13.
      if (e.hint >= 0) findChild<QToolButton*>(e.name)->setToolTip(Text(e.hint));
    }
  };
  hints(kTools);
  hints(kToolsAfterBox);
  graphTypeBox_->setToolTip(Text(msgHintGraphType));
  graphTypeBox_->setItemText(0, Text(msgGraphTypeExtended));
  graphTypeBox_->setItemText(1, Text(msgGraphTypeScreenWidth));
  graphTypeBox_->setCurrentIndex(0);

  // The menus are found by their object names, including the nested type submenu.
  const std::pair<const char*, int> menus[] = {{"FileMenu", msgMenuFile},
                                               {"BlockMenu", msgMenuEcu},
                                               {"GraphMenu", msgMenuGraphic},
                                               {"GraphTypeSelectMenu", msgMenuGraphType},
                                               {"HelpMenu", msgMenuHelp}};
  for (const auto& [name, key] : menus)
    findChild<QMenu*>(name)->setTitle(Text(key));
  auto caption = [this](const auto& entries) {
    for (const MenuEntry& e : entries) {
      if (e.name != nullptr) findChild<QAction*>(e.name)->setText(Text(e.caption));
    }
  };
  caption(kFileMenu);
  caption(kBlockMenu);
  caption(kGraphMenu);
  caption(kHelpMenu);
  graphType1Menu_->setText(Text(msgGraphTypeExtended));
  graphType2Menu_->setText(Text(msgGraphTypeScreenWidth));
  // adjustSize comes after setText so that the label's size fits the new text.
  warningLabel_->setText(Text(msgWindowTooSmall));
  warningLabel_->adjustSize();
}

// An unknown name finds nothing, and qobject_cast of a null pointer is null, so the call then does
// nothing. QMenu is tested before QWidget because a menu is also a widget. For a menu, both the
// menu and its entry in the parent (menuAction) are switched.
void TMainForm::SetControlEnabled(std::string_view name, bool on) {
  QObject* obj = findChild<QObject*>(ToQ(name));
  if (auto* menu = qobject_cast<QMenu*>(obj)) {
    menu->setEnabled(on);
    menu->menuAction()->setEnabled(on);
  } else if (auto* action = qobject_cast<QAction*>(obj)) {
    action->setEnabled(on);
  } else if (auto* widget = qobject_cast<QWidget*>(obj)) {
    widget->setEnabled(on);
  }
}

}  // namespace orv
