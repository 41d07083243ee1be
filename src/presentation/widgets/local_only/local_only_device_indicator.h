#pragma once

#include <QWidget>

#include "presentation/widgets/local_only/local_only_control_services.h"

namespace tovaka {

class SyncStateChip;

// The orange "Local-only mode" chip of a local-only device (the home screen's app bar, the settings section).
// Hides itself while the device flag is off and follows the flag, the language and the theme.
class LocalOnlyDeviceIndicator : public QWidget {
    Q_OBJECT
public:
    explicit LocalOnlyDeviceIndicator(const LocalOnlyControlServices& services, QWidget* parent = nullptr);

    SyncStateChip* chip() const { return chip_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    LocalOnlyControlServices services_;
    SyncStateChip* chip_;
};

}  // namespace tovaka
