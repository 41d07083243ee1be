#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "domain/entities/enums.h"
#include "domain/repositories/aac_image_provider.h"

class QLineEdit;
class QListWidget;
class QProgressBar;

namespace tovaka {

class CategoryColors;
class NeutralTextLanguage;

// The text of a word that its owner keeps while fields come and go: the tile editor owns the tile's word, the
// field edits it. Setting the same text again changes nothing.
class TextController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const QString& text() const { return text_; }
    void setText(const QString& text);

signals:
    void textChanged(const QString& text);

private:
    QString text_;
};

// A word field that offers catalog words while the user types. Every change of at least `minLength` trimmed
// characters asks the catalog (no delay); only the answer to the newest text counts, so out-of-order answers
// never show stale words. The list floats under the field, or over it when the room below is short; it follows the
// field as the field moves or scrolls, and is out of sight while the field is.
class WordAutocompleteField : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString hint;
        bool autofocus = false;
        int minLength = 2;
        int maxSuggestions = 20;
        // Closes the list as soon as an enclosing scroll area scrolls.
        bool dismissOnScroll = false;
    };
    // The chosen hit and its category (noun when the name is unknown; none when the hit names none).
    using OnSuggestion = std::function<void(const ImageSuggestion&, std::optional<WordCategory>)>;

    static constexpr int maxListHeight = 220;
    static constexpr int flipRoom = 140;
    static constexpr int listGap = 4;

    WordAutocompleteField(TextController& controller, AacImageProvider& catalog, const CategoryColors& colors,
                          const NeutralTextLanguage* neutralText, Options options, QWidget* parent = nullptr);
    ~WordAutocompleteField() override;

    void setOnSuggestionChosen(OnSuggestion onSuggestion) { onSuggestion_ = std::move(onSuggestion); }
    // Editing finished: the keyboard's done key, or the focus left for something outside the field and its list.
    void setOnCommit(std::function<void()> onCommit) { onCommit_ = std::move(onCommit); }
    // After a commit by the done key, with the text.
    void setOnSubmit(std::function<void(QString)> onSubmit) { onSubmit_ = std::move(onSubmit); }

    QLineEdit* lineEdit() const { return edit_; }
    const QList<ImageSuggestion>& suggestions() const { return suggestions_; }
    bool isBusy() const { return busy_; }
    // The floating list, or null while none is shown.
    QWidget* suggestionList() const;
    bool listOpensAbove() const { return opensAbove_; }
    int searchCount() const { return searches_; }

    // What a tap on a row does.
    void chooseSuggestion(int index);
    void dismissSuggestions();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onWordChanged(const QString& text);
    void showSuggestions();
    // Keeps the list at the field as the field moves or scrolls, and out of sight while the field is.
    void placeList();
    void commit(bool submitted);
    void followDirection();
    QWidget* overlayHost() const;
    void watchScrollAreas();
    static QCoro::Task<> search(QPointer<WordAutocompleteField> self, AacImageProvider* catalog, int request,
                                QString query);

    TextController& controller_;
    AacImageProvider& catalog_;
    const CategoryColors& colors_;
    const NeutralTextLanguage* neutralText_;
    Options options_;
    OnSuggestion onSuggestion_;
    std::function<void()> onCommit_;
    std::function<void(QString)> onSubmit_;

    QLineEdit* edit_ = nullptr;
    QProgressBar* busyIndicator_ = nullptr;
    QPointer<QListWidget> list_;
    QList<ImageSuggestion> suggestions_;
    int request_ = 0;
    int searches_ = 0;
    bool busy_ = false;
    bool opensAbove_ = false;
    bool listening_ = true;
    bool syncing_ = false;
};

}  // namespace tovaka
