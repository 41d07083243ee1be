#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <optional>

#include "presentation/widgets/pin_dialog_frame.h"

class QLabel;
class QPushButton;

namespace tovaka {

class AppIcons;
class PinPad;

// Asks for a new lock code twice: "Choose a code", then "Enter again to confirm". Two equal entries close it with
// the code; a different second entry starts again with "The codes don't match — try again". Each step has a fresh
// keypad. Cancel, a tap outside or back closes it without a code. It stores nothing: its caller does.
class SetPinDialog : public PinDialogFrame {
    Q_OBJECT
public:
    SetPinDialog(QWidget* context, const AppIcons* icons);

    PinPad* pad() const { return pad_; }
    QLabel* title() const { return title_; }
    // Set once two equal entries closed the dialog.
    std::optional<QString> code() const { return code_; }

private:
    void onEntered(const QString& code);
    void showStage();

    const AppIcons* icons_;
    QLabel* title_;
    PinPad* pad_ = nullptr;
    QPushButton* cancel_;
    std::optional<QString> first_;
    std::optional<QString> error_;
    std::optional<QString> code_;
};

// Opens the dialog over `context` and gives the chosen code, or none.
QCoro::Task<std::optional<QString>> showSetPinDialog(QWidget* context, const AppIcons* icons);

}  // namespace tovaka
