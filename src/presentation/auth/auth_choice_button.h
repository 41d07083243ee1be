#pragma once

#include <QAbstractButton>
#include <QWidget>

namespace tovaka {

// A painted option button: filled with the brand colour when current, else framed or plain. The tabs and the
// language options.
class AuthChoiceButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Idle { framed, transparent };

    AuthChoiceButton(Idle idle, QWidget* parent = nullptr);

    void setCurrent(bool current);
    bool isCurrent() const { return isChecked(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    Idle idle_;
};

}  // namespace tovaka
