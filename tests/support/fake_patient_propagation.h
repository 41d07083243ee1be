/*
 * Scripted patient picking and propagation: pickPatients counts calls and returns picked, and
 * propagate logs each board-id and patient list in runs, then answers result.
 */
#pragma once

#include <QList>

#include "presentation/home/patient_propagation.h"

namespace tovaka {

class FakePatientPropagation : public PatientPropagation {
public:
    struct Run {
        QStringList boardIds;
        QList<Patient> patients;
    };

    QCoro::Task<std::optional<QList<Patient>>> pickPatients(QWidget*) override {
        ++picks;
        co_return picked;
    }
    // The run is logged before answering, so it appears even when result is false.
    QCoro::Task<bool> propagate(QWidget*, QStringList boardIds, QList<Patient> patients) override {
        runs.append({boardIds, patients});
        co_return result;
    }

    // What the next pick returns; none is a dismissed sheet.
    std::optional<QList<Patient>> picked;
    bool result = true;
    int picks = 0;
    QList<Run> runs;
};

}  // namespace tovaka
