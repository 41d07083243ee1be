/*
 * Gives the board editor's palette colours and word categories names in the app's language, and
 * decides whether an administrator may set or clear a Hebrew word's global nikud default from a
 * tile. Colour and category names come from fixed tables holding a Hebrew, an English and an
 * Arabic string each, and inLanguage picks one of them by AppLocalizations::language(). The nikud
 * rule removes the pointing from the word, requires the bare letters to be Hebrew, and then
 * compares the tile's pointed form against those letters.
 */
#include "presentation/board_edit/editor_names.h"

#include <array>

#include "core/localization/app_localizations.h"
#include "core/utils/spoken_text.h"
#include "core/utils/text_script.h"

namespace tovaka {

namespace {

// One name per supported script; inLanguage reads exactly one of the three fields.
struct Names {
    std::u16string_view hebrew;
    std::u16string_view english;
    std::u16string_view arabic;
};

// A palette key with its names; the key is compared to the caller's string code unit by code unit,
// with no case folding.
struct ColorName {
    std::u16string_view key;
    Names names;
};

// The editing palettes' colour keys. Kept here rather than in the message catalogue: they are data of the
// palettes, looked up by key, and only swatch labels and tooltips show them.
constexpr std::array<ColorName, 48> kColorNames{{
    {u"white", {u"לבן", u"White", u"أبيض"}},
    {u"black", {u"שחור", u"Black", u"أسود"}},
    {u"cream", {u"שמנת", u"Cream", u"كريمي"}},
    {u"darkGray", {u"אפור כהה", u"Dark gray", u"رمادي داكن"}},
    {u"darkBlueGray", {u"כחול-אפור כהה", u"Dark blue-gray", u"أزرق رمادي داكن"}},
    {u"almostBlack", {u"כמעט שחור", u"Almost black", u"أسود تقريبًا"}},
    {u"lightGray", {u"אפור בהיר", u"Light gray", u"رمادي فاتح"}},
    {u"lightGreen", {u"ירוק בהיר", u"Light green", u"أخضر فاتح"}},
    {u"lightBlue", {u"כחול בהיר", u"Light blue", u"أزرق فاتح"}},
    {u"lightOrange", {u"כתום בהיר", u"Light orange", u"برتقالي فاتح"}},
    {u"lightPink", {u"ורוד בהיר", u"Light pink", u"وردي فاتح"}},
    {u"lightPurple", {u"סגול בהיר", u"Light purple", u"بنفسجي فاتح"}},
    {u"lightYellow", {u"צהוב בהיר", u"Light yellow", u"أصفر فاتح"}},
    {u"lightCyan", {u"תכלת בהיר", u"Light cyan", u"سماوي فاتح"}},
    {u"lightBrown", {u"חום בהיר", u"Light brown", u"بني فاتح"}},
    {u"dark", {u"כהה", u"Dark", u"داكن"}},
    {u"rainbow", {u"קשת", u"Rainbow", u"قوس قزح"}},
    {u"sunset", {u"שקיעה", u"Sunset", u"غروب"}},
    {u"ocean", {u"אוקיינוס", u"Ocean", u"محيط"}},
    {u"forest", {u"יער", u"Forest", u"غابة"}},
    {u"candy", {u"סוכרייה", u"Candy", u"حلوى"}},
    {u"darkRed", {u"אדום כהה", u"Dark red", u"أحمر داكن"}},
    {u"bordeaux", {u"בורדו", u"Bordeaux", u"خمري"}},
    {u"darkGreen", {u"ירוק כהה", u"Dark green", u"أخضر داكن"}},
    {u"darkBlue", {u"כחול כהה", u"Dark blue", u"أزرق داكن"}},
    {u"darkPurple", {u"סגול כהה", u"Dark purple", u"بنفسجي داكن"}},
    {u"darkOrange", {u"כתום כהה", u"Dark orange", u"برتقالي داكن"}},
    {u"charcoal", {u"אפור פחם", u"Charcoal", u"رمادي فحمي"}},
    {u"brown", {u"חום", u"Brown", u"بني"}},
    {u"darkBrown", {u"חום כהה", u"Dark brown", u"بني داكن"}},
    {u"gray", {u"אפור", u"Gray", u"رمادي"}},
    {u"red", {u"אדום", u"Red", u"أحمر"}},
    {u"green", {u"ירוק", u"Green", u"أخضر"}},
    {u"blue", {u"כחול", u"Blue", u"أزرق"}},
    {u"orange", {u"כתום", u"Orange", u"برتقالي"}},
    {u"purple", {u"סגול", u"Purple", u"بنفسجي"}},
    {u"pink", {u"ורוד", u"Pink", u"وردي"}},
    {u"vividPink", {u"ורוד עז", u"Vivid pink", u"وردي فاقع"}},
    {u"turquoise", {u"טורקיז", u"Turquoise", u"فيروزي"}},
    {u"gold", {u"זהב", u"Gold", u"ذهبي"}},
    {u"mustard", {u"חרדל", u"Mustard", u"خردلي"}},
    {u"grayishWhite", {u"לבן אפרפר", u"Grayish white", u"أبيض رمادي"}},
    {u"lightRed", {u"אדום בהיר", u"Light red", u"أحمر فاتح"}},
    {u"lightTurquoise", {u"טורקיז בהיר", u"Light turquoise", u"فيروزي فاتح"}},
    {u"beige", {u"בז'", u"Beige", u"بيج"}},
    {u"bluishGray", {u"אפור כחלחל", u"Bluish gray", u"رمادي مزرقّ"}},
    {u"yellow", {u"צהוב", u"Yellow", u"أصفر"}},
    {u"peach", {u"אפרסק", u"Peach", u"خوخي"}},
}};

// Names for the six categories that categoryDisplayName translates; kCore serves
// WordCategory::functionWord.
constexpr Names kNoun{u"שם עצם", u"Noun", u"اسم"};
constexpr Names kVerb{u"פועל", u"Verb", u"فعل"};
constexpr Names kAdjective{u"תואר", u"Adjective", u"صفة"};
constexpr Names kPerson{u"אדם", u"Person", u"شخص"};
constexpr Names kEmotion{u"רגש", u"Emotion", u"شعور"};
constexpr Names kCore{u"ליבה", u"Core", u"أساسية"};

// Hebrew and Arabic get their own field, and any other language value reads the English one.
// fromUtf16 builds a new QString, so the result does not point into the table.
QString inLanguage(const AppLocalizations& texts, const Names& names) {
    const std::u16string_view text = texts.language() == AppLanguage::he   ? names.hebrew
                                     : texts.language() == AppLanguage::ar ? names.arabic
                                                                           : names.english;
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

// Converts to UCS-4 so that each code point, including one outside the basic plane, reaches
// isNikudMark whole. One mark is enough for true; an empty text gives false.
bool hasNikudMark(const QString& text) {
    for (const char32_t codePoint : text.toUcs4()) {
        if (isNikudMark(codePoint)) return true;
    }
    return false;
}

}  // namespace

// A linear scan over the table in order. An exact match returns the localised name, so "darkGray"
// in English gives "Dark gray", while "DarkGray" matches no entry and comes back as given.
QString colorDisplayName(const AppLocalizations& texts, const QString& key) {
    for (const ColorName& entry : kColorNames) {
        if (QStringView(key) == QStringView(entry.key.data(), qsizetype(entry.key.size()))) {
            return inLanguage(texts, entry.names);
        }
    }
    return key;
}

QString categoryDisplayName(const AppLocalizations& texts, WordCategory category) {
    switch (category) {
        case WordCategory::noun:
            return inLanguage(texts, kNoun);
        case WordCategory::verb:
            return inLanguage(texts, kVerb);
        case WordCategory::adjective:
            return inLanguage(texts, kAdjective);
        case WordCategory::person:
            return inLanguage(texts, kPerson);
        case WordCategory::emotion:
            return inLanguage(texts, kEmotion);
        case WordCategory::functionWord:
            return inLanguage(texts, kCore);
        // Any category without a case above falls through to storedName untranslated, so a new
        // enum value needs both a case and a Names constant before it is translated.
        default:
            return storedName(category);
    }
}

std::optional<GlobalNikudMutation> globalNikudMutationFor(bool isAdministrator, bool usesSynthesizedSpeech,
                                                          const std::optional<QString>& pointedForm,
                                                          const QString& word) {
    // The word's letters without pointing and without outer whitespace. A word made only of marks
    // or spaces leaves nothing here and gives none.
    const QString letters = stripNikud(word).trimmed();
    // The cheap flag checks run before script detection, and all of them run before the pointed
    // form is looked at.
    if (!isAdministrator || !usesSynthesizedSpeech || letters.isEmpty()) return std::nullopt;
    if (detectScript(letters) != TextScript::hebrew) return std::nullopt;
    // A missing pointed form and one made only of whitespace are treated alike: both ask to clear
    // the default, but only once the word itself has qualified as Hebrew.
    const QString pointed = pointedForm.value_or(QString()).trimmed();
    if (pointed.isEmpty()) return GlobalNikudMutation::clearDefault;
    // Setting needs both that the pointing belongs to these letters and at least one actual mark.
    // A pointed form for other letters, or one that carries no mark, gives none.
    if (nikudBelongsTo(pointed, letters) && hasNikudMark(pointed)) return GlobalNikudMutation::setDefault;
    return std::nullopt;
}

}  // namespace tovaka
