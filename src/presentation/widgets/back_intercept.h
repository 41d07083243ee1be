#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <functional>

class QEvent;
class QWidget;

namespace tovaka {

class GuidedModeService;

// Turns the system back action on a screen (Esc, Alt+Left, the mouse's back button) into the screen's own back
// step, or, without one, into the question whether to leave the app. Becomes a child of the screen and watches
// it and its window; a back key that a control inside the screen uses itself stays with that control.
class BackIntercept : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    // guidedMode may be null (then guided mode counts as off); closeApplication ends the program.
    BackIntercept(QWidget* screen, GuidedModeService* guidedMode, Action closeApplication, Action onBack = {});
    // The exit question belongs to the screen: it closes when the screen goes, even though the window owns it.
    ~BackIntercept() override;

    void setOnBack(Action onBack) { onBack_ = std::move(onBack); }

    // What the system back action does on the screen.
    void handleBack();

    // The exit question while it is open.
    QDialog* exitDialog() const { return dialog_; }

    static bool isBackEvent(const QEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();
    bool hasVisibleInnerIntercept() const;
    void askToExit();
    static QCoro::Task<void> exitUnlessGuided(QPointer<BackIntercept> self);

    QWidget* screen_;
    GuidedModeService* guidedMode_;
    Action closeApplication_;
    Action onBack_;
    QPointer<QWidget> window_;
    QPointer<QDialog> dialog_;
};

}  // namespace tovaka
