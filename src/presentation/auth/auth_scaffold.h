#pragma once

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "presentation/auth/auth_language_picker.h"
#include "presentation/auth/auth_screen_context.h"
#include "presentation/auth/auth_tab.h"
#include "presentation/auth/auth_tab_bar.h"

class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tovaka {

class BackIntercept;

// The frame of every account screen: a centred card with the title (the brand name unless a title is set),
// the optional subtitle and tabs, and the form; the optional language picker under it. Without a back action
// there is no top bar and the system back action asks whether to leave the app.
class AuthScaffold : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 480;
    static constexpr int kTitlePixelSize = 28;

    AuthScaffold(const AuthScreenContext& context, QWidget* parent = nullptr);

    // Nothing: the brand name of the UI language.
    void setTitle(const std::optional<QString>& title);
    void setSubtitle(const std::optional<QString>& subtitle);
    void setTab(std::optional<AuthTab> tab);
    void setShowLanguagePicker(bool show);
    void setOnBack(std::function<void()> onBack);
    // Takes the form; a previous one is deleted.
    void setChild(QWidget* child);

    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    // Null without a tab.
    AuthTabBar* tabBar() const { return tabBar_; }
    // Null without the picker.
    AuthLanguagePicker* languagePicker() const { return picker_; }
    // Null without a back action.
    QToolButton* backButton() const { return backButton_; }
    BackIntercept* backIntercept() const { return backIntercept_; }
    QWidget* child() const { return child_; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshTitle();
    void refreshBackButton();

    AuthScreenContext context_;
    std::optional<QString> titleText_;
    std::function<void()> onBack_;
    BackIntercept* backIntercept_;
    QFrame* topBar_;
    QToolButton* backButton_ = nullptr;
    QScrollArea* scroll_;
    QWidget* card_;
    QVBoxLayout* cardLayout_;
    QVBoxLayout* columnLayout_;
    QLabel* title_;
    QLabel* subtitle_;
    QWidget* subtitleGap_;
    QWidget* tabGap_;
    AuthTabBar* tabBar_ = nullptr;
    QPointer<QWidget> child_;
    QWidget* pickerGap_;
    AuthLanguagePicker* picker_ = nullptr;
};

}  // namespace tovaka
