#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

namespace tovaka {

// The home screen's transient values, kept for the program's life but never stored: each starts from its
// initial value at every program start. The edit lock is HomeLockState, which the board player reads too.
class HomeUiState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool devMode() const { return devMode_; }
    void setDevMode(bool on);

    bool selectionMode() const { return selectionMode_; }
    void setSelectionMode(bool on);

    const QSet<QString>& selectedBoardIds() const { return selectedBoardIds_; }
    void setSelectedBoardIds(const QSet<QString>& ids);

    // The board whose settings drawer is open.
    const std::optional<QString>& settingsBoardId() const { return settingsBoardId_; }
    void setSettingsBoardId(const std::optional<QString>& boardId);

    const QString& searchQuery() const { return searchQuery_; }
    void setSearchQuery(const QString& query);

    // Of the home body, in logical pixels.
    double scrollOffset() const { return scrollOffset_; }
    void setScrollOffset(double offset);

signals:
    void devModeChanged(bool on);
    void selectionModeChanged(bool on);
    void selectedBoardIdsChanged();
    void settingsBoardIdChanged();
    void searchQueryChanged(const QString& query);
    void scrollOffsetChanged(double offset);

private:
    bool devMode_ = false;
    bool selectionMode_ = false;
    QSet<QString> selectedBoardIds_;
    std::optional<QString> settingsBoardId_;
    QString searchQuery_;
    double scrollOffset_ = 0;
};

}  // namespace tovaka
