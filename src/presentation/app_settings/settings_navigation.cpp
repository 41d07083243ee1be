/*
 * Builds the settings side rail and its pop-up-menu twin from a list of entries. setEntries makes
 * one tool button per entry and keeps it in buttons_ at the same index as its entry in entries_;
 * button(), restyle() and the highlight all rely on that pairing. restyle() paints every button
 * from active_, compact_ and the palette, and setActive, setCompact, a palette change and
 * setEntries all end in it. A tap only calls onSelect; the highlight moves when the owner calls
 * setActive or setEntries.
 */
#include "presentation/app_settings/settings_navigation.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_palette_context.h"
#include "core/theme/app_theme.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

namespace {

// Writes a colour for a style sheet with each channel, alpha included, as its 0–255 value; opaque
// red gives "rgba(255, 0, 0, 255)".
QString css(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

}  // namespace

SettingsNavigation::SettingsNavigation(const AppIcons* icons, std::function<void(QString)> onSelect, QWidget* parent)
    : QWidget(parent), icons_(icons), onSelect_(std::move(onSelect)) {
    setObjectName(QStringLiteral("settings-nav-rail"));
    // The layout keeps one stretch at its end. setEntries inserts the buttons at index 0, 1, 2…
    // ahead of it, so the stretch stays last and pushes the buttons to the top.
    list_ = new QVBoxLayout(this);
    list_->setContentsMargins(12, 16, 12, 16);
    list_->setSpacing(8);
    list_->addStretch(1);
    // Sets the 250-pixel width; restyle has no entries to paint yet.
    setCompact(false);
}

void SettingsNavigation::setEntries(std::vector<SettingsNavEntry> entries, const QString& active) {
    // The page asks again on every resize: the same entries keep their buttons.
    if (entries == entries_ && buttons_.size() == entries_.size()) {
        active_ = active;
        restyle();
        return;
    }
    // A resize can come while one of these buttons is being shown: it goes once that is over, not under its feet.
    for (QToolButton* b : buttons_) {
        list_->removeWidget(b);
        b->deleteLater();
    }
    buttons_.clear();
    entries_ = std::move(entries);
    active_ = active;
    int index = 0;
    for (const SettingsNavEntry& entry : entries_) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("settings-nav-") + entry.id);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setIconSize(QSize(22, 22));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const QString id = entry.id;
        // The id is copied into the slot, so a tap reports it even after entries_ is replaced; a
        // deleted button's connection goes with it.
        connect(button, &QToolButton::clicked, this, [this, id] {
            if (onSelect_) onSelect_(id);
        });
        list_->insertWidget(index++, button);
        buttons_.push_back(button);
    }
    restyle();
}

void SettingsNavigation::setActive(const QString& id) {
    // A repeat of the current id skips the restyle.
    if (id == active_) return;
    active_ = id;
    restyle();
}

void SettingsNavigation::setCompact(bool compact) {
    compact_ = compact;
    // Every call restyles, even without a change, because fitTitle measures the titles against
    // this width.
    setFixedWidth(compact ? 72 : 250);
    restyle();
}

QStringList SettingsNavigation::ids() const {
    QStringList ids;
    for (const SettingsNavEntry& e : entries_) ids << e.id;
    return ids;
}

QToolButton* SettingsNavigation::button(const QString& id) const {
    // buttons_[i] is the button of entries_[i]; an unknown id gives nullptr.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].id == id) return buttons_[i];
    return nullptr;
}

void SettingsNavigation::restyle() {
    const AppPalette& palette = AppPaletteContext::colors(this);
    for (size_t i = 0; i < entries_.size(); ++i) {
        const SettingsNavEntry& entry = entries_[i];
        QToolButton* button = buttons_[i];
        const bool active = entry.id == active_;
        QColor fill = palette.primary;
        // The active background is the primary colour at alpha 30 of 255, a faint tint behind the
        // primary-coloured text and icon.
        fill.setAlpha(30);
        button->setProperty("active", active);
        button->setStyleSheet(
            QStringLiteral("QToolButton { border: none; border-radius: 12px; padding: 12px; background: %1; color: %2;"
                           " font-size: %3px; font-weight: %4; text-align: left; }")
                .arg(active ? css(fill) : QStringLiteral("transparent"),
                     css(active ? palette.primary : palette.textPrimary))
                .arg(AppTheme::pixelSize(TextRole::titleMedium))
                .arg(active ? 700 : 500));
        if (icons_) button->setIcon(icons_->icon(entry.icon, active ? palette.primary : palette.textSecondary));
        button->setToolButtonStyle(compact_ ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        // "&" would otherwise mark a shortcut letter ("Privacy & sync").
        const QString title = QString(entry.title).replace(QLatin1Char('&'), QStringLiteral("&&"));
        button->setText(title);
        if (!compact_) fitTitle(button, title);
        // When compact, the title appears only in the tooltip; in the wide rail the text shows and
        // the tooltip is cleared. The accessible name keeps the unescaped title either way.
        button->setToolTip(compact_ ? entry.title : QString());
        button->setAccessibleName(entry.title);
    }
    update();
}

void SettingsNavigation::fitTitle(QToolButton* button, const QString& title) const {
    // A title wider than the rail goes on two lines, broken where the longer line is shortest, rather than being
    // cut in its middle.
    const QMargins margins = list_->contentsMargins();
    const int room = width() - margins.left() - margins.right();
    // Fits on one line: the text stays as restyle set it.
    if (button->sizeHint().width() <= room) return;
    QString best;
    int bestWidth = button->sizeHint().width();
    // Tries a break at each space in turn and keeps the narrowest result; "Privacy && sync" tries
    // "Privacy" over "&& sync" and "Privacy &&" over "sync". A title with no space, or whose first
    // space is at position 0, stays on one line.
    for (qsizetype at = title.indexOf(u' '); at > 0; at = title.indexOf(u' ', at + 1)) {
        const QString twoLines = title.left(at) + u'\n' + title.mid(at + 1);
        button->setText(twoLines);
        if (const int needed = button->sizeHint().width(); needed < bestWidth) {
            best = twoLines;
            bestWidth = needed;
        }
    }
    // The loop leaves its last try as the text, so this restores the single line when no break was
    // narrower.
    button->setText(best.isEmpty() ? title : best);
}

void SettingsNavigation::fillMenu(QMenu& menu, const std::vector<SettingsNavEntry>& entries, const QString& active,
                                  const AppIcons* icons, const std::function<void(QString)>& onSelect) {
    // Cleared first, so filling the same menu again does not add the entries twice.
    menu.clear();
    const AppPalette& palette = AppPaletteContext::colors(&menu);
    for (const SettingsNavEntry& entry : entries) {
        const bool isActive = entry.id == active;
        QAction* action = menu.addAction(QString(entry.title).replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setObjectName(QStringLiteral("settings-menu-") + entry.id);
        if (icons) action->setIcon(icons->icon(entry.icon, isActive ? palette.primary : palette.textSecondary));
        QFont font = menu.font();
        font.setWeight(isActive ? QFont::Bold : QFont::Medium);
        action->setFont(font);
        const QString id = entry.id;
        // The menu is the connection's context, so the slots go when the menu does. onSelect is
        // copied, so the caller's function need not outlive the menu.
        QObject::connect(action, &QAction::triggered, &menu, [onSelect, id] {
            if (onSelect) onSelect(id);
        });
    }
}

void SettingsNavigation::paintEvent(QPaintEvent*) {
    // The rule along the end edge, between the rail and the page.
    QPainter painter(this);
    // The end edge is the right one in left-to-right layouts and the left one (x = 0) in
    // right-to-left layouts.
    const int x = layoutDirection() == Qt::RightToLeft ? 0 : width() - 1;
    painter.fillRect(QRect(x, 0, 1, height()), AppPaletteContext::colors(this).divider);
}

void SettingsNavigation::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The colours come from the palette context, so a palette change repaints every button.
    if (event->type() == QEvent::PaletteChange) restyle();
}

}  // namespace tovaka
