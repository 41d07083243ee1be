#pragma once

#include <QObject>

namespace tovaka {

// The frame beat that drives the effects' animation clocks. It beats only while some clock runs; tests
// replace it with one whose time they set by hand.
class FrameTicker : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~FrameTicker() override = default;

    // Monotonic milliseconds; only differences matter.
    virtual qint64 nowMs() const = 0;

    // A clock that runs holds the ticker; the beat stops when the last one lets go.
    void acquire();
    void release();
    int holders() const { return holders_; }

signals:
    void frame();

protected:
    virtual void setBeating(bool beating) { Q_UNUSED(beating); }

private:
    int holders_ = 0;
};

}  // namespace tovaka
