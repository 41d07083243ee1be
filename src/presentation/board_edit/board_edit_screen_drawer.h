#pragma once

#include <QPointer>
#include <QWidget>

namespace tovaka {

// A side drawer over its parent: a dimmed scrim over everything and a panel at the end side (the left in a
// right-to-left layout), 0.9 of the parent's width but at most 500. A tap on the scrim closes it. The panel's
// content is made on opening and deleted on closing.
class BoardEditDrawer : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxWidth = 500;
    static constexpr double widthShare = 0.9;

    explicit BoardEditDrawer(QWidget* parent);

    // Shows `content` (taken as a child) in the panel.
    void open(QWidget* content);
    void close();
    bool isOpen() const { return !isHidden(); }
    QWidget* content() const { return content_; }
    QRect panelRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitParent();

    QPointer<QWidget> content_;
};

}  // namespace tovaka
