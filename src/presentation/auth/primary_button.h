#pragma once

#include <QAbstractButton>
#include <QWidget>

class QVariantAnimation;

namespace tovaka {

// The form's main action: 48 high, brand filled. While busy it ignores presses and shows a white ring instead
// of its label.
class PrimaryButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 48;

    explicit PrimaryButton(QWidget* parent = nullptr);
    ~PrimaryButton() override;

    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    // False: disabled regardless of busy (e.g. nothing to act on).
    void setPressable(bool pressable);
    bool isPressable() const { return pressable_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshEnabled();

    bool busy_ = false;
    bool pressable_ = true;
    QVariantAnimation* spin_;
};

}  // namespace tovaka
