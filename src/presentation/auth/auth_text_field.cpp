#include "presentation/auth/auth_text_field.h"

#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "presentation/auth/auth_form_style.h"

namespace tovaka {

using auth_form_style::colorSheet;

namespace {

void repolish(QWidget* widget) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

}  // namespace

AuthTextField::AuthTextField(Validator validator, QWidget* parent)
    : QWidget(parent),
      validator_(std::move(validator)),
      label_(new QLabel(this)),
      input_(new QLineEdit(this)),
      error_(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    label_->setObjectName(QStringLiteral("authFieldLabel"));
    label_->setTextFormat(Qt::PlainText);
    input_->setObjectName(QStringLiteral("authFieldInput"));
    // Addresses and passwords read left to right whatever the interface language.
    input_->setLayoutDirection(Qt::LeftToRight);
    // Its edit menu belongs to the interface, though: left to right, Hebrew and Arabic labels run into the
    // shortcut column and the menu opens on the wrong side of the pointer.
    input_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(input_, &QLineEdit::customContextMenuRequested, this, &AuthTextField::showInputMenu);
    label_->setBuddy(input_);
    error_->setObjectName(QStringLiteral("authFieldError"));
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    error_->hide();
    layout->addWidget(label_);
    layout->addWidget(input_);
    layout->addWidget(error_);
    // Once a message shows, it answers the text as it is typed: a red frame that stayed on a valid text said the
    // text was still wrong.
    connect(input_, &QLineEdit::textChanged, this, [this] {
        if (validatedText_) validate();
    });
}

QString AuthTextField::text() const { return input_->text(); }

void AuthTextField::setText(const QString& text) { input_->setText(text); }

bool AuthTextField::validate() {
    const bool valid = !validator_(AppLocalizations::of(this), input_->text());
    validatedText_ = valid ? std::nullopt : std::optional<QString>(input_->text());
    showError();
    return valid;
}

void AuthTextField::showInputMenu(const QPoint& position) {
    QMenu* menu = input_->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setLayoutDirection(layoutDirection());
    menu->popup(input_->mapToGlobal(position));
}

std::optional<QString> AuthTextField::errorText() const {
    if (!validatedText_) return std::nullopt;
    return validator_(AppLocalizations::of(this), *validatedText_);
}

void AuthTextField::showError() {
    const std::optional<QString> message = errorText();
    const bool wasShown = !error_->isHidden();
    error_->setText(message.value_or(QString()));
    error_->setStyleSheet(colorSheet("QLabel", AppPaletteContext::colors(this).error));
    error_->setVisible(message.has_value());
    input_->setProperty("error", message.has_value());
    repolish(input_);
    if (wasShown != message.has_value()) emit errorShownChanged(message.has_value());
}

void AuthTextField::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    label_->setText(labelText(l10n));
    input_->setAccessibleName(labelText(l10n));
    showError();
}

void AuthTextField::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange) retranslate();
    QWidget::changeEvent(event);
}

}  // namespace tovaka
