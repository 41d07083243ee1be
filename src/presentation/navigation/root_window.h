#pragma once

#include <QWidget>

namespace tovaka {

// The program's one top-level window; its content is the root view.
class RootWindow : public QWidget {
    Q_OBJECT
public:
    explicit RootWindow(QWidget* parent = nullptr);

    // Takes ownership.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

private:
    QWidget* content_ = nullptr;
};

}  // namespace tovaka
