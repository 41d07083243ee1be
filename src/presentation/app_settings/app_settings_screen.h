#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/localization/message_id.h"
#include "domain/entities/user_settings.h"
#include "presentation/app_settings/app_settings_services.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPropertyAnimation;
class QScrollArea;
class QSlider;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace tovaka {

class BackIntercept;
class ButtonScaleSlider;
class DisplaySettingsPreview;
class SegmentedChoice;
class SettingsNavigation;
class SettingsSliderControl;
class SettingsToggle;
class SpeechRateSlider;
class TileSpacingSetting;

// The device's settings as one long page of groups, with a section menu (phone held upright) or a side rail that
// follows the scrolling, and a live preview of the display settings in the bottom end corner. The preview never
// lies over the page: where the window is wide enough it stands in a column of its own beside the page, else in a
// strip under it. Every control writes only its own
// fields onto the latest stored record, so controls saved in quick succession never undo each other. Leaving the
// screen writes whatever is still waiting (profile texts, a slider in its quiet time).
class AppSettingsScreen : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, failed, shown };

    // From the window top, in logical pixels: a group whose top is at or above it is the one being read.
    static constexpr int kSpyLine = 160;
    static constexpr int kScrollMs = 350;
    static constexpr int kProfileSaveMs = 500;
    static constexpr int kPageMaxWidth = 720;
    static constexpr int kRailWidth = 250;
    static constexpr int kCompactRailWidth = 72;
    static constexpr int kPreviewMaxWidth = 384;
    // Space around the preview card, to the window's end and bottom edges and to the page.
    static constexpr int kPreviewMargin = 16;
    // The narrowest page that the preview's own column may leave; narrower, the preview goes under the page.
    static constexpr int kMinPageBesidePreview = 560;

    explicit AppSettingsScreen(AppSettingsServices services, QWidget* parent = nullptr);
    ~AppSettingsScreen() override;

    State state() const { return state_; }
    // The ids of the groups shown, in page order.
    QStringList sectionIds() const;
    QString activeSection() const { return activeSection_; }
    // The group's column, or null when it is not shown.
    QWidget* group(const QString& id) const;
    // Scrolls the group's top to the top of the page (animated); the highlight follows from the scroll.
    void scrollToSection(const QString& id);
    QScrollArea* page() const { return scroll_; }
    SettingsNavigation* navigation() const { return navigation_; }
    BackIntercept* backIntercept() const { return back_; }

    bool isPreviewExpanded() const { return previewExpanded_; }
    void setPreviewExpanded(bool expanded);
    void showPreview() { setPreviewExpanded(true); }
    QFrame* previewCard() const { return card_; }
    // Whether the preview stands beside the page (else under it).
    bool isPreviewBesidePage() const { return previewBeside_; }
    DisplaySettingsPreview* preview() const { return preview_; }
    std::optional<double> livePictureScale() const { return livePictureScale_; }
    std::optional<double> liveTileSpacing() const { return liveTileSpacing_; }

    // Saves the profile texts now (the description field does it half a second after the last keystroke).
    void saveProfile();
    bool hasPendingProfileSave() const { return profileTimer_.isActive(); }

    void goHome();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Group {
        QString id;
        MessageId title;
        QString icon;
        QWidget* column = nullptr;
        QWidget* separator = nullptr;  // the rule above the group; null for the first
    };

    void buildFrame();
    void buildPage();
    void buildGroups(QVBoxLayout* pageColumn);
    QWidget* buildDisplayGroup();
    QWidget* buildSpeechGroup();
    QWidget* buildProfileGroup();
    QWidget* buildOpeningBoardGroup();
    QWidget* buildLockGroup();
    QWidget* buildPrivacyGroup();
    QWidget* buildRemoteGroup();
    QWidget* buildAccountGroup();
    QWidget* buildSupportGroup();
    QWidget* section(const SettingsSectionFactory& factory, QWidget* parent);
    void addRow(QVBoxLayout* column, QWidget* row, int gapBefore);
    // Rows of the display group that open the preview at the first touch.
    void opensPreviewOnPress(QWidget* row);
    void keepPressedInView(QWidget* pressed);

    void onRecord(const UserSettings& settings);
    void onFailure(const QString& message);
    void applyRecord(const UserSettings& settings);
    void applySession();
    void refreshPictureSize();
    void refreshPreviewScales();
    void refreshNavigation();
    void updateActiveSection();
    void placePreviewCard();
    void retranslate();
    void retranslateRows();
    void onDescriptionChanged();
    QLabel* groupTitle(MessageId text, QWidget* parent);
    QWidget* headed(HeadingTextsFor texts, QWidget* control, int gap, QWidget* parent,
                    TextRole role = TextRole::titleMedium);

    void write(UserSettings::Changes changes);
    void changeGender(UserGender gender);
    void savePictureScale(double scale);
    void flushPendingWrites();
    static QCoro::Task<> storePictureScale(QPointer<AppSettingsScreen> self, UserSettingsRepository* repository,
                                           double scale);
    // Throws what the write threw: the spacing control reports it.
    static QCoro::Task<> storeTileSpacing(QPointer<AppSettingsScreen> self, UserSettingsRepository* repository,
                                          double scale);

    AppSettingsServices services_;
    SettingsSectionContext sectionContext_;
    State state_ = State::loading;
    QString failure_;
    std::optional<UserSettings> record_;

    QStackedLayout* stack_ = nullptr;
    QWidget* spinner_ = nullptr;
    QLabel* message_ = nullptr;
    QWidget* body_ = nullptr;
    QToolButton* backButton_ = nullptr;
    QLabel* title_ = nullptr;
    QToolButton* menuButton_ = nullptr;
    SettingsNavigation* navigation_ = nullptr;
    QScrollArea* navigationScroll_ = nullptr;
    QWidget* pageArea_ = nullptr;  // the page and the preview card, placed side by side or one above the other
    QScrollArea* scroll_ = nullptr;
    QPropertyAnimation* scrollAnimation_ = nullptr;
    BackIntercept* back_ = nullptr;
    std::vector<Group> groups_;
    QString activeSection_ = QStringLiteral("display");

    QFrame* card_ = nullptr;
    QToolButton* cardHeader_ = nullptr;
    QWidget* cardBody_ = nullptr;
    DisplaySettingsPreview* preview_ = nullptr;
    bool previewExpanded_ = false;
    bool previewBeside_ = false;
    std::vector<QPointer<QWidget>> previewRows_;
    // A pressed control that the opening card pushed out of the page's view, brought back once the press ends.
    QPointer<QWidget> keepInView_;

    // Rows the page keeps in step with the record.
    SettingsToggle* arasaacToggle_ = nullptr;
    QSlider* pictureSlider_ = nullptr;
    SettingsSliderControl* pictureControl_ = nullptr;
    SegmentedChoice* tileStyle_ = nullptr;
    TileSpacingSetting* tileSpacing_ = nullptr;
    SettingsToggle* highContrast_ = nullptr;
    SettingsToggle* adultMode_ = nullptr;
    SpeechRateSlider* speechRate_ = nullptr;
    ButtonScaleSlider* buttonScale_ = nullptr;
    SettingsToggle* blockRepeats_ = nullptr;
    QWidget* genderRow_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    std::vector<std::pair<QLabel*, MessageId>> titleLabels_;

    std::optional<double> livePictureScale_;
    std::optional<double> liveTileSpacing_;
    QString nameText_;
    bool filled_ = false;
    QTimer profileTimer_;
};

}  // namespace tovaka
