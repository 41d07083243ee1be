/*
 * Keeps a QStringList as a stack whose last element is the top, and publishes every change with
 * the whole list through changed.
 */
#include "presentation/board/board_navigation_stack_notifier.h"

namespace tovaka {

BoardNavigationStackNotifier::BoardNavigationStackNotifier(QObject* parent) : QObject(parent) {}

std::optional<QString> BoardNavigationStackNotifier::top() const {
    if (stack_.isEmpty()) return std::nullopt;
    return stack_.last();
}

void BoardNavigationStackNotifier::push(const QString& boardId) {
    stack_.append(boardId);
    // An id already on top is added again and published all the same.
    emit changed(stack_);
}

std::optional<QString> BoardNavigationStackNotifier::pop() {
    if (stack_.isEmpty()) return std::nullopt;
    QString popped = stack_.takeLast();
    emit changed(stack_);
    return popped;
}

void BoardNavigationStackNotifier::clear() {
    stack_.clear();
    emit changed(stack_);
}

void BoardNavigationStackNotifier::truncate(qsizetype depth) {
    if (depth < 0) depth = 0;
    // With three entries, truncate(1) keeps the first and publishes; truncate(3) or truncate(5)
    // returns silently, and -2 counts as 0.
    if (depth >= stack_.size()) return;
    stack_.resize(depth);
    emit changed(stack_);
}

}  // namespace tovaka
