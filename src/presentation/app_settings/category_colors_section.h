#pragma once

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "core/theme/tile_palette_colors.h"
#include "domain/entities/enums.h"
#include "domain/entities/user_settings.h"
#include "presentation/app_settings/settings_controls.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace tovaka {

class UserSettingsRepository;
class UserSettingsState;

struct CategoryColorsServices {
    UserSettingsState& settings;
    UserSettingsRepository& repository;
    SettingsControlServices controls;
};

// "#RRGGBB" of a colour, upper-case, alpha dropped.
QString colorToHex(const QColor& color);
// Whether a check mark on this colour is drawn dark (its relative luminance is above one half).
bool isLightSwatch(const QColor& color);

// Opens the palette over `parent` and gives the chosen entry's text as the palette writes it, or none for Cancel
// and a tap outside. The entry equal to `current` (any case) carries the check mark.
QCoro::Task<std::optional<QString>> pickPaletteColor(QWidget* parent, std::vector<tile_palette_colors::Swatch> palette,
                                                     QString current);

// The default background, border and text colours of six word categories, each overridable for every board.
// Collapsed when built. Each change stores the whole override map of the record stored at that moment.
class CategoryColorsSection : public QFrame {
    Q_OBJECT
public:
    enum class Channel { background, border, text };
    // The categories offered, in order.
    static const std::vector<WordCategory>& categories();

    CategoryColorsSection(CategoryColorsServices services, QWidget* parent = nullptr);

    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);

    // The shown colour of a category's channel: its override, else the category's default.
    QColor shownColor(WordCategory category, Channel channel) const;
    // Stores one channel of a category; the other two come from its override or, without one, its defaults.
    void saveChannel(WordCategory category, Channel channel, const QString& hex);
    void resetCategory(WordCategory category);
    void resetAll();

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Row {
        WordCategory category;
        QWidget* row = nullptr;
        QLabel* sample = nullptr;
        SettingsHeading* help = nullptr;
        QToolButton* channels[3] = {nullptr, nullptr, nullptr};
        QLabel* captions[3] = {nullptr, nullptr, nullptr};
        QToolButton* reset = nullptr;
    };

    void buildRow(WordCategory category, QWidget* parent);
    void refresh();
    void retranslate();
    void store(std::function<void(CategoryColorOverrides&)> edit);
    CategoryColorOverrides storedOverrides() const;
    static QCoro::Task<void> pickFor(QPointer<CategoryColorsSection> self, WordCategory category, Channel channel);

    CategoryColorsServices services_;
    bool expanded_ = false;
    QToolButton* header_ = nullptr;
    SettingsHeading* heading_ = nullptr;
    QWidget* body_ = nullptr;
    QPushButton* resetAll_ = nullptr;
    std::vector<Row> rows_;
};

}  // namespace tovaka
