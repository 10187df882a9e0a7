#pragma once
// The program's own pictures, drawn at run time: the start picture, the splash, the tool glyphs
// and the window icon.

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace orv {

enum class Glyph { Open, Print, PrinterSetup, PageSetup, Grid, Preview, Exit };

QPixmap StartPicture(QSize size);
QPixmap SplashPicture(QSize size);
QIcon ToolGlyph(Glyph glyph);
QIcon ProgramIcon();

}  // namespace orv
