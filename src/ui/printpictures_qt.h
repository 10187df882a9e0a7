#pragma once
// The pictures of the page setup and the print preview: a binding ring down a sheet's left edge
// and a small chart page for the page sketch.

#include <QPixmap>
#include <QSize>

namespace orv {

// One ring of a ring binder seen from above, the hole it goes through on the sheet's edge.
QPixmap BindingRingPicture(QSize size);
// A printed chart page in miniature: header line, curves over a time axis and a title, on white.
QPixmap ChartPagePicture(QSize size);

}  // namespace orv
