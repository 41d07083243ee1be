#include "presentation/board/confirm_copy_board_to_self.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <memory>

#include "core/localization/app_localizations.h"
#include "presentation/widgets/dialog_wait.h"

namespace tovaka {

namespace {

// Window-modal and opened, never run in a nested event loop: a question that the screen's removal deletes
// must not have a caller frame still waiting inside it.
QMessageBox* buildQuestion(QWidget* parent, const QString& boardName, QPointer<QAbstractButton>& copy) {
    const AppLocalizations& l10n = AppLocalizations::of(parent);
    auto* box = new QMessageBox(QMessageBox::Question, l10n.copyBoardTitle(), l10n.copyBoardConfirm(boardName),
                                QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("copyBoardDialog"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->addButton(l10n.commonCancel(), QMessageBox::RejectRole)->setObjectName(QStringLiteral("copyBoardCancel"));
    QPushButton* confirm = box->addButton(l10n.commonCopy(), QMessageBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("copyBoardConfirm"));
    copy = confirm;
    return box;
}

}  // namespace

QCoro::Task<bool> confirmCopyBoardToSelf(QWidget* parent, QString boardName) {
    QPointer<QAbstractButton> copy;
    QMessageBox* box = buildQuestion(parent, boardName, copy);

    // Shared with the connection, which lives as long as the question: this frame may be gone first.
    auto confirmed = std::make_shared<bool>(false);
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [confirmed, copy](QAbstractButton* clicked) { *confirmed = copy && clicked == copy; });
    auto closed = openUntilGone(box);
    co_await closed;
    co_return *confirmed;
}

}  // namespace tovaka
