#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace tovaka {

// A help popup anchored to an on-screen element, above everything else. It hides by itself after a while
// and on any pointer-down.
class HelpBubble {
public:
    virtual ~HelpBubble() = default;

    // Returns its dismiss action, which may be run any number of times, also after the bubble is gone.
    virtual std::function<void()> show(QWidget* anchor, const QString& text) = 0;
};

}  // namespace tovaka
