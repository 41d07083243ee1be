/*
 * Builds and runs the window-modal question asking which language an AI board should use.
 * buildAiBoardLanguageQuestion adds one accept button per offered language, in the fixed order he,
 * ar, en, and tags each button with its language in the aiLanguage property. It then adds Cancel,
 * and the box deletes itself on close. askAiBoardLanguage records the clicked button's language
 * and awaits openUntilGone(box). It yields nothing for Cancel or for a close without a choice.
 */
#include "presentation/ai_generation/ai_board_language_question.h"

#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <memory>

#include "core/localization/app_localizations.h"
#include "core/localization/l10n.h"
#include "presentation/widgets/dialog_wait.h"

namespace tovaka {

QMessageBox* buildAiBoardLanguageQuestion(QWidget* parent, const std::vector<AppLanguage>& offered) {
    const AppLocalizations& l10n = AppLocalizations::of(parent);
    auto* box = new QMessageBox(QMessageBox::Question, l10n.text(MessageId::aiGenLanguageTitle),
                                l10n.text(MessageId::aiGenLanguageBody), QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("aiBoardLanguageQuestion"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    for (const AppLanguage language : {AppLanguage::he, AppLanguage::ar, AppLanguage::en}) {
        // Languages that are not offered get no button, and a duplicate in offered still adds only
        // one.
        if (std::find(offered.begin(), offered.end(), language) == offered.end()) continue;
        QPushButton* button = box->addButton(languageNativeName(language), QMessageBox::AcceptRole);
        button->setObjectName(QStringLiteral("aiLanguage-") + storedName(language));
        button->setProperty("aiLanguage", int(language));
    }
    box->addButton(l10n.commonCancel(), QMessageBox::RejectRole)->setObjectName(QStringLiteral("aiLanguageCancel"));
    return box;
}

QCoro::Task<std::optional<AppLanguage>> askAiBoardLanguage(QWidget* parent, std::vector<AppLanguage> offered) {
    QMessageBox* box = buildAiBoardLanguageQuestion(parent, offered);
    // Shared with the connection, which lives as long as the question: this frame may be gone first.
    auto chosen = std::make_shared<std::optional<AppLanguage>>();
    QObject::connect(box, &QMessageBox::buttonClicked, box, [chosen](QAbstractButton* clicked) {
        // Cancel carries no aiLanguage property, so its invalid QVariant leaves the answer empty.
        const QVariant language = clicked ? clicked->property("aiLanguage") : QVariant();
        if (language.isValid()) *chosen = AppLanguage(language.toInt());
    });
    auto closed = openUntilGone(box);
    co_await closed;
    co_return *chosen;
}

}  // namespace tovaka
