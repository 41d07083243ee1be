/*
 * Builds the patients screen: an app bar, a three-tab bar shown only to administrators, and a
 * stacked widget. The stacked widget holds a patients grid, a built-in grid and, for
 * administrators, the AllUsersTab. A selection bar at the bottom adds boards to several patients
 * at once. Tab, selection mode and selected ids live in ManagePatientsUiState, which emits changed
 * only on a real change. The screen redraws in rebuild on that signal and on PatientsState
 * changes, after pruning the selection to patients still listed. Adding boards is a coroutine:
 * pick boards, send them to the selected patients, then leave selection mode.
 */
#include "presentation/manage_patients/manage_patients_screen.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/localization/message_id.h"
#include "core/theme/app_palette_context.h"
#include "data/services/auth_service.h"
#include "presentation/navigation/route_location.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

void ManagePatientsUiState::setTabIndex(int index) {
    // Emitting only on a real change keeps rebuild from redrawing the grids for nothing. The two
    // setters below follow the same rule.
    if (index == tabIndex_) return;
    tabIndex_ = index;
    emit changed();
}

void ManagePatientsUiState::setSelectionMode(bool on) {
    if (on == selectionMode_) return;
    selectionMode_ = on;
    emit changed();
}

void ManagePatientsUiState::setSelectedIds(QStringList ids) {
    // The comparison is order-sensitive, so the same ids in another order still count as a change.
    if (ids == selected_) return;
    selected_ = std::move(ids);
    emit changed();
}

void ManagePatientsUiState::toggle(const QString& id) {
    // Working on a copy and committing through setSelectedIds yields at most one changed signal
    // per tap.
    QStringList ids = selected_;
    if (ids.contains(id))
        ids.removeAll(id);
    else
        ids.append(id);
    setSelectedIds(ids);
}

void ManagePatientsUiState::exitSelection() {
    // Both fields are cleared before a single signal, so listeners never see selection mode off
    // with ids still selected.
    const bool changed_ = selectionMode_ || !selected_.isEmpty();
    selectionMode_ = false;
    selected_.clear();
    if (changed_) emit changed();
}

// Keeps selected ids that still match a non-built-in patient, in their selection order. For
// example, with ids "a" and "b" selected and only "b" still listed, the selection becomes "b".
// Built-in patients' ids are always dropped.
void ManagePatientsUiState::pruneTo(const QList<Patient>& patients) {
    QStringList kept;
    for (const QString& id : selected_) {
        for (const Patient& patient : patients) {
            if (!patient.isBuiltin && patient.recipientId == id) {
                kept << id;
                break;
            }
        }
    }
    setSelectedIds(kept);
}

QString builtinPatientTitle(const AppLocalizations& l10n, const std::optional<QString>& language) {
    // Comparing an empty optional with a string is false, so an absent language, like any other
    // code, falls through to the last title.
    if (language == QStringLiteral("en")) return l10n.text(MessageId::wsBuiltinEn);
    if (language == QStringLiteral("ar")) return l10n.text(MessageId::wsBuiltinAr);
    return l10n.text(MessageId::wsBuiltinHe);
}

QString patientWorkspaceLocation(const Patient& patient) {
    QList<std::pair<QString, QString>> query{{QStringLiteral("email"), patient.recipientEmail}};
    // Built-in patients carry an extra builtin=1 query item next to the e-mail.
    if (patient.isBuiltin) query.append({QStringLiteral("builtin"), QStringLiteral("1")});
    return locationWithQuery(locationPath({QStringLiteral("manage-patients"), patient.recipientId}), query);
}

namespace {

// A card that runs its callback on any mouse release. WA_StyledBackground lets its style sheet
// paint the fill and border.
class PatientCard : public QWidget {
public:
    PatientCard(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_StyledBackground);
    }

protected:
    void mouseReleaseEvent(QMouseEvent*) override {
        if (onTap_) onTap_();
    }

private:
    std::function<void()> onTap_;
};

// Auto-raise draws the button flat until it is hovered, as app bar buttons are.
QToolButton* appBarButton(QWidget* parent, const QString& objectName, const QString& glyph) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(glyph);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

ManagePatientsScreen::ManagePatientsScreen(ManagePatientsServices services, QWidget* parent)
    : QWidget(parent), s_(std::move(services)) {
    setObjectName(QStringLiteral("managePatientsScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(8, 8, 8, 8);
    back_ = appBarButton(this, QStringLiteral("managePatientsBack"), QString());
    bar->addWidget(back_);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("managePatientsTitle"));
    bar->addWidget(title_, 1);
    selectToggle_ = appBarButton(this, QStringLiteral("managePatientsSelect"), QString());
    bar->addWidget(selectToggle_);
    refresh_ = appBarButton(this, QStringLiteral("managePatientsRefresh"), QString());
    bar->addWidget(refresh_);
    layout->addLayout(bar);
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("managePatientsTabs"));
    // Tab titles stay empty until retranslate fills them.
    tabs_->addTab(QString());
    tabs_->addTab(QString());
    tabs_->addTab(QString());
    tabs_->setExpanding(false);
    layout->addWidget(tabs_);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);

    pages_ = new QStackedWidget(this);
    patientsPage_ = new QWidget(pages_);
    patientsPage_->setObjectName(QStringLiteral("patientsGrid"));
    builtinPage_ = new QWidget(pages_);
    builtinPage_->setObjectName(QStringLiteral("builtinGrid"));
    pages_->addWidget(patientsPage_);
    pages_->addWidget(builtinPage_);
    // Built when the screen opens for administrators only, so the first page of accounts is asked for at once.
    if (isAdmin()) {
        // The tab receives the allUsers services by value.
        allUsers_ = new AllUsersTab(s_.allUsers, pages_);
        pages_->addWidget(allUsers_);
    }
    // Each grid page gets an empty vertical layout, which rebuildGrid fetches through
    // page->layout() and refills.
    for (QWidget* page : {patientsPage_, builtinPage_}) new QVBoxLayout(page);
    layout->addWidget(pages_, 1);

    selectionBar_ = new QWidget(this);
    selectionBar_->setObjectName(QStringLiteral("patientsSelectionBar"));
    auto* barRow = new QHBoxLayout(selectionBar_);
    barRow->setContentsMargins(16, 12, 16, 12);
    cancel_ = new QPushButton(selectionBar_);
    cancel_->setObjectName(QStringLiteral("patientsSelectionCancel"));
    cancel_->setFlat(true);
    barRow->addWidget(cancel_);
    selectionLabel_ = new QLabel(selectionBar_);
    selectionLabel_->setObjectName(QStringLiteral("patientsSelectionLabel"));
    barRow->addWidget(selectionLabel_, 1);
    addBoards_ = new QPushButton(selectionBar_);
    addBoards_->setObjectName(QStringLiteral("patientsAddBoards"));
    barRow->addWidget(addBoards_);
    layout->addWidget(selectionBar_);

    // A stored index outside 0–2 is clamped. The tab is set before currentChanged is connected, so
    // restoring it does not write back to the state.
    tabs_->setCurrentIndex(std::clamp(s_.ui.tabIndex(), 0, 2));
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        s_.ui.setTabIndex(index);
        // Redrawing here covers the case where setTabIndex sees no change and emits nothing.
        rebuild();
    });
    connect(back_, &QToolButton::clicked, this, [this] { s_.go(QStringLiteral("/home")); });
    connect(selectToggle_, &QToolButton::clicked, this, [this] {
        if (s_.ui.selectionMode())
            s_.ui.exitSelection();
        else
            s_.ui.setSelectionMode(true);
    });
    connect(refresh_, &QToolButton::clicked, this, [this] {
        s_.patients.refresh();
        // Only administrators refresh the accounts list too.
        if (isAdmin()) s_.adminUsers.refresh();
    });
    connect(cancel_, &QPushButton::clicked, this, [this] { s_.ui.exitSelection(); });
    // The coroutine's task is not kept. runAddBoards guards itself with a QPointer.
    connect(addBoards_, &QPushButton::clicked, this, [this] { runAddBoards(this); });
    connect(&s_.ui, &ManagePatientsUiState::changed, this, &ManagePatientsScreen::rebuild);
    connect(&s_.patients, &PatientsState::changed, this, [this] {
        // The selection is pruned before redrawing, so the count and enabled state match the new
        // list.
        if (s_.patients.isLoaded()) s_.ui.pruneTo(s_.patients.patients());
        rebuild();
    });
    // The selection is pruned once at construction, in case patients were already loaded before
    // this screen existed.
    if (s_.patients.isLoaded()) s_.ui.pruneTo(s_.patients.patients());
    retranslate();
}

bool ManagePatientsScreen::isAdmin() const { return s_.auth.isAdmin(); }

// Non-administrators have no tabs, so they always see the patients grid.
bool ManagePatientsScreen::patientsTabShown() const { return !isAdmin() || tabs_->currentIndex() == 0; }

int ManagePatientsScreen::columnsForWidth(int width) const {
    // Column breakpoints: a usable width of 800 gives 3 columns and 549 gives 1.
    if (width >= 1100) return 4;
    if (width >= 750) return 3;
    if (width >= 550) return 2;
    return 1;
}

void ManagePatientsScreen::back() {
    // While selecting, back only leaves selection mode and stays on the screen.
    if (s_.ui.selectionMode())
        s_.ui.exitSelection();
    else
        s_.go(QStringLiteral("/home"));
}

QCoro::Task<void> ManagePatientsScreen::addBoardsToSelected() { return runAddBoards(this); }

// Takes a QPointer because the screen can be destroyed while a dialog or send is pending. Each
// resume re-checks it before touching members. Targets follow the patients list's order.
QCoro::Task<void> ManagePatientsScreen::runAddBoards(QPointer<ManagePatientsScreen> self) {
    if (!self) co_return;
    QList<Patient> targets;
    for (const Patient& patient : self->s_.patients.patients()) {
        if (!patient.isBuiltin && self->s_.ui.selectedIds().contains(patient.recipientId)) targets.append(patient);
    }
    // With nothing selected, no board picker opens.
    if (targets.isEmpty()) co_return;
    auto picking = self->s_.pickBoards(self);
    const std::optional<QStringList> boardIds = co_await picking;
    // A cancelled pick, or one with no boards chosen, ends without sending.
    if (!self || !boardIds || boardIds->isEmpty()) co_return;
    auto sending = self->s_.propagate(self, *boardIds, targets);
    const bool done = co_await sending;
    // Selection ends only after a successful send. On failure the selection remains so the user
    // can retry.
    if (done && self) self->s_.ui.exitSelection();
}

void ManagePatientsScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) retranslate();
}

void ManagePatientsScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The 48 pixels match the grid's 24-pixel margins on each side. Grids rebuild only when the
    // column count would change, not on every pixel of a resize.
    if (columnsForWidth(width() - 48) != builtColumns_) rebuild();
}

void ManagePatientsScreen::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const AppPalette& colors = AppPaletteContext::colors(this);
    title_->setText(l10n.text(MessageId::wsPatientsTitle));
    QFont heading = title_->font();
    heading.setFamilies({QStringLiteral("SuezOne"), QStringLiteral("NotoSansArabic")});
    heading.setPixelSize(32);
    title_->setFont(heading);
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(colors.primary.name()));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    back_->setIcon(
        s_.icons.icon(rtl ? QStringLiteral("arrow_forward") : QStringLiteral("arrow_back"), colors.textPrimary));
    refresh_->setIcon(s_.icons.icon(QStringLiteral("refresh"), colors.textPrimary));
    addBoards_->setIcon(s_.icons.icon(QStringLiteral("add"), colors.onPrimary));
    back_->setToolTip(l10n.text(MessageId::wsBack));
    selectToggle_->setToolTip(l10n.text(MessageId::wsSelectPatientsTooltip));
    refresh_->setToolTip(l10n.text(MessageId::wsRefresh));
    tabs_->setTabText(0, l10n.text(MessageId::wsTabPatients));
    tabs_->setTabText(1, l10n.text(MessageId::wsTabBuiltin));
    tabs_->setTabText(2, l10n.text(MessageId::wsTabAllUsers));
    cancel_->setText(l10n.text(MessageId::commonCancel));
    addBoards_->setText(l10n.text(MessageId::wsAddBoards));
    rebuild();
}

void ManagePatientsScreen::rebuild() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const AppPalette& colors = AppPaletteContext::colors(this);
    const bool admin = isAdmin();
    tabs_->setVisible(admin);
    // Non-administrators have the tabs hidden, so their page is always 0. The min guards an index
    // beyond the pages that exist.
    const int index = admin ? tabs_->currentIndex() : 0;
    pages_->setCurrentIndex(std::min(index, pages_->count() - 1));
    const bool shown = patientsTabShown();
    selectToggle_->setVisible(shown);
    selectToggle_->setIcon(
        s_.icons.icon(QStringLiteral("select_all"), s_.ui.selectionMode() ? colors.primary : colors.textPrimary));
    // The selection bar shows only on the patients grid while selection mode is on.
    selectionBar_->setVisible(shown && s_.ui.selectionMode());
    const int count = static_cast<int>(s_.ui.selectedIds().size());
    selectionLabel_->setText(count > 0 ? l10n.text(MessageId::wsSelectedCount, {QString::number(count)})
                                       : l10n.text(MessageId::wsSelectPatientsPrompt));
    addBoards_->setEnabled(count > 0);
    rebuildGrid(patientsPage_, false);
    // The built-in grid is built only for administrators, the only users who can reach it.
    if (admin) rebuildGrid(builtinPage_, true);
}

void ManagePatientsScreen::rebuildGrid(QWidget* page, bool builtin) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const AppPalette& colors = AppPaletteContext::colors(this);
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    // Every old card and message is removed. deleteLater is used because a card's own tap may be
    // what triggered this rebuild.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    auto message = [&](const QString& text) {
        auto* label = new QLabel(text, page);
        label->setObjectName(QStringLiteral("patientsMessage"));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(colors.textSecondary.name()));
        layout->addWidget(label, 1);
    };
    // An ellipsis appears only while loading with nothing yet to show. A reload over a loaded list
    // keeps drawing the list.
    if (s_.patients.state() == RemoteAccountList::State::loading && s_.patients.patients().isEmpty()) {
        message(QStringLiteral("…"));
        return;
    }
    if (s_.patients.hasFailed()) {
        message(l10n.text(MessageId::wsPatientsLoadFailed));
        return;
    }
    QList<Patient> shown;
    for (const Patient& patient : s_.patients.patients()) {
        // Each grid shows only the patients whose built-in flag matches its own.
        if (patient.isBuiltin == builtin) shown.append(patient);
    }
    if (shown.isEmpty()) {
        message(l10n.text(builtin ? MessageId::wsNoBuiltin : MessageId::wsNoPatients));
        return;
    }
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(24, 24, 24, 24);
    grid->setSpacing(16);
    const int columns = columnsForWidth(std::max(0, width() - 48));
    // The column count is recorded so resizeEvent can tell when a new width needs a new grid.
    builtColumns_ = columns;
    // Only the patients grid supports selection. Taps on built-in cards always open the workspace.
    const bool selecting = !builtin && s_.ui.selectionMode();
    int i = 0;
    for (const Patient& patient : shown) {
        const bool selected = s_.ui.selectedIds().contains(patient.recipientId);
        const QString location = patientWorkspaceLocation(patient);
        const QString id = patient.recipientId;
        auto* card = new PatientCard(
            [this, selecting, id, location] {
                if (selecting)
                    s_.ui.toggle(id);
                else
                    s_.go(location);
            },
            content);
        // Cards are named by position so the style sheet selector stays a plain identifier. The
        // recipient id travels in a property instead.
        const QString name = QStringLiteral("patientCard_") + QString::number(i);
        card->setObjectName(name);
        card->setProperty("recipientId", id);
        // The styles take priority in order: selected, then built-in, then a plain surface with a
        // divider border.
        QColor fill = colors.surface;
        QString border = QStringLiteral("1px solid ") + colors.divider.name();
        if (selected) {
            fill = colors.primary;
            fill.setAlpha(30);
            border = QStringLiteral("2px solid ") + colors.primary.name();
        } else if (patient.isBuiltin) {
            fill = colors.primary;
            fill.setAlpha(20);
            QColor edge = colors.primary;
            edge.setAlpha(90);
            border = QStringLiteral("1px solid ") + edge.name(QColor::HexArgb);
        }
        card->setStyleSheet(QStringLiteral("#%1 { background: %2; border: %3; border-radius: 16px; }")
                                .arg(name, fill.name(QColor::HexArgb), border));
        card->setMinimumHeight(120);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(16, 16, 16, 16);
        if (selecting) {
            auto* mark = new QLabel(selected ? QStringLiteral("●") : QStringLiteral("○"), card);
            mark->setObjectName(QStringLiteral("patientCardMark"));
            mark->setStyleSheet(QStringLiteral("color: %1;").arg((selected ? colors.primary : colors.textHint).name()));
            column->addWidget(mark, 0, Qt::AlignLeading);
        }
        auto* avatar = new QLabel(card);
        avatar->setAlignment(Qt::AlignCenter);
        avatar->setPixmap(s_.icons.pixmap(patient.isBuiltin ? QStringLiteral("grid_view") : QStringLiteral("person"),
                                          colors.primary, 32, devicePixelRatioF()));
        column->addWidget(avatar);
        const QString title = patient.isBuiltin                  ? builtinPatientTitle(l10n, patient.builtinLanguage)
                              : patient.recipientEmail.isEmpty() ? l10n.text(MessageId::wsPatient)
                                                                 : patient.recipientEmail;
        auto* titleLabel = new QLabel(title, card);
        titleLabel->setObjectName(QStringLiteral("patientCardTitle"));
        titleLabel->setTextFormat(Qt::PlainText);
        titleLabel->setAlignment(Qt::AlignCenter);
        column->addWidget(titleLabel);
        auto* sub = new QLabel(l10n.text(selecting ? MessageId::wsAddBoards : MessageId::wsManageBoards), card);
        sub->setObjectName(QStringLiteral("patientCardSubtitle"));
        sub->setAlignment(Qt::AlignCenter);
        sub->setStyleSheet(QStringLiteral("color: %1;").arg(colors.textSecondary.name()));
        column->addWidget(sub);
        // Cards fill rows left to right: with 3 columns, card 4 goes to row 1, column 1.
        grid->addWidget(card, i / columns, i % columns);
        ++i;
    }
    // A stretch on the row after the last card keeps the cards packed at the top.
    grid->setRowStretch(grid->rowCount(), 1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
}

}  // namespace tovaka
