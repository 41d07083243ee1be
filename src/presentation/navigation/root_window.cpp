#include "presentation/navigation/root_window.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tovaka {

RootWindow::RootWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("rootWindow"));
    auto* layout = new QVBoxLayout(this);
    auto* brand = new QLabel(QStringLiteral("tovaka"), this);
    brand->setObjectName(QStringLiteral("placeholderBrand"));
    brand->setAlignment(Qt::AlignCenter);
    QFont f = brand->font();
    f.setPointSize(f.pointSize() * 3);
    brand->setFont(f);
    auto* note = new QLabel(QStringLiteral("Placeholder screen: the program's screens are not built yet."), this);
    note->setObjectName(QStringLiteral("placeholderNote"));
    note->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(brand);
    layout->addWidget(note);
    layout->addStretch();
}

}  // namespace tovaka
