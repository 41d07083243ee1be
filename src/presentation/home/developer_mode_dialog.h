#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QDialog;

namespace tovaka {

class DeveloperModeSwitch;

// Asks for the developer-mode password over the screen: a focused password field ("developerModePassword",
// bullets, left to right), "OK" ("developerModeOk") and "Cancel" ("developerModeCancel"); the dialog is
// "developerModeDialog". OK and Enter check the entry through the switch: a wrong one shows "Wrong password"
// ("developerModeError") and keeps the dialog open; while the switch makes entries wait, the entry is not
// compared and the wait is shown instead. A right one closes the dialog; then, if the screen still exists,
// developer mode goes on and "Developer mode enabled" shows for 2 seconds. Cancel and Escape close it without
// switching. The entry is never logged. The switch must outlive the dialog.
QCoro::Task<void> promptDeveloperMode(QPointer<QWidget> screen, DeveloperModeSwitch& devSwitch);

// The dialog alone, opened by promptDeveloperMode; accepted once a right password was entered.
QDialog* makeDeveloperModeDialog(QWidget* parent, DeveloperModeSwitch& devSwitch);

}  // namespace tovaka
