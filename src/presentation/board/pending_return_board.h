#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace tovaka {

// The board to return to after one ordinary tap on a board reached with return, or none. Program-wide and in
// memory only. Watchers are told only when the value changes.
class PendingReturnBoard : public QObject {
    Q_OBJECT
public:
    explicit PendingReturnBoard(QObject* parent = nullptr);

    const std::optional<QString>& value() const { return boardId_; }
    bool isSet() const { return boardId_.has_value(); }

    void set(std::optional<QString> boardId);
    void clear() { set(std::nullopt); }
    // The value, leaving none behind.
    std::optional<QString> take();

signals:
    void changed();

private:
    std::optional<QString> boardId_;
};

}  // namespace tovaka
