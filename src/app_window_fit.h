#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace tovaka {

// The client area of a first window that asked for `requested`: no larger than what `available` holds with `frame`
// around it (each side on its own), and centred there, frame included. Never smaller than 1 × 1.
QRect fitWindowToScreen(QSize requested, const QRect& available, const QMargins& frame);

// Shows the top-level `window` fitted to the available area of the screen at `near` (else the primary screen). A
// window manager that frames the window only once it is mapped gets it fitted again, once, when it is first
// exposed with a frame other than the one assumed.
void showFitted(QWidget& window, QSize requested, QPoint near);

}  // namespace tovaka
