#pragma once

#include <QCoro/QCoroTask>
#include <QIcon>
#include <QPushButton>
#include <QString>

#include "core/localization/message_id.h"
#include "core/theme/text_role.h"
#include "presentation/widgets/app_toast.h"

class QLabel;
class QLayout;

namespace tovaka {

class AppIcons;

// Small pieces the settings sections share.

enum class ButtonKind { filled, outlined, text };

// A button of the theme's kind; `icon` is a name of the shipped icon set (none without icons).
QPushButton* sectionButton(QWidget* parent, const QString& objectName, ButtonKind kind);
void setButtonIcon(QPushButton* button, const AppIcons* icons, const QString& icon, const QColor& color);

// A label in a text role of the theme, word-wrapped, plain text; `tone` "secondary", "hint", "error" or empty.
QLabel* sectionLabel(QWidget* parent, const QString& objectName, TextRole role, const QString& tone = QString());

// Sets a widget's own style sheet only when it differs: a new sheet changes the widget's palette, and a widget that
// restyles itself on a palette change would otherwise never stop.
void setOwnStyleSheet(QWidget* widget, const QString& sheet);

// Keeps a widget with a wrapping layout as high as its rows need at its width: a scrolling page otherwise gives it
// the height of one row and cuts off the rows that wrapped.
void keepWrappedHeight(QWidget* host);

// The result of a settings action, shown over the screen while `context` is still there.
void showMessageBar(QWidget* context, const QString& text, ToastType type = ToastType::info);

// A window-modal yes-or-no question: "Cancel" answers no, the red `confirm` answers yes, a tap outside or back
// gives no answer (false). Built without a nested event loop, so the section may go while it is open.
QCoro::Task<bool> askToConfirm(QWidget* parent, QString objectName, QString title, QString body, QString confirm);

// A small progress ring in `color`, shown in place of a busy button's icon.
QIcon busyRingIcon(int size, const QColor& color);

}  // namespace tovaka
