#pragma once

class QWidget;

namespace tovaka {

// A wheel turned over a value control (a slider, a spin box, a combo box) on a scrolling page is the user reading
// down the page, not choosing a value: the wheel goes on to the page around the control, unless the control has
// keyboard focus (the user chose it), in which case it changes the value as usual. The wheel itself no longer
// gives such a control focus.
//
// Applies to `control` when it is a value control and to every value control inside it at the time of the call.
void scrollPageOnWheel(QWidget* control);

// Whether the wheel over `control` scrolls the page while it lacks focus.
bool scrollsPageOnWheel(const QWidget* control);

}  // namespace tovaka
