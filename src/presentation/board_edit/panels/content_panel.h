#pragma once

#include <QComboBox>
#include <QCoro/QCoroTask>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "domain/entities/enums.h"
#include "domain/repositories/aac_image_provider.h"
#include "presentation/board_edit/panels/content_panel_services.h"
#include "presentation/board_edit/tile_edit_screen_state.h"

class QScrollArea;
class QVBoxLayout;

namespace tovaka {

// What the administrators' default button would do (defined with the editor names).
enum class GlobalNikudMutation;
class PictureSection;
class TextController;
class WordAutocompleteField;

// The tile's content as the editor hands it to the panel on every change.
struct ContentPanelInputs {
    WordCategory category = WordCategory::noun;
    QString imagePath{};
    ImageSource imageSource = ImageSource::arasaac;
    std::optional<int> tovakaId{};
    std::optional<int> arasaacId{};
    bool imagePinned = false;
    std::optional<QString> soundPath{};
    SoundSource soundSource = SoundSource::tts;
    std::optional<QString> nikudText{};
    std::optional<QString> animationPlayMode{};
    std::optional<QString> animationLineMode{};
    std::optional<bool> animationShowBackground{};
    bool isEditing = false;
    QString tileId{};
};

// What a tile says and shows: its word, picture, voice, vowel points and category, in titled sections of one
// scrolling column. It holds no tile data: every edit goes to the editor through `onChanged`, and the editor
// hands the new values back through setInputs. Its own state is only what is transient (chosen modes, searches,
// the administrators' running default change).
class ContentPanel : public QWidget {
    Q_OBJECT
public:
    using Sink = std::function<void(const ContentChange&)>;

    // The six categories the drop-down offers, in order.
    static const std::array<WordCategory, 6>& editableCategories();

    ContentPanel(ContentPanelServices services, TextController& word, ContentPanelInputs inputs, Sink onChanged,
                 QWidget* parent = nullptr);
    ~ContentPanel() override;

    void setInputs(const ContentPanelInputs& inputs);
    const ContentPanelInputs& inputs() const { return inputs_; }
    const ContentPanelServices& services() const { return services_; }
    TextController& word() const { return word_; }
    QString initialWord() const { return initialWord_; }
    void sink(const ContentChange& change);

    // The voice mode: the chosen one, else the one the tile's sound source gives.
    VoiceMode effectiveVoiceMode() const;
    void chooseVoiceMode(VoiceMode mode);
    QString customText() const { return customText_; }
    void setCustomText(const QString& text);

    // The word field was committed / a suggestion was chosen (the field already holds its word).
    void commitText();
    void applySuggestion(const ImageSuggestion& suggestion, std::optional<WordCategory> category);
    // Asks the word overrides for the pointed form when the tile speaks its word and has none.
    QCoro::Task<> applyNikudOverride();

    // Whether the administrators' default button shows, and what it would do.
    bool showsGlobalNikudButton() const;
    std::optional<GlobalNikudMutation> globalNikudMutation() const;
    bool isSubmittingGlobalNikud() const { return submittingGlobalNikud_; }
    QCoro::Task<> confirmAndSubmitGlobalNikud();

    WordAutocompleteField* wordField() const { return wordField_; }
    PictureSection* pictureSection() const { return picture_; }
    // Null while absent (the voice is a recording).
    QWidget* nikudSection() const { return nikudSection_; }
    QWidget* categorySection() const { return categorySection_; }
    QComboBox* categoryBox() const { return categoryBox_; }
    QPushButton* globalNikudButton() const { return globalNikudButton_; }
    // The fallback vowel-point field, when no editor is plugged in.
    QLineEdit* nikudField() const { return nikudField_; }
    // The section titles in order, for tests and checks.
    QStringList sectionTitles() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildVoiceSection();
    void rebuildLowerSections();
    void refreshNikudSection();
    void refreshGlobalNikudButton();
    void refreshCategoryBox();
    void retranslate();
    QString nikudSourceText() const;
    static QCoro::Task<> lookUpNikud(QPointer<ContentPanel> self, QString word, QString category);
    static QCoro::Task<> submitGlobalNikud(QPointer<ContentPanel> self, GlobalNikudMutation mutation);

    ContentPanelServices services_;
    TextController& word_;
    ContentPanelInputs inputs_;
    Sink onChanged_;
    QString initialWord_{};
    std::optional<VoiceMode> chosenVoiceMode_{};
    QString customText_{};
    bool submittingGlobalNikud_ = false;

    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QWidget* textSection_ = nullptr;
    QWidget* imageSection_ = nullptr;
    QWidget* voiceSection_ = nullptr;
    QPointer<QWidget> nikudSection_;
    QPointer<QWidget> categorySection_;
    WordAutocompleteField* wordField_ = nullptr;
    PictureSection* picture_ = nullptr;
    PanelSeat<VoiceSectionValues> voice_;
    PanelSeat<NikudEditorValues> nikudEditor_;
    QString nikudEditorText_{};
    QPointer<QLineEdit> nikudField_;
    QPointer<QPushButton> globalNikudButton_;
    QPointer<QComboBox> categoryBox_;
};

}  // namespace tovaka
