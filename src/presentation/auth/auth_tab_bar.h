#pragma once

#include <QFrame>
#include <QWidget>

#include "presentation/auth/auth_choice_button.h"
#include "presentation/auth/auth_screen_context.h"
#include "presentation/auth/auth_tab.h"

namespace tovaka {

// The sign-in / sign-up switch. A tap on the other tab replaces the location with that tab's; the current tab
// does nothing.
class AuthTabBar : public QFrame {
    Q_OBJECT
public:
    AuthTabBar(AuthTab tab, AppRouter& router, QWidget* parent = nullptr);

    AuthTab tab() const { return tab_; }
    AuthChoiceButton* tabButton(AuthTab tab) const;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();
    void choose(AuthTab tab);

    AuthTab tab_;
    AppRouter& router_;
    AuthChoiceButton* login_;
    AuthChoiceButton* register_;
};

}  // namespace tovaka
