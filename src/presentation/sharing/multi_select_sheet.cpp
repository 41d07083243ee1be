/*
 * Holds the pickers that let the user tick several boards or patients and then confirm. The base
 * sheet builds the frame and keeps the selection as an ordered list of ids. Each subclass supplies
 * its source's state, its candidates and how a row is filled, then calls start() once it is built;
 * after that, every change signal from its source and every language change runs rebuild().
 * rebuild() prunes the selection, reuses unchanged rows, and swaps in the message label when the
 * list is loading, failed or empty. The two show functions open a sheet, wait for it to go and
 * return what was selected when it was accepted.
 */
#include "presentation/sharing/multi_select_sheet.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/localization/message_id.h"
#include "core/utils/text_script.h"
#include "data/providers/home_board_lists.h"
#include "presentation/widgets/dialog_wait.h"

namespace tovaka {

// One candidate: a check box, then the candidate's content. A tap anywhere on the row toggles it, the check box
// included, as does a tap on its text or picture (which take no input of their own).
class PickerRow : public QWidget {
public:
    // The object name carries the id, so each row can be found by its candidate. The layout is
    // left open so that fillRow can append content after the check box.
    PickerRow(const QString& id, std::function<void()> onToggle, QWidget* parent)
        : QWidget(parent), onToggle_(std::move(onToggle)) {
        setObjectName(QStringLiteral("sheetRow:") + id);
        setCursor(Qt::PointingHandCursor);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(8, 4, 8, 4);
        box_ = new QCheckBox(this);
        box_->setObjectName(QStringLiteral("sheetCheck"));
        // Its own click toggles the row like any other tap on it; the selection then sets its state.
        connect(box_, &QCheckBox::clicked, this, [this] {
            // onToggle_ may be empty; then a click flips only the box itself and the selection is
            // untouched.
            if (onToggle_) onToggle_();
        });
        layout->addWidget(box_);
    }

    void setChecked(bool checked) { box_->setChecked(checked); }
    bool isChecked() const { return box_->isChecked(); }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Only a left press arms a tap. Accepting the event keeps the press from reaching the
        // sheet beneath.
        pressed_ = event->button() == Qt::LeftButton;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A tap needs a left press on the row and a left release inside it, so pressing, dragging
        // off the row and letting go toggles nothing.
        const bool tap = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
        pressed_ = false;
        event->accept();
        if (tap && onToggle_) onToggle_();
    }

private:
    std::function<void()> onToggle_;
    QCheckBox* box_ = nullptr;
    bool pressed_ = false;
};

MultiSelectSheet::MultiSelectSheet(QWidget* parent, const QString& objectName) : QDialog(parent) {
    setObjectName(objectName);
    setWindowModality(Qt::WindowModal);
    // The sheet deletes itself when closed, which is why the show functions read the result on
    // accepted and keep it outside the sheet.
    setAttribute(Qt::WA_DeleteOnClose);
    if (parent) {
        setLayoutDirection(parent->layoutDirection());
        setLocale(parent->locale());
        // At most 560 wide and 80% of the window's height: a 400 by 900 window gives a 400 by 720
        // sheet.
        resize(qMin(560, parent->window()->width()), static_cast<int>(parent->window()->height() * 0.8));
    }
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout();
    title_ = new QLabel(this);
    QFont big = title_->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    title_->setFont(big);
    header->addWidget(title_, 1);
    selectAll_ = new QPushButton(this);
    selectAll_->setObjectName(QStringLiteral("sheetSelectAll"));
    selectAll_->setFlat(true);
    connect(selectAll_, &QPushButton::clicked, this, &MultiSelectSheet::toggleAll);
    header->addWidget(selectAll_);
    layout->addLayout(header);
    // The list sits in a scroll area that takes the free height; the message label shares that
    // stretch, and rebuild() shows only one of the two.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    list_ = new QWidget(scroll);
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(list_);
    layout->addWidget(scroll, 1);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("sheetMessage"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    layout->addWidget(message_, 1);
    confirm_ = new QPushButton(this);
    confirm_->setObjectName(QStringLiteral("sheetConfirm"));
    // Confirm only accepts; the caller reads the selection on accepted. refreshHeader keeps the
    // button disabled while nothing is selected.
    connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(confirm_);
}

QStringList MultiSelectSheet::candidateIds() const {
    QStringList ids;
    for (const Candidate& c : candidates()) ids << c.id;
    return ids;
}

void MultiSelectSheet::toggle(const QString& id) {
    // Selecting appends, so selectedIds() keeps the order of ticking: ticking a, then c, then b
    // gives [a, c, b].
    if (selected_.contains(id))
        selected_.removeAll(id);
    else
        selected_.append(id);
    refreshChecks();
    refreshHeader();
}

void MultiSelectSheet::toggleAll() {
    const QStringList ids = candidateIds();
    // Decides by counts. When the selection is as large as the candidate list, everything is
    // deselected. Otherwise the selection becomes every candidate in list order, dropping the
    // earlier ticking order. With no candidates the selection ends up empty.
    const bool all = !ids.isEmpty() && selected_.size() == ids.size();
    selected_.clear();
    if (!all) selected_ = ids;
    refreshChecks();
    refreshHeader();
}

void MultiSelectSheet::refreshChecks() {
    for (auto it = rows_.cbegin(); it != rows_.cend(); ++it) {
        // Rows whose widget has already gone are skipped through the QPointer.
        if (PickerRow* row = it.value().first) row->setChecked(selected_.contains(it.key()));
    }
}

void MultiSelectSheet::rebuild() {
    // Only a ready source prunes. While loading or failed, the list is empty but the selection is
    // kept, so a passing reload does not lose what was ticked.
    const SourceState state = sourceState();
    const QList<Candidate> list = state == SourceState::ready ? candidates() : QList<Candidate>();
    if (state == SourceState::ready) {
        // What left the source cannot be sent any more: it must not be counted either.
        QStringList kept;
        // Example: selected [a, b] with the source now [b, c] gives the selection [b], still in
        // ticking order.
        for (const QString& id : selected_) {
            if (std::any_of(list.begin(), list.end(), [&](const Candidate& c) { return c.id == id; })) kept << id;
        }
        selected_ = kept;
    }
    // The rows are laid out again in the list's order; a row whose candidate is unchanged is the same widget.
    while (QLayoutItem* item = listLayout_->takeAt(0)) delete item;
    QHash<QString, std::pair<QPointer<PickerRow>, Candidate>> rows;
    // Each new row's callback holds the sheet through this QPointer, so a tap that arrives after
    // the sheet is gone does nothing.
    QPointer<MultiSelectSheet> self = this;
    for (const Candidate& candidate : list) {
        // A repeated id keeps only its first row.
        if (rows.contains(candidate.id)) continue;
        auto found = rows_.find(candidate.id);
        QPointer<PickerRow> row;
        // A row is reused only when its stored candidate equals the new one in every field, so a
        // renamed board gets a new row. Erasing it from rows_ leaves there only the rows that have
        // no place in the new list.
        if (found != rows_.end() && found->first && found->second == candidate) {
            row = found->first;
            rows_.erase(found);
        } else {
            const QString id = candidate.id;
            row = new PickerRow(
                id,
                [self, id] {
                    if (self) self->toggle(id);
                },
                list_);
            fillRow(row, candidate);
        }
        row->setChecked(selected_.contains(candidate.id));
        listLayout_->addWidget(row);
        rows.insert(candidate.id, {row, candidate});
    }
    for (const auto& [row, candidate] : std::as_const(rows_)) {
        // The rows left over have no candidate any more; they are deleted through the event loop
        // rather than at once.
        if (row) row->deleteLater();
    }
    rows_ = std::move(rows);
    // The stretch keeps a short list at the top of the scroll area.
    listLayout_->addStretch(1);
    const bool showList = state == SourceState::ready && !list.isEmpty();
    // list_ sits in the scroll area's viewport, so its grandparent is the scroll area itself,
    // which is hidden or shown whole.
    list_->parentWidget()->parentWidget()->setVisible(showList);
    message_->setVisible(!showList);
    selectAll_->setVisible(showList);
    confirm_->setVisible(showList);
    // The message is set only for loading, failed, or ready with no candidates; while the list
    // shows, the hidden label keeps its last text.
    if (state == SourceState::loading) message_->setText(QStringLiteral("…"));
    if (state == SourceState::failed) message_->setText(failedText());
    if (state == SourceState::ready && list.isEmpty()) message_->setText(emptyText());
    refreshHeader();
}

void MultiSelectSheet::refreshHeader() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const int candidatesCount = static_cast<int>(candidateIds().size());
    // Offers "Deselect all" when the selection is as large as the candidate list, and never when
    // there are no candidates. With three ticked, the confirm text comes from confirmText(3).
    const bool all = candidatesCount > 0 && selected_.size() == candidatesCount;
    title_->setText(titleText());
    setWindowTitle(titleText());
    selectAll_->setText(l10n.text(all ? MessageId::wsDeselectAll : MessageId::wsSelectAll));
    confirm_->setText(confirmText(static_cast<int>(selected_.size())));
    confirm_->setEnabled(!selected_.isEmpty());
}

void MultiSelectSheet::start() {
    // started_ is set before the first rebuild so that later language changes rebuild too; by now
    // the derived sheet is complete, so the virtual calls reach it.
    started_ = true;
    rebuild();
}

void MultiSelectSheet::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // A language change rebuilds so that every text, and any title built from localized text, is
    // redone; before start() it is ignored.
    if (started_ && event->type() == QEvent::LocaleChange) rebuild();
}

// ---------------------------------------------------------------------------------------------------------------

BoardMultiSelectSheet::BoardMultiSelectSheet(HomeBoardList& source, BoardPreviewServices previews,
                                             std::optional<QString> confirmLabel, QWidget* parent)
    : MultiSelectSheet(parent, QStringLiteral("boardMultiSelectSheet")),
      source_(source),
      previews_(previews),
      confirmLabel_(std::move(confirmLabel)) {
    // Each change of the board list rebuilds the rows. start() comes after the connection, once
    // the members are in place.
    connect(&source_, &HomeBoardList::changed, this, &BoardMultiSelectSheet::rebuild);
    start();
}

MultiSelectSheet::SourceState BoardMultiSelectSheet::sourceState() const {
    // A failure wins over readiness; anything neither failed nor ready counts as loading.
    if (source_.hasFailed()) return SourceState::failed;
    return source_.isReady() ? SourceState::ready : SourceState::loading;
}

QList<MultiSelectSheet::Candidate> BoardMultiSelectSheet::candidates() const {
    QList<Candidate> list;
    for (const BoardPtr& board : source_.boards()) {
        // Folders are left out. Each remaining board is a candidate keyed by its id, and the board
        // itself is kept for the preview.
        if (!board->isFolder)
            list.append(Candidate{.id = board->id, .title = board->name, .leftToRight = false, .board = board});
    }
    return list;
}

void BoardMultiSelectSheet::fillRow(QWidget* row, const Candidate& candidate) {
    // The row's layout is the QHBoxLayout that PickerRow made, so the preview and the name follow
    // its check box.
    auto* layout = static_cast<QHBoxLayout*>(row->layout());
    auto* preview = new BoardPreview(previews_, row);
    preview->setFixedSize(56, 56);
    preview->setBoard(candidate.board);
    layout->addWidget(preview);
    auto* name = new QLabel(candidate.title, row);
    name->setObjectName(QStringLiteral("sheetRowTitle"));
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    // The name's direction comes from its own text through scriptDirectionOf, and the alignment
    // follows that direction, so the name starts on the side its script reads from.
    name->setLayoutDirection(scriptDirectionOf(candidate.title, previews_.neutralText));
    name->setAlignment(name->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight | Qt::AlignVCenter
                                                                  : Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(name, 1);
}

QString BoardMultiSelectSheet::titleText() const { return AppLocalizations::of(this).text(MessageId::wsSelectBoards); }

QString BoardMultiSelectSheet::confirmText(int count) const {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    // Uses the label given to the sheet, or the localized Add text when none was given, together
    // with the count.
    return l10n.text(MessageId::wsConfirmCount,
                     {confirmLabel_.value_or(l10n.text(MessageId::wsAdd)), QString::number(count)});
}

QString BoardMultiSelectSheet::emptyText() const {
    return AppLocalizations::of(this).text(MessageId::wsNoBoardsToChoose);
}

QString BoardMultiSelectSheet::failedText() const {
    return AppLocalizations::of(this).text(MessageId::wsBoardsLoadFailed);
}

PatientMultiSelectSheet::PatientMultiSelectSheet(PatientsState& source, QWidget* parent)
    : MultiSelectSheet(parent, QStringLiteral("patientMultiSelectSheet")), source_(source) {
    connect(&source_, &PatientsState::changed, this, &PatientMultiSelectSheet::rebuild);
    start();
}

MultiSelectSheet::SourceState PatientMultiSelectSheet::sourceState() const {
    switch (source_.state()) {
        case RemoteAccountList::State::failed:
            return SourceState::failed;
        case RemoteAccountList::State::loaded:
            return SourceState::ready;
        case RemoteAccountList::State::loading:
            break;
    }
    // A loading list that already holds patients counts as ready, so the loaded patients stay
    // shown during a reload; an empty loading list shows the loading message.
    return source_.patients().isEmpty() ? SourceState::loading : SourceState::ready;
}

QList<MultiSelectSheet::Candidate> PatientMultiSelectSheet::candidates() const {
    QList<Candidate> list;
    for (const Patient& patient : source_.patients()) {
        if (patient.isBuiltin) continue;
        // A patient without an e-mail is titled with the localized patient text and keeps the
        // sheet's direction; only e-mail titles are set left to right.
        list.append(Candidate{.id = patient.recipientId,
                              .title = patient.recipientEmail.isEmpty()
                                           ? AppLocalizations::of(this).text(MessageId::wsPatient)
                                           : patient.recipientEmail,
                              .leftToRight = !patient.recipientEmail.isEmpty(),
                              .board = nullptr});
    }
    return list;
}

void PatientMultiSelectSheet::fillRow(QWidget* row, const Candidate& candidate) {
    auto* name = new QLabel(candidate.title, row);
    name->setTextFormat(Qt::PlainText);
    // E-mail addresses read left to right in every language.
    if (candidate.leftToRight) name->setLayoutDirection(Qt::LeftToRight);
    name->setObjectName(QStringLiteral("sheetRowTitle"));
    static_cast<QHBoxLayout*>(row->layout())->addWidget(name, 1);
}

QList<Patient> PatientMultiSelectSheet::selectedPatients() const {
    QList<Patient> chosen;
    // Walks the source, so the result follows list order rather than ticking order. A selected id
    // that no longer matches a patient who is not built in is left out.
    for (const Patient& patient : source_.patients()) {
        if (!patient.isBuiltin && selectedIds().contains(patient.recipientId)) chosen.append(patient);
    }
    return chosen;
}

QString PatientMultiSelectSheet::titleText() const {
    return AppLocalizations::of(this).text(MessageId::wsSendToPatients);
}

QString PatientMultiSelectSheet::confirmText(int count) const {
    return AppLocalizations::of(this).text(MessageId::wsSendCount, {QString::number(count)});
}

QString PatientMultiSelectSheet::emptyText() const { return AppLocalizations::of(this).text(MessageId::wsNoPatients); }

QString PatientMultiSelectSheet::failedText() const {
    return AppLocalizations::of(this).text(MessageId::wsPatientsLoadFailed);
}

QCoro::Task<std::optional<QStringList>> showBoardMultiSelectSheet(QWidget* parent, HomeBoardList& source,
                                                                  BoardPreviewServices previews,
                                                                  std::optional<QString> confirmLabel) {
    // The sheet deletes itself on close, so it is held through a QPointer.
    QPointer<BoardMultiSelectSheet> sheet = new BoardMultiSelectSheet(source, previews, confirmLabel, parent);
    // Read when the sheet is accepted, before it goes.
    auto chosen = std::make_shared<std::optional<QStringList>>();
    QObject::connect(sheet, &QDialog::accepted, sheet, [sheet, chosen] {
        if (sheet) *chosen = sheet->selectedIds();
    });
    auto waiting = openUntilGone(sheet);
    co_await waiting;
    // Runs once openUntilGone's task has completed, and returns whatever the accepted handler
    // stored.
    co_return *chosen;
}

QCoro::Task<std::optional<QList<Patient>>> showPatientMultiSelectSheet(QWidget* parent, PatientsState& source) {
    QPointer<PatientMultiSelectSheet> sheet = new PatientMultiSelectSheet(source, parent);
    // Same pattern as the board sheet, but reading the patients, in list order, on acceptance.
    auto chosen = std::make_shared<std::optional<QList<Patient>>>();
    QObject::connect(sheet, &QDialog::accepted, sheet, [sheet, chosen] {
        if (sheet) *chosen = sheet->selectedPatients();
    });
    auto waiting = openUntilGone(sheet);
    co_await waiting;
    co_return *chosen;
}

}  // namespace tovaka
