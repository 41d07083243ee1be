/*
 * Lets the user add points to a word letter by letter and reports the pointed text. Pure helpers
 * in nikud parse text into letter cells with their marks, toggle one mark within a letter's set,
 * and group letters into words and display lines. NikudEditor owns the letters and the selected
 * index. rebuild recreates the cell widgets when the letters change, and refresh, run after every
 * edit, updates the cells and rebuilds the palette for the selected letter. User edits report
 * through onChanged at once, while a changed word or a dropped held form reports later through
 * scheduleReport.
 */
#include "presentation/board_edit/widgets/nikud_editor.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <array>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"

namespace tovaka {

namespace nikud {

bool isHebrewLetter(QChar c) { return c.unicode() >= 0x05D0 && c.unicode() <= 0x05EA; }

// The mark range is wider than the palette, so cantillation and other signs already in the text
// stay attached to their letter.
bool isMark(QChar c) { return c.unicode() >= 0x0591 && c.unicode() <= 0x05C7; }

std::vector<NikudLetter> parseLetters(const QString& text) {
    std::vector<NikudLetter> letters;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isHebrewLetter(c)) {
            // Every mark that directly follows a letter is collected into that letter's cell.
            NikudLetter letter{QString(c), QString()};
            while (i + 1 < text.size() && isMark(text.at(i + 1))) letter.marks.append(text.at(++i));
            letters.push_back(std::move(letter));
        } else if (c.isSpace()) {
            // A run of spaces becomes one gap, and none is added before the first letter. A
            // trailing gap is removed after the loop, so gaps only ever stand between words.
            if (!letters.empty() && !letters.back().isGap()) letters.push_back({QStringLiteral(" "), QString()});
        }
        // Anything else (Latin letters, digits, punctuation, marks without a letter) has no cell.
    }
    while (!letters.empty() && letters.back().isGap()) letters.pop_back();
    return letters;
}

// Joining the cells rebuilds the text with its marks; characters that got no cell are not
// restored.
QString buildString(const std::vector<NikudLetter>& letters) {
    QString text;
    for (const NikudLetter& letter : letters) text += letter.letter + letter.marks;
    return text;
}

// The same text without marks. pointedText compares the two to tell whether any mark is present.
QString bareString(const std::vector<NikudLetter>& letters) {
    QString text;
    for (const NikudLetter& letter : letters) text += letter.letter;
    return text;
}

// Returns a letter's new mark set. A mark already present is removed. Shin and sin dots exclude
// each other, so adding one drops the other first. A dagesh is simply added. Any other mark is
// treated as a vowel: only a dagesh and the two dots are kept, and the new mark goes last. For
// example, marks dagesh plus vowel A, toggled with vowel B, become dagesh plus vowel B.
QString toggledMarks(const QString& marks, QChar mark) {
    QString result = marks;
    if (marks.contains(mark)) {
        result.remove(mark);
        return result;
    }
    if (mark == QChar(kShinDot) || mark == QChar(kSinDot)) {
        result.remove(QChar(kShinDot));
        result.remove(QChar(kSinDot));
        return result + mark;
    }
    if (mark == QChar(kDagesh)) return result + mark;
    // A vowel: a letter edited here carries one vowel at most, and cantillation goes with the old vowel.
    QString kept;
    for (const QChar c : marks) {
        if (c == QChar(kDagesh) || c == QChar(kShinDot) || c == QChar(kSinDot)) kept.append(c);
    }
    return kept + mark;
}

// Groups cell indexes into words at gaps, then words into lines. A word of at most three letters
// joins the previous line when that line's last word also has at most three letters. Word sizes 2,
// 3, 5, 1 give lines [2, 3], [5], [1]: the final 1 starts a new line because the word before it is
// long. Only the last word is checked, so any run of short words shares one line.
std::vector<std::vector<std::vector<int>>> layoutLines(const std::vector<NikudLetter>& letters) {
    std::vector<std::vector<int>> words;
    std::vector<int> current;
    for (int i = 0; i < int(letters.size()); ++i) {
        if (letters[std::size_t(i)].isGap()) {
            if (!current.empty()) words.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(i);
        }
    }
    if (!current.empty()) words.push_back(std::move(current));

    std::vector<std::vector<std::vector<int>>> lines;
    for (std::vector<int>& word : words) {
        const bool shares = !lines.empty() && lines.back().back().size() <= 3 && word.size() <= 3;
        if (shares) {
            lines.back().push_back(std::move(word));
        } else {
            lines.push_back({std::move(word)});
        }
    }
    return lines;
}

}  // namespace nikud

namespace {

// Pixel sizes of a letter cell, the gap between letters, the gap between words on a line, and a
// square palette key.
constexpr int kCellWidth = 44;
constexpr int kCellHeight = 60;
constexpr int kLetterGap = 4;
constexpr int kWordGap = 20;
constexpr int kMarkButton = 48;

// One palette key: the mark, its name for the tooltip and accessibility, and whether it is offered
// only on shin.
struct PaletteEntry {
    char16_t mark;
    const char16_t* name;
    bool shinOnly;
};

// The points are named in Hebrew whatever the interface language: they are the names of Hebrew signs, not
// interface texts, so they live here beside the signs rather than in the translated catalogues.
constexpr std::array<PaletteEntry, 11> kPalette{{
    {nikud::kSheva, u"\u05E9\u05B0\u05C1\u05D5\u05B8\u05D0", false},
    {nikud::kHiriq, u"\u05D7\u05B4\u05D9\u05E8\u05B4\u05D9\u05E7", false},
    {nikud::kTsere, u"\u05E6\u05B5\u05D9\u05E8\u05B6\u05D4", false},
    {nikud::kSegol, u"\u05E1\u05B6\u05D2\u05D5\u05B9\u05DC", false},
    {nikud::kPatah, u"\u05E4\u05B7\u05BC\u05EA\u05B8\u05BC\u05D7", false},
    {nikud::kQamats, u"\u05E7\u05B8\u05DE\u05B8\u05E5", false},
    {nikud::kHolam, u"\u05D7\u05D5\u05B9\u05DC\u05B8\u05DD", false},
    {nikud::kQubuts, u"\u05E7\u05BB\u05D1\u05BC\u05D5\u05BC\u05E5", false},
    {nikud::kDagesh, u"\u05D3\u05B8\u05BC\u05D2\u05B5\u05E9\u05C1", false},
    {nikud::kShinDot, u"\u05E9\u05B4\u05C1\u05D9\u05DF (sh)", true},
    {nikud::kSinDot, u"\u05E9\u05B4\u05C2\u05D9\u05DF (s)", true},
}};

// The object name carries the mark's code point as four upper-case hex digits; for example, mark
// 0x5B4 gives "nikud-mark-05B4".
QString markObjectName(char16_t mark) {
    return QStringLiteral("nikud-mark-") + QString::number(int(mark), 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

// Items in lines that wrap, each line centred, laid out from the right: the letters and palette are Hebrew
// whatever the interface language.
class CentredRtlWrapLayout : public QLayout {
public:
    // Places items by their size hints only, with no stretch. heightForWidth lets the parent give
    // it enough height for the lines it wraps into.
    CentredRtlWrapLayout(QWidget* parent, int spacing) : QLayout(parent), spacing_(spacing) {
        setContentsMargins(0, 0, 0, 0);
    }
    // Owns its items, so they are deleted with the layout.
    ~CentredRtlWrapLayout() override {
        while (QLayoutItem* item = takeAt(0)) delete item;
    }

    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override {
        return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }
    // The hint is a single unwrapped line: the summed widths with spacing, and the tallest height.
    QSize sizeHint() const override {
        int width = 0;
        int height = 0;
        for (QLayoutItem* item : items_) {
            const QSize hint = item->sizeHint();
            width += hint.width() + (width > 0 ? spacing_ : 0);
            height = std::max(height, hint.height());
        }
        return {width, height};
    }
    QSize minimumSize() const override {
        QSize size;
        for (QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
        return size;
    }

private:
    // Measures and optionally places items. heightForWidth calls it with apply false to get the
    // height, and setGeometry calls it with apply true. An item starts a new line when it would
    // overflow, unless the line is empty, so an item wider than the rect still gets a line of its
    // own. Example: width 110, spacing 6 and two 48-wide items make a 102-wide line whose right
    // edge is 110 − 4 = 106, so the first item sits at 58..106 and the second at 4..52.
    int arrange(const QRect& rect, bool apply) const {
        // Split into lines first, then place each line centred from its right end.
        QList<QList<QLayoutItem*>> lines;
        QList<int> widths;
        int lineWidth = 0;
        for (QLayoutItem* item : items_) {
            const int w = item->sizeHint().width();
            if (lines.isEmpty() || (lineWidth > 0 && lineWidth + spacing_ + w > rect.width())) {
                lines.append(QList<QLayoutItem*>());
                widths.append(0);
                lineWidth = 0;
            }
            lineWidth += (lineWidth > 0 ? spacing_ : 0) + w;
            lines.last().append(item);
            widths.last() = lineWidth;
        }
        int y = rect.y();
        for (int l = 0; l < lines.size(); ++l) {
            int lineHeight = 0;
            for (QLayoutItem* item : lines[l]) lineHeight = std::max(lineHeight, item->sizeHint().height());
            int right = rect.x() + rect.width() - std::max(0, (rect.width() - widths[l]) / 2);
            for (QLayoutItem* item : lines[l]) {
                const QSize hint = item->sizeHint();
                if (apply) item->setGeometry(QRect(right - hint.width(), y, hint.width(), hint.height()));
                right -= hint.width() + spacing_;
            }
            // Spacing goes between lines only, so the returned height has none after the last
            // line.
            y += lineHeight + (l + 1 < lines.size() ? spacing_ : 0);
        }
        return y - rect.y();
    }

    QList<QLayoutItem*> items_;
    int spacing_;
};

// A widget of an earlier state: out of sight and out of lookups now, deleted once its signal (the click that
// caused the change) has returned.
void retire(QWidget* widget) {
    // Hidden and unnamed at once, so name lookups and the screen no longer see it. It is deleted
    // only later because it may be the button whose click is still being handled, as when a
    // palette key rebuilds the palette.
    if (!widget) return;
    widget->hide();
    widget->setObjectName(QString());
    for (QObject* child : widget->findChildren<QObject*>()) child->setObjectName(QString());
    widget->deleteLater();
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// NikudLetterCell

NikudLetterCell::NikudLetterCell(const NikudLetter& letter, QWidget* parent)
    : QAbstractButton(parent), animation_(new QVariantAnimation(this)) {
    // The emphasis value runs between 0 and 1 over 150 ms and drives every selection effect in
    // paintEvent.
    setCursor(Qt::PointingHandCursor);
    QFont large = font();
    large.setPixelSize(30);
    setFont(large);
    setLetter(letter);
    animation_->setDuration(150);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        emphasis_ = value.toReal();
        update();
    });
}

void NikudLetterCell::setLetter(const NikudLetter& letter) {
    text_ = letter.letter + letter.marks;
    setText(text_);
    setAccessibleName(text_);
    update();
}

// Restarts from the current emphasis, so a selection undone mid-animation turns back from where it
// is instead of jumping.
void NikudLetterCell::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    animation_->stop();
    animation_->setStartValue(emphasis_);
    animation_->setEndValue(selected ? 1.0 : 0.0);
    animation_->start();
}

QSize NikudLetterCell::sizeHint() const { return {kCellWidth, kCellHeight}; }

// Drawn in two passes: the surface fill, then a tint and border that grow with emphasis. The
// border widens from 1 to 2.5, and the frame takes the primary colour once emphasis passes 0.5.
// The box is inset by half the border so the stroke stays inside the widget.
void NikudLetterCell::paintEvent(QPaintEvent*) {
    const AppPalette& colors = AppPaletteContext::colors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal border = 1.0 + 1.5 * emphasis_;
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.surface);
    painter.drawRoundedRect(box, 8, 8);
    QColor tint = colors.primary;
    tint.setAlphaF(0.15 * emphasis_);
    QColor frame = emphasis_ > 0.5 ? colors.primary : colors.border;
    painter.setBrush(tint);
    painter.setPen(QPen(frame, border));
    painter.drawRoundedRect(box, 8, 8);
    painter.setPen(colors.textPrimary);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text_);
}

// ---------------------------------------------------------------------------------------------------------------
// NikudMarkButton

NikudMarkButton::NikudMarkButton(const QString& shown, bool isClear, bool highlighted, QWidget* parent)
    : QAbstractButton(parent), shown_(shown), isClear_(isClear), highlighted_(highlighted) {
    setCursor(Qt::PointingHandCursor);
    setCheckable(false);
    QFont large = font();
    large.setPixelSize(24);
    setFont(large);
}

QSize NikudMarkButton::sizeHint() const { return {kMarkButton, kMarkButton}; }

// A highlighted key, whose mark the selected letter already has, gets a primary-tinted fill and a
// thicker border; otherwise a pressed key shows the disabled fill.
void NikudMarkButton::paintEvent(QPaintEvent*) {
    const AppPalette& colors = AppPaletteContext::colors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(highlighted_ ? colors.primary : colors.border, highlighted_ ? 2.0 : 1.0));
    QColor fill = colors.surface;
    if (highlighted_) {
        fill = colors.primary;
        fill.setAlphaF(0.25);
    } else if (isDown()) {
        fill = colors.disabledFill;
    }
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 8, 8);
    const QColor ink = isClear_ ? colors.error : colors.textPrimary;
    if (isClear_) {
        // An erase key: a box with a pointed left side and a cross in it.
        const QRectF glyph = QRectF(rect()).adjusted(width() * 0.22, height() * 0.3, -width() * 0.2, -height() * 0.3);
        QPainterPath key;
        key.moveTo(glyph.left(), glyph.center().y());
        key.lineTo(glyph.left() + glyph.height() / 2, glyph.top());
        key.lineTo(glyph.right(), glyph.top());
        key.lineTo(glyph.right(), glyph.bottom());
        key.lineTo(glyph.left() + glyph.height() / 2, glyph.bottom());
        key.closeSubpath();
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ink, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(key);
        // The cross is centred in the rectangular part of the key, to the right of the pointed
        // end.
        const qreal cx = glyph.left() + glyph.height() / 2 + (glyph.width() - glyph.height() / 2) / 2;
        const qreal r = glyph.height() * 0.22;
        painter.drawLine(QPointF(cx - r, glyph.center().y() - r), QPointF(cx + r, glyph.center().y() + r));
        painter.drawLine(QPointF(cx - r, glyph.center().y() + r), QPointF(cx + r, glyph.center().y() - r));
        return;
    }
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, shown_);
}

// ---------------------------------------------------------------------------------------------------------------
// NikudEditor

NikudEditor::NikudEditor(const QString& word, const std::optional<QString>& pointed, ChangeHandler onChanged,
                         std::function<void()> onPlay, QWidget* parent)
    : QWidget(parent), word_(word), onChanged_(std::move(onChanged)), onPlay_(std::move(onPlay)) {
    // From top to bottom: a hint shown when there are no letters, the word lines, the palette for
    // the selected letter, and the action row. The play button exists only when onPlay was given.
    setObjectName(QStringLiteral("nikud-editor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    hint_ = new QLabel(this);
    hint_->setObjectName(QStringLiteral("nikud-hint"));
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setWordWrap(true);
    column->addWidget(hint_);

    lines_ = new QWidget(this);
    lines_->setObjectName(QStringLiteral("nikud-lines"));
    auto* linesColumn = new QVBoxLayout(lines_);
    linesColumn->setContentsMargins(0, 0, 0, 0);
    linesColumn->setSpacing(8);
    column->addWidget(lines_);

    palette_ = new QWidget(this);
    palette_->setObjectName(QStringLiteral("nikud-palette"));
    new CentredRtlWrapLayout(palette_, 6);
    column->addWidget(palette_);

    auto* actions = new QWidget(this);
    actions->setLayoutDirection(Qt::RightToLeft);
    auto* actionsRow = new QHBoxLayout(actions);
    actionsRow->setContentsMargins(0, 0, 0, 0);
    clearAll_ = new QPushButton(actions);
    clearAll_->setObjectName(QStringLiteral("nikud-clear-all"));
    clearAll_->setProperty("variant", QStringLiteral("text"));
    connect(clearAll_, &QPushButton::clicked, this, &NikudEditor::clearAll);
    actionsRow->addWidget(clearAll_);
    actionsRow->addStretch(1);
    if (onPlay_) {
        play_ = new QPushButton(actions);
        play_->setObjectName(QStringLiteral("nikud-play"));
        play_->setProperty("variant", QStringLiteral("outlined"));
        connect(play_, &QPushButton::clicked, this, [this] {
            if (onPlay_) onPlay_();
        });
        actionsRow->addWidget(play_);
    }
    column->addWidget(actions);

    // A held form that does not fit this word is dropped by reporting what the editor shows instead.
    reportWhenShown_ = !initLetters(pointed) && pointed.has_value();
    rebuild();
    retranslate();
}

// Uses the held pointed form only when it has the same letters in the same order as the word,
// marks aside; otherwise it uses the word's own letters. With no held form the candidate is the
// word itself, which always fits. The selection is reset either way.
bool NikudEditor::initLetters(const std::optional<QString>& pointed) {
    std::vector<NikudLetter> own = nikud::parseLetters(word_);
    std::vector<NikudLetter> candidate = nikud::parseLetters(pointed.value_or(word_));
    bool fits = own.size() == candidate.size();
    for (std::size_t i = 0; fits && i < own.size(); ++i) fits = own[i].letter == candidate[i].letter;
    letters_ = fits ? std::move(candidate) : std::move(own);
    selected_.reset();
    return fits;
}

// Only a changed word resets anything; a new pointed form with the same word is ignored. After a
// change the new letters are reported later, so the handler learns what the editor now holds.
void NikudEditor::setInputs(const QString& word, const std::optional<QString>& pointed) {
    if (word == word_) return;
    word_ = word;
    initLetters(pointed);
    rebuild();
    scheduleReport();
}

// Has no effect when the editor was built without a play handler.
void NikudEditor::setPlayable(bool playable) {
    if (play_) play_->setHidden(!playable);
}

bool NikudEditor::isPlayable() const { return play_ && !play_->isHidden(); }

// Deferred to the event loop and stamped with a generation, so only the latest scheduled report
// runs, and none runs while the editor is hidden. Two setInputs calls in a row report once.
void NikudEditor::scheduleReport() {
    const quint64 generation = ++reportGeneration_;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation != reportGeneration_ || !isVisible()) return;
        notifyChanged();
    });
}

// A report held back at construction is sent on first show, as a deferred report like any other.
void NikudEditor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (reportWhenShown_) {
        reportWhenShown_ = false;
        scheduleReport();
    }
}

// A locale change retranslates the texts and rebuilds the palette with the new clear-key tooltip.
void NikudEditor::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) retranslate();
}

// Nothing comes back while no letter has a mark, which is how the handler learns that all points
// were removed.
std::optional<QString> NikudEditor::pointedText() const {
    const QString pointed = nikud::buildString(letters_);
    if (pointed == nikud::bareString(letters_)) return std::nullopt;
    return pointed;
}

void NikudEditor::notifyChanged() {
    if (onChanged_) onChanged_(pointedText());
}

bool NikudEditor::hasAnyMark() const {
    return std::any_of(letters_.begin(), letters_.end(), [](const NikudLetter& l) { return !l.marks.isEmpty(); });
}

// Clicking the selected letter again deselects it; gaps and out-of-range indexes are ignored.
void NikudEditor::select(int index) {
    if (index < 0 || index >= int(letters_.size()) || letters_[std::size_t(index)].isGap()) return;
    if (selected_ == index) {
        selected_.reset();
    } else {
        selected_ = index;
    }
    refresh();
}

// Edits need a selected letter, and each edit refreshes the cells and palette before reporting.
void NikudEditor::toggleMark(QChar mark) {
    if (!selected_) return;
    NikudLetter& letter = letters_[std::size_t(*selected_)];
    letter.marks = nikud::toggledMarks(letter.marks, mark);
    refresh();
    notifyChanged();
}

void NikudEditor::clearSelectedLetter() {
    if (!selected_) return;
    letters_[std::size_t(*selected_)].marks.clear();
    refresh();
    notifyChanged();
}

// Also drops the selection, which hides the palette.
void NikudEditor::clearAll() {
    for (NikudLetter& letter : letters_) letter.marks.clear();
    selected_.reset();
    refresh();
    notifyChanged();
}

// Replaces every line widget from letters_. cells_ is reset to null first, so refresh skips
// indexes that get no cell, such as gaps. Each cell's click selects by its index in letters_.
void NikudEditor::rebuild() {
    cells_.assign(letters_.size(), nullptr);
    auto* linesColumn = static_cast<QVBoxLayout*>(lines_->layout());
    while (QLayoutItem* item = linesColumn->takeAt(0)) {
        retire(item->widget());
        delete item;
    }
    const auto lines = nikud::layoutLines(letters_);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        auto* line = new QWidget(lines_);
        line->setObjectName(QStringLiteral("nikud-line-%1").arg(l));
        auto* wrap = new CentredRtlWrapLayout(line, kWordGap);
        for (const std::vector<int>& wordIndexes : lines[l]) {
            auto* word = new QWidget(line);
            word->setObjectName(QStringLiteral("nikud-word"));
            word->setLayoutDirection(Qt::RightToLeft);
            auto* row = new QHBoxLayout(word);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(kLetterGap);
            for (int index : wordIndexes) {
                auto* cell = new NikudLetterCell(letters_[std::size_t(index)], word);
                cell->setObjectName(QStringLiteral("nikud-letter-%1").arg(index));
                cells_[std::size_t(index)] = cell;
                connect(cell, &QAbstractButton::clicked, this, [this, index] { select(index); });
                row->addWidget(cell);
            }
            wrap->addWidget(word);
        }
        linesColumn->addWidget(line);
    }
    // The hint stands in for the lines when the word has no Hebrew letters.
    hint_->setVisible(letters_.empty());
    lines_->setVisible(!letters_.empty());
    refresh();
}

// Runs after every selection or mark change. It also hides the clear-all button while no letter
// has a mark.
void NikudEditor::refresh() {
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        if (!cells_[i]) continue;
        cells_[i]->setLetter(letters_[i]);
        cells_[i]->setSelected(selected_ == int(i));
    }
    clearAll_->setVisible(hasAnyMark());
    rebuildPalette();
}

// Recreated from scratch for the current letter, so each key's highlight matches the letter's
// marks. The shin and sin dots are offered only when the letter is shin. Each key shows its mark
// on the selected letter, and a clear key ends the row.
void NikudEditor::rebuildPalette() {
    QLayout* wrap = palette_->layout();
    while (QLayoutItem* item = wrap->takeAt(0)) {
        retire(item->widget());
        delete item;
    }
    palette_->setVisible(selected_.has_value());
    if (!selected_) return;
    const NikudLetter& letter = letters_[std::size_t(*selected_)];
    const AppLocalizations& texts = AppLocalizations::of(this);
    const bool isShin = letter.letter == QString(QChar(nikud::kShin));
    for (const PaletteEntry& entry : kPalette) {
        if (entry.shinOnly && !isShin) continue;
        const QChar mark(entry.mark);
        auto* button = new NikudMarkButton(letter.letter + mark, false, letter.marks.contains(mark), palette_);
        button->setObjectName(markObjectName(entry.mark));
        const QString name = QString::fromUtf16(entry.name);
        button->setToolTip(name);
        button->setAccessibleName(name);
        connect(button, &QAbstractButton::clicked, this, [this, mark] { toggleMark(mark); });
        wrap->addWidget(button);
    }
    auto* clearButton = new NikudMarkButton(QString(), true, false, palette_);
    clearButton->setObjectName(QStringLiteral("nikud-clear"));
    clearButton->setToolTip(texts.text(MessageId::nikudClear));
    clearButton->setAccessibleName(texts.text(MessageId::nikudClear));
    connect(clearButton, &QAbstractButton::clicked, this, &NikudEditor::clearSelectedLetter);
    wrap->addWidget(clearButton);
}

// The point names stay as they are; only the hint, the buttons and the clear key follow the
// interface language.
void NikudEditor::retranslate() {
    const AppLocalizations& texts = AppLocalizations::of(this);
    hint_->setText(texts.text(MessageId::nikudHint));
    clearAll_->setText(texts.text(MessageId::nikudClearAll));
    if (play_) play_->setText(texts.text(MessageId::nikudPlay));
    rebuildPalette();
}

}  // namespace tovaka
