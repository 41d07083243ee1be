#pragma once

#include <QWidget>

#include "presentation/navigation/app_router.h"

class QLabel;
class QPushButton;

namespace tovaka {

// Stands for a screen that a later version brings, and for locations that match no route: says what it is and
// offers the way back.
class PlaceholderScreen : public QWidget {
    Q_OBJECT
public:
    PlaceholderScreen(RoutePage page, AppRouter& router, QWidget* parent = nullptr);

    const RoutePage& page() const { return page_; }
    // To the page beneath, or home when there is none.
    void goBack();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    RoutePage page_;
    AppRouter& router_;
    QLabel* title_ = nullptr;
    QLabel* body_ = nullptr;
    QPushButton* back_ = nullptr;
};

}  // namespace tovaka
