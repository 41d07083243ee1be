#pragma once

#include <QWidget>

class QPushButton;

namespace tovaka {

// The child, filling this widget, with a floating "Hide keyboard" button on top while an on-screen keyboard
// takes part of the window (QInputMethod's keyboard rectangle). A tap clears the focus, which closes it.
class KeyboardDismissOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTopMargin = 8;
    static constexpr int kEndMargin = 16;

    explicit KeyboardDismissOverlay(QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return child_; }
    QPushButton* hideButton() const { return button_; }

    // The height the keyboard covers; the button shows while it is above 0.
    void setKeyboardInset(qreal inset);
    qreal keyboardInset() const { return inset_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void followInputMethod();
    void place();
    void dismissKeyboard();

    QWidget* child_;
    QPushButton* button_;
    qreal inset_ = 0;
};

}  // namespace tovaka
