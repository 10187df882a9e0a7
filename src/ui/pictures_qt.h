#pragma once
// The program's own pictures, drawn at run time: the start picture, the splash, the tool glyphs
// and the window icon.

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QSize>

namespace orv {

enum class Glyph { Open, Print, PrinterSetup, PageSetup, Grid, Preview, Exit };

// Status marks of the port search and the link-lost window.
enum class Mark { Stop, Question, Check, Frame, LinkLost };

QPixmap StartPicture(QSize size);
QPixmap SplashPicture(QSize size);
QIcon ToolGlyph(Glyph glyph);
QIcon ProgramIcon();
QPixmap MarkPicture(Mark mark, int size);
// The program's banner on its side, reading upwards along a window's left edge.
QPixmap SidePicture(QSize size);
// A label named "SidePicture" of the given size showing it.
QLabel* SidePictureLabel(QWidget* parent, QSize size);

}  // namespace orv
