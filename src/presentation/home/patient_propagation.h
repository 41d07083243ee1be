#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>
#include <optional>

#include "data/providers/board_sync_providers.h"

class QWidget;

namespace tovaka {

// Sending boards to patients from the home screen: the patient picker sheet and the send with its progress,
// result and warnings. The therapist screens provide it; where it is missing the home offers no sending.
class PatientPropagation {
public:
    virtual ~PatientPropagation() = default;

    // A sheet over `context` in which the user picks several patients; none when dismissed.
    virtual QCoro::Task<std::optional<QList<Patient>>> pickPatients(QWidget* context) = 0;
    // Sends the boards to the patients and reports the outcome itself, in its own dialogs over `context`. False,
    // without sending, when either list is empty or cloud use is not allowed for these boards.
    virtual QCoro::Task<bool> propagate(QWidget* context, QStringList boardIds, QList<Patient> patients) = 0;
};

}  // namespace tovaka
