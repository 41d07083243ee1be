/*
 * Supplies the Arabic catalogue: a constexpr table pairing MessageId values with UTF-16 strings, a
 * constexpr table giving each PluralMessageId six count forms, and a final AppLocalizations
 * subclass that hands both tables to its base with AppLanguage::ar. The tables are inline
 * constexpr variables at namespace scope, so they are built at compile time and exist as one
 * object however many files include this header. They also outlive any localization object, so the
 * base can be given bare pointers into them. Long strings are split into adjacent u"" literals
 * that the compiler joins, so the trailing space on the first piece keeps the words apart.
 */
#pragma once

#include "core/localization/app_localizations.h"
#include "core/localization/catalogue_table.h"

namespace tovaka {

// Addresses the user in the plural. Counts: 0, 1 and 2 are said in words; by the last two digits, 3–10 take
// the plural noun, 11–99 the singular accusative, and the rest (100, 101, 102, …) the singular genitive.
inline constexpr MessageTable kArabicMessages{{
    {MessageId::appTitle, u"Tovaka"},
    {MessageId::commonCancel, u"إلغاء"},
    {MessageId::commonExit, u"خروج"},
    {MessageId::commonBack, u"رجوع"},
    {MessageId::commonNoInternet, u"لا يوجد اتصال بالإنترنت. حاولوا مرة أخرى."},
    {MessageId::commonErrorTryAgain, u"حدث خطأ. حاولوا مرة أخرى."},

    {MessageId::backExitTitle, u"الخروج من التطبيق؟"},
    {MessageId::keyboardHide, u"إخفاء لوحة المفاتيح"},
    {MessageId::privacyPolicy, u"سياسة الخصوصية"},
    {MessageId::privacyTermsOfUse, u"شروط الاستخدام"},

    {MessageId::authWelcomeSubtitle, u"مرحبًا بكم في طوفاكا"},
    {MessageId::authSignIn, u"تسجيل الدخول"},
    {MessageId::authSignUp, u"إنشاء حساب"},
    {MessageId::authForgotPassword, u"هل نسيتم كلمة المرور؟"},
    {MessageId::authAcceptTermsLead, u"بالمتابعة، أنتم توافقون على"},
    {MessageId::authUnknownEmail, u"لا يوجد حساب بهذا البريد الإلكتروني — هل تريدون إنشاء حساب؟"},
    {MessageId::authIncorrectCredentials, u"بيانات تسجيل الدخول غير صحيحة"},
    {MessageId::authEmailNotVerified,
     u"لم يتم تأكيد بريدكم الإلكتروني بعد. تحققوا من صندوق الوارد واضغطوا على الرابط."},
    {MessageId::authEmailAlreadyRegistered, u"هذا البريد الإلكتروني مسجّل من قبل."},
    {MessageId::authSessionExpired, u"انتهت صلاحية جلستكم — سجّلوا الدخول مرة أخرى"},
    {MessageId::authCheckInboxTitle, u"تحققوا من بريدكم الوارد"},
    {MessageId::authVerificationSentSubtitle, u"أرسلنا إليكم رسالة تأكيد"},
    {MessageId::authVerificationSentBody,
     u"أرسلنا إليكم رسالة بريد إلكتروني فيها رابط للتأكيد. اضغطوا على الرابط لتفعيل حسابكم، ثم سجّلوا الدخول إلى "
     u"التطبيق."},
    {MessageId::authEmailLabel, u"البريد الإلكتروني"},
    {MessageId::authEmailRequired, u"البريد الإلكتروني مطلوب"},
    {MessageId::authEmailInvalid, u"عنوان البريد الإلكتروني غير صالح"},
    {MessageId::authPasswordLabel, u"كلمة المرور"},
    {MessageId::authPasswordMinLength, u"6 أحرف على الأقل"},
    {MessageId::authShowPassword, u"إظهار كلمة المرور"},
    {MessageId::authHidePassword, u"إخفاء كلمة المرور"},
    {MessageId::authLanguageLabel, u"اللغة"},
    {MessageId::authResetTitle, u"استعادة كلمة المرور"},
    {MessageId::authResetSubtitle, u"أدخلوا عنوان بريدكم الإلكتروني وسنرسل إليكم رابطًا لإعادة تعيين كلمة المرور."},
    {MessageId::authResetSend, u"إرسال رابط إعادة التعيين"},
    {MessageId::authResetSent, u"إذا كان هذا العنوان مسجّلًا، فقد أرسلنا إليه رابطًا لإعادة التعيين."},

    {MessageId::updateRequiredTitle, u"التحديث مطلوب"},
    {MessageId::updateRequiredBody, u"الإصدار المثبّت لم يعد مدعومًا. ثبّتوا الإصدار الجديد للمتابعة."},
    {MessageId::updateRequiredMinimumVersion, u"أدنى إصدار مطلوب: %1"},
    {MessageId::updateRequiredInstall, u"تثبيت الإصدار الجديد"},

    {MessageId::dashboardOpenError, u"خطأ في فتح الموقع: %1"},

    {MessageId::aiQuotaExhausted, u"لقد استنفدتم حصة الإنشاء الذكي لهذا الشهر. ستتجدد في الشهر القادم."},
    {MessageId::aiQuotaExhaustedRenewsOn, u"لقد استنفدتم حصة الإنشاء الذكي لهذا الشهر. ستتجدد في %1."},

    {MessageId::screenHome, u"الشاشة الرئيسية"},
    {MessageId::screenBoard, u"اللوحة"},
    {MessageId::screenBoardEditor, u"تحرير اللوحة"},
    {MessageId::screenBoardSettings, u"إعدادات اللوحة"},
    {MessageId::screenAppSettings, u"الإعدادات"},
    {MessageId::screenBoardCreate, u"لوحة جديدة"},
    {MessageId::screenManagePatients, u"المرضى"},
    {MessageId::screenPatientWorkspace, u"مساحة عمل المريض"},
    {MessageId::screenAdminUserBoards, u"لوحات المستخدم"},
    {MessageId::screenInspectBoard, u"معاينة اللوحة"},
    {MessageId::screenComingLater, u"ستتوفر هذه الشاشة في إصدار لاحق."},
    {MessageId::routerPageNotFound, u"الصفحة غير موجودة"},
    {MessageId::routerNoPageAt, u"لا توجد صفحة في العنوان %1"},
    {MessageId::boardLoadFailed, u"حدث خطأ أثناء تحميل اللوحة. حاولوا مرة أخرى."},
    {MessageId::boardTilesLoadFailed, u"حدث خطأ أثناء تحميل البطاقات. حاولوا مرة أخرى."},
    {MessageId::boardDeleted, u"تم حذف اللوحة"},
    {MessageId::boardDeletedHint, u"يُستحسن تحديث رابط البطاقة"},
    {MessageId::boardViewOnly, u"عرض فقط"},
    {MessageId::boardCopyToMine, u"نسخ إلى لوحاتي"},
    {MessageId::boardCopyFailed, u"فشل النسخ"},
    {MessageId::boardNoneCopied, u"لم تُنسخ أي لوحة"},
    {MessageId::copyBoardTitle, u"نسخ اللوحة"},
    {MessageId::copyBoardConfirm, u"هل تريدون نسخ اللوحة “%1” إلى لوحاتكم؟"},
    {MessageId::commonCopy, u"نسخ"},
    {MessageId::boardLinkedNotFound, u"لم يتم العثور على اللوحة المرتبطة"},
    {MessageId::boardNoKeyboard, u"لا تتوفر لوحة مفاتيح. يمكنكم إنشاء لوحة مفاتيح من الإعدادات."},
    {MessageId::boardActionNotAvailable, u"هذا الإجراء غير متاح على هذا الجهاز"},
    {MessageId::boardCouldNotOpen, u"تعذّر الفتح. قد لا يكون التطبيق مثبّتًا على هذا الجهاز."},
    {MessageId::guidedModeTitle, u"الوضع الموجَّه مفعَّل"},
    {MessageId::guidedModeBody,
     u"هذه البطاقة تفتح شيئًا خارج طوفاكا، والوضع الموجَّه يُبقي الجهاز داخل التطبيق. لاستخدامها، أوقفوا الوضع الموجَّه "
     u"أولًا."},
    {MessageId::commonOk, u"حسنًا"},
    {MessageId::editButtonLockedHelp,
     u"زر التحرير مقفل لمنع اللمسات غير المقصودة.\nلفتحه، اضغطوا على الزر مطوّلًا.\nلقفله مجددًا، اضغطوا مطوّلًا مرة أخرى "
     u"أو غادروا اللوحة."},
    {MessageId::readingLineClear, u"مسح"},
    {MessageId::readingLineDelete, u"حذف"},
    {MessageId::readingLineSpeak, u"نطق"},
    {MessageId::readingLineMagnifier, u"المكبّر"},
    {MessageId::readingLineEditBoard, u"تحرير اللوحة"},
    {MessageId::dynamicRowEmpty, u"الصف الديناميكي"},
    {MessageId::gameDiceOne, u"واحد!"},
    {MessageId::gameDiceTwo, u"اثنان!"},
    {MessageId::gameDiceThree, u"ثلاثة!"},
    {MessageId::gameDiceFour, u"أربعة!"},
    {MessageId::gameDiceFive, u"خمسة!"},
    {MessageId::gameDiceSix, u"ستة!"},
    {MessageId::gameCoinHeads, u"صورة!"},
    {MessageId::gameCoinTails, u"كتابة!"},
    {MessageId::keyboardSpaceWord, u"مسافة"},
}};

// Each entry fills all six count forms with designated initializers. C++ requires these in the
// order the entry type declares its members, so zero, one, two, few, many and other cannot be
// reordered here. Only .few, .many and .other carry %1; the other three spell the count out in
// words and take no number. By the rule stated above, 103 ends in 03 and needs the plural noun in
// .few, 250 ends in 50 and needs the accusative in .many, and 200 ends in 00 and needs the
// genitive in .other.
inline constexpr PluralTable kArabicPlurals{{
    {PluralMessageId::sharingPatientCount,
     {.zero = u"لا مرضى",
      .one = u"مريض واحد",
      .two = u"مريضان",
      .few = u"%1 مرضى",
      .many = u"%1 مريضًا",
      .other = u"%1 مريض"}},
    {PluralMessageId::sharingBoardCount,
     {.zero = u"لا لوحات",
      .one = u"لوحة واحدة",
      .two = u"لوحتان",
      .few = u"%1 لوحات",
      .many = u"%1 لوحةً",
      .other = u"%1 لوحة"}},
    {PluralMessageId::homeDeleteBoardsConfirm,
     {.zero = u"لا توجد لوحات للحذف",
      .one = u"حذف لوحة واحدة؟",
      .two = u"حذف لوحتين؟",
      .few = u"حذف %1 لوحات؟",
      .many = u"حذف %1 لوحةً؟",
      .other = u"حذف %1 لوحة؟"}},
    {PluralMessageId::homeBoardsDeleted,
     {.zero = u"لم تُحذف أي لوحة",
      .one = u"تم حذف اللوحة",
      .two = u"تم حذف لوحتين",
      .few = u"تم حذف %1 لوحات",
      .many = u"تم حذف %1 لوحةً",
      .other = u"تم حذف %1 لوحة"}},
    {PluralMessageId::boardsCopied,
     {.zero = u"لم تُنسخ أي لوحة",
      .one = u"نُسخت اللوحة إلى لوحاتكم",
      .two = u"نُسخت لوحتان إلى لوحاتكم",
      .few = u"نُسخت %1 لوحات إلى لوحاتكم",
      .many = u"نُسخت %1 لوحةً إلى لوحاتكم",
      .other = u"نُسخت %1 لوحة إلى لوحاتكم"}},
}};

// Invoked at namespace scope after both tables, with exactly the pair and language tag that
// AppLocalizationsAr passes to its base. It must follow both definitions because it names them.
// When a table or the language changes, this line has to change along with the constructor so the
// two keep naming the same catalogue.
TOVAKA_CHECK_CATALOGUE(kArabicMessages, kArabicPlurals, AppLanguage::ar);

// Adds no members and no behaviour of its own: what it provides comes from AppLocalizations, set
// up by the three constructor arguments. Marked final, so nothing can be derived from the Arabic
// catalogue.
class AppLocalizationsAr final : public AppLocalizations {
public:
    // Passes the language tag first, then the plain-message table, then the plural table, each as
    // a pointer to its first entry obtained from .data(). Both tables have static storage
    // duration, so those pointers stay valid for as long as any AppLocalizationsAr object exists.
    AppLocalizationsAr() : AppLocalizations(AppLanguage::ar, kArabicMessages.data(), kArabicPlurals.data()) {}
};

}  // namespace tovaka
