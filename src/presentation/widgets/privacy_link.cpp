/*
 * Builds localized dashboard and user-guide addresses and opens them through a UrlLauncher. It
 * also provides PrivacyPolicyLink: an optional lead-in label, then two link-styled buttons with a
 * separator, placed by a private layout that centres each wrapped line. The language comes from
 * the widget's locale and defaults to Hebrew, which adds nothing to the address. launchPage awaits
 * the launcher; if the launch did not succeed, it shows an error toast on the context while that
 * context still exists and is visible.
 */
#include "presentation/widgets/privacy_link.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QUrlQuery>
#include <QtDebug>

#include "core/localization/app_localizations.h"
#include "core/localization/l10n.h"
#include "core/theme/app_theme.h"
#include "core/util/log_categories.h"
#include "data/services/debug_log_service.h"
#include "platform/url_launcher.h"
#include "presentation/widgets/app_toast.h"

namespace tovaka {

namespace {

// Default UI language: its dashboard pages carry no lang parameter and its docs stay at the
// guide's root.
const QString kHebrew = QStringLiteral("he");

// Trailing slashes are stripped so the page joins with exactly one slash; for example, an origin
// path "/app//" becomes "/app/privacy". Existing lang items are removed before one is added, so
// lang never repeats, while other query items stay.
QUrl dashboardPage(const QString& language, const DeploymentSettings& settings, const QString& page) {
    QUrl url(settings.dashboardOrigin.trimmed());
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    url.setPath(path + page);
    if (language != kHebrew) {
        QUrlQuery query(url);
        query.removeAllQueryItems(QStringLiteral("lang"));
        query.addQueryItem(QStringLiteral("lang"), language);
        url.setQuery(query);
    }
    return url;
}

// Context and log are QPointers, so a widget or log destroyed during the launch reads as null
// afterwards. The launcher is used without such a guard.
QCoro::Task<void> launchPage(QPointer<QWidget> context, UrlLauncher* launcher, QUrl url,
                             QPointer<DebugLogService> log) {
    bool opened = false;
    try {
        auto launching = launcher->launch(url);
        opened = co_await launching;
    } catch (const std::exception& error) {
        // An exception goes to the debug log while that log exists, otherwise to the UI warning
        // category; opened stays false, so the toast below still shows.
        const QString line = QString::fromUtf8("[privacy_link] launchUrl threw: ") + QString::fromUtf8(error.what());
        if (log)
            log->log(line);
        else
            qCWarning(lcUi).noquote() << line;
    }
    // A toast appears only when the launch failed or threw and the context is still alive and
    // visible.
    if (opened || !context || !context->isVisible()) co_return;
    AppToast::show(context, AppLocalizations::of(context).commonErrorTryAgain(), std::chrono::seconds(4),
                   ToastType::error);
}

// Items in lines, each line centred; wraps when the width runs out.
class CenteredFlowLayout : public QLayout {
public:
    // spacing separates items on a line and lineSpacing separates lines.
    CenteredFlowLayout(QWidget* parent, int spacing, int lineSpacing)
        : QLayout(parent), spacing_(spacing), lineSpacing_(lineSpacing) {}
    // The layout owns its items and deletes them.
    ~CenteredFlowLayout() override {
        while (QLayoutItem* item = takeAt(0)) delete item;
    }

    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return int(items_.size()); }
    // value() gives null for an out-of-range index, like takeAt, which is what QLayout expects
    // when iterating.
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override {
        return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // Runs the same arrangement on a zero-height rect without moving anything and returns the
    // height it would need.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }
    // The preferred size puts all visible items on one line.
    QSize sizeHint() const override {
        int width = 0;
        int height = 0;
        for (QLayoutItem* item : items_) {
            if (item->isEmpty()) continue;
            width += (width ? spacing_ : 0) + item->sizeHint().width();
            height = qMax(height, item->sizeHint().height());
        }
        const QMargins m = contentsMargins();
        return {width + m.left() + m.right(), height + m.top() + m.bottom()};
    }
    // The minimum is the largest single item, since any item can sit on a line of its own.
    QSize minimumSize() const override {
        QSize size;
        for (QLayoutItem* item : items_)
            if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
        const QMargins m = contentsMargins();
        return size + QSize(m.left() + m.right(), m.top() + m.bottom());
    }

private:
    struct Placed {
        QLayoutItem* item;
        QSize size;
    };

    // The first pass groups items into lines; the second centres each line and, when apply is set,
    // places the items. It returns the height used. An item wider than the area is cut to that
    // width, and its height is recomputed if it depends on width, which lets a word-wrapping label
    // grow taller. The width is kept at least 1.
    int arrange(const QRect& rect, bool apply) const {
        const QRect area = rect.marginsRemoved(contentsMargins());
        const int available = qMax(1, area.width());
        const bool rtl = parentWidget() && parentWidget()->isRightToLeft();
        // Starts with one empty line so the first item has a line to join; empty lines are skipped
        // below.
        QList<QList<Placed>> lines(1);
        int lineWidth = 0;
        for (QLayoutItem* item : items_) {
            if (item->isEmpty()) continue;
            QSize size = item->sizeHint();
            if (size.width() > available) {
                size.setWidth(available);
                if (item->hasHeightForWidth()) size.setHeight(item->heightForWidth(available));
            }
            const int needed = lineWidth ? lineWidth + spacing_ + size.width() : size.width();
            // Because lineWidth is zero for a line's first item, that item never wraps, so no line
            // stays empty. For example, with 100 available, spacing 6 and items of 40, 50 and 30:
            // 40 fits, 96 fits, 132 does not, so 30 starts line two.
            if (lineWidth && needed > available) {
                lines.append(QList<Placed>());
                lineWidth = size.width();
            } else {
                lineWidth = needed;
            }
            lines.last().append({item, size});
        }
        int y = area.y();
        for (const QList<Placed>& line : lines) {
            if (line.isEmpty()) continue;
            // Starting at -spacing_ counts n-1 gaps for n items.
            int width = -spacing_;
            int height = 0;
            for (const Placed& placed : line) {
                width += spacing_ + placed.size.width();
                height = qMax(height, placed.size.height());
            }
            // This centres the line; in the example above, the 96-wide first line starts 2 px in.
            int x = area.x() + (available - width) / 2;
            if (apply) {
                for (int i = 0; i < line.size(); ++i) {
                    // In right-to-left, each line's order is reversed while lines still stack
                    // top-down. Each item is centred vertically within its line's height.
                    const Placed& placed = line[rtl ? line.size() - 1 - i : i];
                    placed.item->setGeometry(QRect(QPoint(x, y + (height - placed.size.height()) / 2), placed.size));
                    x += placed.size.width() + spacing_;
                }
            }
            y += height + lineSpacing_;
        }
        // Removes the spacing added after the last line and adds the bottom margin; the top margin
        // is already counted through area.y().
        return y - lineSpacing_ - rect.y() + contentsMargins().bottom();
    }

    QList<QLayoutItem*> items_;
    int spacing_;
    int lineSpacing_;
};

// Asks for one line when there is room; word-wrapping labels otherwise pick a narrower width of their own.
class LeadLabel : public QLabel {
public:
    using QLabel::QLabel;
    // Asks for the width of the whole text on one line, plus margins and one pixel. When the
    // layout cuts that width, it asks heightForWidth for the narrower width, so the text wraps.
    QSize sizeHint() const override {
        const QMargins m = contentsMargins();
        const int width = fontMetrics().horizontalAdvance(text()) + m.left() + m.right() + 2 * margin() + 1;
        return {width, heightForWidth(width)};
    }
};

// Strips the button frame, padding and minimum sizes so the button reads as underlined link text
// in the fixed light link colour.
QString linkSheet() {
    return QStringLiteral(
               "QPushButton { border: none; background: transparent; padding: 0; min-height: 0;"
               " min-width: 0; color: %1; text-decoration: underline; font-size: %2px;"
               " font-weight: 500; }")
        .arg(QColor::fromRgba(PrivacyPolicyLink::kLinkColor).name())
        .arg(AppTheme::pixelSize(TextRole::bodySmall));
}

QString leadSheet() {
    return QStringLiteral("QLabel { color: %1; font-size: %2px; font-weight: 400; }")
        .arg(QColor::fromRgba(PrivacyPolicyLink::kLeadColor).name())
        .arg(AppTheme::pixelSize(TextRole::bodySmall));
}

}  // namespace

// Null context, an empty code and the "C" locale's code all give kHebrew.
QString uiLanguageCodeOf(const QWidget* context) {
    if (!context) return kHebrew;
    const QString code = languageCodeOf(context->locale());
    if (code.isEmpty() || code == QLatin1String("C")) return kHebrew;
    return code;
}

QUrl privacyPolicyUrlFor(const QString& language, const DeploymentSettings& settings) {
    return dashboardPage(language, settings, QStringLiteral("/privacy"));
}

QUrl termsOfServiceUrlFor(const QString& language, const DeploymentSettings& settings) {
    return dashboardPage(language, settings, QStringLiteral("/terms"));
}

// For Hebrew the trimmed guide origin is returned unchanged. Otherwise, for example, path
// "/guide/" with "en" becomes "/guide/en/".
QUrl docsUrlFor(const QString& language, const DeploymentSettings& settings) {
    QUrl url(settings.userGuideOrigin.trimmed());
    if (language == kHebrew) return url;
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    url.setPath(path + QLatin1Char('/') + language + QLatin1Char('/'));
    return url;
}

// The context becomes a QPointer inside launchPage; the language is read from it at call time.
QCoro::Task<void> openPrivacyPolicy(QWidget* context, UrlLauncher& launcher, const DeploymentSettings& settings,
                                    DebugLogService* log) {
    return launchPage(context, &launcher, privacyPolicyUrlFor(uiLanguageCodeOf(context), settings), log);
}

QCoro::Task<void> openTermsOfService(QWidget* context, UrlLauncher& launcher, const DeploymentSettings& settings,
                                     DebugLogService* log) {
    return launchPage(context, &launcher, termsOfServiceUrlFor(uiLanguageCodeOf(context), settings), log);
}

QCoro::Task<void> openDocs(QWidget* context, UrlLauncher& launcher, const DeploymentSettings& settings,
                           DebugLogService* log) {
    return launchPage(context, &launcher, docsUrlFor(uiLanguageCodeOf(context), settings), log);
}

PrivacyPolicyLink::PrivacyPolicyLink(UrlLauncher& launcher, DeploymentSettings settings, DebugLogService* log,
                                     std::optional<QString> leadingText, QWidget* parent)
    : QWidget(parent),
      launcher_(launcher),
      settings_(std::move(settings)),
      log_(log),
      privacy_(new QPushButton(this)),
      separator_(new QLabel(QStringLiteral("·"), this)),
      terms_(new QPushButton(this)) {
    setObjectName(QStringLiteral("privacyPolicyLink"));
    auto* layout = new CenteredFlowLayout(this, 6, 2);
    layout->setContentsMargins(0, 8, 0, 0);

    const QFont small = AppTheme::font(TextRole::bodySmall);
    if (leadingText) {
        // Plain text, word-wrapped and centred; the layout lets it take a full line and wrap when
        // space runs out.
        lead_ = new LeadLabel(*leadingText, this);
        lead_->setObjectName(QStringLiteral("privacyLeadText"));
        lead_->setTextFormat(Qt::PlainText);
        lead_->setWordWrap(true);
        lead_->setAlignment(Qt::AlignCenter);
        lead_->setFont(small);
        lead_->setStyleSheet(leadSheet());
        layout->addWidget(lead_);
    }

    QFont link = small;
    link.setWeight(QFont::Medium);
    link.setUnderline(true);
    // Both buttons get the same link font and style sheet.
    for (QPushButton* button : {privacy_, terms_}) {
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(link);
        button->setStyleSheet(linkSheet());
    }
    privacy_->setObjectName(QStringLiteral("privacyPolicyButton"));
    terms_->setObjectName(QStringLiteral("termsOfUseButton"));
    separator_->setObjectName(QStringLiteral("privacyLinkSeparator"));
    separator_->setFont(small);
    separator_->setStyleSheet(leadSheet());

    layout->addWidget(privacy_);
    layout->addWidget(separator_);
    layout->addWidget(terms_);
    // Sets the button texts before anything is shown; changeEvent calls it again on locale
    // changes.
    retranslate();

    // Each click starts a fresh launch with the current locale. log_ turns into a raw pointer at
    // click time, which is null if the log is gone.
    connect(privacy_, &QPushButton::clicked, this, [this] { openPrivacyPolicy(this, launcher_, settings_, log_); });
    connect(terms_, &QPushButton::clicked, this, [this] { openTermsOfService(this, launcher_, settings_, log_); });
}

void PrivacyPolicyLink::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    privacy_->setText(l10n.privacyPolicy());
    terms_->setText(l10n.privacyTermsOfUse());
}

void PrivacyPolicyLink::changeEvent(QEvent* event) {
    // Only the texts need refreshing, since addresses are built from the locale at click time.
    if (event->type() == QEvent::LocaleChange) retranslate();
    QWidget::changeEvent(event);
}

}  // namespace tovaka
