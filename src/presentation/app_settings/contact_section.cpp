/*
 * Shows a contact heading, a short text and four buttons that open links outside the program: the
 * user guide, a group chat, support mail and a photo page. Each button hands its URL to a
 * fire-and-forget coroutine that calls the UrlLauncher and, if the link could not be opened, shows
 * an error bar over the section while it still exists. Texts, icons and the gradient button style
 * are set in retranslate, which runs at construction and on locale, palette or layout-direction
 * changes.
 */
#include "presentation/app_settings/contact_section.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/settings_section_colors.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "domain/entities/enums.h"
#include "platform/url_launcher.h"
#include "presentation/app_settings/settings_section_kit.h"
#include "presentation/home/folder_dialogs.h"
#include "presentation/widgets/privacy_link.h"

namespace tovaka {

ContactSection::ContactSection(ContactServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("contact-section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    title_ = sectionLabel(this, QStringLiteral("contact-title"), TextRole::headlineMedium);
    column->addWidget(title_);
    column->addSpacing(8);
    body_ = sectionLabel(this, QStringLiteral("contact-body"), TextRole::bodyLarge, QStringLiteral("secondary"));
    column->addWidget(body_);
    column->addSpacing(12);
    auto* buttons = new QWidget(this);
    auto* wrap = new WrapLayout(buttons, 12);
    keepWrappedHeight(buttons);
    // The section as a whole keeps the height its wrapped texts and buttons take at its width: the page's layouts
    // gave it the height of one row of buttons and cut off the second.
    keepWrappedHeight(this);
    guide_ = sectionButton(buttons, QStringLiteral("contact-guide"), ButtonKind::outlined);
    whatsapp_ = sectionButton(buttons, QStringLiteral("contact-whatsapp"), ButtonKind::filled);
    mail_ = sectionButton(buttons, QStringLiteral("contact-mail"), ButtonKind::outlined);
    instagram_ = sectionButton(buttons, QStringLiteral("contact-instagram"), ButtonKind::filled);
    // The wrap layout puts the buttons on as many rows as the width needs.
    for (QPushButton* button : {guide_, whatsapp_, mail_, instagram_}) wrap->addWidget(button);
    column->addWidget(buttons);

    connect(guide_, &QPushButton::clicked, this,
            [this] { launch(docsUrlFor(storedName(AppLocalizations::of(this).language()), services_.deployment)); });
    connect(whatsapp_, &QPushButton::clicked, this, [this] { launch(QUrl(services_.links.whatsappGroup)); });
    connect(mail_, &QPushButton::clicked, this, [this] { launch(QUrl(services_.links.supportMail)); });
    connect(instagram_, &QPushButton::clicked, this, [this] { launch(QUrl(services_.links.instagram)); });
    retranslate();
}

void ContactSection::launch(const QUrl& url) {
    // The task is dropped; it keeps a QPointer so it can tell later whether the section still
    // exists.
    auto opening = open(QPointer<ContactSection>(this), &services_.launcher, url);
    Q_UNUSED(opening);
}

QCoro::Task<void> ContactSection::open(QPointer<ContactSection> self, UrlLauncher* launcher, QUrl url) {
    bool opened = false;
    // A URL without a scheme is never passed to the launcher and counts as not opened.
    if (url.isValid() && !url.scheme().isEmpty()) {
        try {
            auto launching = launcher->launch(url);
            // A launcher result of false is treated like a thrown error: both leave `opened`
            // false.
            opened = co_await launching;
        } catch (...) {
            qCWarning(lcSystem) << "A contact link could not be opened:" << describeError(std::current_exception());
        }
    }
    // The message bar needs the section as its host, so it is skipped if the section was destroyed
    // while waiting.
    if (!opened && self)
        showMessageBar(self, AppLocalizations::of(self).text(MessageId::stLinkFailed), ToastType::error);
}

void ContactSection::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const AppPalette& palette = AppPaletteContext::colors(this);
    const AppIcons* icons = services_.controls.icons;
    title_->setText(l10n.text(MessageId::stContactGroup));
    body_->setText(l10n.text(MessageId::stContactBody));
    guide_->setText(l10n.text(MessageId::stUserGuide));
    setButtonIcon(guide_, icons, QStringLiteral("menu_book"), palette.outlinedButton);
    whatsapp_->setText(l10n.text(MessageId::stWhatsApp));
    // The paper plane flies along the reading line: to the left in a right-to-left layout.
    if (icons) {
        whatsapp_->setIcon(
            icons->icon(QStringLiteral("send"), palette.onPrimary, layoutDirection() == Qt::RightToLeft));
        whatsapp_->setIconSize(QSize(20, 20));
    }
    mail_->setText(l10n.text(MessageId::stEmail));
    setButtonIcon(mail_, icons, QStringLiteral("mail"), palette.outlinedButton);
    instagram_->setText(l10n.text(MessageId::stInstagram));
    const QColor onGradient = QColor::fromRgba(settings_section_colors::onInstagram);
    setButtonIcon(instagram_, icons, QStringLiteral("photo_camera"), onGradient);
    QStringList stops;
    const auto& gradient = settings_section_colors::instagramGradient;
    // Spreads the gradient colours evenly from 0 to 1; with three colours the stops fall at 0, 0.5
    // and 1.
    for (std::size_t i = 0; i < gradient.size(); ++i)
        stops << QStringLiteral("stop:%1 %2")
                     .arg(static_cast<double>(i) / (gradient.size() - 1))
                     .arg(QColor::fromRgba(gradient[i]).name());
    instagram_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border-radius: 12px; "
                                             "background: qlineargradient(x1:0, y1:1, x2:1, y2:0, %2); }")
                                  .arg(onGradient.name(), stops.join(QStringLiteral(", "))));
}

void ContactSection::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Layout direction matters as well, because it decides whether the send icon is mirrored.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::LayoutDirectionChange)
        retranslate();
}

}  // namespace tovaka
