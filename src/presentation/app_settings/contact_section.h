#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include "core/config/deployment_settings.h"
#include "presentation/app_settings/settings_controls.h"

class QLabel;
class QPushButton;

namespace tovaka {

class UrlLauncher;

// The maker's contact addresses.
struct ContactLinks {
    QString whatsappGroup = QStringLiteral("https://chat.whatsapp.com/tovaka");
    QString supportMail = QStringLiteral("mailto:support@tovaka.app");
    QString instagram = QStringLiteral("https://www.instagram.com/tovaka.app/");
};

struct ContactServices {
    UrlLauncher& launcher;
    DeploymentSettings deployment;  // the user-guide site
    ContactLinks links;
    SettingsControlServices controls;
};

// An invitation to get in touch and four links that open outside the program: the user guide in the interface
// language, the WhatsApp group, mail to support and the Instagram page.
class ContactSection : public QWidget {
    Q_OBJECT
public:
    explicit ContactSection(ContactServices services, QWidget* parent = nullptr);

    QPushButton* guideButton() const { return guide_; }
    QPushButton* whatsappButton() const { return whatsapp_; }
    QPushButton* mailButton() const { return mail_; }
    QPushButton* instagramButton() const { return instagram_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void launch(const QUrl& url);
    static QCoro::Task<void> open(QPointer<ContactSection> self, UrlLauncher* launcher, QUrl url);

    ContactServices services_;
    QLabel* title_;
    QLabel* body_;
    QPushButton* guide_;
    QPushButton* whatsapp_;
    QPushButton* mail_;
    QPushButton* instagram_;
};

}  // namespace tovaka
