#pragma once

#include <QString>
#include <optional>

#include "domain/entities/enums.h"

namespace tovaka {

class AppLocalizations;

// The name of a colour of the editing palettes, for swatch labels and tooltips. Keys are matched exactly; a key
// without a name comes back unchanged, so an unnamed palette colour still shows something.
QString colorDisplayName(const AppLocalizations& texts, const QString& key);

// The name of one of the six categories a tile editor offers; any other category (folder, the colour categories)
// shows its stored name in every language.
QString categoryDisplayName(const AppLocalizations& texts, WordCategory category);

enum class GlobalNikudMutation { clearDefault, setDefault };

// Whether an administrator may make the tile's pointed form the default of its Hebrew word for everyone, or clear
// that default. None when the choice does not apply: not an administrator, a tile that does not speak through
// speech synthesis, a word that is not Hebrew, or a pointed form of some other word.
std::optional<GlobalNikudMutation> globalNikudMutationFor(bool isAdministrator, bool usesSynthesizedSpeech,
                                                          const std::optional<QString>& pointedForm,
                                                          const QString& word);

}  // namespace tovaka
