/*
 * Shows staff a paged list of accounts held by an AdminUsersState, with a search field, two sort
 * buttons and a hide-staff checkbox above a stacked widget. Page 0 of that widget shows a status
 * message with a retry button, and page 1 shows scrolling rows with a pager. Each control copies
 * the state's current query, changes one field and hands the whole query back through setQuery.
 * The tab keeps no list of its own: it redraws in rebuild whenever the state emits changed. Typing
 * is debounced by a single-shot timer before applySearch commits it, and a row's tap navigates
 * through the services' go callback.
 */
#include "presentation/manage_patients/all_users_tab.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/localization/message_id.h"
#include "core/theme/app_palette_context.h"
#include "core/utils/text_script.h"
#include "presentation/manage_patients/sort_button.h"
#include "presentation/navigation/route_location.h"

namespace tovaka {

QString relativeTime(const AppLocalizations& l10n, const QDateTime& time, const QDateTime& now) {
    // Whole days come from integer division of the elapsed seconds, so 50 hours gives 2 days and
    // "2 days ago". A time at or after `now` gives zero or less and reads as today.
    const qint64 days = time.secsTo(now) / (24 * 3600);
    if (days <= 0) return l10n.text(MessageId::wsToday);
    if (days == 1) return l10n.text(MessageId::wsYesterday);
    if (days <= 29) return l10n.text(MessageId::wsDaysAgo, {QString::number(days)});
    if (days <= 364) {
        // Months are 30-day blocks, so 30–59 days read as one month ago and 360–364 days as 12
        // months.
        const qint64 months = days / 30;
        return months == 1 ? l10n.text(MessageId::wsMonthAgo)
                           : l10n.text(MessageId::wsMonthsAgo, {QString::number(months)});
    }
    // Years are 365-day blocks: 365–729 days give 1, and 800 days give 2.
    const qint64 years = days / 365;
    return years == 1 ? l10n.text(MessageId::wsYearAgo) : l10n.text(MessageId::wsYearsAgo, {QString::number(years)});
}

QString adminUserBoardsLocation(const QString& userId, const QString& email) {
    // The id is one path segment and the e-mail a query value; locationPath and locationWithQuery
    // assemble the address.
    return locationWithQuery(locationPath({QStringLiteral("admin-users"), userId}), {{QStringLiteral("email"), email}});
}

namespace {

// A row that runs its callback on a mouse release, ignoring which button was pressed. Holding a
// std::function lets each row capture its own address.
class ClickableRow : public QWidget {
public:
    ClickableRow(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
        // Without WA_StyledBackground, a plain QWidget subclass does not paint the background and
        // border from its style sheet.
        setAttribute(Qt::WA_StyledBackground);
    }

protected:
    void mouseReleaseEvent(QMouseEvent*) override {
        if (onTap_) onTap_();
    }

private:
    std::function<void()> onTap_;
};

}  // namespace

AllUsersTab::AllUsersTab(AllUsersTabServices services, QWidget* parent) : QWidget(parent), s_(std::move(services)) {
    setObjectName(QStringLiteral("allUsersTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 8);
    auto* controls = new QHBoxLayout();
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("allUsersSearch"));
    search_->setClearButtonEnabled(true);
    // The field is seeded before the textChanged connection below exists, so restoring the last
    // search does not start the debounce timer.
    search_->setText(s_.state.query().q);
    controls->addWidget(search_, 1);
    sortBoards_ = new SortButton(this);
    sortBoards_->setObjectName(QStringLiteral("allUsersSortBoards"));
    sortLogin_ = new SortButton(this);
    sortLogin_->setObjectName(QStringLiteral("allUsersSortLogin"));
    controls->addWidget(sortBoards_);
    controls->addWidget(sortLogin_);
    layout->addLayout(controls);
    hideStaff_ = new QCheckBox(this);
    hideStaff_->setObjectName(QStringLiteral("allUsersHideStaff"));
    layout->addWidget(hideStaff_);

    content_ = new QStackedWidget(this);
    auto* messagePage = new QWidget(content_);
    auto* messageLayout = new QVBoxLayout(messagePage);
    messageLayout->addStretch(1);
    message_ = new QLabel(messagePage);
    message_->setObjectName(QStringLiteral("allUsersMessage"));
    message_->setAlignment(Qt::AlignCenter);
    messageLayout->addWidget(message_);
    retry_ = new QPushButton(messagePage);
    retry_->setObjectName(QStringLiteral("allUsersRetry"));
    retry_->setFlat(true);
    messageLayout->addWidget(retry_, 0, Qt::AlignHCenter);
    messageLayout->addStretch(1);
    content_->addWidget(messagePage);

    auto* listPage = new QWidget(content_);
    auto* listLayout = new QVBoxLayout(listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(listPage);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    rows_ = new QWidget(scroll);
    rowsLayout_ = new QVBoxLayout(rows_);
    rowsLayout_->setSpacing(8);
    scroll->setWidget(rows_);
    listLayout->addWidget(scroll, 1);
    auto* pager = new QHBoxLayout();
    previous_ = new QToolButton(listPage);
    previous_->setObjectName(QStringLiteral("allUsersPrevious"));
    previous_->setArrowType(Qt::LeftArrow);
    next_ = new QToolButton(listPage);
    next_->setObjectName(QStringLiteral("allUsersNext"));
    next_->setArrowType(Qt::RightArrow);
    range_ = new QLabel(listPage);
    range_->setObjectName(QStringLiteral("allUsersRange"));
    range_->setAlignment(Qt::AlignCenter);
    pager->addWidget(previous_);
    pager->addWidget(range_, 1);
    pager->addWidget(next_);
    listLayout->addLayout(pager);
    content_->addWidget(listPage);
    layout->addWidget(content_, 1);

    searchTimer_ = new QTimer(this);
    searchTimer_->setSingleShot(true);
    searchTimer_->setInterval(searchDelayMs);
    connect(searchTimer_, &QTimer::timeout, this, &AllUsersTab::applySearch);
    // Each keystroke restarts the single-shot timer, so applySearch runs only after searchDelayMs
    // of quiet.
    connect(search_, &QLineEdit::textChanged, this, [this] { searchTimer_->start(); });
    connect(sortBoards_, &SortButton::clicked, this, [this] { setSort(AdminUsersSort::boardsCount); });
    connect(sortLogin_, &SortButton::clicked, this, [this] { setSort(AdminUsersSort::lastLogin); });
    // Listening to clicked rather than toggled keeps rebuild's setChecked from feeding back here.
    // The early return avoids a page reset when nothing changed.
    connect(hideStaff_, &QCheckBox::clicked, this, [this](bool hide) {
        AdminUsersQuery q = s_.state.query();
        if (q.includeInternal == !hide) return;
        q.includeInternal = !hide;
        // A new filter changes the result set, so the list goes back to its first page.
        q.page = 1;
        s_.state.setQuery(q);
    });
    connect(retry_, &QPushButton::clicked, this, [this] { s_.state.refresh(); });
    connect(previous_, &QToolButton::clicked, this, [this] {
        AdminUsersQuery q = s_.state.query();
        // The step is taken from the page on screen, not the query. rebuild disables these buttons
        // where no page lies beyond.
        q.page = s_.state.page().page - 1;
        s_.state.setQuery(q);
    });
    connect(next_, &QToolButton::clicked, this, [this] {
        AdminUsersQuery q = s_.state.query();
        q.page = s_.state.page().page + 1;
        s_.state.setQuery(q);
    });
    // This is connected before the refresh below, so any changed signal the refresh emits redraws
    // the tab.
    connect(&s_.state, &AdminUsersState::changed, this, &AllUsersTab::rebuild);
    // The query lasts as long as the program, the page only as long as a list shows it: a list made anew (the
    // patients screen entered again) asks the backend afresh, showing the page it had until the answer comes.
    s_.state.refresh();
    // retranslate ends in rebuild, which gives the tab its first draw.
    retranslate();
}

void AllUsersTab::flushSearch() {
    // With no pending timer there is nothing to flush, so no query is sent.
    if (!searchTimer_->isActive()) return;
    searchTimer_->stop();
    applySearch();
}

void AllUsersTab::applySearch() {
    // Text is trimmed before comparing with the stored search, so adding a trailing space does not
    // start another request.
    const QString text = search_->text().trimmed();
    AdminUsersQuery q = s_.state.query();
    if (text == q.q) return;
    q.q = text;
    q.page = 1;
    s_.state.setQuery(q);
}

void AllUsersTab::setSort(AdminUsersSort sort) {
    AdminUsersQuery q = s_.state.query();
    // Clicking the active column flips its direction. Clicking the other column switches to it and
    // keeps the current ascending flag, so a list sorted by boards ascending becomes last login
    // ascending.
    if (q.sort == sort)
        q.ascending = !q.ascending;
    else
        q.sort = sort;
    q.page = 1;
    s_.state.setQuery(q);
}

void AllUsersTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs on every show, so a tab hidden behind another tab loads when it is first revealed.
    s_.state.ensureLoaded();
}

void AllUsersTab::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) retranslate();
}

void AllUsersTab::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    search_->setPlaceholderText(l10n.text(MessageId::wsSearchByEmail));
    hideStaff_->setText(l10n.text(MessageId::wsHideStaff));
    // The tooltip names the staff domain passed in the services.
    hideStaff_->setToolTip(l10n.text(MessageId::wsStaffTooltip, {s_.staffDomain}));
    retry_->setText(l10n.text(MessageId::wsRefresh));
    previous_->setToolTip(l10n.text(MessageId::wsPrevious));
    next_->setToolTip(l10n.text(MessageId::wsNext));
    // Sort labels and messages are set in rebuild, so they follow the new language too.
    rebuild();
}

QWidget* AllUsersTab::rowFor(const AdminUserOverview& user) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const AppPalette& colors = AppPaletteContext::colors(this);
    // The address is computed once per row and captured by value, so the row's callback does not
    // depend on `user` after it is built.
    const QString location = adminUserBoardsLocation(user.id, user.email);
    auto* row = new ClickableRow([this, location] { s_.go(location); }, rows_);
    // The row is named from the account id for its style sheet selector. ':' would begin a
    // pseudo-state in a selector, so both the selector and the final name use '_' instead, as in
    // "allUsersRow_42".
    row->setObjectName(QStringLiteral("allUsersRow:") + user.id);
    row->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 12px; background: %3; }")
                           .arg(row->objectName().replace(':', '_'), colors.border.name(), colors.card.name()));
    row->setObjectName(row->objectName().replace(':', '_'));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 12, 12, 12);
    auto* middle = new QVBoxLayout();
    auto* firstLine = new QHBoxLayout();
    auto* email = new QLabel(user.email, row);
    email->setTextFormat(Qt::PlainText);
    email->setObjectName(QStringLiteral("allUsersEmail"));
    // The e-mail label takes its direction from the script of its own text, not from the screen,
    // using the neutral-text setting.
    email->setLayoutDirection(scriptDirectionOf(user.email, s_.neutralText));
    firstLine->addWidget(email, 1);
    if (user.isTherapist) {
        auto* badge = new QLabel(l10n.text(MessageId::wsTherapistAccount), row);
        badge->setObjectName(QStringLiteral("allUsersTherapistBadge"));
        QColor tint = colors.highlight;
        // An alpha of 40 out of 255 gives a faint tint. HexArgb keeps that alpha in the style
        // sheet colour.
        tint.setAlpha(40);
        badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 6px;")
                                 .arg(colors.highlight.name(), tint.name(QColor::HexArgb)));
        firstLine->addWidget(badge);
    }
    middle->addLayout(firstLine);
    // An absent lastLogin means the account never signed in. Otherwise the time is made relative
    // to the clock passed in services.
    auto* login =
        new QLabel(user.lastLogin ? l10n.text(MessageId::wsLastLoginAt, {relativeTime(l10n, *user.lastLogin, s_.now())})
                                  : l10n.text(MessageId::wsNeverLoggedIn),
                   row);
    login->setObjectName(QStringLiteral("allUsersLastLogin"));
    login->setStyleSheet(QStringLiteral("color: %1;").arg(colors.textSecondary.name()));
    middle->addWidget(login);
    layout->addLayout(middle, 1);
    auto* counts = new QVBoxLayout();
    auto* number = new QLabel(QString::number(user.boardsCount), row);
    number->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(colors.highlight.name()));
    number->setAlignment(Qt::AlignRight);
    counts->addWidget(number);
    // Zero, one and many each have their own message. Only the last one takes the number.
    const QString countText = user.boardsCount == 0 ? l10n.text(MessageId::wsNoBoards)
                              : user.boardsCount == 1
                                  ? l10n.text(MessageId::wsOneBoard)
                                  : l10n.text(MessageId::wsNBoards, {QString::number(user.boardsCount)});
    auto* countLabel = new QLabel(countText, row);
    countLabel->setStyleSheet(QStringLiteral("color: %1;").arg(colors.textHint.name()));
    counts->addWidget(countLabel);
    layout->addLayout(counts);
    return row;
}

void AllUsersTab::rebuild() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const AdminUsersQuery& q = s_.state.query();
    auto sortLabel = [&](SortButton* button, AdminUsersSort sort, MessageId text) {
        button->setText(l10n.text(text));
        // The button shows a direction only when its column is the active sort.
        button->setState(q.sort == sort, q.ascending);
    };
    sortLabel(sortBoards_, AdminUsersSort::boardsCount, MessageId::wsSortBoardCount);
    sortLabel(sortLogin_, AdminUsersSort::lastLogin, MessageId::wsSortLastLogin);
    hideStaff_->setChecked(!q.includeInternal);
    // The search field follows the direction of what is typed. When inputDirectionOf yields
    // nothing, it falls back to the tab's own direction.
    if (const std::optional<Qt::LayoutDirection> direction = inputDirectionOf(search_->text(), s_.neutralText))
        search_->setLayoutDirection(*direction);
    else
        search_->setLayoutDirection(layoutDirection());

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // In right-to-left layouts the arrows swap, so "previous" still points toward the start of the
    // list.
    previous_->setArrowType(rtl ? Qt::RightArrow : Qt::LeftArrow);
    next_->setArrowType(rtl ? Qt::LeftArrow : Qt::RightArrow);

    const bool showing = s_.state.hasPage();
    // An ellipsis appears only while nothing has been shown yet. A reload over an existing page
    // keeps that page visible.
    if (!showing && s_.state.status() == AdminUsersState::Status::loading) {
        message_->setText(QStringLiteral("…"));
        retry_->hide();
        content_->setCurrentIndex(0);
        return;
    }
    // A failure shows the error and retry even when an earlier page exists.
    if (s_.state.status() == AdminUsersState::Status::failed) {
        message_->setText(l10n.text(MessageId::wsUsersLoadFailed));
        retry_->show();
        content_->setCurrentIndex(0);
        return;
    }
    const AdminUsersPage& page = s_.state.page();
    // An empty page leaves old rows in place but hidden behind the message page.
    if (page.items.isEmpty()) {
        message_->setText(l10n.text(MessageId::wsNoUsers));
        retry_->hide();
        content_->setCurrentIndex(0);
        return;
    }
    // Each layout item is removed, including the trailing stretch. Widgets are deleted with
    // deleteLater because a row's click may be what led here.
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    for (const AdminUserOverview& user : page.items) rowsLayout_->addWidget(rowFor(user));
    rowsLayout_->addStretch(1);
    // The span of rows ("81–95") is digits and an en dash in every language.
    const QString span = QString::number(page.from()) + QChar(0x2013) + QString::number(page.to());
    range_->setText(l10n.text(MessageId::wsRange, {span, QString::number(page.total)}));
    // Pages count from 1, so previous is enabled from page 2 onward.
    previous_->setEnabled(page.page >= 2);
    next_->setEnabled(page.hasNext());
    content_->setCurrentIndex(1);
}

}  // namespace tovaka
