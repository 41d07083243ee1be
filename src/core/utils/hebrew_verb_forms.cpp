/*
 * Guesses catalog words for a typed Hebrew verb form by rewriting its spelling, and separately
 * keeps a fixed table of common present-tense forms. resolveHebrewVerbCandidates runs the full
 * word, and for a feminine form also its stem without the final tav, through appendCandidatesOf.
 * That function applies the prefix rules in a fixed order and always ends with lamed plus the
 * form. Duplicates are then dropped, keeping the first. hebrewPresentForms does not use these
 * rules and is built once.
 */
#include "core/utils/hebrew_verb_forms.h"

namespace tovaka {

namespace {

// Unpointed letters and prefixes; startsWith and endsWith compare code units, so the input must be
// unpointed at the tested positions.
const QString kFeminineSuffix = QStringLiteral("ת");
const QString kMem = QStringLiteral("מ");
const QString kMemTav = QStringLiteral("מת");
const QString kNun = QStringLiteral("נ");
// A QChar rather than a string, so indexOf looks for the first vav as a single unit.
const QChar kVav = QChar(0x05D5);
const QString kLamed = QStringLiteral("ל");
const QString kLamedHe = QStringLiteral("לה");
const QString kLamedHeTav = QStringLiteral("להת");
const QString kLamedHeYod = QStringLiteral("להי");
const QString kVavResh = QStringLiteral("ור");

// Appends and never clears, so the candidates of several forms build up in one list, in the order
// the rules below run.
void appendCandidatesOf(const QString& form, QStringList& out) {
    // Participles of the pi'el and hitpa'el patterns: drop the mem.
    if (form.startsWith(kMem) && form.size() > 3) {
        // A mem-tav form also gets lamed-he-tav in place of mem-tav, ahead of the plain mem rules.
        if (form.startsWith(kMemTav) && form.size() > 4) {
            out << kLamedHeTav + form.mid(2) << kLamedHe + form.mid(1);
        }
        // For "מדבר" this gives "להדבר" then "לדבר"; the final rule then adds "למדבר".
        out << kLamedHe + form.mid(1) << kLamed + form.mid(1);
    }
    // Nif'al: drop the nun.
    if (form.startsWith(kNun) && form.size() > 3) {
        // Nun forms try lamed-he, lamed-he-yod and lamed, each in place of the nun.
        out << kLamedHe + form.mid(1) << kLamedHeYod + form.mid(1) << kLamed + form.mid(1);
    }
    // Qal participle X-vav-Y...: rebuild the infinitive with the holam after the second root letter.
    if (form.size() >= 3 && form.at(0).unicode() >= 0x0590 && form.indexOf(kVav) == 1) {
        const QString root = form.left(1) + form.mid(2);
        if (root.size() >= 3) out << kLamed + root.left(2) + kVav + root.mid(2);
        if (root.size() >= 2) out << kLamed + root;
        // A three-letter form leaves a two-letter root, which also gets vav-resh appended, and vav
        // plus its last letter repeated.
        if (root.size() == 2) {
            out << kLamed + root + kVavResh;
            out << kLamed + root + kVav + root.at(1);
        }
    }
    // Always appended, so every form yields at least one candidate; even an empty form gives "ל"
    // alone.
    out << kLamed + form;
}

}  // namespace

// Built on the first call as a function-local static and returned by reference; lookups are exact,
// so a pointed or padded key misses.
const QHash<QString, QString>& hebrewPresentForms() {
    static const QHash<QString, QString> table{
        {QStringLiteral("שומע"), QStringLiteral("לשמוע")},
        {QStringLiteral("שומעת"), QStringLiteral("לשמוע")},
        {QStringLiteral("רואה"), QStringLiteral("לראות")},
        {QStringLiteral("הולך"), QStringLiteral("ללכת")},
        {QStringLiteral("הולכת"), QStringLiteral("ללכת")},
        {QStringLiteral("אוהב"), QStringLiteral("לאהוב")},
        {QStringLiteral("אוהבת"), QStringLiteral("לאהוב")},
        {QStringLiteral("אוכל"), QStringLiteral("לאכול")},
        {QStringLiteral("אוכלת"), QStringLiteral("לאכול")},
        {QStringLiteral("שותה"), QStringLiteral("לשתות")},
        {QStringLiteral("ישן"), QStringLiteral("לישון")},
        {QStringLiteral("ישנה"), QStringLiteral("לישון")},
        {QStringLiteral("בוכה"), QStringLiteral("לבכות")},
        {QStringLiteral("צוחק"), QStringLiteral("צחוק")},
        {QStringLiteral("צוחקת"), QStringLiteral("צחוק")},
        {QStringLiteral("רוקד"), QStringLiteral("לרקוד")},
        {QStringLiteral("רוקדת"), QStringLiteral("לרקוד")},
        {QStringLiteral("קורא"), QStringLiteral("לקרוא")},
        {QStringLiteral("קוראת"), QStringLiteral("לקרוא")},
        {QStringLiteral("כותב"), QStringLiteral("לכתוב")},
        {QStringLiteral("כותבת"), QStringLiteral("לכתוב")},
        {QStringLiteral("מצייר"), QStringLiteral("לצייר")},
        {QStringLiteral("מציירת"), QStringLiteral("לצייר")},
        {QStringLiteral("רוחץ"), QStringLiteral("לרחוץ")},
        {QStringLiteral("רוחצת"), QStringLiteral("לרחוץ")},
        {QStringLiteral("מתלבש"), QStringLiteral("להתלבש")},
        {QStringLiteral("מתלבשת"), QStringLiteral("להתלבש")},
        {QStringLiteral("עומד"), QStringLiteral("לעמוד")},
        {QStringLiteral("עומדת"), QStringLiteral("לעמוד")},
        {QStringLiteral("יושב"), QStringLiteral("לשבת")},
        {QStringLiteral("יושבת"), QStringLiteral("לשבת")},
        {QStringLiteral("שוכב"), QStringLiteral("לשכב")},
        {QStringLiteral("שוכבת"), QStringLiteral("לשכב")},
        {QStringLiteral("מדבר"), QStringLiteral("לדבר")},
        {QStringLiteral("מדברת"), QStringLiteral("לדבר")},
        {QStringLiteral("חושב"), QStringLiteral("לחשוב")},
        {QStringLiteral("חושבת"), QStringLiteral("לחשוב")},
        {QStringLiteral("זוכר"), QStringLiteral("לזכור")},
        {QStringLiteral("זוכרת"), QStringLiteral("לזכור")},
        {QStringLiteral("יודע"), QStringLiteral("לדעת")},
        {QStringLiteral("יודעת"), QStringLiteral("לדעת")},
        {QStringLiteral("מבין"), QStringLiteral("להבין")},
        {QStringLiteral("מבינה"), QStringLiteral("להבין")},
        {QStringLiteral("רץ"), QStringLiteral("לרוץ")},
        {QStringLiteral("רצה"), QStringLiteral("לרוץ")},
        {QStringLiteral("שוחה"), QStringLiteral("לשחות")},
        {QStringLiteral("טס"), QStringLiteral("לטוס")},
        {QStringLiteral("טסה"), QStringLiteral("לטוס")},
        {QStringLiteral("נוסע"), QStringLiteral("לנסוע")},
        {QStringLiteral("נוסעת"), QStringLiteral("לנסוע")},
        {QStringLiteral("פותח"), QStringLiteral("לפתוח")},
        {QStringLiteral("פותחת"), QStringLiteral("לפתוח")},
        {QStringLiteral("סוגר"), QStringLiteral("לסגור")},
        {QStringLiteral("סוגרת"), QStringLiteral("לסגור")},
        {QStringLiteral("נותן"), QStringLiteral("לתת")},
        {QStringLiteral("נותנת"), QStringLiteral("לתת")},
        {QStringLiteral("לוקח"), QStringLiteral("לקחת")},
        {QStringLiteral("לוקחת"), QStringLiteral("לקחת")},
        {QStringLiteral("עוזר"), QStringLiteral("לעזור")},
        {QStringLiteral("עוזרת"), QStringLiteral("לעזור")},
        {QStringLiteral("עושה"), QStringLiteral("לעשות")},
        {QStringLiteral("אומר"), QStringLiteral("לדבר")},
        {QStringLiteral("אומרת"), QStringLiteral("לדבר")},
        {QStringLiteral("נוגע"), QStringLiteral("לגעת")},
        {QStringLiteral("נוגעת"), QStringLiteral("לגעת")},
        {QStringLiteral("מרגיש"), QStringLiteral("להרגיש")},
        {QStringLiteral("מרגישה"), QStringLiteral("להרגיש")},
        {QStringLiteral("מחפש"), QStringLiteral("לחפש")},
        {QStringLiteral("מחפשת"), QStringLiteral("לחפש")},
        {QStringLiteral("מחכה"), QStringLiteral("לחכות")},
        {QStringLiteral("משחקת"), QStringLiteral("לשחק")},
        {QStringLiteral("שר"), QStringLiteral("לשיר")},
        {QStringLiteral("שרה"), QStringLiteral("לשיר")},
        {QStringLiteral("ילד"), QStringLiteral("ילד קטן")},
        {QStringLiteral("אתה"), QStringLiteral("את")},
        {QStringLiteral("להפסיק"), QStringLiteral("לעצור")},
        {QStringLiteral("מפסיק"), QStringLiteral("לעצור")},
        {QStringLiteral("מפסיקה"), QStringLiteral("לעצור")},
        {QStringLiteral("מלוכלך"), QStringLiteral("לכלוך")},
        {QStringLiteral("מלוכלכת"), QStringLiteral("לכלוך")},
        {QStringLiteral("צעצוע"), QStringLiteral("חנות צעצועים")},
        {QStringLiteral("מצלם"), QStringLiteral("לצלם")},
        {QStringLiteral("מצלמת"), QStringLiteral("לצלם")},
        {QStringLiteral("מסתכל"), QStringLiteral("לראות")},
        {QStringLiteral("מסתכלת"), QStringLiteral("לראות")},
        {QStringLiteral("בסדר"), QStringLiteral("טוב")},
        {QStringLiteral("נכנס"), QStringLiteral("להכנס")},
        {QStringLiteral("נכנסת"), QStringLiteral("להכנס")},
    };
    return table;
}

// For "כותבת" the list holds the full word's candidates ("לכתובת", "לכתבת", "לכותבת") before those
// of the stem "כותב" ("לכתוב", "לכתב", "לכותב").
QStringList resolveHebrewVerbCandidates(const QString& word) {
    QStringList forms{word};
    // A feminine form also tries its masculine stem.
    if (word.endsWith(kFeminineSuffix) && word.size() > 3) forms << word.chopped(1);

    QStringList candidates;
    for (const QString& form : forms) appendCandidatesOf(form, candidates);
    // removeDuplicates keeps each first occurrence. A candidate made twice, such as lamed-he plus
    // the rest in the mem-tav case, keeps its earlier place.
    candidates.removeDuplicates();
    return candidates;
}

}  // namespace tovaka
