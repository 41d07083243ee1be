#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "presentation/widgets/local_only/local_only_control_services.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace tovaka {

class LocalOnlyDeviceIndicator;

// The device switch of the local-only mode with its explanations, for the settings group "Privacy & sync".
// Turning it on or off asks first; once confirmed it stores the device flag and switches every own board of the
// account, showing a spinner until the boards and the purge queue are updated. While cloud copies still wait to
// be removed it says so.
class LocalOnlyDeviceSection : public QWidget {
    Q_OBJECT
public:
    // Lays out the heading (title, description, status line) in the hosting screen's style. Empty: plain labels.
    using HeadingBuilder =
        std::function<QWidget*(const QString& title, const QString& description, const QString& status, QWidget*)>;

    explicit LocalOnlyDeviceSection(const LocalOnlyControlServices& services, HeadingBuilder headingBuilder = {},
                                    QWidget* parent = nullptr);

    bool isBusy() const { return busy_; }
    bool hasPendingPurges() const { return hasPendingPurges_; }
    QCheckBox* toggle() const { return toggle_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    // Reads whether cloud copies still wait to be removed and shows it.
    static QCoro::Task<> refreshPending(QPointer<LocalOnlyDeviceSection> self);
    void setBusy(bool busy);
    static QCoro::Task<> setDevice(QPointer<LocalOnlyDeviceSection> self, bool on);

    LocalOnlyControlServices services_;
    HeadingBuilder headingBuilder_;
    QVBoxLayout* layout_;
    QWidget* heading_ = nullptr;
    QProgressBar* spinner_;
    QCheckBox* toggle_;
    LocalOnlyDeviceIndicator* indicator_;
    QWidget* stopsList_ = nullptr;
    QLabel* pending_;
    bool busy_ = false;
    bool hasPendingPurges_ = false;
};

}  // namespace tovaka
