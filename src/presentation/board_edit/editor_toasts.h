#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <chrono>
#include <functional>

#include "presentation/widgets/toast_view.h"

class QWidget;

namespace tovaka {

// Toasts that stand where their screen places them rather than in the window's corner (where the board editor's
// grid lies). Each stands on a band of its own over the screen that takes input only where the toast is, so that
// a tap on the toast dismisses it and a tap beside it reaches the screen; a new toast takes the place of those
// before it, which leave as they do when dismissed.
class PlacedToasts : public QObject {
    Q_OBJECT
public:
    // Where a toast rests, in the screen's coordinates; `sizeIn(width)` gives its size when it may be that wide.
    using Placement = std::function<QRect(const std::function<QSize(int width)>& sizeIn)>;

    PlacedToasts(QWidget* screen, Placement placement);
    ~PlacedToasts() override;

    ToastView* show(const QString& message, std::chrono::milliseconds duration, ToastType type);
    // Places the toasts again: the screen's layout has changed.
    void replace();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Band {
        QPointer<QWidget> band;
        QPointer<ToastView> toast;
    };
    void place(const Band& band);

    QWidget* screen_;
    Placement placement_;
    QList<Band> bands_;
};

}  // namespace tovaka
