#pragma once

#include <QObject>

namespace tovaka {

// A counter a host bumps to ask its tile picture to play its animation once; every change is one request.
// The host owns it and may share it with several pictures.
class TilePlayTrigger : public QObject {
    Q_OBJECT
public:
    explicit TilePlayTrigger(QObject* parent = nullptr) : QObject(parent) {}

    int value() const { return value_; }
    void fire() { emit changed(++value_); }
    // Back to no requests, without asking for a play (a host handing its tile to another board).
    void reset() { value_ = 0; }

signals:
    void changed(int value);

private:
    int value_ = 0;
};

}  // namespace tovaka
