#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QVariantAnimation;

namespace tovaka {

class AppIcons;
class PinDots;

// The on-screen keypad of the lock code: four dots that fill as digits are typed, an optional error line under
// them, and the keys 1-9, 0 and backspace (always laid out left to right; the pad reads no physical keyboard).
// After the fourth digit the pad shows four filled dots for one frame, clears itself and reports the entry;
// whether it was right is up to its user, who answers through setErrorText.
class PinPad : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDigits = 4;
    static constexpr int kShakeMilliseconds = 350;

    // A pad created with an error text shows the error look at once, without shaking.
    explicit PinPad(const AppIcons* icons, std::optional<QString> errorText = std::nullopt, QWidget* parent = nullptr);
    ~PinPad() override;

    // A new text (also the first after none) clears the digits and shakes the dots; the same text again, or
    // none, changes nothing but the look.
    void setErrorText(std::optional<QString> text);
    std::optional<QString> errorText() const { return errorText_; }

    QString entered() const { return entered_; }
    // Keys off while entries must wait; the dots and the error line stay.
    void setKeysEnabled(bool enabled);
    bool isShaking() const;
    // How far the dots row is moved sideways now, in logical pixels (positive: to the right).
    qreal shakeOffset() const;

    // The sideways movement at a point v (0…1) of the shake.
    static qreal shakeOffsetAt(qreal v);

signals:
    void completed(const QString& code);

private:
    void onDigit(int digit);
    void onBackspace();
    // Once the frame with the fourth dot has been drawn.
    void finishEntry();
    void refreshLook();

    const AppIcons* icons_;
    QString entered_;
    std::optional<QString> errorText_;
    bool completionPending_ = false;
    PinDots* dots_ = nullptr;
    QLabel* error_ = nullptr;
    QWidget* keypad_ = nullptr;
    QVariantAnimation* shake_ = nullptr;
};

// One key of the pad: a digit on a card, or the backspace icon on nothing.
class PinKey : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSide = 84;

    // An empty digit makes the backspace key.
    PinKey(QString digit, const AppIcons* icons, QWidget* parent);
    QSize sizeHint() const override { return QSize(kSide, kSide); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString digit_;
    const AppIcons* icons_;
};

}  // namespace tovaka
