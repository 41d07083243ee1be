#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class QMenu;
class QToolButton;
class QVBoxLayout;

namespace tovaka {

class AppIcons;

// One group of the settings page as the navigation lists it.
struct SettingsNavEntry {
    QString id;
    QString title;
    QString icon;

    bool operator==(const SettingsNavEntry&) const = default;
};

// The side rail of the settings page: one entry per group with the group in view highlighted; a title too long
// for the rail takes two lines. Compact, it shows only the icons, with the titles as tooltips. A tap reports the
// group's id; the highlight moves only when the page says so.
class SettingsNavigation : public QWidget {
    Q_OBJECT
public:
    SettingsNavigation(const AppIcons* icons, std::function<void(QString)> onSelect, QWidget* parent = nullptr);

    void setEntries(std::vector<SettingsNavEntry> entries, const QString& active);
    void setActive(const QString& id);
    void setCompact(bool compact);
    bool isCompact() const { return compact_; }

    QStringList ids() const;
    QString active() const { return active_; }
    QToolButton* button(const QString& id) const;

    // The same entries as a pop-up menu (phones held upright), the active one in bold.
    static void fillMenu(QMenu& menu, const std::vector<SettingsNavEntry>& entries, const QString& active,
                         const AppIcons* icons, const std::function<void(QString)>& onSelect);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();
    void fitTitle(QToolButton* button, const QString& title) const;

    const AppIcons* icons_;
    std::function<void(QString)> onSelect_;
    std::vector<SettingsNavEntry> entries_;
    std::vector<QToolButton*> buttons_;
    QVBoxLayout* list_;
    QString active_;
    bool compact_ = false;
};

}  // namespace tovaka
