/*
 * Supplies the Hebrew catalogue: a constexpr MessageTable of single strings, a constexpr
 * PluralTable of counted forms, a catalogue check over both, and a final AppLocalizations subclass
 * that hands the tables and AppLanguage::he to its base. The app name appears three ways in the
 * messages: appTitle keeps Latin letters, while authWelcomeSubtitle and guidedModeBody spell it in
 * Hebrew script with vowel marks, so a change of name has to reach all three strings.
 * localOnlyBlockedBoards quotes the exact text of boardSyncSwitchTitle, so the two must change
 * together. Long texts are joined from adjacent u"" literals, so a first piece's trailing space
 * must stay.
 */
#pragma once

#include "core/localization/app_localizations.h"
#include "core/localization/catalogue_table.h"

namespace tovaka {

// The default catalogue. Addresses the user in the plural.
inline constexpr MessageTable kHebrewMessages{{
    {MessageId::appTitle, u"Tovaka"},
    {MessageId::commonCancel, u"ביטול"},
    {MessageId::commonExit, u"יציאה"},
    {MessageId::commonBack, u"חזרה"},
    {MessageId::commonNoInternet, u"אין חיבור לאינטרנט. נסו שוב."},
    {MessageId::commonErrorTryAgain, u"אירעה שגיאה. נסו שוב."},

    {MessageId::backExitTitle, u"לצאת מהאפליקציה?"},
    {MessageId::keyboardHide, u"הסתרת המקלדת"},
    {MessageId::privacyPolicy, u"מדיניות הפרטיות"},
    {MessageId::privacyTermsOfUse, u"תנאי השימוש"},

    {MessageId::authWelcomeSubtitle, u"ברוכים הבאים לטוֹבָקָה"},
    {MessageId::authSignIn, u"התחברות"},
    {MessageId::authSignUp, u"הרשמה"},
    {MessageId::authForgotPassword, u"שכחתם את הסיסמה?"},
    {MessageId::authAcceptTermsLead, u"בהמשך, אתם מאשרים את"},
    {MessageId::authUnknownEmail, u"אין חשבון עם כתובת האימייל הזו — רוצים להירשם?"},
    {MessageId::authIncorrectCredentials, u"פרטי ההתחברות שגויים"},
    {MessageId::authEmailNotVerified, u"כתובת האימייל שלכם עדיין לא אומתה. בדקו את תיבת הדואר והקישו על הקישור."},
    {MessageId::authEmailAlreadyRegistered, u"כתובת האימייל הזו כבר רשומה."},
    {MessageId::authSessionExpired, u"תוקף ההתחברות פג — התחברו שוב"},
    {MessageId::authCheckInboxTitle, u"בדקו את תיבת הדואר"},
    {MessageId::authVerificationSentSubtitle, u"שלחנו לכם אימייל לאימות"},
    {MessageId::authVerificationSentBody,
     u"שלחנו לכם אימייל עם קישור לאימות. הקישו על הקישור כדי להפעיל את החשבון, ואחר כך התחברו לאפליקציה."},
    {MessageId::authEmailLabel, u"אימייל"},
    {MessageId::authEmailRequired, u"יש להזין אימייל"},
    {MessageId::authEmailInvalid, u"כתובת אימייל לא תקינה"},
    {MessageId::authPasswordLabel, u"סיסמה"},
    {MessageId::authPasswordMinLength, u"לפחות 6 תווים"},
    {MessageId::authShowPassword, u"הצגת הסיסמה"},
    {MessageId::authHidePassword, u"הסתרת הסיסמה"},
    {MessageId::authLanguageLabel, u"שפה"},
    {MessageId::authResetTitle, u"שחזור סיסמה"},
    {MessageId::authResetSubtitle, u"הזינו את כתובת האימייל שלכם ונשלח לכם קישור לאיפוס הסיסמה."},
    {MessageId::authResetSend, u"שליחת קישור לאיפוס"},
    {MessageId::authResetSent, u"אם הכתובת הזו רשומה, שלחנו אליה קישור לאיפוס."},

    {MessageId::updateRequiredTitle, u"נדרש עדכון"},
    {MessageId::updateRequiredBody, u"הגרסה המותקנת כבר לא נתמכת. התקינו את הגרסה החדשה כדי להמשיך."},
    {MessageId::updateRequiredMinimumVersion, u"הגרסה המינימלית הנדרשת: %1"},
    {MessageId::updateRequiredInstall, u"התקנת הגרסה החדשה"},

    {MessageId::dashboardOpenError, u"שגיאה בפתיחת האתר: %1"},

    {MessageId::aiQuotaExhausted, u"ניצלתם את מכסת היצירה החכמה של החודש. היא תתחדש בחודש הבא."},
    {MessageId::aiQuotaExhaustedRenewsOn, u"ניצלתם את מכסת היצירה החכמה של החודש. היא תתחדש בתאריך %1."},

    {MessageId::screenHome, u"מסך הבית"},
    {MessageId::screenBoard, u"לוח"},
    {MessageId::screenBoardEditor, u"עריכת לוח"},
    {MessageId::screenBoardSettings, u"הגדרות לוח"},
    {MessageId::screenAppSettings, u"הגדרות"},
    {MessageId::screenBoardCreate, u"לוח חדש"},
    {MessageId::screenManagePatients, u"מטופלים"},
    {MessageId::screenPatientWorkspace, u"סביבת העבודה של המטופל"},
    {MessageId::screenAdminUserBoards, u"הלוחות של המשתמש"},
    {MessageId::screenInspectBoard, u"צפייה בלוח"},
    {MessageId::screenComingLater, u"המסך הזה יגיע בגרסה מאוחרת יותר."},
    {MessageId::routerPageNotFound, u"הדף לא נמצא"},
    {MessageId::routerNoPageAt, u"אין דף בכתובת %1"},
    {MessageId::boardLoadFailed, u"משהו השתבש בטעינת הלוח. נסו שוב."},
    {MessageId::boardTilesLoadFailed, u"משהו השתבש בטעינת האריחים. נסו שוב."},
    {MessageId::boardDeleted, u"הלוח נמחק"},
    {MessageId::boardDeletedHint, u"כדאי לעדכן את הקישור של האריח"},
    {MessageId::boardViewOnly, u"צפייה בלבד"},
    {MessageId::boardCopyToMine, u"העתקה ללוחות שלי"},
    {MessageId::boardCopyFailed, u"ההעתקה נכשלה"},
    {MessageId::boardNoneCopied, u"לא הועתקו לוחות"},
    {MessageId::copyBoardTitle, u"העתקת לוח"},
    {MessageId::copyBoardConfirm, u"להעתיק את הלוח “%1” ללוחות שלכם?"},
    {MessageId::commonCopy, u"העתקה"},
    {MessageId::boardLinkedNotFound, u"הלוח המקושר לא נמצא"},
    {MessageId::boardNoKeyboard, u"אין מקלדת זמינה. אפשר ליצור לוח מקלדת בהגדרות."},
    {MessageId::boardActionNotAvailable, u"הפעולה הזו אינה זמינה במכשיר הזה"},
    {MessageId::boardCouldNotOpen, u"לא הצלחנו לפתוח. ייתכן שהיישום אינו מותקן במכשיר הזה."},
    {MessageId::guidedModeTitle, u"מצב מודרך פעיל"},
    {MessageId::guidedModeBody,
     u"האריח הזה פותח משהו מחוץ לטוֹבָקָה, והמצב המודרך משאיר את המכשיר בתוך היישום. כדי להשתמש בו, כבו קודם את המצב "
     u"המודרך."},
    {MessageId::commonOk, u"אישור"},
    {MessageId::editButtonLockedHelp,
     u"כפתור העריכה נעול כדי למנוע לחיצות בטעות.\nכדי לפתוח, לחצו לחיצה ארוכה על הכפתור.\nכדי לנעול שוב, לחצו לחיצה "
     u"ארוכה נוספת או צאו מהלוח."},
    {MessageId::readingLineClear, u"ניקוי"},
    {MessageId::readingLineDelete, u"מחיקה"},
    {MessageId::readingLineSpeak, u"השמעה"},
    {MessageId::readingLineMagnifier, u"זכוכית מגדלת"},
    {MessageId::readingLineEditBoard, u"עריכת הלוח"},
    {MessageId::dynamicRowEmpty, u"שורה דינמית"},
    {MessageId::gameDiceOne, u"אחת!"},
    {MessageId::gameDiceTwo, u"שתיים!"},
    {MessageId::gameDiceThree, u"שלוש!"},
    {MessageId::gameDiceFour, u"ארבע!"},
    {MessageId::gameDiceFive, u"חמש!"},
    {MessageId::gameDiceSix, u"שש!"},
    {MessageId::gameCoinHeads, u"עץ!"},
    {MessageId::gameCoinTails, u"פלי!"},
    {MessageId::keyboardSpaceWord, u"רווח"},
    {MessageId::folderCollapse, u"קיפול התיקייה"},
    {MessageId::folderExpand, u"פתיחת התיקייה"},
    {MessageId::folderAddBoards, u"הוספת לוחות"},

    {MessageId::commonClose, u"סגירה"},
    {MessageId::localOnlyBlockedTitle, u"הפעולה הזו דורשת סנכרון"},
    {MessageId::localOnlyBlockedDevice,
     u"המכשיר הזה במצב מקומי בלבד, ולכן שליטה מרחוק ושיתוף לוחות אינם זמינים. אפשר לכבות את המצב בהגדרות, תחת \"פרטיות "
     u"וסנכרון\"."},
    {MessageId::localOnlyBlockedBoards,
     u"חלק מהלוחות שנבחרו נשמרים במכשיר הזה בלבד, ולכן אי אפשר לשתף אותם. כדי לשתף לוח, הפעילו את \"סנכרון הלוח הזה\" "
     u"בהגדרות הלוח."},
    {MessageId::localOnlyStopsHeading, u"מה לא יעבוד:"},
    {MessageId::localOnlyStopsItems,
     u"• סנכרון למכשירים אחרים, כולל מכשירים של אותו חשבון\n• גיבוי בענן: אם המכשיר יאבד או יאופס, לא יהיה אפשר לשחזר "
     u"את הלוחות\n• שליטה מרחוק ושיתוף לוחות בין מטפלים למטופלים\n• קבלת עדכוני לוחות מהענן"},
    {MessageId::localOnlyKeepsWorking,
     u"מה ממשיך לעבוד: כל הלוחות, התמונות וההקלטות נשארים זמינים במכשיר הזה, גם בלי אינטרנט."},
    {MessageId::localOnlyModeTitle, u"מצב מקומי בלבד"},
    {MessageId::localOnlyModeDescription,
     u"במצב מקומי בלבד, לוחות, תמונות והקלטות נשארים במכשיר הזה בלבד ולעולם לא מועלים לענן. מתאים לתמונות רגישות, כמו "
     u"תמונות של ילדים."},
    {MessageId::localOnlyStatusOn, u"פועל: לוחות חדשים נשמרים במכשיר הזה בלבד"},
    {MessageId::localOnlyStatusOff, u"כבוי: לוחות חדשים מסתנכרנים לחשבון שלכם ולענן"},
    {MessageId::localOnlyPendingPurges, u"הסרת העותקים מהענן תושלם בפעם הבאה שהמכשיר יהיה מחובר לאינטרנט."},
    {MessageId::localOnlyTurnOnTitle, u"להפעיל מצב מקומי בלבד?"},
    {MessageId::localOnlyTurnOnBody,
     u"כל הלוחות שלכם במכשיר הזה יישמרו מקומית בלבד, ולוחות חדשים ייווצרו כמקומיים בלבד."},
    {MessageId::localOnlyCloudCopiesRemoved,
     u"העותק בענן של הלוחות האלה, והעותקים שלהם במכשירים אחרים של אותו חשבון, יוסרו."},
    {MessageId::localOnlyTurnOnConfirm, u"הפעלת מצב מקומי"},
    {MessageId::localOnlyTurnOffTitle, u"כיבוי מצב מקומי בלבד"},
    {MessageId::localOnlyTurnOffBody,
     u"כל הלוחות במכשיר הזה יסתנכרנו לענן, כולל כל התמונות וההקלטות שבהם. כל עוד הסנכרון פועל, אי אפשר לשמור לוחות "
     u"במכשיר הזה בלבד."},
    {MessageId::localOnlyTurnOffConfirm, u"הפעלת סנכרון והעלאת הכול"},
    {MessageId::localOnlyIndicatorTooltip, u"המכשיר הזה במצב מקומי בלבד: לוחות חדשים אינם מועלים"},
    {MessageId::boardSyncLocal, u"מקומי"},
    {MessageId::boardSyncLocalDescription, u"הלוח הזה נשמר במכשיר הזה בלבד ואינו מסתנכרן"},
    {MessageId::boardSyncCloud, u"ענן"},
    {MessageId::boardSyncCloudDescription, u"הלוח הזה מסתנכרן לחשבון שלכם ונשמר בענן"},
    {MessageId::boardSyncSwitchTitle, u"סנכרון הלוח הזה"},
    {MessageId::boardSyncSwitchSynced, u"מסונכרן: נשמר בענן ובמכשירים של החשבון שלכם"},
    {MessageId::boardSyncSwitchLocal, u"מקומי בלבד: נשמר במכשיר הזה בלבד"},
    {MessageId::boardSyncSwitchNoSession, u"אין חשבון מחובר, ולכן אף לוח אינו מסתנכרן כרגע."},
    {MessageId::boardSyncSwitchNote,
     u"כשהסנכרון כבוי, הלוח והתמונות וההקלטות שבו נשארים במכשיר הזה בלבד: הם לא מגובים, לא מופיעים במכשירים אחרים ואי "
     u"אפשר לשתף אותם."},
    {MessageId::boardSyncUploadTitle, u"להעלות את הלוח הזה לענן?"},
    {MessageId::boardSyncUploadBody,
     u"הלוח, כולל כל התמונות וההקלטות שבו, יועלה לענן ויסתנכרן למכשירים האחרים של החשבון שלכם. ודאו שאין בו תמונות "
     u"שאסור להן לצאת מהמכשיר הזה."},
    {MessageId::boardSyncUploadConfirm, u"העלאה וסנכרון"},
    {MessageId::boardSyncKeepLocalTitle, u"לשמור את הלוח הזה במכשיר הזה בלבד?"},
    {MessageId::boardSyncKeepLocalBody, u"הלוח יישמר במכשיר הזה בלבד."},
    {MessageId::boardSyncKeepLocalConfirm, u"שמירה במכשיר הזה בלבד"},
}};

// Each entry sets only .one and .other; members left out of a designated initializer are
// initialized from the entry type's default member initializer, or as if from {} where it has
// none. Every .other string carries %1 for the number, and no .one string does. The singular
// either uses the word for one, as in sharingPatientCount and folderBoardCount, or states no count
// at all, as in homeBoardsDeleted and boardsCopied, which read as "the board was …". The
// designators appear in the order the entry type declares them, as C++ requires.
inline constexpr PluralTable kHebrewPlurals{{
    {PluralMessageId::sharingPatientCount, {.one = u"מטופל אחד", .other = u"%1 מטופלים"}},
    {PluralMessageId::sharingBoardCount, {.one = u"לוח אחד", .other = u"%1 לוחות"}},
    {PluralMessageId::homeDeleteBoardsConfirm, {.one = u"למחוק לוח אחד?", .other = u"למחוק %1 לוחות?"}},
    {PluralMessageId::homeBoardsDeleted, {.one = u"הלוח נמחק", .other = u"%1 לוחות נמחקו"}},
    {PluralMessageId::folderBoardCount, {.one = u"לוח אחד", .other = u"%1 לוחות"}},
    {PluralMessageId::boardsCopied, {.one = u"הלוח הועתק ללוחות שלכם", .other = u"%1 לוחות הועתקו ללוחות שלכם"}},
}};

// Given the Hebrew pair and AppLanguage::he, the same values AppLocalizationsHe passes to its
// base. It follows both definitions because it names kHebrewMessages and kHebrewPlurals, which
// must already be declared at this point. Changing the tag or a table in the constructor without
// changing it here would leave the two describing different catalogues.
TOVAKA_CHECK_CATALOGUE(kHebrewMessages, kHebrewPlurals, AppLanguage::he);

// Adds no members or behaviour; what it provides comes from AppLocalizations, set up by the three
// constructor arguments. Marked final, so no class can derive from the Hebrew catalogue.
class AppLocalizationsHe final : public AppLocalizations {
public:
    // Hands over the language tag, then the message table, then the plural table, each table as a
    // pointer to its first entry from .data(). Both tables are inline constexpr objects with
    // static storage duration, so these pointers stay valid for the object's whole life however
    // many instances are made.
    AppLocalizationsHe() : AppLocalizations(AppLanguage::he, kHebrewMessages.data(), kHebrewPlurals.data()) {}
};

}  // namespace tovaka
