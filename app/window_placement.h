// Placing a window of fixed size within the screen's available area.
#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

namespace quintorel {

// `wanted` moved just enough that `frame` (the window's frame geometry at `wanted`, title bar
// included) lies within `available`; when it is larger, its top-left corner goes to the area's.
QPoint placedWithin(QPoint wanted, const QRect& frame, const QRect& available);

// Moves `window` to `wanted`, or as near as lets it lie within the available area of the
// screen at that position (the primary screen when none is there), as scaling or a small
// screen may require.
void moveOntoScreen(QWidget& window, QPoint wanted);

}  // namespace quintorel
