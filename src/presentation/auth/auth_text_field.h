#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;

namespace tovaka {

class AppLocalizations;

// A labelled one-line input with a validator. The error under it shows from a failed validate() and from then on
// follows the text as it is typed, going as soon as the text is valid; it follows a change of the UI language. The text
// is always laid out left to right; its edit menu follows the interface direction.
class AuthTextField : public QWidget {
    Q_OBJECT
public:
    using Validator = std::function<std::optional<QString>(const AppLocalizations&, const QString&)>;

    QLineEdit* input() const { return input_; }
    QString text() const;
    void setText(const QString& text);

    // Runs the validator on the current text and shows its message; true when valid.
    bool validate();
    // The message shown under the field, if any.
    std::optional<QString> errorText() const;

signals:
    // The message under the field came or went.
    void errorShownChanged(bool shown);

protected:
    AuthTextField(Validator validator, QWidget* parent);
    void changeEvent(QEvent* event) override;
    virtual QString labelText(const AppLocalizations& l10n) const = 0;
    void retranslate();

private:
    void showError();
    void showInputMenu(const QPoint& position);

    Validator validator_;
    QLabel* label_;
    QLineEdit* input_;
    QLabel* error_;
    std::optional<QString> validatedText_;  // set while a validation failure is shown
};

}  // namespace tovaka
