/*
 * Builds the bottom sheet that picks an open-app tile's target, and the rule for a typed address.
 * The constructor lays out a title, a scrolling column with one row per entry of curatedApps, a
 * divider, then an address field with its button and a hidden error label. A tapped row, or an
 * address that acceptedAppAddress takes, ends the overlay with a two-string list of target then
 * label. show runs the sheet through FunctionOverlay::run and turns that list back into a
 * PickedAppTarget, or none.
 */
#include "presentation/board_edit/function/app_picker_sheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/app_theme.h"
#include "data/services/system_actions_service.h"
#include "domain/services/url_normalization.h"
#include "presentation/board_edit/function/tappable_box.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

namespace {

// Used only to fill the address field's placeholder as a sample; it is never offered as a target.
const QString kSampleAppAddress = QStringLiteral("https://example.org");

// Copies the theme font for a role and overrides only its weight, so every text in the sheet takes
// its size from the theme.
QFont fontOf(TextRole role, QFont::Weight weight = QFont::Normal) {
    QFont font = AppTheme::font(role);
    font.setWeight(weight);
    return font;
}

// Plain-text format keeps an app name or message from being read as rich text. The colour goes
// into the label's own palette under WindowText, the role a QLabel draws its text with.
QLabel* sheetLabel(QWidget* parent, const QString& text, const QFont& font, const QColor& color) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setWordWrap(true);
    QPalette ink = label->palette();
    ink.setColor(QPalette::WindowText, color);
    label->setPalette(ink);
    return label;
}

}  // namespace

// A function-local static: the list is built once, on the first call, and the same reference is
// returned after that.
const QList<CuratedApp>& curatedApps() {
    static const QList<CuratedApp> apps{
        {QStringLiteral("YouTube"), QStringLiteral("youtube://")},
        {QStringLiteral("WhatsApp"), QStringLiteral("whatsapp://")},
        {QStringLiteral("Mail"), QStringLiteral("message://")},
        {QStringLiteral("Safari"), QStringLiteral("https://duckduckgo.com")},
        {QStringLiteral("Maps"), QStringLiteral("maps://")},
        {QStringLiteral("Spotify"), QStringLiteral("spotify://")},
        {QStringLiteral("Netflix"), QStringLiteral("nflx://")},
        {QStringLiteral("Photos"), QStringLiteral("photos-redirect://")},
        {QStringLiteral("Music"), QStringLiteral("music://")},
        {QStringLiteral("Notes"), QStringLiteral("mobilenotes://")},
        {QStringLiteral("FaceTime"), QStringLiteral("facetime://")},
        {QStringLiteral("Messages"), QStringLiteral("sms:")},
        {QStringLiteral("Chrome"), QStringLiteral("googlechrome://")},
        {QStringLiteral("Zoom"), QStringLiteral("zoomus://")},
        {QStringLiteral("Google"), QStringLiteral("google://")},
    };
    return apps;
}

std::optional<QString> acceptedAppAddress(const QString& text) {
    // Trimming comes first, so blank or whitespace-only text returns none before any parsing.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    // Strict parsing plus the non-empty scheme test means only full links reach the launcher's own
    // check. Text such as a bare host name has no scheme, fails here and falls to the web
    // normalisation below. A link that passes is returned as the trimmed text, not re-serialised
    // by QUrl.
    const QUrl url(trimmed, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty() && SystemActionsService::isAppLinkAllowed(url)) return trimmed;
    if (const std::optional<QUrl> web = normalizeWebUrl(trimmed)) return web->toString();
    return std::nullopt;
}

AppPickerSheet::AppPickerSheet(QWidget* context, const AppIcons& icons)
    : FunctionOverlay(context, Placement::bottomSheet, kMaxWidth, kHeightPercent) {
    setObjectName(QStringLiteral("appPickerSheet"));
    const AppLocalizations& texts = AppLocalizations::of(context);
    const AppPalette& colors = AppPaletteContext::colors(context);

    content()->addWidget(sheetLabel(card(), texts.text(MessageId::tfChooseApp),
                                    fontOf(TextRole::titleLarge, QFont::DemiBold), colors.textPrimary));

    // Only the app list scrolls, and stretch factor 1 lets it take the height the title and
    // address area leave. Horizontal scrolling is off and the widget is resizable, so the column
    // keeps the viewport's width.
    auto* scroll = new QScrollArea(card());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget(scroll);
    body->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    for (const CuratedApp& app : curatedApps()) {
        auto* row = new TappableBox(Qt::Horizontal, body);
        row->setObjectName(QStringLiteral("appRow"));
        row->setOutlined(false);
        row->addIcon(icons, QStringLiteral("apps"), 24);
        row->addLabel(app.name, fontOf(TextRole::bodyLarge));
        row->boxLayout()->addStretch(1);
        row->setAccessibleName(app.name);
        const PickedAppTarget picked{app.target, app.name};
        // The guard drops a second tap that arrives after the sheet has ended. The value is a list
        // of target then label, the shape show expects back.
        connect(row, &QAbstractButton::clicked, this, [this, picked] {
            if (!isFinished()) finish(QStringList{picked.target, picked.label});
        });
        column->addWidget(row);
        rows_.append(row);
    }
    column->addStretch(1);
    scroll->setWidget(body);
    content()->addWidget(scroll, 1);

    auto* rule = new QFrame(card());
    rule->setProperty("role", QStringLiteral("divider"));
    rule->setFixedHeight(1);
    content()->addWidget(rule);

    content()->addWidget(
        sheetLabel(card(), texts.text(MessageId::tfCustomAddress), fontOf(TextRole::bodyMedium), colors.textSecondary));
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    address_ = new QLineEdit(card());
    address_->setObjectName(QStringLiteral("appPickerAddress"));
    // Addresses read left to right whatever the interface language.
    address_->setLayoutDirection(Qt::LeftToRight);
    address_->setPlaceholderText(texts.text(MessageId::tfForExample, {kSampleAppAddress}));
    address_->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    line->addWidget(address_, 1);
    use_ = new QPushButton(texts.text(MessageId::tfUseAddress), card());
    use_->setObjectName(QStringLiteral("appPickerUse"));
    line->addWidget(use_);
    content()->addLayout(line);
    // Created hidden. useAddress shows it on a refused address, and any edit by the user hides it
    // again through the textEdited connection below; text set by code does not emit textEdited.
    message_ = sheetLabel(card(), texts.text(MessageId::tfInvalidAddress), fontOf(TextRole::bodySmall), colors.error);
    message_->setObjectName(QStringLiteral("appPickerMessage"));
    message_->hide();
    content()->addWidget(message_);

    // The button and Return in the field both go through useAddress, so either way of confirming
    // gets the same check.
    connect(use_, &QPushButton::clicked, this, &AppPickerSheet::useAddress);
    connect(address_, &QLineEdit::returnPressed, this, &AppPickerSheet::useAddress);
    connect(address_, &QLineEdit::textEdited, message_, &QWidget::hide);
}

// For a typed address the accepted text serves as both target and label, because there is no app
// name to show.
void AppPickerSheet::useAddress() {
    if (isFinished()) return;
    const std::optional<QString> target = acceptedAppAddress(address_->text());
    if (!target) {
        message_->show();
        return;
    }
    finish(QStringList{*target, *target});
}

// A dismissal or a vanished window yields an invalid value, whose toStringList is empty, so the
// size test turns it into none.
QCoro::Task<std::optional<PickedAppTarget>> AppPickerSheet::show(QWidget* context, const AppIcons& icons) {
    QPointer<FunctionOverlay> sheet = new AppPickerSheet(context, icons);
    auto running = FunctionOverlay::run(sheet);
    const QVariant value = co_await running;
    const QStringList picked = value.toStringList();
    if (picked.size() != 2) co_return std::nullopt;
    co_return PickedAppTarget{picked.at(0), picked.at(1)};
}

}  // namespace tovaka
