#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "domain/entities/enums.h"

class QTranslator;

namespace tovaka {

// The toolkit's own texts (the context menus of text fields, the standard dialogs and their buttons) in the UI
// language. English is the toolkit's own language and needs no catalogue. A catalogue that is missing leaves
// those texts in English; the program runs on.
class ToolkitTranslations {
public:
    // Where the toolkit's catalogues ("qt_he.qm", "qt_ar.qm", ...) are installed.
    static QString defaultDirectory();

    explicit ToolkitTranslations(QString directory = defaultDirectory());
    // Takes its catalogue off the application again.
    ~ToolkitTranslations();
    ToolkitTranslations(const ToolkitTranslations&) = delete;
    ToolkitTranslations& operator=(const ToolkitTranslations&) = delete;

    // Swaps the installed catalogue for the one of this language; nothing happens when it is already in place.
    // True when the language's texts are in place (always for English).
    bool apply(AppLanguage language);
    // The language last applied, whether or not its catalogue was found.
    std::optional<AppLanguage> language() const { return language_; }

private:
    void uninstall();

    QString directory_;
    std::unique_ptr<QTranslator> translator_;
    std::optional<AppLanguage> language_;
    bool inPlace_ = false;
};

}  // namespace tovaka
