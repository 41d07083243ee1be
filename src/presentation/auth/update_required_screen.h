#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <optional>

#include "presentation/auth/auth_screen_context.h"

class QLabel;

namespace tovaka {

class AppStatusState;
class AuthScaffold;
class PrimaryButton;

// Route /update-required: where the program stops when the backend no longer supports this version. It offers
// only the way to the new version: no back action, no tabs, no links.
class UpdateRequiredScreen : public QWidget {
    Q_OBJECT
public:
    UpdateRequiredScreen(const AuthScreenContext& context, AppStatusState& status, QWidget* parent = nullptr);

    // The backend's update address when it is one the program may open: https with a host and no user
    // information. Anything else (other schemes, store or file links) is never handed to the launcher.
    static std::optional<QUrl> safeUpdateUrl(const QString& address);

    AuthScaffold* scaffold() const { return scaffold_; }
    QLabel* bodyText() const { return body_; }
    QLabel* minimumVersionText() const { return minimum_; }
    PrimaryButton* installButton() const { return install_; }
    bool isOpening() const { return opening_; }

public slots:
    void openUpdate();

protected:
    void changeEvent(QEvent* event) override;

private:
    static QCoro::Task<void> runOpen(QPointer<UpdateRequiredScreen> self, QUrl url);

    void retranslate();
    void setOpening(bool opening);

    AuthScreenContext context_;
    AppStatusState& status_;
    AuthScaffold* scaffold_;
    QLabel* body_;
    QLabel* minimum_;
    PrimaryButton* install_;
    bool opening_ = false;
};

}  // namespace tovaka
