#pragma once

#include <QAbstractButton>
#include <QChar>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QVariantAnimation;

namespace tovaka {

class NikudLetterCell;

// One Hebrew letter (alef to tav, final forms included) with the marks written after it, or the gap between two
// words (letter " ", no marks).
struct NikudLetter {
    QString letter;
    QString marks;

    bool isGap() const { return letter == QLatin1String(" "); }
    friend bool operator==(const NikudLetter&, const NikudLetter&) = default;
};

namespace nikud {

inline constexpr char16_t kSheva = 0x05B0;
inline constexpr char16_t kHiriq = 0x05B4;
inline constexpr char16_t kTsere = 0x05B5;
inline constexpr char16_t kSegol = 0x05B6;
inline constexpr char16_t kPatah = 0x05B7;
inline constexpr char16_t kQamats = 0x05B8;
inline constexpr char16_t kHolam = 0x05B9;
inline constexpr char16_t kQubuts = 0x05BB;
inline constexpr char16_t kDagesh = 0x05BC;
inline constexpr char16_t kShinDot = 0x05C1;
inline constexpr char16_t kSinDot = 0x05C2;
inline constexpr char16_t kShin = 0x05E9;

bool isHebrewLetter(QChar c);
bool isMark(QChar c);  // U+0591 to U+05C7

// The letters of a text with their marks. Anything that is not a letter or a mark after one is dropped; white
// space becomes one gap between words, never at the start or the end.
std::vector<NikudLetter> parseLetters(const QString& text);
// Each letter followed by its marks; a gap gives one space.
QString buildString(const std::vector<NikudLetter>& letters);
// The letters without their marks.
QString bareString(const std::vector<NikudLetter>& letters);

// The marks after toggling `mark` on a letter that carries `marks`: an existing mark goes away; the shin and sin
// dots replace each other; dagesh is added to what is there; a vowel replaces every mark but dagesh and the dots.
QString toggledMarks(const QString& marks, QChar mark);

// The words (indexes of their letters) grouped into the lines the editor shows: a word shares the previous line
// only when both it and that line's last word have at most three letters.
std::vector<std::vector<std::vector<int>>> layoutLines(const std::vector<NikudLetter>& letters);

}  // namespace nikud

// Lets a carer point a word letter by letter. It keeps nothing: every change goes to `onChanged` with the new
// pointed form, or nothing when no letter carries a mark, and the caller passes the form it keeps back in.
class NikudEditor : public QWidget {
    Q_OBJECT
public:
    using ChangeHandler = std::function<void(const std::optional<QString>& pointed)>;

    // `word` is the plain text to point; `pointed` the form the caller holds (used only when its letters are the
    // word's). Without `onPlay` there is no play button.
    NikudEditor(const QString& word, const std::optional<QString>& pointed, ChangeHandler onChanged,
                std::function<void()> onPlay = {}, QWidget* parent = nullptr);

    // The caller's current inputs. Only a different word starts the editor over (with `pointed`), and then the
    // state is reported once after the next turn of the event loop while the editor is shown.
    void setInputs(const QString& word, const std::optional<QString>& pointed);
    // Whether the play button is offered (it is, from the start, whenever `onPlay` was given): a caller with
    // nothing to speak yet hides it, and shows it again once there is.
    void setPlayable(bool playable);
    bool isPlayable() const;

    QString word() const { return word_; }
    const std::vector<NikudLetter>& letters() const { return letters_; }
    std::optional<int> selectedIndex() const { return selected_; }
    // The form the editor would report now.
    std::optional<QString> pointedText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // True when the pointed form's letters are the word's.
    bool initLetters(const std::optional<QString>& pointed);
    void toggleMark(QChar mark);
    void clearSelectedLetter();
    void clearAll();
    void select(int index);
    void notifyChanged();
    bool hasAnyMark() const;
    void scheduleReport();
    void rebuild();  // the cells, for new letters
    void refresh();  // marks, selection, palette and buttons
    void rebuildPalette();
    void retranslate();

    QString word_;
    std::vector<NikudLetter> letters_;
    std::optional<int> selected_;
    std::vector<NikudLetterCell*> cells_;  // by letter index; none for gaps
    ChangeHandler onChanged_;
    std::function<void()> onPlay_;
    bool reportWhenShown_ = false;
    quint64 reportGeneration_ = 0;

    QLabel* hint_ = nullptr;
    QWidget* lines_ = nullptr;
    QWidget* palette_ = nullptr;
    QPushButton* clearAll_ = nullptr;
    QPushButton* play_ = nullptr;
};

// One letter of the editor with its marks; selected letters have a stronger frame.
class NikudLetterCell : public QAbstractButton {
    Q_OBJECT
public:
    explicit NikudLetterCell(const NikudLetter& letter, QWidget* parent = nullptr);

    void setLetter(const NikudLetter& letter);
    // The frame follows over 150 ms.
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QString shownText() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    bool selected_ = false;
    qreal emphasis_ = 0;
    QVariantAnimation* animation_;
};

// One button of the palette: the selected letter with the button's mark, or the erase symbol of the clear button.
class NikudMarkButton : public QAbstractButton {
    Q_OBJECT
public:
    NikudMarkButton(const QString& shown, bool isClear, bool highlighted, QWidget* parent = nullptr);

    bool isHighlighted() const { return highlighted_; }
    QString shownText() const { return shown_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString shown_;
    bool isClear_;
    bool highlighted_;
};

}  // namespace tovaka
