#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>
#include <optional>

namespace tovaka {

// The error line under a form: takes no space without a message.
class InlineErrorText : public QLabel {
    Q_OBJECT
public:
    explicit InlineErrorText(QWidget* parent = nullptr);

    void setMessage(const std::optional<QString>& message);
    std::optional<QString> message() const;
};

}  // namespace tovaka
