#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>

#include "presentation/board_edit/function/function_overlay.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tovaka {

class AppIcons;
class TappableBox;

// The app an open-app tile opens: its launch target and the name shown for it.
struct PickedAppTarget {
    QString target;
    QString label;
    bool operator==(const PickedAppTarget&) const = default;
};

// One row of the fixed list of apps offered on every platform without an installed-app list.
struct CuratedApp {
    QString name;
    QString target;
};

// The fixed list, in the order shown.
const QList<CuratedApp>& curatedApps();

// What a typed address becomes as a tile's launch target, or none. A tile's target may travel to other devices
// and accounts with its board, so only the links the launcher opens are taken (web with a host, mail, phone; the
// same rule the launch applies again): the text trimmed as it is when it is such a link, else the secure web
// address of a bare host name ("example.org" gives "https://example.org"), else none.
std::optional<QString> acceptedAppAddress(const QString& text);

// The sheet that chooses an open-app tile's target: the fixed list of apps, then a field for an address of one's
// own. It rises from the bottom of the window, 80 % of its height, and ends with the choice, or none when dismissed.
class AppPickerSheet : public FunctionOverlay {
    Q_OBJECT
public:
    static constexpr int kHeightPercent = 80;
    static constexpr int kMaxWidth = 640;

    AppPickerSheet(QWidget* context, const AppIcons& icons);

    // Opens the sheet over `context`'s window. `icons` must outlive it.
    static QCoro::Task<std::optional<PickedAppTarget>> show(QWidget* context, const AppIcons& icons);

    QList<TappableBox*> appRows() const { return rows_; }
    QLineEdit* addressField() const { return address_; }
    QPushButton* useButton() const { return use_; }
    // The message under the field; hidden until an address is refused.
    QLabel* message() const { return message_; }

private:
    void useAddress();

    QList<TappableBox*> rows_;
    QLineEdit* address_ = nullptr;
    QPushButton* use_ = nullptr;
    QLabel* message_ = nullptr;
};

}  // namespace tovaka
