#pragma once

#include <QObject>

namespace tovaka {

// Whether the home screen's editing is locked; the board player starts each visit's edit button from it.
class HomeLockState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isLocked() const { return locked_; }
    void setLocked(bool locked) {
        if (locked_ == locked) return;
        locked_ = locked;
        emit changed(locked);
    }

signals:
    void changed(bool locked);

private:
    bool locked_ = true;
};

}  // namespace tovaka
