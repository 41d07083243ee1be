#include "presentation/widgets/wheel_scrolls_page.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QWidget>

namespace tovaka {

namespace {

constexpr const char* kGuardName = "wheelScrollsPage";

bool isValueControl(const QWidget* widget) {
    return qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QComboBox*>(widget);
}

// One per guarded control, owned by it.
class WheelToPage : public QObject {
public:
    explicit WheelToPage(QWidget* control) : QObject(control), control_(control) {
        setObjectName(QLatin1String(kGuardName));
        control->installEventFilter(this);
        // Spin boxes and combo boxes take focus from a wheel turned over them, which would hand them the very
        // next notch.
        if (control->focusPolicy() == Qt::WheelFocus) control->setFocusPolicy(Qt::StrongFocus);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != control_ || event->type() != QEvent::Wheel || control_->hasFocus()) return false;
        // Handled here but not accepted: the application then offers the wheel to the control's parents, up to
        // the scrolling page, without the control seeing it.
        event->ignore();
        return true;
    }

private:
    QWidget* control_;
};

void guard(QWidget* control) {
    if (!scrollsPageOnWheel(control)) new WheelToPage(control);
}

}  // namespace

void scrollPageOnWheel(QWidget* control) {
    if (!control) return;
    if (isValueControl(control)) guard(control);
    const QList<QWidget*> inside = control->findChildren<QWidget*>();
    for (QWidget* child : inside)
        if (isValueControl(child)) guard(child);
}

bool scrollsPageOnWheel(const QWidget* control) {
    return control && control->findChild<QObject*>(QLatin1String(kGuardName), Qt::FindDirectChildrenOnly) != nullptr;
}

}  // namespace tovaka
