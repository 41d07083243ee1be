/*
 * A top-level widget that holds one content widget in a margin-free layout, deleting the previous
 * content whenever setContent replaces it.
 */
#include "presentation/navigation/root_window.h"

#include <QVBoxLayout>

namespace tovaka {

RootWindow::RootWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("rootWindow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void RootWindow::setContent(QWidget* content) {
    if (content_) {
        layout()->removeWidget(content_);
        delete content_;
    }
    content_ = content;
    if (content_) layout()->addWidget(content_);
}

}  // namespace tovaka
