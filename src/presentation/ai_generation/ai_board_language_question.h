#pragma once

#include <QCoro/QCoroTask>
#include <optional>
#include <vector>

#include "domain/entities/enums.h"

class QMessageBox;
class QWidget;

namespace tovaka {

// "Which language should the board be in?": one button per offered language, always Hebrew, Arabic, English in
// that order and named in their own script; Cancel or closing answers none. Offer what languageQuestionFor gives.
QCoro::Task<std::optional<AppLanguage>> askAiBoardLanguage(QWidget* parent, std::vector<AppLanguage> offered);

// The question as it is shown, for tests; its language buttons carry the object names "aiLanguage-<code>".
QMessageBox* buildAiBoardLanguageQuestion(QWidget* parent, const std::vector<AppLanguage>& offered);

}  // namespace tovaka
