#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

#include "presentation/auth/primary_button.h"

namespace tovaka {

// A centred plain-text message with one primary button under it: what a form turns into once it is sent.
class AuthMessageView : public QWidget {
    Q_OBJECT
public:
    // `name` names the view; its text and button are "<name>Text" and the given button name.
    AuthMessageView(const QString& name, const QString& buttonName, QWidget* parent = nullptr);

    QLabel* text() const { return text_; }
    PrimaryButton* button() const { return button_; }

private:
    QLabel* text_;
    PrimaryButton* button_;
};

}  // namespace tovaka
