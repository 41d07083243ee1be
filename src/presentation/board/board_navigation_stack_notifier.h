#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace tovaka {

// The boards the user came through, bottom first, so that going back returns to them. Program-wide and in
// memory only: it survives leaving the board screen. No length limit and no check for repeated ids; what to
// push, pop or clear on each kind of move is the board screen's decision.
class BoardNavigationStackNotifier : public QObject {
    Q_OBJECT
public:
    explicit BoardNavigationStackNotifier(QObject* parent = nullptr);

    // Bottom first.
    const QStringList& state() const { return stack_; }
    bool isEmpty() const { return stack_.isEmpty(); }
    qsizetype depth() const { return stack_.size(); }
    bool contains(const QString& boardId) const { return stack_.contains(boardId); }
    // The most recent entry, or none.
    std::optional<QString> top() const;

    void push(const QString& boardId);
    // The most recent entry, removed; none on an empty stack, which then publishes nothing.
    std::optional<QString> pop();
    // Publishes also when the stack was already empty.
    void clear();
    // Keeps the bottom `depth` entries; publishes once, and only when something was removed.
    void truncate(qsizetype depth);

signals:
    void changed(const QStringList& stack);

private:
    QStringList stack_;
};

}  // namespace tovaka
