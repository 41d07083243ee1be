#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

class QWidget;

namespace tovaka {

// The question before a change of sync mode: the title, the paragraphs one under the other and, when asked, the
// list of what stops working (all scrollable), then "Cancel" and a filled button with the confirm label. The
// dialog (object name "localOnlyConfirmDialog") is a window-modal child of `parent` and never outlives it.
// True only when the confirm button was chosen; cancelling, closing it or the parent going give false.
QCoro::Task<bool> confirmLocalOnlyChange(QWidget* parent, QString title, QStringList paragraphs, bool withStopsList,
                                         QString confirmLabel);

// "What will not work:", the four consequences, then what keeps working in the secondary text colour.
QWidget* buildLocalOnlyStopsList(QWidget* parent);

}  // namespace tovaka
