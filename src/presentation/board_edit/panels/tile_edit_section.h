#pragma once

#include <QColor>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace tovaka {

// A titled block of an editor panel. Every block but the first of its panel opens with a divider, so a panel
// reads as one list of sections without a rule above the first title.
class TileEditSection : public QWidget {
    Q_OBJECT
public:
    TileEditSection(int index, const QString& title, QWidget* parent = nullptr);

    int index() const { return m_index; }
    QString title() const;

    // Children are stretched to the section's full width, one below the other.
    void addChild(QWidget* child);
    QVBoxLayout* contentLayout() const { return m_content; }

    // The fill of an editor card for the theme in effect at `context` (null: the application's).
    static QColor fill(const QWidget* context);

private:
    int m_index;
    QLabel* m_title;
    QVBoxLayout* m_content;
};

}  // namespace tovaka
