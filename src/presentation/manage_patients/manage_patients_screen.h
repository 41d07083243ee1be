#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "data/providers/board_sync_providers.h"
#include "presentation/manage_patients/all_users_tab.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace tovaka {

class AppIcons;
class AppLocalizations;
class AuthService;

// What the patients screen keeps while the program runs: the last tab, selection mode and the selected patients.
class ManagePatientsUiState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    int tabIndex() const { return tabIndex_; }
    void setTabIndex(int index);
    bool selectionMode() const { return selectionMode_; }
    void setSelectionMode(bool on);
    const QStringList& selectedIds() const { return selected_; }
    void setSelectedIds(QStringList ids);
    void toggle(const QString& id);
    // Selection mode off, nothing selected.
    void exitSelection();
    // Keeps only the selected ids of these patients (not built in): a patient who left the list is neither
    // counted nor sent to.
    void pruneTo(const QList<Patient>& patients);

signals:
    void changed();

private:
    int tabIndex_ = 0;
    bool selectionMode_ = false;
    QStringList selected_;
};

// The title of a built-in recipient by its board language: English, Arabic, else the Hebrew one.
QString builtinPatientTitle(const AppLocalizations& l10n, const std::optional<QString>& language);

// "/manage-patients/<id>?email=<e-mail>", with "&builtin=1" for a built-in recipient.
QString patientWorkspaceLocation(const Patient& patient);

struct ManagePatientsServices {
    AuthService& auth;
    PatientsState& patients;
    ManagePatientsUiState& ui;
    AdminUsersState& adminUsers;
    AllUsersTabServices allUsers;
    const AppIcons& icons;
    std::function<void(const QString& location)> go;
    // The board picker: the chosen board ids, or nothing when dismissed.
    std::function<QCoro::Task<std::optional<QStringList>>(QWidget* screen)> pickBoards;
    // Sends the boards to the patients; true when it ran to its end.
    std::function<QCoro::Task<bool>(QWidget* screen, QStringList boardIds, QList<Patient> patients)> propagate;
};

// The therapist's patients: a card per patient that opens the patient's workspace, and a selection mode to send
// boards to several patients at once. Administrators also see the built-in recipients and the list of all users.
class ManagePatientsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ManagePatientsScreen(ManagePatientsServices services, QWidget* parent = nullptr);

    // The system back: ends selection mode, else goes home.
    void back();
    // Asks for boards and sends them to the selected patients.
    QCoro::Task<void> addBoardsToSelected();
    int columnsForWidth(int width) const;

    QTabBar* tabs() const { return tabs_; }
    QWidget* selectionBar() const { return selectionBar_; }
    QLabel* selectionLabel() const { return selectionLabel_; }
    QPushButton* addBoardsButton() const { return addBoards_; }
    QToolButton* selectionToggle() const { return selectToggle_; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static QCoro::Task<void> runAddBoards(QPointer<ManagePatientsScreen> self);
    bool isAdmin() const;
    bool patientsTabShown() const;
    void rebuild();
    void rebuildGrid(QWidget* page, bool builtin);
    void retranslate();

    ManagePatientsServices s_;
    QLabel* title_ = nullptr;
    QToolButton* back_ = nullptr;
    QToolButton* selectToggle_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QWidget* patientsPage_ = nullptr;
    QWidget* builtinPage_ = nullptr;
    AllUsersTab* allUsers_ = nullptr;
    QWidget* selectionBar_ = nullptr;
    QLabel* selectionLabel_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* addBoards_ = nullptr;
    int builtColumns_ = 0;
};

}  // namespace tovaka
