#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace tovaka {

// The pulsing bar after the last chip of the keyboard board's line: the next letter starts a new word.
class ReadingLineSpaceIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ReadingLineSpaceIndicator(QWidget* parent);

    void setAnimationsEnabled(bool enabled);
    double opacity() const { return 0.4 + 0.6 * t_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void syncPulse();

    QVariantAnimation pulse_;
    bool animationsEnabled_ = true;
    double t_ = 0;
};

}  // namespace tovaka
