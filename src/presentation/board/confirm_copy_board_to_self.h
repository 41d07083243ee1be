#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace tovaka {

// "Copy board" about the named board, with Cancel and Copy. The question (object name "copyBoardDialog") is a
// child of `parent` and never outlives it: when the parent goes while it is open, the answer is false. True
// only when Copy was chosen.
QCoro::Task<bool> confirmCopyBoardToSelf(QWidget* parent, QString boardName);

}  // namespace tovaka
