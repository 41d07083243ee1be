/*
 * Draws the two-button switch between sign-in and sign-up. The constructor marks the current tab's
 * button and wires both buttons to choose(), which routes to the other tab's location. Labels are
 * re-read from the localizations on each locale change, and the frame paints its own rounded
 * outline behind the buttons.
 */
#include "presentation/auth/auth_tab_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

#include "core/localization/app_localizations.h"
#include "presentation/auth/auth_colors.h"
#include "presentation/navigation/app_router.h"

namespace tovaka {

AuthTabBar::AuthTabBar(AuthTab tab, AppRouter& router, QWidget* parent)
    : QFrame(parent),
      tab_(tab),
      router_(router),
      login_(new AuthChoiceButton(AuthChoiceButton::Idle::transparent, this)),
      register_(new AuthChoiceButton(AuthChoiceButton::Idle::transparent, this)) {
    setObjectName(QStringLiteral("authTabBar"));
    login_->setObjectName(QStringLiteral("authTabLogin"));
    register_->setObjectName(QStringLiteral("authTabRegister"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    layout->addWidget(login_, 1);
    layout->addWidget(register_, 1);
    // tab_ never changes after construction, so exactly one button is marked current, and that is
    // done once here.
    login_->setCurrent(tab == AuthTab::login);
    register_->setCurrent(tab == AuthTab::registerAccount);
    connect(login_, &QAbstractButton::clicked, this, [this] { choose(AuthTab::login); });
    connect(register_, &QAbstractButton::clicked, this, [this] { choose(AuthTab::registerAccount); });
    retranslate();
}

AuthChoiceButton* AuthTabBar::tabButton(AuthTab tab) const { return tab == AuthTab::login ? login_ : register_; }

void AuthTabBar::choose(AuthTab tab) {
    // Clicking the current tab is ignored rather than routing again to the location already shown.
    if (tab == tab_) return;
    // No address is passed, so this is the bare "/login" or "/register".
    router_.go(registerTargetUri(tab));
}

void AuthTabBar::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    login_->setText(l10n.authSignIn());
    register_->setText(l10n.authSignUp());
}

void AuthTabBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) retranslate();
    QFrame::changeEvent(event);
}

void AuthTabBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(auth_colors::kFrame), 1));
    painter.setBrush(QColor::fromRgba(auth_colors::kScreenBackground));
    // A half-pixel inset puts the 1-pixel pen inside the widget so its outer edge is not clipped;
    // both corner radii are 12.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

}  // namespace tovaka
