/*
 * Shows the local-only mode chip while the device flag is on. The constructor connects the
 * settings signal to refresh and refreshes once. Locale and palette changes queue another refresh.
 * refresh hides the widget when the flag is off. Otherwise it sets the chip's warning-coloured
 * phone_lock icon, the mode title, the tooltip and the accessible name and description.
 */
#include "presentation/widgets/local_only/local_only_device_indicator.h"

#include <QEvent>
#include <QHBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "data/providers/user_settings_state.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/local_only/sync_state_chip.h"

namespace tovaka {

namespace {
constexpr int kIconSize = 16;
}

LocalOnlyDeviceIndicator::LocalOnlyDeviceIndicator(const LocalOnlyControlServices& services, QWidget* parent)
    : QWidget(parent), services_(services), chip_(new SyncStateChip(this)) {
    setObjectName(QStringLiteral("localOnlyDeviceIndicator"));
    chip_->setObjectName(QStringLiteral("localOnlyDeviceIndicatorChip"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(chip_);
    // The trailing stretch keeps the chip at its natural width on the left instead of spread
    // across the row.
    layout->addStretch(1);
    connect(&services_.settings, &UserSettingsState::changed, this, &LocalOnlyDeviceIndicator::refresh);
    refresh();
}

void LocalOnlyDeviceIndicator::refresh() {
    const bool on = services_.settings.localOnlyDevice();
    if (!on) {
        hide();
        return;
    }
    const AppLocalizations& l10n = AppLocalizations::of(this);
    // The colour is read again on each refresh, so a queued palette change repaints the icon and
    // chip.
    const QColor orange = AppPaletteContext::colors(this).warning;
    chip_->setState(services_.icons.pixmap(QStringLiteral("phone_lock"), orange, kIconSize, devicePixelRatioF()),
                    orange, l10n.localOnlyModeTitle());
    chip_->setToolTip(l10n.localOnlyIndicatorTooltip());
    chip_->setAccessibleName(l10n.localOnlyModeTitle());
    chip_->setAccessibleDescription(l10n.localOnlyIndicatorTooltip());
    // Shows itself only inside a parent, so a parentless indicator never opens as a window.
    if (parentWidget()) show();
}

void LocalOnlyDeviceIndicator::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // These arrive while the widget is being reparented too; showing or hiding it then would leave it hidden to
    // its layout, so the change waits for the event loop.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange) {
        QMetaObject::invokeMethod(
            this, [this] { refresh(); }, Qt::QueuedConnection);
    }
}

}  // namespace tovaka
