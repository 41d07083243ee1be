/*
 * Stacks a word-wrapped, centred plain-text label above a primary button, 24 apart with no
 * margins; the caller fills the text and wires the button through the accessors.
 */
#include "presentation/auth/auth_message_view.h"

#include <QVBoxLayout>

namespace tovaka {

AuthMessageView::AuthMessageView(const QString& name, const QString& buttonName, QWidget* parent)
    : QWidget(parent), text_(new QLabel(this)), button_(new PrimaryButton(this)) {
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);
    text_->setObjectName(name + QStringLiteral("Text"));
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignCenter);
    button_->setObjectName(buttonName);
    layout->addWidget(text_);
    layout->addWidget(button_);
}

}  // namespace tovaka
