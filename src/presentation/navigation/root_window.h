#pragma once

#include <QWidget>

namespace tovaka {

// The program's one top-level window. Until the screens and their router exist it shows a placeholder.
class RootWindow : public QWidget {
    Q_OBJECT
public:
    explicit RootWindow(QWidget* parent = nullptr);
};

}  // namespace tovaka
