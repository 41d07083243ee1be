/*
 * A centered, word-wrapped label in the auth error colour that is hidden whenever it has no text,
 * so message() reads back exactly what setMessage showed.
 */
#include "presentation/auth/inline_error_text.h"

#include "presentation/auth/auth_colors.h"
#include "presentation/auth/auth_form_style.h"

namespace tovaka {

using auth_form_style::colorSheet;

InlineErrorText::InlineErrorText(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setContentsMargins(0, 8, 0, 0);
    setStyleSheet(colorSheet("QLabel", QColor::fromRgba(auth_colors::kError)));
    hide();
}

void InlineErrorText::setMessage(const std::optional<QString>& message) {
    // Both nullopt and an empty string clear the text and hide the label, so message() then
    // returns nullopt.
    const bool shown = message && !message->isEmpty();
    setText(shown ? *message : QString());
    setVisible(shown);
}

std::optional<QString> InlineErrorText::message() const {
    if (text().isEmpty()) return std::nullopt;
    return text();
}

}  // namespace tovaka
