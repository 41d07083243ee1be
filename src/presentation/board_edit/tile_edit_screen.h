#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "presentation/board_edit/tile_edit_handoff.h"
#include "presentation/board_edit/tile_edit_screen_services.h"
#include "presentation/board_edit/tile_edit_screen_state.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTimer;
class QVBoxLayout;
class QVariantAnimation;
class QHBoxLayout;

namespace tovaka {

class ContentPanel;
struct ContentPanelInputs;
class TextController;
class WordTile;

// The full-screen editor of one tile: content, appearance and function with a live preview. It writes nothing:
// it ends once, with the tile to save, the id to delete, or nothing (Cancel, back). Phone windows (shortest side
// below 600) get two tabs, larger ones three columns.
class TileEditScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr QSizeF phonePreviewBox{120, 84};
    static constexpr QSizeF tabletPreviewBox{340, 300};

    TileEditScreen(TileEditServices services, TileEditRequest request, QWidget* parent = nullptr);
    ~TileEditScreen() override;

    const TileEditRequest& request() const { return request_; }
    const TileEditState& state() const { return state_; }
    bool isEditing() const { return request_.tile.has_value(); }
    bool isPhoneLayout() const { return phone_; }
    bool isSaving() const { return saving_; }
    bool hasEnded() const { return ended_; }
    // What the screen ended with: none while open, and for Cancel or back.
    const std::optional<TileEditResult>& result() const { return result_; }

    TextController& wordController() const { return *word_; }
    ContentPanel* contentPanel() const { return content_; }
    WordTile* preview() const { return preview_; }
    QWidget* appearancePanel() const { return appearance_.widget; }
    QWidget* functionSection() const { return function_.widget; }
    QPushButton* saveButton() const { return saveButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    // Null when creating.
    QPushButton* deleteButton() const { return deleteButton_; }
    // The message of the last refused save, while it shows.
    QString validationMessage() const;

    // The one entry through which the content panel changes the tile.
    void handleContentChanged(const ContentChange& change);
    // What the appearance panel reports through.
    TileAppearanceCallbacks appearanceCallbacks();
    // What the function section reports through.
    void setFunctionValues(const TileFunctionValues& values);

    // The tile as the preview shows it.
    TileEntity buildTile() const;

    // Save / Add: validates, completes the tile and ends with it. A second press while one runs is ignored.
    void save();
    void deleteTile();
    void cancel();

signals:
    // Once, when the screen is done; result() tells how.
    void finished();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildParts();
    void chooseLayout();
    void layOutPhone();
    void layOutTablet();
    void sizeActionButtons();
    void refresh();
    void refreshPreview();
    void retranslate();
    void showValidationMessage(const QString& text);
    void setSaving(bool saving);
    void drawSaveSpin(qreal degrees);
    void end(std::optional<TileEditResult> result);
    ContentPanelInputs contentInputs() const;
    TileAppearanceValues appearanceValues() const;
    TileFunctionValues functionValues() const;
    QSizeF previewSizeFor(QSizeF largest) const;
    static QCoro::Task<> runSave(QPointer<TileEditScreen> self);

    TileEditServices services_;
    TileEditRequest request_;
    TileEditState state_;
    std::unique_ptr<TextController> word_;
    bool phone_ = false;
    bool laidOut_ = false;
    bool saving_ = false;
    bool ended_ = false;
    std::optional<TileEditResult> result_;

    QWidget* appBar_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QVariantAnimation* saveSpin_ = nullptr;
    QLabel* title_ = nullptr;
    QPushButton* reportIcon_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QWidget* phonePage_ = nullptr;
    QWidget* tabletPage_ = nullptr;
    QStackedWidget* phoneTabs_ = nullptr;
    QWidget* phoneStrip_ = nullptr;
    QWidget* phoneBottomBar_ = nullptr;
    QVBoxLayout* tabletLeft_ = nullptr;
    QVBoxLayout* tabletMiddle_ = nullptr;
    QVBoxLayout* tabletRight_ = nullptr;
    QWidget* tabletActionRow_ = nullptr;
    QWidget* tabletFunctionBox_ = nullptr;
    QPushButton* reportButton_ = nullptr;

    ContentPanel* content_ = nullptr;
    PanelSeat<TileAppearanceValues> appearance_;
    PanelSeat<TileFunctionValues> function_;
    QWidget* previewBox_ = nullptr;
    WordTile* preview_ = nullptr;
    QLabel* spanCaption_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QLabel* message_ = nullptr;
    QTimer* messageTimer_ = nullptr;
};

// Carries the editor's result to a waiting caller.
class TileEditOutcome : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool isDone() const { return done_; }
    std::optional<TileEditResult> result() const { return result_; }
    // Once; later calls do nothing. `ready` follows from the event loop.
    void take(std::optional<TileEditResult> result);

signals:
    void ready();

private:
    bool done_ = false;
    std::optional<TileEditResult> result_;
};

// Shows the editor over `host` (covering it, like a page pushed on top) and completes when it ends. The page fades
// and grows in as it opens and goes back the same way as it closes (PageTransitionEffect), unless the services say
// to reduce motion; the result comes as soon as the editor ends, not after its closing.
QCoro::Task<std::optional<TileEditResult>> openTileEditPage(QWidget* host, TileEditServices services,
                                                            TileEditRequest request);

}  // namespace tovaka
