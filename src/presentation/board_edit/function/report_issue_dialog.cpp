/*
 * Builds and runs the dialog that reports a problem with one tile to the server, with the helpers
 * that build its payload. The constructor lays out the problem types as radio buttons, a details
 * field, a guide link, and Cancel and Send. Send starts submit, which freezes the inputs, gathers
 * app and board facts with gatherReportFacts, and posts the code, description and reportInfoJson
 * through the API client. It then either shows an error toast and unfreezes, or finishes with
 * true. show maps the result to true for sent, false for cancelled and none for dismissed.
 */
#include "presentation/board_edit/function/report_issue_dialog.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <exception>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/app_theme.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/providers/user_settings_state.h"
#include "data/services/analytics_service.h"
#include "data/services/api_exception.h"
#include "data/services/app_config_service.h"
#include "data/services/tovaka_api_client.h"
#include "domain/repositories/board_repository.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/app_toast.h"
#include "presentation/widgets/privacy_link.h"

namespace tovaka {

namespace {

using Json = nlohmann::ordered_json;

// toStdString yields UTF-8, the form in which the JSON library stores text.
std::string toStd(const QString& text) { return text.toStdString(); }

// An absent value becomes JSON null rather than an empty string, so the payload tells a missing
// value apart from an empty one.
Json textOrNull(const std::optional<QString>& text) { return text ? Json(toStd(*text)) : Json(); }

MessageId labelOf(ReportProblemType type) {
    switch (type) {
        case ReportProblemType::image:
            return MessageId::tfReportImage;
        case ReportProblemType::tts:
            return MessageId::tfReportTts;
        case ReportProblemType::other:
            return MessageId::tfReportOther;
    }
    // The return after the switch covers values outside the three enumerators, which would
    // otherwise fall off the end of the function.
    return MessageId::tfReportOther;
}

// The radio buttons are created in this order, and each one's group id is its enum value, which
// chosenType casts back.
constexpr ReportProblemType kTypes[] = {ReportProblemType::image, ReportProblemType::tts, ReportProblemType::other};

}  // namespace

// These codes are sent as the report type and also make up each radio button's object name.
QString reportProblemCode(ReportProblemType type) {
    switch (type) {
        case ReportProblemType::image:
            return QStringLiteral("TILE_IMAGE");
        case ReportProblemType::tts:
            return QStringLiteral("TILE_TTS");
        case ReportProblemType::other:
            return QStringLiteral("TILE_OTHER");
    }
    return QStringLiteral("TILE_OTHER");
}

// Every key is always written, with missing facts as null, and ordered_json keeps the keys in the
// order written here; a tile without an arasaacId gives "arasaac_id": null.
Json reportInfoJson(const TileEntity& tile, const QString& boardId, const ReportFacts& facts) {
    Json info = Json::object();
    info["tile_id"] = toStd(tile.id);
    info["board_id"] = toStd(boardId);
    info["board_name"] = textOrNull(facts.boardName);
    info["word_hebrew"] = toStd(tile.wordHebrew);
    info["nikud_text"] = textOrNull(tile.nikudText);
    info["category"] = toStd(storedName(tile.wordCategory));
    info["image_source"] = toStd(storedName(tile.imageSource));
    info["image_path"] = toStd(tile.imagePath);
    info["arasaac_id"] = tile.arasaacId ? Json(*tile.arasaacId) : Json();
    info["sound_source"] = toStd(storedName(tile.soundSource));
    info["pictogram_set"] = facts.pictogramSet ? Json(toStd(storedName(*facts.pictogramSet))) : Json();
    info["app_version"] = facts.package ? Json(toStd(facts.package->text())) : Json();
    info["platform"] = toStd(facts.platform);
    return info;
}

QCoro::Task<ReportFacts> gatherReportFacts(BoardRepository& boards, const UserSettingsState& settings,
                                           const PackageInfo& package, QString boardId) {
    ReportFacts facts;
    // The platform and the pictogram set are read without awaiting; the pictogram set is read only
    // when the settings have a current value.
    facts.platform = AppConfigService::platformName();
    if (settings.current()) facts.pictogramSet = settings.current()->pictogramSet();
    // Each lookup is caught on its own, so an unreadable package or a failed board read only
    // leaves that fact empty and logs a warning; neither failure escapes this function.
    try {
        facts.package = package.read();
    } catch (...) {
        qCWarning(lcBoard).noquote() << "[ReportIssue] package information unavailable:"
                                     << describeError(std::current_exception());
    }
    try {
        auto reading = boards.getBoardById(boardId);
        const BoardPtr board = co_await reading;
        // A null board leaves the name empty, with no warning.
        if (board) facts.boardName = board->name;
    } catch (...) {
        qCWarning(lcBoard).noquote() << "[ReportIssue] board name unavailable:"
                                     << describeError(std::current_exception());
    }
    co_return facts;
}

// The height cap passed to FunctionOverlay is 10000, and place takes the least of the card's hint,
// this cap and the window less its margins.
ReportIssueDialog::ReportIssueDialog(QWidget* context, const ReportIssueServices& services, QString boardId,
                                     TileEntity tile)
    : FunctionOverlay(context, Placement::centred, kMaxWidth, 10000),
      services_(services),
      boardId_(std::move(boardId)),
      tile_(std::move(tile)) {
    setObjectName(QStringLiteral("reportIssueDialog"));
    const AppLocalizations& texts = AppLocalizations::of(context);
    const AppPalette& colors = AppPaletteContext::colors(context);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* icon = new QLabel(card());
    icon->setPixmap(services_.icons.pixmap(QStringLiteral("bug_report"), colors.primaryDark, 26, devicePixelRatioF()));
    header->addWidget(icon);
    auto* title = new QLabel(texts.text(MessageId::tfReportTitle), card());
    QFont titleFont = AppTheme::font(TextRole::titleLarge);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    header->addWidget(title, 1);
    content()->addLayout(header);

    types_ = new QButtonGroup(this);
    for (ReportProblemType type : kTypes) {
        auto* radio = new QRadioButton(texts.text(labelOf(type)), card());
        radio->setObjectName(QStringLiteral("report-type-") + reportProblemCode(type));
        radio->setFont(AppTheme::font(TextRole::bodyLarge));
        types_->addButton(radio, static_cast<int>(type));
        content()->addWidget(radio);
    }
    // The first type starts checked, so a Send with no choice made reports an image problem.
    types_->button(static_cast<int>(ReportProblemType::image))->setChecked(true);

    auto* detailsLabel = new QLabel(texts.text(MessageId::tfReportDetails), card());
    detailsLabel->setFont(AppTheme::font(TextRole::bodyMedium));
    content()->addWidget(detailsLabel);
    details_ = new QPlainTextEdit(card());
    details_->setObjectName(QStringLiteral("reportDetails"));
    details_->setAccessibleName(texts.text(MessageId::tfReportDetails));
    details_->setTabChangesFocus(true);
    const int lineHeight = details_->fontMetrics().lineSpacing();
    // Three text lines plus 16 px; with a 20-px line spacing that is 76 px.
    details_->setFixedHeight(lineHeight * 3 + 16);
    detailsLabel->setBuddy(details_);
    content()->addWidget(details_);

    guide_ = new QPushButton(texts.text(MessageId::tfReportGuide), card());
    guide_->setObjectName(QStringLiteral("reportGuide"));
    guide_->setFlat(true);
    guide_->setIcon(services_.icons.icon(QStringLiteral("menu_book"), colors.primaryDark));
    guide_->setCursor(Qt::PointingHandCursor);
    content()->addWidget(guide_, 0, Qt::AlignLeading);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(texts.commonCancel(), card());
    cancel_->setObjectName(QStringLiteral("reportCancel"));
    buttons->addWidget(cancel_);
    send_ = new QPushButton(texts.text(MessageId::tfReportSend), card());
    send_->setObjectName(QStringLiteral("reportSend"));
    send_->setDefault(true);
    send_->setMinimumWidth(96);
    // The progress bar sits inside the Send button with its own layout, so while sending, the
    // button keeps its place and at least 96 px of width and shows the bar where its text was.
    auto* sendLayout = new QHBoxLayout(send_);
    sendLayout->setContentsMargins(16, 8, 16, 8);
    busy_ = new QProgressBar(send_);
    busy_->setObjectName(QStringLiteral("reportSending"));
    // A 0-to-0 range makes QProgressBar show a busy indicator instead of a percentage.
    busy_->setRange(0, 0);
    busy_->setTextVisible(false);
    busy_->setFixedSize(40, 6);
    busy_->hide();
    sendLayout->addWidget(busy_, 0, Qt::AlignCenter);
    buttons->addWidget(send_);
    content()->addLayout(buttons);

    // Cancel ends with false, which differs from a dismissal, which ends with no value.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (!isFinished()) finish(false);
    });
    connect(send_, &QPushButton::clicked, this, [this] {
        // sending_ keeps a second tap, or Return on the default button, from starting another
        // submit while one is running; the QPointer lets submit notice if the dialog is deleted
        // while it awaits.
        if (!sending_) submit(QPointer<ReportIssueDialog>(this));
    });
    connect(guide_, &QPushButton::clicked, this,
            [this] { openDocs(this, services_.launcher, services_.deployment, services_.log); });
}

ReportProblemType ReportIssueDialog::chosenType() const {
    const int id = types_->checkedId();
    // checkedId is -1 when no button is checked, and that case reads as image.
    return id < 0 ? ReportProblemType::image : static_cast<ReportProblemType>(id);
}

QAbstractButton* ReportIssueDialog::typeButton(ReportProblemType type) const {
    return types_->button(static_cast<int>(type));
}

// Disables every input, Cancel included, while a report is running, and swaps Send's text for the
// busy bar; passing false restores the text from the current localisation.
void ReportIssueDialog::setSending(bool sending) {
    sending_ = sending;
    for (QAbstractButton* button : types_->buttons()) button->setEnabled(!sending);
    details_->setEnabled(!sending);
    guide_->setEnabled(!sending);
    cancel_->setEnabled(!sending);
    send_->setEnabled(!sending);
    send_->setText(sending ? QString() : AppLocalizations::of(this).text(MessageId::tfReportSend));
    busy_->setVisible(sending);
}

QCoro::Task<void> ReportIssueDialog::submit(QPointer<ReportIssueDialog> self) {
    // Everything the request needs is copied out of the dialog before the first await, because the
    // dialog may be dismissed and deleted while the request runs; only self and window are checked
    // again afterwards.
    if (!self || self->isFinished()) co_return;
    self->setSending(true);
    const ReportIssueServices services = self->services_;
    const QString boardId = self->boardId_;
    const TileEntity tile = self->tile_;
    const QString code = reportProblemCode(self->chosenType());
    // A blank or whitespace-only description is sent as no description at all, through the isEmpty
    // test below.
    const QString description = self->details_->toPlainText().trimmed();
    // Messages go to the window that holds the dialog, which outlives it.
    QPointer<QWidget> window = self->window();
    const AppLocalizations& texts = AppLocalizations::of(self);

    auto gathering = gatherReportFacts(services.boards, services.settings, services.package, boardId);
    const ReportFacts facts = co_await gathering;
    std::optional<QString> failure;
    try {
        auto posting = services.api.reportBug(code, description.isEmpty() ? std::nullopt : std::optional(description),
                                              reportInfoJson(tile, boardId, facts));
        co_await posting;
    } catch (const OfflineException&) {
        failure = texts.text(MessageId::tfReportOffline);
    } catch (...) {
        qCWarning(lcBoard).noquote() << "[ReportIssue] sending failed:" << describeError(std::current_exception());
        failure = texts.text(MessageId::tfReportFailed);
    }
    // On failure the dialog stays open with its inputs enabled again, so the user can send again;
    // the toast goes to the window even when the dialog is gone.
    if (failure) {
        if (window) AppToast::show(window, *failure, ToastType::error);
        if (self) self->setSending(false);
        co_return;
    }
    // The report is recorded in analytics even if the dialog has meanwhile closed, because the
    // post succeeded; the finish and the success toast happen only if the dialog is still open.
    services.analytics.bugReported(code);
    if (self && !self->isFinished()) {
        self->setSending(false);
        self->finish(true);
        if (window) AppToast::show(window, texts.text(MessageId::tfReportSent), ToastType::success);
    }
}

QCoro::Task<std::optional<bool>> ReportIssueDialog::show(QWidget* context, const ReportIssueServices& services,
                                                         QString boardId, TileEntity tile) {
    QPointer<FunctionOverlay> dialog = new ReportIssueDialog(context, services, std::move(boardId), std::move(tile));
    auto running = FunctionOverlay::run(dialog);
    const QVariant value = co_await running;
    // A dismissal or a closed window gives an invalid value and thus none; otherwise the bool is
    // true from a sent report and false from Cancel.
    if (!value.isValid()) co_return std::nullopt;
    co_return value.toBool();
}

}  // namespace tovaka
