#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "data/providers/board_sync_providers.h"
#include "data/services/board_sync_service.h"

class QLabel;
class QPushButton;
class QTimer;

namespace tovaka {

// What sending boards to patients uses; every function must be set.
struct PropagationServices {
    // Copies the boards to each patient in turn on the backend; reports (done, total) after each patient.
    std::function<QCoro::Task<PropagationOutcome>(QStringList boardIds, std::function<void(int, int)> onProgress,
                                                  QList<PropagationPatient> patients)>
        propagate;
    // True when the cloud may be used for these boards; otherwise it has explained why (over `screen`).
    std::function<QCoro::Task<bool>(QWidget* screen, QStringList boardIds)> ensureCloudAllowed;
    std::function<void(int boardCount, int patientCount)> reportPropagated;
    // The name of a board, deleted or not; nothing when it is unknown.
    std::function<QCoro::Task<std::optional<QString>>(QString boardId)> boardName;
};

// "Sending… (done/total)" while the boards go out; after 10 seconds it also offers "Close", which hides it
// without stopping the sending. Closes itself when the sending ends.
class PropagationProgressDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int closeOfferMs = 10000;

    PropagationProgressDialog(int total, QWidget* parent);

    void setDone(int done);
    // The sending ended: the dialog goes.
    void finish();
    QPushButton* closeButton() const { return close_; }
    QLabel* label() const { return label_; }

private:
    void retranslate();

    int total_;
    int done_ = 0;
    QLabel* label_ = nullptr;
    QPushButton* close_ = nullptr;
    QTimer* offerClose_ = nullptr;
};

// The line of one source board in the dangling-navigation warning: "name: ״a״, Unnamed tile" (labels in the
// order given; blank labels become the unnamed text). Without a name, only the labels.
QString danglingNavLine(const std::optional<QString>& boardName, const QStringList& labels, const QString& unnamed);

// "Heads up: navigation that won't work" with one bullet line per entry; completes when it closes.
QCoro::Task<void> showDanglingNavWarning(QWidget* parent, QStringList lines);

// Sends the boards to the patients: checks cloud use, shows the progress dialog while the copies are made patient
// by patient, reports the outcome in a toast and, when copied tiles now lead nowhere, lists them in a warning.
// True when the sending ran to its end (whatever each patient's outcome); false when nothing was sent, or when
// the sending as a whole failed (then a toast says why; the dialog always closes).
QCoro::Task<bool> runPropagation(QWidget* context, PropagationServices services, QStringList boardIds,
                                 QList<Patient> patients);

}  // namespace tovaka
