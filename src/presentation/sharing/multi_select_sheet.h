#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "data/providers/board_sync_providers.h"
#include "presentation/home/board_preview.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tovaka {

class HomeBoardList;
class PickerRow;

// The frame both pickers share: a title with "Select all"/"Deselect all", the list of candidates with a check box
// each (a tap anywhere on a row toggles it), and a confirm button that counts the selection. The candidates follow
// their source while the sheet is open, row by row: a row whose item did not change keeps its widgets. A selected
// item that leaves the source leaves the selection too, so the count never includes what can no longer be sent.
class MultiSelectSheet : public QDialog {
    Q_OBJECT
public:
    enum class SourceState { loading, failed, ready };

    // The selected ids in the order they were selected.
    const QStringList& selectedIds() const { return selected_; }
    // The ids of the current candidates, in list order.
    QStringList candidateIds() const;
    void toggle(const QString& id);
    // "Select all" or "Deselect all", whichever the header shows.
    void toggleAll();
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* selectAllButton() const { return selectAll_; }
    QLabel* messageLabel() const { return message_; }

protected:
    struct Candidate {
        QString id;
        QString title;
        bool leftToRight = false;
        BoardPtr board;  // board rows only

        bool operator==(const Candidate&) const = default;
    };

    MultiSelectSheet(QWidget* parent, const QString& objectName);
    // Called by the derived constructor once it is complete: shows the list and follows language changes.
    void start();
    // Rebuilds the list from the source; prunes the selection to the candidates.
    void rebuild();
    void changeEvent(QEvent* event) override;

    virtual SourceState sourceState() const = 0;
    virtual QList<Candidate> candidates() const = 0;
    // Puts the candidate's content after the row's check box.
    virtual void fillRow(QWidget* row, const Candidate& candidate) = 0;
    virtual QString titleText() const = 0;
    virtual QString confirmText(int count) const = 0;
    virtual QString emptyText() const = 0;
    virtual QString failedText() const = 0;

private:
    void refreshHeader();
    // Each row's check box from the selection.
    void refreshChecks();

    QStringList selected_;
    // The rows by candidate id, with the candidate each shows.
    QHash<QString, std::pair<QPointer<PickerRow>, Candidate>> rows_;
    // The language arrives (with the parent's) while the base is still being built; the list is drawn only once
    // the derived sheet, which knows its source, exists.
    bool started_ = false;
    QLabel* title_ = nullptr;
    QPushButton* selectAll_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* confirm_ = nullptr;
};

// Several of the user's own boards (folders left out), over the home's list of them.
class BoardMultiSelectSheet : public MultiSelectSheet {
    Q_OBJECT
public:
    BoardMultiSelectSheet(HomeBoardList& source, BoardPreviewServices previews, std::optional<QString> confirmLabel,
                          QWidget* parent);

protected:
    SourceState sourceState() const override;
    QList<Candidate> candidates() const override;
    void fillRow(QWidget* row, const Candidate& candidate) override;
    QString titleText() const override;
    QString confirmText(int count) const override;
    QString emptyText() const override;
    QString failedText() const override;

private:
    HomeBoardList& source_;
    BoardPreviewServices previews_;
    std::optional<QString> confirmLabel_;
};

// Several patients (built-in recipients left out), over the therapist's patient list.
class PatientMultiSelectSheet : public MultiSelectSheet {
    Q_OBJECT
public:
    PatientMultiSelectSheet(PatientsState& source, QWidget* parent);
    // The selected patients in list order.
    QList<Patient> selectedPatients() const;

protected:
    SourceState sourceState() const override;
    QList<Candidate> candidates() const override;
    void fillRow(QWidget* row, const Candidate& candidate) override;
    QString titleText() const override;
    QString confirmText(int count) const override;
    QString emptyText() const override;
    QString failedText() const override;

private:
    PatientsState& source_;
};

// The chosen board ids in the order they were chosen; nothing when the sheet was dismissed.
QCoro::Task<std::optional<QStringList>> showBoardMultiSelectSheet(QWidget* parent, HomeBoardList& source,
                                                                  BoardPreviewServices previews,
                                                                  std::optional<QString> confirmLabel = std::nullopt);
// The chosen patients in list order; nothing when the sheet was dismissed.
QCoro::Task<std::optional<QList<Patient>>> showPatientMultiSelectSheet(QWidget* parent, PatientsState& source);

}  // namespace tovaka
