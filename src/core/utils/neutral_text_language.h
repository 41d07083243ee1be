#pragma once

#include <QStringView>

#include "core/utils/text_script.h"

namespace tovaka {

// The script that texts without letters (digits, emoji, blanks) take for direction, board language and speech
// locale. It follows the UI language: the root view calls setNeutralTextLanguage on every rebuild, before the
// screens that read it are built again. Build one and hand it by reference to every reader; not copyable, so no
// reader keeps a stale copy.
class NeutralTextLanguage {
public:
    NeutralTextLanguage() = default;
    NeutralTextLanguage(const NeutralTextLanguage&) = delete;
    NeutralTextLanguage& operator=(const NeutralTextLanguage&) = delete;

    // Hebrew until the root view first sets it.
    TextScript neutralScript() const { return m_neutralScript; }

    // "ar" selects Arabic, "en" latinOrOther, any other code Hebrew.
    void setNeutralTextLanguage(QStringView languageCode);

private:
    TextScript m_neutralScript = TextScript::hebrew;
};

}  // namespace tovaka
