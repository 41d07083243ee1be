#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <optional>

#include "domain/repositories/aac_image_provider.h"
#include "presentation/board_edit/panels/content_panel_services.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QHBoxLayout;
class QVBoxLayout;

namespace tovaka {

class ContentPanel;
struct ContentPanelInputs;
class ImageModeChip;

// Where the tile's picture comes from, as the picture section sees it.
enum class ImageMode { fromText, search, webSearch, external, animation, none };
// The mode chips, in their order.
enum class ImageChip { search, web, external, video, none };

// A small picture with its word under it that reacts to a tap.
class PictureChoice : public QWidget {
    Q_OBJECT
public:
    PictureChoice(QWidget* picture, const QString& word, std::function<void()> onTap, QWidget* parent = nullptr);
    void setSelected(bool selected);
    void tap() const {
        if (onTap_) onTap_();
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> onTap_;
    bool selected_ = false;
};

// The small picture of the tile with its label and the way back to the picture that follows the word.
class CurrentPictureRow : public QWidget {
    Q_OBJECT
public:
    explicit CurrentPictureRow(QWidget* parent = nullptr);
    void display(QWidget* picture, const QString& label, const QString& resetTooltip, bool selected);
    QLabel* label() const { return label_; }
    QPushButton* resetButton() const { return reset_; }

signals:
    void resetRequested();

private:
    QHBoxLayout* row_ = nullptr;
    QPointer<QWidget> picture_;
    QLabel* label_ = nullptr;
    QPushButton* reset_ = nullptr;
};

// The "Image" section of the content panel: mode chips and the chosen mode's controls. It keeps only the chosen
// mode and the symbol search; the tile's picture comes and goes through the panel's content sink.
class PictureSection : public QWidget {
    Q_OBJECT
public:
    explicit PictureSection(ContentPanel& panel, QWidget* parent = nullptr);
    ~PictureSection() override;

    static bool hasUploadedTileImage(const ContentPanelInputs& inputs);
    static ImageMode initialModeFor(const ContentPanelInputs& inputs);
    static ImageChip chipFor(ImageMode mode);

    std::optional<ImageMode> chosenMode() const { return chosen_; }
    ImageMode effectiveMode() const;
    ImageChip selectedChip() const { return chipFor(effectiveMode()); }
    // Null for the web chip without a web search.
    ImageModeChip* chipButton(ImageChip chip) const { return chips_[std::size_t(chip)]; }
    void selectChip(ImageChip chip);

    // Picks the picture that follows the word (the word field's commit runs it too).
    QCoro::Task<> autoMatchImageFromText(bool force = false);

    QLineEdit* searchField() const { return search_; }
    const QList<ImageSuggestion>& results() const { return results_; }
    void chooseResult(int index);
    // The current picture row of the shown mode, null when none shows.
    CurrentPictureRow* currentRow() const;

    QPushButton* galleryButton() const { return gallery_; }
    QPushButton* cameraButton() const { return camera_; }
    // Shown once the bank of earlier pictures is known not to be empty.
    QPushButton* previousImagesButton() const { return previous_; }
    QCoro::Task<> pickFromGallery();
    QCoro::Task<> takePhoto();
    // The sheet of earlier pictures, while it is open.
    QDialog* imageBankSheet() const { return bankSheet_; }
    const QStringList& imageBank() const { return bank_; }
    QCoro::Task<> showImageBankSheet();
    void chooseFromBank(const QString& path);

    QCoro::Task<> preselectMatchingClip();
    QWidget* webSearchWidget() const { return web_.widget; }
    QWidget* animationWidget() const { return animation_.widget; }

    // The inputs changed: chips, contents and rows follow them.
    void refresh();
    void retranslate();

protected:
    void changeEvent(QEvent* event) override;

private:
    WebSearchValues webValues() const;
    void buildChips();
    void buildSymbolControls();
    void buildUploadControls();
    void buildWebAndAnimation();
    void onImageSearchChanged(const QString& text);
    void clearSymbolSearch();
    void showResults();
    void refreshRows();
    void applyClip(const AnimatedPictogram& clip);
    QWidget* makeTilePicture(QWidget* parent) const;
    QWidget* makeBundledPicture(const QString& path, std::optional<int> tovakaId, std::optional<int> arasaacId,
                                QWidget* parent) const;
    static QCoro::Task<> doImageSearch(QPointer<PictureSection> self, QString text);
    static QCoro::Task<> loadImageBank(QPointer<PictureSection> self);

    ContentPanel& panel_;
    std::optional<ImageMode> chosen_;
    std::array<ImageModeChip*, 5> chips_{};
    int searchGeneration_ = 0;
    QList<ImageSuggestion> results_;
    QStringList bank_;

    QVBoxLayout* column_ = nullptr;
    QWidget* symbolControls_ = nullptr;
    QLineEdit* search_ = nullptr;
    QWidget* resultsStrip_ = nullptr;
    QHBoxLayout* resultsRow_ = nullptr;
    CurrentPictureRow* symbolRow_ = nullptr;
    QWidget* uploadControls_ = nullptr;
    QPushButton* gallery_ = nullptr;
    QPushButton* camera_ = nullptr;
    CurrentPictureRow* uploadRow_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPointer<QDialog> bankSheet_;
    WebSearchSeat web_;
    CurrentPictureRow* webRow_ = nullptr;
    QWidget* animationControls_ = nullptr;
    PanelSeat<AnimationPanelValues> animation_;
    CurrentPictureRow* animationRow_ = nullptr;
};

}  // namespace tovaka
