#pragma once

#include <QObject>
#include <optional>

#include "core/theme/category_color_set.h"
#include "core/util/ordered_map.h"
#include "domain/entities/enums.h"
#include "domain/entities/user_settings.h"

namespace tovaka {

using CategoryColorSets = OrderedMap<WordCategory, CategoryColorSet>;

// The category colour sets in effect: defaults plus the user's overrides. One object, owned by the composition
// root, which calls setOverrides whenever the user's overrides change; painters hold a const reference and
// repaint on overridesChanged.
class CategoryColors : public QObject {
    Q_OBJECT
public:
    explicit CategoryColors(QObject* parent = nullptr);

    // Replaces the whole map (empty removes all overrides). Emits overridesChanged when it differs.
    void setOverrides(CategoryColorSets overrides);
    const CategoryColorSets& overrides() const;

    // The override of the category, else its default set.
    CategoryColorSet forCategory(WordCategory category) const;
    static CategoryColorSet defaultForCategory(WordCategory category);

    // Border of the first set whose background equals `background` exactly: overrides first (in map order), then
    // the defaults in table order.
    std::optional<QColor> borderForBackground(const QColor& background) const;

    // The user settings' hex overrides as colour sets (colorFromHex, no gradient), in the same order.
    static CategoryColorSets fromUserOverrides(const CategoryColorOverrides& overrides);

signals:
    void overridesChanged();

private:
    CategoryColorSets overrides_;
};

}  // namespace tovaka
