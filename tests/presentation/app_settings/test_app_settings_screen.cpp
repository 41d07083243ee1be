/*
 * Tests for the application settings screen. A `Screen` fixture loads the stored settings into a
 * `UserSettingsState` before it builds the `AppSettingsScreen`, because a screen built over
 * unloaded state stays on its spinner. The tests then drive the page as a person would, with
 * slider drags, taps, wheel notches and key focus. They check what reaches `CountingRepository`:
 * how many patches, which fields, and what happens when a write fails. Changes made elsewhere are
 * pushed straight into the repository through `Screen::change`, and the tests wait for the page,
 * the preview card and the navigation rail to follow.
 */
#include <QAbstractSlider>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <stdexcept>

#include "core/theme/category_colors.h"
#include "data/providers/user_settings_state.h"
#include "presentation/app_settings/app_settings_screen.h"
#include "presentation/app_settings/display_settings_preview.h"
#include "presentation/app_settings/people_preferences.h"
#include "presentation/app_settings/settings_controls.h"
#include "presentation/app_settings/settings_navigation.h"
#include "presentation/app_settings/settings_sliders.h"
#include "presentation/board_settings/board_setting_controls.h"
#include "presentation/widgets/log_scale_slider.h"
#include "presentation/widgets/toast_view.h"
#include "support/fake_help_bubble.h"
#include "support/slider_input.h"
#include "support/tile_picture_fixture.h"
#include "support/window_input.h"

// Registers the edit-function type with Qt's meta-type system, so `QTest::addColumn` and `QFETCH`
// can carry it in data rows. Both `storedChangesOpenThePreview` and the `Edit` columns of the
// people tests rely on this.
Q_DECLARE_METATYPE(std::function<void(tovaka::UserSettings&)>)

namespace tovaka {

using test::MemoryUserSettingsRepository;

namespace {

// Counts field writes and fails them on request.
class CountingRepository : public MemoryUserSettingsRepository {
public:
    // The counter goes up before the failure check, so a write that throws still counts. That is
    // why `failedPictureSizeShowsTheStoredValue` can turn failures on and still tie its single
    // toast to one attempt.
    QCoro::Task<UserSettings> patchSettings(UserSettings::Changes changes) override {
        ++patches;
        // Thrown inside the coroutine body, so the error reaches whoever awaits the task, and its
        // text "disk full" is what the failure test looks for in the toast.
        if (failPatches) throw std::runtime_error("disk full");
        // Starts the base class's write, then awaits it, so this task resolves to exactly the
        // settings the memory repository returns.
        auto patching = MemoryUserSettingsRepository::patchSettings(std::move(changes));
        co_return co_await patching;
    }

    // Number of `patchSettings` calls since the fixture was built; the tests compare it against 0
    // or 1 to prove that a drag writes nothing until it is released.
    int patches = 0;
    // When set, every later patch throws instead of storing, and the stored settings stay as they
    // were.
    bool failPatches = false;
};

// Gathers the message of every `ToastView` alive in the application, in the order
// `QApplication::allWidgets` gives them. A failed save is counted by how many of these exist.
QStringList toasts() {
    QStringList out;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* toast = qobject_cast<ToastView*>(widget)) out << toast->message();
    return out;
}

// One loaded settings screen over a fresh counting repository. The constructor blocks until the
// state has loaded and the screen reports `shown`.
struct Screen {
    // `realPeopleImages`: the display group's people-picture section as the program builds it.
    explicit Screen(SettingsSections sections = {}, QSize size = QSize(1100, 800),
                    const std::function<void(UserSettings&)>& initial = {}, bool realPeopleImages = false) {
        // Seeds the stored record before `state.start()`, so the first load reads it; any
        // `initial` edit is applied on top of these fields.
        repository.current =
            UserSettings{.id = QStringLiteral("s"), .createdAt = Timestamp(), .updatedAt = Timestamp()};
        if (initial) initial(repository.current);
        // Swaps in the program's own people-picture section. It is built over this fixture's
        // `state` and `repository`, so its writes are counted like the rest of the page.
        if (realPeopleImages) {
            sections.peopleImages = [this](const SettingsSectionContext& context, QWidget* parent) -> QWidget* {
                return new PeopleImagePreferences(PeopleImageServices{.settings = state, .repository = repository},
                                                  context, parent);
            };
        }
        // The state must be loaded before the screen exists. `loadingShowsOnlyTheSpinner` shows
        // that a screen over unloaded state stays in `loading`, with no rail and no sections.
        state.start();
        QTRY_VERIFY(state.isLoaded());
        screen = std::make_unique<AppSettingsScreen>(AppSettingsServices{
            .settings = state,
            .repository = repository,
            .controls = {bubble},
            .preview = {.settings = state, .categoryColors = colors},
            .sections = std::move(sections),
        });
        // The size decides the navigation layout (full rail, compact rail or menu) and how far the
        // page can scroll.
        screen->resize(size);
        screen->show();
        QTRY_COMPARE(screen->state(), AppSettingsScreen::State::shown);
    }

    // Looks a child up by object name and logs the name when it is missing, so that a later null
    // dereference in a test can be traced back to the widget it wanted.
    template <typename T>
    T* find(const QString& name) const {
        T* widget = screen->findChild<T*>(name);
        if (!widget) qWarning() << "missing" << name;
        return widget;
    }

    // A hand on a slider of the page, which is scrolled to show it first.
    test::SliderHand handOn(QSlider& slider) {
        // Scrolls the page until the slider is in view with 120 pixels to spare above and below,
        // so the hand's presses land on the slider and not on the viewport's edge.
        screen->page()->ensureWidgetVisible(&slider, 0, 120);
        return test::SliderHand(slider);
    }

    // Simulates a change made somewhere other than this page. The edited copy of the stored record
    // enters through `push`, not through `patchSettings`, and the screen is expected to pick it up
    // from the state.
    void change(const std::function<void(UserSettings&)>& edit) {
        UserSettings next = repository.current;
        edit(next);
        repository.push(next);
    }

    // Members are built top to bottom and destroyed in reverse. `state` needs `repository` when it
    // is made, and `screen`, which refers to the state, repository, colours and bubble, is
    // destroyed first.
    CountingRepository repository;
    UserSettingsState state{repository};
    CategoryColors colors;
    FakeHelpBubble bubble;
    std::unique_ptr<AppSettingsScreen> screen;
};

}  // namespace

// Each private slot is one test that QtTest runs in turn. Nearly all of them build their own
// `Screen`, so no stored settings carry over from one test to the next.
class TestAppSettingsScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The page hands its entries over again on every resize: the same entries keep their buttons.
    void theRailKeepsItsButtonsForTheSameEntries() {
        SettingsNavigation rail(nullptr, {});
        const std::vector<SettingsNavEntry> entries{{"display", "Display", "visibility"},
                                                    {"speech", "Speech", "volume"}};
        // Handing over the same entries again with only the active id changed must reuse the
        // existing button objects; the pointer comparison below proves that.
        rail.setEntries(entries, QStringLiteral("display"));
        QToolButton* speech = rail.button(QStringLiteral("speech"));
        rail.setEntries(entries, QStringLiteral("speech"));
        QCOMPARE(rail.button(QStringLiteral("speech")), speech);
        QCOMPARE(rail.active(), QStringLiteral("speech"));
    }

    // New entries (another language) can come while one of the old buttons is being shown, from the resize that
    // its showing sets off: that button must outlive its own showing.
    void newEntriesWhileAButtonIsShownLeaveItAlive() {
        // The test widget pulls a rail rebuild into the moment one of its buttons is being shown.
        QWidget window;
        window.resize(300, 400);
        auto* rail = new SettingsNavigation(nullptr, {}, &window);
        window.show();
        rail->setEntries({{"display", "Display", "visibility"}}, QStringLiteral("display"));
        QPointer<QToolButton> old = rail->button(QStringLiteral("display"));
        struct RenameOnShow : QObject {
            SettingsNavigation* rail = nullptr;
            // The `std::exchange` clears `rail` on the first `Show` event, so only one rebuild
            // happens. Returning false lets the show carry on into the old button.
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Show && rail)
                    std::exchange(rail, nullptr)
                        ->setEntries({{"display", "العرض", "visibility"}}, QStringLiteral("display"));
                return false;
            }
        } rename;
        rename.rail = rail;
        // The button is hidden first, so that the `show()` call below sends a real `Show` event
        // through the filter.
        old->hide();
        old->installEventFilter(&rename);
        old->show();
        // The old button must still exist right after its own show has started the rebuild. It may
        // only go away later, from the event loop, which the `QTRY_VERIFY` waits for.
        QVERIFY(!old.isNull());
        QCOMPARE(rail->button(QStringLiteral("display"))->text(), QStringLiteral("العرض"));
        QTRY_VERIFY(old.isNull());
    }

    // `state.start()` is never called here, so the settings never load and the screen stays in its
    // first state.
    void loadingShowsOnlyTheSpinner() {
        CountingRepository repository;
        UserSettingsState state(repository);
        CategoryColors colors;
        FakeHelpBubble bubble;
        AppSettingsScreen screen(AppSettingsServices{.settings = state,
                                                     .repository = repository,
                                                     .controls = {bubble},
                                                     .preview = {.settings = state, .categoryColors = colors}});
        screen.show();
        QCOMPARE(screen.state(), AppSettingsScreen::State::loading);
        QVERIFY(screen.findChild<QWidget*>(QStringLiteral("settings-loading"))->isVisible());
        QVERIFY(!screen.navigation() && !screen.previewCard());
        QVERIFY(screen.sectionIds().isEmpty());
    }

    // A section built elsewhere shows nothing until its factory is given.
    void sectionsAppearWhenTheirFactoryIsGiven() {
        Screen bare;
        // With no factories given, neither the gender row nor the contact section exists at all;
        // there is no placeholder.
        QVERIFY(!bare.screen->findChild<QWidget*>(QStringLiteral("gender-setting")));
        QVERIFY(!bare.screen->findChild<QWidget*>(QStringLiteral("contact-double")));
        QCOMPARE(bare.screen->sectionIds().size(), 8);  // no session: no remote group

        SettingsSections sections;
        sections.genderSelector = [](const SettingsSectionContext&, QWidget* parent) {
            return new QLabel(QStringLiteral("gender"), parent);
        };
        sections.contact = [](const SettingsSectionContext&, QWidget* parent) {
            auto* label = new QLabel(QStringLiteral("contact"), parent);
            label->setObjectName(QStringLiteral("contact-double"));
            return label;
        };
        Screen filled(std::move(sections));
        // The factory's label carries no object name, so the `gender-setting` name found here
        // comes from the screen's own row, which holds the factory's label.
        QVERIFY(filled.find<QWidget>(QStringLiteral("gender-setting"))->isVisible());
        QWidget* contact = filled.find<QWidget>(QStringLiteral("contact-double"));
        // The contact factory's widget is placed inside the `support` group, not just somewhere on
        // the page.
        QVERIFY(filled.screen->group(QStringLiteral("support"))->isAncestorOf(contact));
    }

    void genderRowFollowsTheLanguage_data() {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<bool>("shown");
        // The gender row is shown for Hebrew and Arabic and hidden for English, as these rows
        // expect.
        QTest::newRow("he") << AppLanguage::he << true;
        QTest::newRow("ar") << AppLanguage::ar << true;
        QTest::newRow("en") << AppLanguage::en << false;
    }

    void genderRowFollowsTheLanguage() {
        QFETCH(AppLanguage, language);
        QFETCH(bool, shown);
        SettingsSections sections;
        sections.genderSelector = [](const SettingsSectionContext& context, QWidget* parent) {
            auto* button = new QPushButton(parent);
            button->setObjectName(QStringLiteral("gender-double"));
            QObject::connect(button, &QPushButton::clicked, button,
                             [context] { context.changeGender(UserGender::female); });
            return button;
        };
        Screen s(std::move(sections));
        s.change([language](UserSettings& r) { r.appLanguage = language; });
        // The language arrives through the repository push, so the row's visibility changes only
        // after the state passes it on; hence the retrying compare.
        QTRY_COMPARE(s.find<QWidget>(QStringLiteral("gender-setting"))->isVisible(), shown);
        s.find<QPushButton>(QStringLiteral("gender-double"))->click();
        QTRY_COMPARE(s.repository.current.userGender, UserGender::female);
        // The gender write is a field patch, so the pushed language is still there after it.
        QCOMPARE(s.repository.current.appLanguage, language);
    }

    // A window shorter than the whole rail keeps its height: the rail scrolls instead of making the window grow.
    void aShortWindowKeepsItsHeight() {
        Screen s({}, QSize(1100, 360));
        SettingsNavigation* rail = s.screen->navigation();
        // Waits until the rail holds at least six entries; only then is its size hint meaningful.
        QTRY_VERIFY(rail->ids().size() >= 6);
        // Proves the rail really is taller than the window, so the height check below means
        // something.
        QVERIFY2(rail->sizeHint().height() > 360, qPrintable(QString::number(rail->sizeHint().height())));
        // Lets queued layout requests run before the window's height is read.
        QCoreApplication::processEvents();
        QCOMPARE(s.screen->height(), 360);
        QVERIFY(s.screen->minimumSizeHint().height() <= 360);
    }

    // The picture size follows the drag at once and is written once, on release.
    void pictureSizeWritesOnRelease() {
        Screen s;
        auto* slider = s.find<QSlider>(QStringLiteral("pictogram-scale-slider"));
        auto* value = slider->parentWidget()->findChild<QLabel*>(QStringLiteral("settings-slider-value"));
        QCOMPARE(slider->value(), 10);  // 100% in steps of 5% from 50%
        QCOMPARE(value->text(), QStringLiteral("100%"));
        test::SliderHand hand = s.handOn(*slider);
        // `take` presses on the handle, the `moveTo` calls drag it, and `letGo` releases it. The
        // intermediate stop at 16 shows that several moves during one drag still lead to no write.
        hand.take();
        hand.moveTo(16);
        hand.moveTo(20);
        // Slider value 20 is 50% plus 20 steps of 5%, which is 150%, or a scale of 1.5. The live
        // value and the preview follow the drag before anything is stored.
        QCOMPARE(s.screen->livePictureScale(), std::optional<double>(1.5));
        QCOMPARE(value->text(), QStringLiteral("150%"));
        QCOMPARE(s.screen->preview()->pictogramScale(), 1.5);
        QCOMPARE(s.repository.patches, 0);
        hand.letGo();
        QTRY_COMPARE(s.repository.current.pictogramScale, 1.5);
        QCOMPARE(s.repository.patches, 1);
        // Once the write is stored, the live value is cleared and the label keeps showing the
        // stored 150%.
        QVERIFY(!s.screen->livePictureScale());
        QCOMPARE(value->text(), QStringLiteral("150%"));
    }

    // A picture size that could not be stored is reported, and the page goes back to the stored size.
    void failedPictureSizeShowsTheStoredValue() {
        Screen s;
        // Set before the drag, so the release's single write throws.
        s.repository.failPatches = true;
        auto* slider = s.find<QSlider>(QStringLiteral("pictogram-scale-slider"));
        test::SliderHand hand = s.handOn(*slider);
        hand.take();
        hand.moveTo(20);
        hand.letGo();
        QTRY_COMPARE(toasts().size(), 1);
        QVERIFY(toasts().front().contains(QStringLiteral("disk full")));
        QVERIFY(!s.screen->livePictureScale());
        // After the failure the slider, its label and the preview all return to the stored value:
        // step 10, 100% and a scale of 1.0.
        QCOMPARE(slider->value(), 10);
        QCOMPARE(slider->parentWidget()->findChild<QLabel*>(QStringLiteral("settings-slider-value"))->text(),
                 QStringLiteral("100%"));
        QCOMPARE(s.screen->preview()->pictogramScale(), 1.0);
    }

    void tileSpacingDragMovesThePreviewOnly() {
        Screen s;
        auto* slider = s.find<QSlider>(QStringLiteral("tile-spacing-slider"));
        test::SliderHand hand = s.handOn(*slider);
        hand.take();
        hand.moveTo(12);
        // The preview follows the drag at once, while the repository stays untouched until
        // release.
        QCOMPARE(s.screen->preview()->tileSpacingScale(), 3.0);
        QCOMPARE(s.repository.patches, 0);
        hand.letGo();
        QTRY_COMPARE(s.repository.current.tileSpacingScale, 3.0);
        QCOMPARE(s.repository.patches, 1);
        // The live spacing is cleared some time after the write, hence the retrying check; the
        // preview then shows the stored 3.0.
        QTRY_VERIFY(!s.screen->liveTileSpacing());
        QCOMPARE(s.screen->preview()->tileSpacingScale(), 3.0);
    }

    // One tap on a collapsed card's display row opens the card and works the control.
    void firstTouchOpensThePreviewAndFlipsTheSwitch() {
        Screen s;
        QVERIFY(!s.screen->isPreviewExpanded());
        auto* toggle = s.find<SettingsToggle>(QStringLiteral("high-contrast-setting"));
        s.screen->page()->ensureWidgetVisible(toggle);
        test::Finger finger(*s.screen);
        // A tap at the centre of the switch both opens the collapsed preview card and flips the
        // switch. The stored value arrives asynchronously.
        finger.click(test::centreInWindow(*toggle->toggle()));
        QVERIFY(s.screen->isPreviewExpanded());
        QTRY_VERIFY(s.repository.current.highContrastMode);
        // The card opened under the page and took its lower part, where the switch was: the switch is back in view.
        QWidget* view = s.screen->page()->viewport();
        // The viewport's rectangle in screen coordinates. Comparing the switch's rectangle against
        // it proves the page scrolled the switch back into view after the card grew.
        const QRect shown(view->mapTo(s.screen.get(), QPoint(0, 0)), view->size());
        QTRY_VERIFY(
            shown.contains(QRect(toggle->toggle()->mapTo(s.screen.get(), QPoint(0, 0)), toggle->toggle()->size())));
        // Rows of other groups do not open it.
        s.screen->setPreviewExpanded(false);
        auto* repeats = s.find<SettingsToggle>(QStringLiteral("block-repeats-setting"));
        s.screen->page()->ensureWidgetVisible(repeats);
        finger.click(test::centreInWindow(*repeats->toggle()));
        QTRY_VERIFY(s.repository.current.preventConsecutiveDuplicates);
        QVERIFY(!s.screen->isPreviewExpanded());
    }

    // Scrolling the page with the wheel passes over sliders and choices: they keep their values and the page
    // moves, unless the control has keyboard focus, in which case the wheel works it as usual.
    void wheelScrollsThePageUnlessTheControlHasFocus_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("focusedTakesTheWheel");
        QTest::newRow("speech rate") << "speech-rate-slider"
                                     << "speech-rate-track" << true;
        QTest::newRow("button size (logarithmic)") << "button-scale-slider"
                                                   << "logScaleSliderTrack" << true;
        QTest::newRow("tile spacing") << "tile-spacing-setting"
                                      << "tile-spacing-slider" << true;
        QTest::newRow("picture size") << "picture-size-setting"
                                      << "pictogram-scale-slider" << true;
        // Segments are buttons: the wheel never works them.
        QTest::newRow("tile style") << "tile-style-selector"
                                    << "segment-0" << false;
    }

    void wheelScrollsThePageUnlessTheControlHasFocus() {
        QFETCH(QString, row);
        QFETCH(QString, control);
        QFETCH(bool, focusedTakesTheWheel);
        // A height of 600 leaves the page longer than its view, so a wheel notch can scroll it.
        Screen s({}, QSize(1100, 600));
        s.screen->activateWindow();
        // The window has to be active for `setFocus` below to give the control real keyboard
        // focus.
        QVERIFY(QTest::qWaitForWindowActive(s.screen.get()));
        auto* target = s.find<QWidget>(row)->findChild<QWidget*>(control);
        QVERIFY(target);
        s.screen->page()->ensureWidgetVisible(target, 0, 150);
        const QPoint at = test::centreInWindow(*target);
        // Nothing lies over the control where the wheel turns.
        QWidget* under = s.screen->childAt(at);
        // If another widget lay over the control, the wheel event would go there and the test
        // would prove nothing about the control.
        QVERIFY2(under == target || target->isAncestorOf(under), qPrintable(under ? under->objectName() : "none"));

        // A slider reports its value. The tile-style row has no slider, so its selected segment
        // stands for the value.
        const auto valueOf = [&] {
            if (auto* slider = qobject_cast<QAbstractSlider*>(target)) return slider->value();
            return s.find<SegmentedChoice>(QStringLiteral("tile-style-selector"))->selected();
        };
        QScrollBar* bar = s.screen->page()->verticalScrollBar();
        const int value = valueOf();
        const int scrolled = bar->value();
        // Down the page where there is more below, else up.
        const int notch = scrolled < bar->maximum() ? -120 : 120;
        test::wheel(*s.screen, at, notch);
        QVERIFY2(bar->value() != scrolled, "the page did not scroll");
        QCOMPARE(valueOf(), value);
        QVERIFY(!s.screen->isPreviewExpanded());

        // Chosen with the keyboard (or a tap before), the control takes the wheel.
        s.screen->page()->ensureWidgetVisible(target, 0, 150);
        // Tab focus counts as choosing the control with the keyboard; from then on the wheel goes
        // to the control.
        target->setFocus(Qt::TabFocusReason);
        QVERIFY(target->hasFocus());
        const int before = bar->value();
        test::wheel(*s.screen, test::centreInWindow(*target), notch);
        // Sliders change under the focused wheel, and segments never do. When the control takes
        // the wheel the page stays still, and the changed value is written once.
        QCOMPARE(valueOf() != value, focusedTakesTheWheel);
        if (focusedTakesTheWheel) QCOMPARE(bar->value(), before);
        if (focusedTakesTheWheel)
            QTRY_COMPARE(s.repository.patches, 1);
        else
            QCOMPARE(s.repository.patches, 0);
    }

    // Each people-picture choice opens the live preview and stores its own fields only: a style turns adult
    // pictures off, the accessibility chip flips its switch, the gender chips store the profile's gender (also
    // while the interface speaks English and the profile group has no gender row).
    void peopleChoicesStoreTheirOwnFields_data() {
        using Edit = std::function<void(UserSettings&)>;
        QTest::addColumn<Edit>("initial");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<Edit>("expected");
        QTest::newRow("stick figures while adult") << Edit([](UserSettings& r) { r.adultMode = true; })
                                                   << QStringLiteral("people-style-stick") << Edit([](UserSettings& r) {
                                                          r.preferredImageStyle = QStringLiteral("stick");
                                                          r.adultMode = false;
                                                      });
        QTest::newRow("realistic after stick")
            << Edit([](UserSettings& r) { r.preferredImageStyle = QStringLiteral("stick"); })
            << QStringLiteral("people-style-realistic")
            << Edit([](UserSettings& r) { r.preferredImageStyle = QStringLiteral("realistic"); });
        QTest::newRow("accessibility on") << Edit([](UserSettings&) {}) << QStringLiteral("accessible-images-setting")
                                          << Edit([](UserSettings& r) { r.accessibleImages = true; });
        QTest::newRow("accessibility off")
            << Edit([](UserSettings& r) { r.accessibleImages = true; }) << QStringLiteral("accessible-images-setting")
            << Edit([](UserSettings& r) { r.accessibleImages = false; });
        QTest::newRow("gender in English")
            << Edit([](UserSettings& r) { r.appLanguage = AppLanguage::en; }) << QStringLiteral("gender-female")
            << Edit([](UserSettings& r) { r.userGender = UserGender::female; });
    }
    void peopleChoicesStoreTheirOwnFields() {
        using Edit = std::function<void(UserSettings&)>;
        QFETCH(Edit, initial);
        QFETCH(QString, chip);
        QFETCH(Edit, expected);
        // The last argument builds the real people-picture section. `wanted` is the stored record
        // plus this row's expected edit, so any field the chip should not touch must come out
        // unchanged.
        Screen s({}, QSize(1100, 800), initial, true);
        UserSettings wanted = s.repository.current;
        expected(wanted);
        auto* people = s.find<PeopleImagePreferences>(QStringLiteral("people-image-preferences"));
        QVERIFY(people && people->isVisible());
        QVERIFY(!s.screen->isPreviewExpanded());
        auto* button = people->findChild<QPushButton*>(chip);
        QVERIFY2(button && button->isVisible(), qPrintable(chip));
        // The gender chips must be usable even when the profile group has no gender row. No gender
        // factory is given here, so the row is either missing or hidden.
        if (chip.startsWith(QLatin1String("gender")))
            QVERIFY(!s.screen->findChild<QWidget*>(QStringLiteral("gender-setting")) ||
                    !s.screen->findChild<QWidget*>(QStringLiteral("gender-setting"))->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        // Exactly one write per chip tap. A style chip that also turns adult pictures off does
        // both in that single patch.
        QTRY_COMPARE(s.repository.patches, 1);
        QVERIFY(s.screen->isPreviewExpanded());
        const UserSettings& stored = s.repository.current;
        QCOMPARE(stored.preferredImageStyle, wanted.preferredImageStyle);
        QCOMPARE(stored.adultMode, wanted.adultMode);
        QCOMPARE(stored.accessibleImages, wanted.accessibleImages);
        QCOMPARE(stored.userGender, wanted.userGender);
        QCOMPARE(stored.appLanguage, wanted.appLanguage);
        // The chips show the stored choice, and the gender chips stand only beside realistic or adult pictures.
        QTRY_COMPARE(people->styleChip(QStringLiteral("adult"))->isChosen(), wanted.adultMode);
        QCOMPARE(people->styleChip(QStringLiteral("stick"))->isChosen(),
                 !wanted.adultMode && wanted.preferredImageStyle == QLatin1String("stick"));
        QCOMPARE(people->accessibleChip()->isChosen(), wanted.accessibleImages);
        QCOMPARE(people->genderBlock()->isVisible(),
                 wanted.adultMode || wanted.preferredImageStyle != QLatin1String("stick"));
    }

    // Adult pictures change the tiles' look, so they are asked for first; only "Enable adult mode" stores them,
    // and the chosen style stays for when they are turned off again. Already on, the chip asks nothing.
    void adultPicturesAreAskedForFirst_data() {
        QTest::addColumn<bool>("adultBefore");
        QTest::addColumn<QString>("answer");  // empty: no question expected
        QTest::addColumn<bool>("adultAfter");
        QTest::newRow("cancelled") << false << "confirm-cancel" << false;
        QTest::newRow("enabled") << false << "confirm-yes" << true;
        QTest::newRow("already on") << true << "" << true;
    }
    void adultPicturesAreAskedForFirst() {
        QFETCH(bool, adultBefore);
        QFETCH(QString, answer);
        QFETCH(bool, adultAfter);
        // The stick style is stored first, so turning adult pictures on and off can be checked to
        // leave it in place.
        Screen s(
            {}, QSize(1100, 800),
            [adultBefore](UserSettings& r) {
                r.preferredImageStyle = QStringLiteral("stick");
                r.adultMode = adultBefore;
            },
            true);
        auto* people = s.find<PeopleImagePreferences>(QStringLiteral("people-image-preferences"));
        QVERIFY(people);
        // With the stick style, only adult mode makes the gender block visible.
        QCOMPARE(people->genderBlock()->isVisible(), adultBefore);
        QTest::mouseClick(people->styleChip(QStringLiteral("adult")), Qt::LeftButton);
        // The confirmation dialog is looked up by name under the top-level window, because it need
        // not be a child of the screen.
        const auto question = [&s] {
            return s.screen->window()->findChild<QDialog*>(QStringLiteral("adult-mode-confirm"));
        };
        if (answer.isEmpty()) {
            // Lets any dialog the tap would open appear before checking that none did.
            QCoreApplication::processEvents();
            QVERIFY(!question() || !question()->isVisible());
        } else {
            QTRY_VERIFY(question() && question()->isVisible());
            auto* button = question()->findChild<QPushButton*>(answer);
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
            QTRY_VERIFY(!question() || !question()->isVisible());
        }
        QTRY_COMPARE(s.repository.current.adultMode, adultAfter);
        // Cancelling, or tapping a chip that is already on, writes nothing; only a real change to
        // adult mode gives one patch.
        QCOMPARE(s.repository.patches, adultAfter != adultBefore ? 1 : 0);
        QCOMPARE(s.repository.current.preferredImageStyle, QStringLiteral("stick"));
        QTRY_COMPARE(people->styleChip(QStringLiteral("adult"))->isChosen(), adultAfter);
        QCOMPARE(people->styleChip(QStringLiteral("stick"))->isChosen(), !adultAfter);
        QCOMPARE(people->genderBlock()->isVisible(), adultAfter);
    }

    // The sample pictures follow the gender and the accessibility choice as they are stored.
    void peopleSamplesFollowTheStoredChoices() {
        Screen s(
            {}, QSize(1100, 800), [](UserSettings& r) { r.userGender = UserGender::female; }, true);
        auto* people = s.find<PeopleImagePreferences>(QStringLiteral("people-image-preferences"));
        QVERIFY(people);
        const auto samples = [people] {
            return QList<int>{people->styleChip(QStringLiteral("realistic"))->property("sampleId").toInt(),
                              people->styleChip(QStringLiteral("stick"))->property("sampleId").toInt(),
                              people->styleChip(QStringLiteral("adult"))->property("sampleId").toInt(),
                              people->accessibleChip()->property("sampleId").toInt()};
        };
        // The sample ids are compared as given. A change in accessibility alters the three style
        // samples but not the accessibility chip's own; a change in gender alters the realistic
        // and accessibility samples but not the stick or adult ones.
        QCOMPARE(samples(), (QList<int>{1883, 1886, 18835, 16022}));
        s.change([](UserSettings& r) { r.accessibleImages = true; });
        QTRY_COMPARE(samples(), (QList<int>{15552, 13755, 20081, 16022}));
        s.change([](UserSettings& r) { r.userGender = UserGender::male; });
        QTRY_COMPARE(samples(), (QList<int>{17869, 13755, 20081, 16023}));
    }

    void storedChangesOpenThePreview_data() {
        QTest::addColumn<std::function<void(UserSettings&)>>("edit");
        QTest::addColumn<bool>("opens");
        using Edit = std::function<void(UserSettings&)>;
        // Picture size, gender, people style and colour overrides open the preview card; tile
        // style, speech rate and language leave it closed.
        QTest::newRow("picture size") << Edit([](UserSettings& s) { s.pictogramScale = 1.2; }) << true;
        QTest::newRow("gender") << Edit([](UserSettings& s) { s.userGender = UserGender::male; }) << true;
        QTest::newRow("people style") << Edit([](UserSettings& s) { s.preferredImageStyle = QStringLiteral("stick"); })
                                      << true;
        QTest::newRow("colour override") << Edit([](UserSettings& s) {
            s.categoryColors.set(WordCategory::verb, {"#010203", "#040506", "#070809"});
        }) << true;
        QTest::newRow("tile style") << Edit([](UserSettings& s) { s.tileStyle = TileStyle::simple; }) << false;
        QTest::newRow("speech rate") << Edit([](UserSettings& s) { s.defaultTtsSpeed = 0.8; }) << false;
        QTest::newRow("language") << Edit([](UserSettings& s) { s.appLanguage = AppLanguage::en; }) << false;
    }

    void storedChangesOpenThePreview() {
        QFETCH(std::function<void(UserSettings&)>, edit);
        QFETCH(bool, opens);
        Screen s;
        s.change(edit);
        // The pushed change reaches the screen through the state's signals, so pending events run
        // before the card is checked.
        QCoreApplication::processEvents();
        QCOMPARE(s.screen->isPreviewExpanded(), opens);
        QCOMPARE(s.screen->previewCard()->findChild<DisplaySettingsPreview*>()->isVisible(), opens);
    }

    void descriptionIsSavedAfterTypingAndOnLeaving() {
        // The stored name has spaces around it; the save that follows stores it trimmed, as
        // "Dana".
        Screen s({}, QSize(1100, 800), [](UserSettings& r) { r.userName = QStringLiteral("  Dana "); });
        auto* field = s.find<QPlainTextEdit>(QStringLiteral("profile-description"));
        field->setPlainText(QStringLiteral(" a girl of five, loves music  "));
        // Typing only schedules the save: it is pending and nothing has been written yet.
        QVERIFY(s.screen->hasPendingProfileSave());
        QCOMPARE(s.repository.patches, 0);
        // Latin text sets the field's text direction to left to right.
        QCOMPARE(field->document()->defaultTextOption().textDirection(), Qt::LeftToRight);
        s.screen.reset();  // leaving inside the quiet time
        // Destroying the screen inside the quiet time still writes the description, trimmed, and
        // the name. The fixture's repository outlives the screen, so the result can be read
        // afterwards.
        QTRY_COMPARE(s.repository.current.userDescription,
                     std::optional<QString>(QStringLiteral("a girl of five, loves music")));
        QCOMPARE(s.repository.current.userName, std::optional<QString>(QStringLiteral("Dana")));
    }

    void hebrewDescriptionRunsRightToLeft() {
        Screen s;
        auto* field = s.find<QPlainTextEdit>(QStringLiteral("profile-description"));
        field->setPlainText(QStringLiteral("ילדה בת 5"));
        // Hebrew text turns the field right to left, and the text is saved as typed once the quiet
        // time passes.
        QCOMPARE(field->document()->defaultTextOption().textDirection(), Qt::RightToLeft);
        QTRY_COMPARE(s.repository.current.userDescription, std::optional<QString>(QStringLiteral("ילדה בת 5")));
    }

    void choosingAGroupScrollsToIt() {
        // Low enough that the page below the profile group is longer than the view.
        Screen s({}, QSize(1100, 450));
        QTRY_COMPARE(s.screen->activeSection(), QStringLiteral("display"));
        // Tapping a group starts a scroll. The active section changes only when the scroll reaches
        // the group, not on the tap itself.
        s.screen->navigation()->button(QStringLiteral("profile"))->click();
        QCOMPARE(s.screen->activeSection(), QStringLiteral("display"));  // the scroll moves it, not the tap
        QTRY_COMPARE(s.screen->activeSection(), QStringLiteral("profile"));
        QCOMPARE(s.screen->navigation()->active(), QStringLiteral("profile"));
        // The wheel takes the page to its end.
        QScrollBar* bar = s.screen->page()->verticalScrollBar();
        const QPoint overPage = test::centreInWindow(*s.screen->page()->viewport());
        // Wheels down one notch at a time, up to 200 notches, stopping at the bar's maximum so the
        // loop cannot run forever.
        for (int notch = 0; notch < 200 && bar->value() < bar->maximum(); ++notch)
            test::wheel(*s.screen, overPage, -120);
        QCOMPARE(bar->value(), bar->maximum());
        // At the page's end the last group, `support`, becomes active even if its top never
        // reached the place that activates the others.
        QTRY_COMPARE(s.screen->activeSection(), QStringLiteral("support"));
    }

    void navigationFitsTheWindow_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("menu");
        QTest::addColumn<bool>("compact");
        // Width decides the layout: 1100 gives the full rail, 580 a compact rail, and 400 replaces
        // the rail with a sections menu.
        QTest::newRow("tablet") << QSize(1100, 800) << false << false;
        QTest::newRow("narrow landscape") << QSize(580, 400) << false << true;
        QTest::newRow("phone upright") << QSize(400, 800) << true << true;
    }

    void navigationFitsTheWindow() {
        QFETCH(QSize, size);
        QFETCH(bool, menu);
        QFETCH(bool, compact);
        Screen s({}, size);
        QCOMPARE(s.find<QToolButton>(QStringLiteral("settings-sections-menu"))->isVisible(), menu);
        QCOMPARE(s.screen->navigation()->isVisible(), !menu);
        if (!menu) {
            QCOMPARE(s.screen->navigation()->isCompact(), compact);
            // A compact rail is 72 pixels wide and a full one 250. Only compact entries carry
            // tooltips, since the full rail shows its labels.
            QCOMPARE(s.screen->navigation()->width(), compact ? 72 : 250);
            QToolButton* entry = s.screen->navigation()->button(QStringLiteral("speech"));
            QCOMPARE(entry->toolTip().isEmpty(), !compact);
        }
        // The preview card stays within the window with 32 pixels to spare and never exceeds 384;
        // at a width of 400 that caps it at 368.
        QVERIFY(s.screen->previewCard()->width() <= std::min(size.width() - 32, 384));
    }
};

}  // namespace tovaka

// Builds the application and runs each private slot. The `.moc` include is needed because the
// `Q_OBJECT` class is declared in this source file.
QTEST_MAIN(tovaka::TestAppSettingsScreen)
#include "test_app_settings_screen.moc"
