#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "data/providers/board_sync_providers.h"
#include "data/services/app_config_service.h"
#include "presentation/home/developer_mode.h"

class QAbstractButton;
class QAbstractScrollArea;
class QLabel;
class QScrollArea;
class QToolButton;

namespace tovaka {

class AnalyticsService;
class AppIcons;
class AppStatusState;
class AuthService;
class BackIntercept;
class BoardRepository;
class BoardSearchBar;
class BroadcastButton;
class DefaultBoardService;
class EndDrawer;
class GuidedModeService;
class HelpBubble;
class HomeLockButton;
class HomeLockState;
class HomeState;
class HomeTitle;
class NeutralTextLanguage;
class OpenCollectionFolders;
class PatientPropagation;
class PatientsState;
class PinLockGate;
class SelectionBar;
class UpdateBanner;
class UrlLauncher;
class UserSettingsState;

// What the home screen reads of the account: whether someone is signed in, and the patients of a therapist.
// The wiring keeps it in step with the session and the patient list (follow); tests set it directly.
class HomeAccountStatus : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool signedIn() const { return signedIn_; }
    const QList<Patient>& patients() const { return patients_; }
    // Built-in patients count.
    bool hasPatients() const { return !patients_.isEmpty(); }
    bool hasPatientsToSendTo() const;

    void setSignedIn(bool signedIn);
    void setPatients(QList<Patient> patients);
    // Both must outlive this object.
    void follow(AuthService& auth, PatientsState& patients);

signals:
    void changed();

private:
    bool signedIn_ = false;
    QList<Patient> patients_;
};

// What the home screen works with. Every referenced object must outlive the screen.
struct HomeScreenServices {
    HomeState& home;
    HomeLockState& lock;
    HomeAccountStatus& account;
    AppStatusState& appStatus;
    OpenCollectionFolders& openFolders;
    // The lock button.
    PinLockGate& pinLock;
    HelpBubble& helpBubble;
    // Developer mode: the tap rule's clock, the configured password (below) and the wait after wrong entries,
    // which outlives every home screen.
    const Clock& clock;
    DeveloperPasswordThrottle& developerPasswordThrottle;
    // The board settings drawer.
    BoardRepository& boards;
    UserSettingsState& settings;
    DefaultBoardService& defaultBoard;
    UrlLauncher& urls;
    const NeutralTextLanguage& neutralText;
    const AppIcons& icons;
    QString developerModePassword{};
    AnalyticsService* analytics = nullptr;  // optional
    // The current broadcast message from the backend; failures are ignored.
    std::function<QCoro::Task<BroadcastMessage>()> fetchBroadcast{};
    // The installed version and build number; throws when they cannot be read. Empty: no version label.
    std::function<std::pair<QString, QString>()> packageInfo{};
    // Asks the sync service to push a changed board later.
    std::function<void(QString boardId)> pushBoard{};
    // Null: sending boards to patients is not offered.
    PatientPropagation* propagation = nullptr;
    // Replaces the current location (leaving the home for /settings or /manage-patients).
    std::function<void(QString route)> replace{};
    // The back action's exit question.
    GuidedModeService* guidedMode = nullptr;
    std::function<void()> closeApplication{};
    // The board sections, scrolled with the body by the given scroll area.
    std::function<QWidget*(QAbstractScrollArea* scrollArea, QWidget* parent)> makeSections{};
    // The developer tools of the app bar, in order; shown in developer mode only.
    std::function<QList<QAbstractButton*>(QWidget* screen)> makeDeveloperToolButtons{};
    // The password dialog; reaches the switch through HomeScreen::developerModeSwitch().
    std::function<QCoro::Task<void>(QPointer<QWidget> screen)> promptDeveloperMode{};
    // The local-only chip of the app bar; empty: none.
    std::function<QWidget*(QWidget* parent)> makeLocalOnlyIndicator{};
};

// The home at /home: the app bar (title, developer tools, lock, broadcast, Patients, Settings), the update
// banner, the heading, the board search and the sections; the selection bar in selection mode; and the board
// settings drawer while a card asks for it. Locked, the home offers finding and opening boards only.
class HomeScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLabelledActionsWidth = 700;

    explicit HomeScreen(const HomeScreenServices& services, QWidget* parent = nullptr);
    ~HomeScreen() override;

    // The developer-mode switch fed by the title taps; the password dialog switches it on.
    DeveloperModeSwitch& developerModeSwitch() { return devSwitch_; }
    // The scrolled body, given to the sections.
    QScrollArea* body() const { return body_; }
    BackIntercept* backIntercept() const { return back_; }
    EndDrawer* drawer() const { return drawer_; }
    SelectionBar* selectionBar() const { return selectionBar_; }
    QString versionLabel() const { return version_; }

    // The selection's actions, also for tests.
    QCoro::Task<void> deleteSelected();
    QCoro::Task<void> sendSelected();
    void exitSelectionMode();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildAppBar(QWidget* bar);
    void refreshActions();
    void refreshSelectionBar();
    void refreshDeveloperTools();
    void refreshBackHandler();
    void refreshDrawer();
    void retranslate();
    void onTitleTap();
    void closeDrawer();
    void restoreScroll();

    static QCoro::Task<void> refreshBroadcast(QPointer<HomeScreen> self);
    static QCoro::Task<void> runDelete(QPointer<HomeScreen> self);
    static QCoro::Task<void> runSend(QPointer<HomeScreen> self);
    static QCoro::Task<void> clearOpeningBoardIfDeleted(DefaultBoardService* service, QStringList ids);

    HomeScreenServices services_;
    DeveloperModeSwitch devSwitch_;
    QString version_;
    std::optional<double> pendingOffset_;
    HomeTitle* title_ = nullptr;
    QWidget* devToolsBox_ = nullptr;
    QList<QPointer<QAbstractButton>> devTools_;
    HomeLockButton* lockButton_ = nullptr;
    BroadcastButton* broadcast_ = nullptr;
    QToolButton* patients_ = nullptr;
    QToolButton* settingsButton_ = nullptr;
    UpdateBanner* banner_ = nullptr;
    QLabel* heading_ = nullptr;
    BoardSearchBar* search_ = nullptr;
    QScrollArea* body_ = nullptr;
    SelectionBar* selectionBar_ = nullptr;
    BackIntercept* back_ = nullptr;
    EndDrawer* drawer_ = nullptr;
};

}  // namespace tovaka
