#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "core/localization/message_id.h"
#include "domain/entities/board_entity.h"
#include "presentation/board_settings/board_settings_services.h"

class QCheckBox;
class QLabel;
class QToolButton;

namespace tovaka {

class BackgroundColorPicker;
class BoardNameField;
class BoardSyncSwitch;
class LiveIntSlider;
class LiveLogScaleSlider;
class OpeningBoardSection;
class SegmentedChoice;
class SettingsRow;
class TranslateBoardSection;

// The whole list of one board's settings, shared by the panel and the screen. Shows the board it was last given
// (the stored one); each change writes the board at once together with its one undo entry (one transaction) and
// reports which setting changed. A failed write shows "Error: …" and stores, records and reports nothing.
class BoardSettingsList : public QWidget {
    Q_OBJECT
public:
    // `services.edit` must be set.
    BoardSettingsList(const BoardSettingsPanelServices& services, BoardEntity board, QWidget* parent = nullptr);

    void setBoard(BoardEntity board);
    const BoardEntity& board() const { return board_; }

    // The rows by the field they set, for hosts and tests that drive them.
    SettingsRow* row(const QString& setting) const;
    BoardNameField* nameField() const { return name_; }
    BackgroundColorPicker* backgroundPicker() const { return background_; }
    OpeningBoardSection* openingBoardSection() const { return opening_; }
    // Null while the board's content is protected from editing.
    TranslateBoardSection* translateSection() const;

    // Writes `after` over the board with one undo entry of the change, then reports it as `setting`.
    void update(const BoardEntity& after, const QString& setting);

protected:
    void changeEvent(QEvent* event) override;

private:
    SettingsRow* addRow(const QString& setting, QWidget* control, std::function<void()> onReset);
    QWidget* heading(MessageId title, std::optional<MessageId> help, const QString& name);
    void chooseColumns(int columns);
    void resetColumns();
    void retranslate();
    void refresh();
    static QCoro::Task<void> write(QPointer<BoardSettingsList> self, BoardSettingsEditServices services,
                                   BoardRepository* boards, BoardEntity before, BoardEntity after, QString setting);

    BoardSettingsPanelServices services_;
    const BoardSettingsEditServices& edit_;
    BoardEntity board_;
    QString shownName_;
    QHash<QString, SettingsRow*> rows_;
    QList<std::pair<QLabel*, MessageId>> headings_;
    BoardNameField* name_ = nullptr;
    BoardSyncSwitch* sync_ = nullptr;
    LiveIntSlider* columns_ = nullptr;
    LiveIntSlider* gridRows_ = nullptr;
    LiveIntSlider* visible_ = nullptr;
    QToolButton* visibleHelp_ = nullptr;
    LiveLogScaleSlider* textScale_ = nullptr;
    LiveLogScaleSlider* imageScale_ = nullptr;
    BackgroundColorPicker* background_ = nullptr;
    QCheckBox* keepBackground_ = nullptr;
    QCheckBox* showReadingLine_ = nullptr;
    SegmentedChoice* position_ = nullptr;
    SegmentedChoice* tileDisplay_ = nullptr;
    SegmentedChoice* lineDisplay_ = nullptr;
    OpeningBoardSection* opening_ = nullptr;
    QWidget* translateGap_ = nullptr;
    TranslateBoardSection* translate_ = nullptr;
};

// The scale as the list writes it in its labels: exactly one decimal.
QString oneDecimal(double value);

}  // namespace tovaka
