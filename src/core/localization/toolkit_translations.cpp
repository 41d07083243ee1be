/*
 * Keeps at most one toolkit QTranslator installed on the application, owned through a unique_ptr.
 * apply removes the previous translator before it loads the new language's catalogue from
 * directory_. The destructor removes the translator as well, so the application is left holding no
 * pointer to a deleted one.
 */
#include "core/localization/toolkit_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "core/localization/l10n.h"
#include "core/util/log_categories.h"

namespace tovaka {

QString ToolkitTranslations::defaultDirectory() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

ToolkitTranslations::ToolkitTranslations(QString directory) : directory_(std::move(directory)) {}

ToolkitTranslations::~ToolkitTranslations() { uninstall(); }

void ToolkitTranslations::uninstall() {
    // Removal is skipped when no application instance exists; the translator is deleted either
    // way.
    if (translator_ && QCoreApplication::instance()) QCoreApplication::removeTranslator(translator_.get());
    translator_.reset();
}

bool ToolkitTranslations::apply(AppLanguage language) {
    // A repeat call returns the cached result without reloading, even when the earlier load
    // failed.
    if (language_ == language) return inPlace_;
    language_ = language;
    uninstall();
    // English needs no translator, and the previous one has already been removed above.
    if (language == AppLanguage::en) return inPlace_ = true;

    auto translator = std::make_unique<QTranslator>();
    // "qt_<code>" gathers the catalogues of every module; it loads the ones it depends on itself.
    const QString code = languageCode(language);
    // Tries the combined qt_ catalogue first and falls back to qtbase_ alone.
    if (!translator->load(QStringLiteral("qt_") + code, directory_) &&
        !translator->load(QStringLiteral("qtbase_") + code, directory_)) {
        qCWarning(lcUi).noquote() << "[Localization] no toolkit catalogue for" << code << "in" << directory_
                                  << "- its dialogs and menus stay in English";
        return inPlace_ = false;
    }
    // If installation fails, the unique_ptr deletes the translator when the function returns.
    if (!QCoreApplication::installTranslator(translator.get())) return inPlace_ = false;
    translator_ = std::move(translator);
    return inPlace_ = true;
}

}  // namespace tovaka
