#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "core/theme/text_role.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace tovaka {

class AppIcons;
class AppLocalizations;
class HelpBubble;

// What the rows of the settings screen need to draw their help bubbles and icons. Both must outlive the rows.
struct SettingsControlServices {
    HelpBubble& helpBubble;
    const AppIcons* icons = nullptr;  // optional: without it the buttons show text marks
};

// The texts of a heading, asked for again whenever the UI language changes.
struct HeadingTexts {
    QString title;
    QString help;
    QString subtitle;  // empty: no hint line
};
using HeadingTextsFor = std::function<HeadingTexts(const AppLocalizations&)>;

// A setting's title with a help bubble at the end of its first line and an optional hint line under it. It holds
// no value and writes nothing.
class SettingsHeading : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBubbleGap = 4;
    static constexpr int kSubtitleGap = 4;

    SettingsHeading(const SettingsControlServices& services, HeadingTextsFor texts,
                    TextRole titleRole = TextRole::titleMedium, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }  // hidden without a hint
    QToolButton* helpButton() const { return help_; }
    const HeadingTexts& texts() const { return texts_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void toggleHelp();

    SettingsControlServices services_;
    HeadingTextsFor textsFor_;
    HeadingTexts texts_;
    QLabel* title_;
    QToolButton* help_;
    QLabel* subtitle_;
    std::function<void()> dismissHelp_;
};

// A heading with a switch at the end of the row. The switch shows the value its owner sets: a flip is reported
// through onChanged and shows only once the owner sets the new value.
class SettingsToggle : public QWidget {
    Q_OBJECT
public:
    SettingsToggle(const SettingsControlServices& services, HeadingTextsFor texts, std::function<void(bool)> onChanged,
                   QWidget* parent = nullptr);

    void setValue(bool on);
    bool value() const;
    QCheckBox* toggle() const { return switch_; }
    SettingsHeading* heading() const { return heading_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    SettingsHeading* heading_;
    QCheckBox* switch_;
};

// The frame of a slider: the value in bold with "Reset to default" beside it, the caller's slider, and a caption
// under each end. Without a reset action the button is shown disabled. A wheel over the slider scrolls the page
// unless the slider has keyboard focus.
class SettingsSliderControl : public QWidget {
    Q_OBJECT
public:
    SettingsSliderControl(QWidget* slider, const AppIcons* icons, QWidget* parent = nullptr);

    void setValueText(const QString& text);
    void setCaptions(const QString& start, const QString& end);
    void setOnReset(std::function<void()> onReset);

    QLabel* valueLabel() const { return value_; }
    QPushButton* resetButton() const { return reset_; }
    QLabel* startCaption() const { return start_; }
    QLabel* endCaption() const { return end_; }
    QWidget* slider() const { return slider_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    const AppIcons* icons_;
    QWidget* slider_;
    QLabel* value_;
    QPushButton* reset_;
    QLabel* start_;
    QLabel* end_;
    std::function<void()> onReset_;
};

// "n%": the factor as a whole percentage, halves away from zero, without a space before the sign.
QString percentText(double factor);

}  // namespace tovaka
