#pragma once

#include <QWidget>

class QVariantAnimation;

namespace tovaka {

// The cover over the whole window while the UI language changes. Raised, it fades in over 220 ms and takes every
// input of the window from the first moment; lowered, it lets everything through at once while it fades out.
class LanguageCover : public QWidget {
    Q_OBJECT
public:
    explicit LanguageCover(QWidget* window);
    ~LanguageCover() override;

    void setRaised(bool raised);
    bool isRaised() const { return raised_; }
    qreal opacity() const { return opacity_; }
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isInputForWindow(QObject* watched, QEvent* event) const;

    QWidget* window_;
    QVariantAnimation* fade_ = nullptr;
    QColor color_;
    qreal opacity_ = 0.0;
    bool raised_ = false;
};

}  // namespace tovaka
