#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QHBoxLayout;
class QVBoxLayout;

namespace tovaka {

class AppIcons;
class AppStatusState;
class HomeAccountStatus;
class HomeBoardList;
class HomeUiState;
class NeutralTextLanguage;
class UrlLauncher;

// The home app bar's title: the product name in the UI language's form and brand font, scaled down to fit, and
// in developer mode the version after it. The whole area is one tap target.
class HomeTitle : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNameSize = 40;

    explicit HomeTitle(QWidget* parent = nullptr);

    // Shown only while developer mode is on; empty: not known.
    void setVersion(const QString& version, bool developerMode);
    QLabel* nameLabel() const { return name_; }
    QLabel* versionLabel() const { return version_; }

signals:
    void tapped();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    QLabel* name_;
    QLabel* version_;
};

// The megaphone of the maker's broadcast message: shown only while a message is enabled and has text; opens the
// message in a dialog.
class BroadcastButton : public QToolButton {
    Q_OBJECT
public:
    BroadcastButton(AppStatusState& status, const AppIcons& icons, QWidget* parent = nullptr);

    // The message as shown: trimmed; empty when the button is hidden.
    QString message() const;
    void openMessage();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    AppStatusState& status_;
    const AppIcons& icons_;
};

// "A new version is available" with Update and a close button; shown while the version check offers an optional
// update and the banner was not dismissed in this run. Update opens only an https address.
class UpdateBanner : public QFrame {
    Q_OBJECT
public:
    UpdateBanner(AppStatusState& status, UrlLauncher& urls, const AppIcons& icons, QWidget* parent = nullptr);

    void openUpdate();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    AppStatusState& status_;
    UrlLauncher& urls_;
    const AppIcons& icons_;
    QLabel* icon_;
    QLabel* text_;
    QPushButton* update_;
    QToolButton* close_;
};

// The board search field. Every change writes the whole text to the shared query; the field's own text starts
// empty with each screen, and the shared query is not written back into it, except that an emptied query empties
// the field. Laid out in the direction of the script typed.
class BoardSearchBar : public QWidget {
    Q_OBJECT
public:
    BoardSearchBar(HomeUiState& ui, const NeutralTextLanguage& neutral, const AppIcons& icons,
                   QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QToolButton* clearButton() const { return clear_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void edited(const QString& text);
    void queryChanged(const QString& query);
    void refresh();

    HomeUiState& ui_;
    const NeutralTextLanguage& neutral_;
    const AppIcons& icons_;
    QLineEdit* field_;
    QToolButton* clear_;
};

// The bar at the bottom of the home in selection mode: the count, Cancel, Select all, Clear selection, Send to
// patients and Delete. Two rows on a phone in portrait, one row elsewhere.
class SelectionBar : public QFrame {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> cancel;
        std::function<void()> send;
        std::function<void()> remove;
    };

    // `sendingOffered`: whether this program can send boards to patients at all.
    SelectionBar(HomeUiState& ui, HomeBoardList& userBoards, HomeAccountStatus& account, bool sendingOffered,
                 const AppIcons& icons, Actions actions, QWidget* parent = nullptr);

    // The ids of the listed boards that are not folders; empty while the list has no value.
    QStringList selectableIds() const;
    bool isTwoRows() const { return twoRows_.value_or(false); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void arrange();
    void selectAll();

    HomeUiState& ui_;
    HomeBoardList& userBoards_;
    HomeAccountStatus& account_;
    bool sendingOffered_;
    const AppIcons& icons_;
    Actions actions_;
    QVBoxLayout* rows_;
    QLabel* count_;
    QPushButton* cancel_;
    QPushButton* selectAll_;
    QPushButton* clear_;
    QPushButton* send_;
    QToolButton* delete_;
    std::optional<bool> twoRows_;
};

// A panel sliding over the screen from its end side, over a dimmed backdrop that closes it when tapped; 90 % of
// the screen's width, at most kMaxWidth.
class EndDrawer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 500;

    // Covers `screen`, whose child it becomes; takes `content`.
    EndDrawer(QWidget* screen, QWidget* content);

    QWidget* content() const { return content_; }
    QRect panelGeometry() const;

signals:
    // The backdrop was tapped.
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    QWidget* content_;
    bool pressedBeside_ = false;
};

}  // namespace tovaka
