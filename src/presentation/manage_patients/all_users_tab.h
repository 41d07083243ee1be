#pragma once

#include <QDateTime>
#include <QString>
#include <QWidget>
#include <functional>

#include "data/providers/admin_users_state.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace tovaka {

class AppLocalizations;
class NeutralTextLanguage;
class SortButton;

// "Today", "Yesterday", "N days ago", "1 month ago", … by whole 24-hour periods from `time` to `now`.
QString relativeTime(const AppLocalizations& l10n, const QDateTime& time, const QDateTime& now);

// The address of an account's boards: "/admin-users/<id>?email=<e-mail>", both percent-encoded.
QString adminUserBoardsLocation(const QString& userId, const QString& email);

struct AllUsersTabServices {
    AdminUsersState& state;
    const NeutralTextLanguage& neutralText;
    std::function<void(const QString& location)> go;
    std::function<QDateTime()> now;
    // The staff e-mail domain named in the filter's tooltip, with its "@".
    QString staffDomain;
};

// Staff's list of every account: search by e-mail (300 ms after the last keystroke), sort by boards or last login,
// hide or show staff accounts, 40 accounts a page. A row opens that account's boards.
class AllUsersTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int searchDelayMs = 300;

    explicit AllUsersTab(AllUsersTabServices services, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return search_; }
    SortButton* sortButton(AdminUsersSort sort) const {
        return sort == AdminUsersSort::boardsCount ? sortBoards_ : sortLogin_;
    }
    // Runs a pending search now (tests).
    void flushSearch();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applySearch();
    void rebuild();
    void retranslate();
    void setSort(AdminUsersSort sort);
    QWidget* rowFor(const AdminUserOverview& user);

    AllUsersTabServices s_;
    QLineEdit* search_ = nullptr;
    QTimer* searchTimer_ = nullptr;
    SortButton* sortBoards_ = nullptr;
    SortButton* sortLogin_ = nullptr;
    QCheckBox* hideStaff_ = nullptr;
    QStackedWidget* content_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* retry_ = nullptr;
    QWidget* rows_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QLabel* range_ = nullptr;
};

}  // namespace tovaka
