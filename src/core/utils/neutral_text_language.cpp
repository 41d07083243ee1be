/*
 * Maps a UI language code to the neutral script: "ar" to Arabic, "en" to latinOrOther, and every
 * other code, empty included, to Hebrew.
 */
#include "core/utils/neutral_text_language.h"

namespace tovaka {

void NeutralTextLanguage::setNeutralTextLanguage(QStringView languageCode) {
    if (languageCode == u"ar")
        m_neutralScript = TextScript::arabic;
    else if (languageCode == u"en")
        m_neutralScript = TextScript::latinOrOther;
    else
        m_neutralScript = TextScript::hebrew;
}

}  // namespace tovaka
