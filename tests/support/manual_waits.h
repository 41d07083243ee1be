#pragma once

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace tovaka::test {

// Opened once by ManualWaits::releaseAll.
class WaitGate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

// Stands in for a timer wait: records every wait asked for and ends them only when the test says so, so retry
// schedules are checked without waiting in real time.
class ManualWaits {
public:
    using Wait = std::function<QCoro::Task<void>(std::chrono::seconds)>;

    Wait wait() {
        return [this](std::chrono::seconds delay) { return waitFor(this, delay); };
    }

    // Ends every wait asked for so far (waits asked while they resume stay pending).
    void releaseAll() {
        std::vector<std::shared_ptr<WaitGate>> gates;
        gates.swap(gates_);
        for (const auto& gate : gates) emit gate->opened();
    }

    int pendingCount() const { return int(gates_.size()); }

    QList<std::chrono::seconds> asked;

private:
    static QCoro::Task<void> waitFor(ManualWaits* self, std::chrono::seconds delay) {
        self->asked.append(delay);
        auto gate = std::make_shared<WaitGate>();
        self->gates_.push_back(gate);
        co_await qCoro(gate.get(), &WaitGate::opened);
    }

    std::vector<std::shared_ptr<WaitGate>> gates_;
};

}  // namespace tovaka::test
