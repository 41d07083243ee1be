/*
 * A screen that names its route and offers a back button. The constructor lays out title, body and
 * button, and retranslate fills their texts from the localizations, again on each locale change.
 * goBack pops to the page beneath or, when there is none, goes home.
 */
#include "presentation/navigation/placeholder_screen.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/theme/app_theme.h"

namespace tovaka {

namespace {

// Every route not listed here, notFound among them, takes the not-found title.
QString screenName(const AppLocalizations& l10n, RouteId route) {
    switch (route) {
        case RouteId::home:
            return l10n.screenHome();
        case RouteId::board:
            return l10n.screenBoard();
        case RouteId::boardEdit:
            return l10n.screenBoardEditor();
        case RouteId::boardSettings:
            return l10n.screenBoardSettings();
        case RouteId::settings:
            return l10n.screenAppSettings();
        case RouteId::create:
            return l10n.screenBoardCreate();
        case RouteId::managePatients:
            return l10n.screenManagePatients();
        case RouteId::patientWorkspace:
            return l10n.screenPatientWorkspace();
        case RouteId::adminUserBoards:
            return l10n.screenAdminUserBoards();
        case RouteId::inspectBoard:
            return l10n.screenInspectBoard();
        default:
            return l10n.routerPageNotFound();
    }
}

}  // namespace

PlaceholderScreen::PlaceholderScreen(RoutePage page, AppRouter& router, QWidget* parent)
    : QWidget(parent), page_(std::move(page)), router_(router) {
    setObjectName(QStringLiteral("placeholderScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(16);
    // Stretches of 1 above and 2 below place the content about a third of the way down the free
    // space.
    layout->addStretch(1);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("placeholderTitle"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setFont(AppTheme::font(TextRole::headlineMedium));
    body_ = new QLabel(this);
    body_->setObjectName(QStringLiteral("placeholderBody"));
    body_->setAlignment(Qt::AlignCenter);
    body_->setWordWrap(true);
    // The location can carry ids typed or received from elsewhere.
    body_->setTextFormat(Qt::PlainText);
    body_->setFont(AppTheme::font(TextRole::bodyLarge));
    back_ = new QPushButton(this);
    back_->setObjectName(QStringLiteral("placeholderBack"));
    // Hidden on home, since with nothing beneath goBack would only lead home again.
    back_->setVisible(page_.route != RouteId::home);
    connect(back_, &QPushButton::clicked, this, &PlaceholderScreen::goBack);
    layout->addWidget(title_);
    layout->addWidget(body_);
    layout->addWidget(back_, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    retranslate();
}

void PlaceholderScreen::changeEvent(QEvent* event) {
    // After construction, a locale change is the only event that refreshes the texts.
    if (event->type() == QEvent::LocaleChange) retranslate();
    QWidget::changeEvent(event);
}

void PlaceholderScreen::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    title_->setText(screenName(l10n, page_.route));
    // Only a not-found page shows its location in the message, such as "/nope?x=1"; the plain-text
    // format set above shows it literally.
    body_->setText(page_.route == RouteId::notFound ? l10n.routerNoPageAt(page_.location.toString())
                                                    : l10n.screenComingLater());
    back_->setText(l10n.commonBack());
}

void PlaceholderScreen::goBack() {
    // A failed pop means the stack has a single page, so home is the fallback.
    if (!router_.pop()) router_.go(QStringLiteral("/home"));
}

}  // namespace tovaka
