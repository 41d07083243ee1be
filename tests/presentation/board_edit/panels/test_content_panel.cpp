/*
 * Tests ContentPanel by building it inside a Fixture whose services are coroutine doubles that
 * record each call and return answers the test sets beforehand. The panel's change sink records
 * each ContentChange, applies it to a TileEditState through tile_edit::applyContentChange, and
 * pushes the rebuilt inputs back with setInputs, so the panel always sees the state its own
 * changes produced. Tests set Fixture fields before open(), because inputs() and the service
 * lambdas read them when the panel is built and on every later change. The cases cover vowel-point
 * lookup on commit, the nikud section per voice mode, the administrator-only default button and
 * its confirm, send and refresh chain, colour categories, suggestions, first focus, and how the
 * category arrow is drawn.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QtTest>

#include "core/localization/app_localizations.h"
#include "core/theme/app_theme.h"
#include "core/theme/category_colors.h"
#include "core/utils/neutral_text_language.h"
#include "data/services/api_exception.h"
#include "platform/file_asset_bundle.h"
#include "presentation/board_edit/panels/content_panel.h"
#include "presentation/board_edit/panels/picture_section.h"
#include "presentation/board_edit/panels/tile_edit_section.h"
#include "presentation/board_edit/widgets/word_autocomplete_field.h"
#include "presentation/widgets/app_icons.h"
#include "support/fake_aac_image_provider.h"

using namespace tovaka;
using tovaka::test::FakeAacImageProvider;

// Registering these types as metatypes lets them serve as QTest data columns through addColumn and
// QFETCH.
Q_DECLARE_METATYPE(SoundSource)
Q_DECLARE_METATYPE(Qt::LayoutDirection)

namespace {

// The tests treat kShalomPointed as the pointing that belongs to kShalom: with it, the default
// button offers "set" and stays enabled, while the pointing of a different word disables the
// button.
const QString kShalom = QString::fromUtf8("שלום");
const QString kShalomPointed = QString::fromUtf8("שָׁלוֹם");

// These are forward declarations: the Fixture's lambdas call the coroutines, and the coroutines
// need the complete Fixture to reach its fields, so they are defined after it.
struct Fixture;
QCoro::Task<std::optional<QString>> lookUpNikud(Fixture* f, QString word, QString category);
QCoro::Task<void> setGlobal(Fixture* f, QString word, QString category, std::optional<QString> nikud);
QCoro::Task<bool> answerRefresh(Fixture* f);
QCoro::Task<bool> answerConfirm(Fixture* f);

// A panel over doubles whose sink applies changes the way the editor does and hands the inputs back.
struct Fixture {
    FakeAacImageProvider catalog;
    CategoryColors colors;
    NeutralTextLanguage neutral;
    // Stays null except in the arrow test, which loads the shipped icons from the source folder.
    const AppIcons* icons = nullptr;
    TextController word;
    TileEditState state;
    bool editing = true;
    // Every change the panel sent, in order, recorded before it is applied to state.
    std::vector<ContentChange> changes;
    // lookUpNikud answers from this table, so a key that is missing gives std::nullopt.
    QHash<QString, QString> pointed;  // "word|category"
    // Each key is appended before the answer is looked up, so lookups are counted even when no
    // pointing is found.
    QStringList nikudLookups;
    bool admin = false;
    // Each setGlobalNikud call is recorded before setFailure is thrown, so failed sends are still
    // counted.
    QList<std::tuple<QString, QString, std::optional<QString>>> globalSets;
    bool confirmAnswer = true;
    int confirms = 0;
    // If set, setGlobal rethrows this after recording the call, which makes the panel's await fail
    // with that exception.
    std::exception_ptr setFailure;
    bool refreshAnswer = true;
    // invalidateOverrides bumps this count; the send test expects exactly 1 after a successful
    // send and 0 after a failed one.
    int invalidations = 0;
    QStringList messages;
    // window is declared after word and state, so it is destroyed before them, and with it the
    // child panel that refers to word.
    QWidget window;
    ContentPanel* panel = nullptr;

    // The English locale makes the panel's labels match the en() texts the tests compare against.
    Fixture() {
        window.resize(500, 900);
        window.setLocale(QLocale(QLocale::English));
        state.tileId = QStringLiteral("tile-1");
    }

    // The struct is rebuilt from state on every call, so it always reflects the latest applied
    // change; isEditing comes from the editing flag, not from state.
    ContentPanelInputs inputs() const {
        return ContentPanelInputs{.category = state.category,
                                  .imagePath = state.imagePath,
                                  .imageSource = state.imageSource,
                                  .tovakaId = state.tovakaId,
                                  .arasaacId = state.arasaacId,
                                  .imagePinned = state.imagePinned,
                                  .soundPath = state.soundPath,
                                  .soundSource = state.soundSource,
                                  .nikudText = state.nikudText,
                                  .isEditing = editing,
                                  .tileId = state.tileId};
    }

    // The word text is set before the panel is built so that construction already sees it. The
    // lambdas capture this, so the Fixture must outlive the panel and must not be moved.
    ContentPanel* open(const QString& text) {
        word.setText(text);
        ContentPanelServices services{
            .catalog = catalog,
            .categoryColors = colors,
            .neutralText = &neutral,
            .icons = icons,
            .nikudFor = [this](QString w, QString c) { return lookUpNikud(this, w, c); },
            .invalidateOverrides = [this] { ++invalidations; },
            .isAdmin = [this] { return admin; },
            .setGlobalNikud = [this](QString w, QString c,
                                     std::optional<QString> n) { return setGlobal(this, w, c, n); },
            .refreshAppConfig = [this] { return answerRefresh(this); },
            .showMessage = [this](QWidget*, QString message) { messages.append(message); },
            .confirm = [this](QWidget*, QString, QString, QString) { return answerConfirm(this); },
        };
        // The sink records the change, then applies it, then feeds the new inputs back. That order
        // mirrors the editor's round trip.
        panel = new ContentPanel(
            services, word, inputs(),
            [this](const ContentChange& change) {
                changes.push_back(change);
                tile_edit::applyContentChange(state, change);
                // Without this call the panel would keep its construction-time inputs, and later
                // checks such as the default button's label would read stale values.
                panel->setInputs(inputs());
            },
            &window);
        panel->resize(window.size());
        window.show();
        return panel;
    }
};

// Records word|category before answering, so a lookup with no stored pointing still counts.
QCoro::Task<std::optional<QString>> lookUpNikud(Fixture* f, QString word, QString category) {
    f->nikudLookups.append(word + QLatin1Char('|') + category);
    const QString key = word + QLatin1Char('|') + category;
    if (f->pointed.contains(key)) co_return f->pointed.value(key);
    co_return std::nullopt;
}

// The throw happens inside the coroutine, so the failure surfaces where the panel awaits the task,
// after globalSets has grown.
QCoro::Task<void> setGlobal(Fixture* f, QString word, QString category, std::optional<QString> nikud) {
    f->globalSets.append({word, category, nikud});
    if (f->setFailure) std::rethrow_exception(f->setFailure);
    co_return;
}

QCoro::Task<bool> answerRefresh(Fixture* f) { co_return f->refreshAnswer; }

QCoro::Task<bool> answerConfirm(Fixture* f) {
    ++f->confirms;
    co_return f->confirmAnswer;
}

// English text for a message id, used as the expected label or message in these tests.
QString en(MessageId id) { return AppLocalizations::forLanguage(AppLanguage::en).text(id); }

}  // namespace

class TestContentPanel : public QObject {
    Q_OBJECT

private slots:
    // Rows: a single letter is not looked up, two letters are, and an existing pointing, custom
    // spoken text or a recording each suppress the lookup.
    void theWordIsPointedAutomaticallyOnlyWhenItCan_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<SoundSource>("voice");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<bool>("looksUp");
        QTest::newRow("one letter") << QString::fromUtf8("א") << SoundSource::tts << "" << false;
        QTest::newRow("two letters") << QString::fromUtf8("אב") << SoundSource::tts << "" << true;
        QTest::newRow("already pointed") << kShalom << SoundSource::tts << kShalomPointed << false;
        QTest::newRow("custom spoken text") << kShalom << SoundSource::custom << "" << false;
        QTest::newRow("recording") << kShalom << SoundSource::recorded << "" << false;
    }
    // Each row stores "pointed" under text|noun, so a lookup only finds it if the panel asks with
    // the noun category that a fresh state gives. commitText starts the lookup, and processEvents
    // lets the coroutine finish before the counts are read.
    void theWordIsPointedAutomaticallyOnlyWhenItCan() {
        QFETCH(QString, text);
        QFETCH(SoundSource, voice);
        QFETCH(QString, existing);
        QFETCH(bool, looksUp);
        Fixture f;
        f.state.soundSource = voice;
        if (!existing.isEmpty()) f.state.nikudText = existing;
        f.pointed[text + QStringLiteral("|noun")] = QStringLiteral("pointed");
        ContentPanel* panel = f.open(text);
        panel->commitText();
        QCoreApplication::processEvents();
        QCOMPARE(f.nikudLookups.size(), looksUp ? 1 : 0);
        if (looksUp) QCOMPARE(f.state.nikudText, std::optional(QStringLiteral("pointed")));
        // An existing pointing must come through the commit unchanged.
        if (!existing.isEmpty()) QCOMPARE(f.state.nikudText, std::optional(existing));
    }

    // A recording drops the nikud section, so category sits at index 3 among four titles.
    // Switching to speech inserts nikud as the fourth title and moves category to index 4.
    // Switching back to recording removes it again.
    void aRecordingRemovesTheVowelPointSection() {
        Fixture f;
        f.state.soundSource = SoundSource::recorded;
        ContentPanel* panel = f.open(kShalom);
        QVERIFY(!panel->nikudSection());
        QCOMPARE(static_cast<TileEditSection*>(panel->categorySection())->index(), 3);
        QCOMPARE(panel->sectionTitles().size(), 4);
        panel->chooseVoiceMode(VoiceMode::tts);
        QVERIFY(panel->nikudSection());
        QCOMPARE(static_cast<TileEditSection*>(panel->categorySection())->index(), 4);
        QCOMPARE(panel->sectionTitles().at(3), en(MessageId::teSectionNikud));
        panel->chooseVoiceMode(VoiceMode::recording);
        QVERIFY(!panel->nikudSection());
    }

    // Typing sinks the text at once; deleting the last character stores std::nullopt, not an empty
    // string.
    void theVowelPointFieldSinksItsText() {
        Fixture f;
        ContentPanel* panel = f.open(kShalom);
        QVERIFY(panel->nikudField());
        QTest::keyClicks(panel->nikudField(), QStringLiteral("x"));
        QCOMPARE(f.state.nikudText, std::optional(QStringLiteral("x")));
        QTest::keyClick(panel->nikudField(), Qt::Key_Backspace);
        QVERIFY(!f.state.nikudText);
    }

    // Rows: shown only for an administrator with a Hebrew word and speech voice. An English word,
    // custom text, or a blank "  " word each hide it.
    void theDefaultButtonShowsOnlyForAnAdministratorWithAHebrewSpokenWord_data() {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("text");
        QTest::addColumn<SoundSource>("voice");
        QTest::addColumn<bool>("shown");
        QTest::newRow("administrator, Hebrew, speech") << true << kShalom << SoundSource::tts << true;
        QTest::newRow("not an administrator") << false << kShalom << SoundSource::tts << false;
        QTest::newRow("English word") << true << QStringLiteral("hello") << SoundSource::tts << false;
        QTest::newRow("custom text") << true << kShalom << SoundSource::custom << false;
        QTest::newRow("empty word") << true << QStringLiteral("  ") << SoundSource::tts << false;
    }
    // Checks the panel's own answer and the real widget. A missing button counts as not shown.
    void theDefaultButtonShowsOnlyForAnAdministratorWithAHebrewSpokenWord() {
        QFETCH(bool, admin);
        QFETCH(QString, text);
        QFETCH(SoundSource, voice);
        QFETCH(bool, shown);
        Fixture f;
        f.admin = admin;
        f.state.soundSource = voice;
        ContentPanel* panel = f.open(text);
        QCOMPARE(panel->showsGlobalNikudButton(), shown);
        QCOMPARE(panel->globalNikudButton() != nullptr && panel->globalNikudButton()->isVisible(), shown);
    }

    // With no pointing the button offers to clear. With the word's own pointing it offers to set.
    // With another word's pointing it still reads "set" but is disabled.
    void theDefaultButtonOffersWhatThePointingAllows_data() {
        QTest::addColumn<QString>("pointing");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("no pointing") << "" << en(MessageId::teGlobalNikudClear) << true;
        QTest::newRow("pointing of the word") << kShalomPointed << en(MessageId::teGlobalNikudSet) << true;
        QTest::newRow("pointing of another word")
            << QString::fromUtf8("בַּיִת") << en(MessageId::teGlobalNikudSet) << false;
    }
    void theDefaultButtonOffersWhatThePointingAllows() {
        QFETCH(QString, pointing);
        QFETCH(QString, label);
        QFETCH(bool, enabled);
        Fixture f;
        f.admin = true;
        if (!pointing.isEmpty()) f.state.nikudText = pointing;
        ContentPanel* panel = f.open(kShalom);
        QVERIFY(panel->globalNikudButton());
        QCOMPARE(panel->globalNikudButton()->text(), label);
        QCOMPARE(panel->globalNikudButton()->isEnabled(), enabled);
    }

    // When the question is declined, confirm is asked exactly once, submission ends, nothing is
    // sent, no message appears, and the button is usable again. The QTRY forms wait for the
    // coroutine chain.
    void cancellingTheQuestionSendsNothing() {
        Fixture f;
        f.admin = true;
        f.confirmAnswer = false;
        f.state.nikudText = kShalomPointed;
        ContentPanel* panel = f.open(kShalom);
        panel->globalNikudButton()->click();
        QTRY_COMPARE(f.confirms, 1);
        QTRY_VERIFY(!panel->isSubmittingGlobalNikud());
        QVERIFY(f.globalSets.isEmpty());
        QVERIFY(panel->globalNikudButton()->isEnabled());
        QVERIFY(f.messages.isEmpty());
    }

    void aConfirmedDefaultIsSentThenTheCacheRefreshed_data() {
        QTest::addColumn<QString>("pointing");
        QTest::addColumn<bool>("refreshes");
        // For the rows below: set sends the pointing, clear sends std::nullopt, a failed refresh
        // gives the stale message, and the two exceptions give the offline and failed messages.
        QTest::addColumn<int>("failure");  // 0 none, 1 offline, 2 other
        QTest::addColumn<std::optional<QString>>("sent");
        QTest::addColumn<QString>("message");
        QTest::newRow("set") << kShalomPointed << true << 0 << std::optional(kShalomPointed)
                             << en(MessageId::teGlobalNikudUpdated);
        QTest::newRow("clear") << "" << true << 0 << std::optional<QString>() << en(MessageId::teGlobalNikudCleared);
        QTest::newRow("refresh failed") << kShalomPointed << false << 0 << std::optional(kShalomPointed)
                                        << en(MessageId::teGlobalNikudStale);
        QTest::newRow("offline") << kShalomPointed << true << 1 << std::optional(kShalomPointed)
                                 << en(MessageId::teGlobalNikudOffline);
        QTest::newRow("refused") << kShalomPointed << true << 2 << std::optional(kShalomPointed)
                                 << en(MessageId::teGlobalNikudFailed);
    }
    // The verb category lets the test check that the category is sent as the string "verb", not as
    // a default.
    void aConfirmedDefaultIsSentThenTheCacheRefreshed() {
        QFETCH(QString, pointing);
        QFETCH(bool, refreshes);
        QFETCH(int, failure);
        QFETCH(std::optional<QString>, sent);
        QFETCH(QString, message);
        Fixture f;
        f.admin = true;
        f.refreshAnswer = refreshes;
        if (failure == 1) f.setFailure = std::make_exception_ptr(OfflineException(QStringLiteral("down")));
        if (failure == 2) f.setFailure = std::make_exception_ptr(std::runtime_error("403"));
        f.state.category = WordCategory::verb;
        if (!pointing.isEmpty()) f.state.nikudText = pointing;
        ContentPanel* panel = f.open(kShalom);
        panel->globalNikudButton()->click();
        // Waits for the chain to end with its single message; the other checks assume it has
        // finished.
        QTRY_COMPARE(f.messages.size(), 1);
        QCOMPARE(f.messages.first(), message);
        QCOMPARE(f.globalSets.size(), 1);
        QCOMPARE(std::get<0>(f.globalSets.first()), kShalom);
        QCOMPARE(std::get<1>(f.globalSets.first()), QStringLiteral("verb"));
        QCOMPARE(std::get<2>(f.globalSets.first()), sent);
        // Overrides are invalidated once after any successful send, even when the refresh then
        // fails ("refresh failed" has failure 0 and expects 1), and never after a thrown send.
        QCOMPARE(f.invalidations, failure == 0 ? 1 : 0);
        QVERIFY(!panel->isSubmittingGlobalNikud());
    }

    // A colour category shows as the first entry (index 0) among six, but the box's style sheet
    // keeps the sunset background, and state stays sunset until the user picks an entry.
    void aColourCategoryShowsNounButKeepsItsColours() {
        Fixture f;
        f.state.category = WordCategory::sunset;
        ContentPanel* panel = f.open(QStringLiteral("sky"));
        QCOMPARE(panel->categoryBox()->currentIndex(), 0);
        QCOMPARE(panel->categoryBox()->count(), 6);
        QVERIFY(
            panel->categoryBox()->styleSheet().contains(f.colors.forCategory(WordCategory::sunset).background.name()));
        QCOMPARE(f.state.category, WordCategory::sunset);
        panel->categoryBox()->setCurrentIndex(1);
        // setCurrentIndex alone does not emit activated, so the signal is emitted by hand to act
        // like a user's choice; index 1 then stores verb.
        emit panel->categoryBox()->activated(1);
        QCOMPARE(f.state.category, WordCategory::verb);
    }

    // Two cases. A new, unedited tile is in fromText mode, so a suggestion brings its path, ids
    // and category, and the picture stays unpinned. A pinned picture puts the panel in search
    // mode, so the suggestion only sets the category, and a second suggestion with no category
    // sends nothing, leaving one change.
    void aSuggestionBringsItsPictureOnlyWhileThePictureFollowsTheWord() {
        const ImageSuggestion hit{.word = QStringLiteral("dog"),
                                  .imagePath = QStringLiteral("assets/dog.png"),
                                  .tovakaId = 3,
                                  .arasaacId = 4,
                                  .wordCategory = QStringLiteral("verb")};
        {
            Fixture f;
            f.editing = false;
            ContentPanel* panel = f.open(QStringLiteral("dog"));
            QCOMPARE(panel->pictureSection()->effectiveMode(), ImageMode::fromText);
            panel->applySuggestion(hit, WordCategory::verb);
            QCOMPARE(f.state.imagePath, QStringLiteral("assets/dog.png"));
            QCOMPARE(f.state.tovakaId, std::optional(3));
            QCOMPARE(f.state.category, WordCategory::verb);
            QVERIFY(!f.state.imagePinned);
        }
        {
            Fixture f;
            f.state.imagePinned = true;
            f.state.imagePath = QStringLiteral("assets/cat.png");
            ContentPanel* panel = f.open(QStringLiteral("dog"));
            QCOMPARE(panel->pictureSection()->effectiveMode(), ImageMode::search);
            panel->applySuggestion(hit, WordCategory::verb);
            QCOMPARE(f.state.imagePath, QStringLiteral("assets/cat.png"));
            QCOMPARE(f.state.category, WordCategory::verb);
            panel->applySuggestion(hit, std::nullopt);
            QCOMPARE(f.changes.size(), 1u);
        }
    }

    // With a new, empty tile, focus lands on the word field's line edit. QTRY waits because focus
    // can arrive after show.
    void aNewTileFocusesTheWordField() {
        Fixture f;
        f.editing = false;
        ContentPanel* panel = f.open(QString());
        QTRY_COMPARE(f.window.focusWidget(), static_cast<QWidget*>(panel->wordField()->lineEdit()));
    }

    // In the program's look the category box's arrow has room of its own inside the rounded frame, at the end of
    // the reading line, and its sign is drawn there in the box's ink: no sliver of a button standing on the frame.
    void theCategoryArrowHasRoomInsideTheFrame_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    // Applies the app theme (second argument false) and the shipped icons, reads the arrow
    // sub-control rectangle and grabs the drawn box. It then clears the application style sheet
    // before any assertion, because a failing check returns early and would otherwise leave the
    // theme on for later tests.
    void theCategoryArrowHasRoomInsideTheFrame() {
        QFETCH(Qt::LayoutDirection, direction);
        AppTheme::apply(*qApp, false);
        FileAssetBundle assets{qEnvironmentVariable("TOVAKA_SOURCE_DIR")};
        AppIcons shipped{assets};
        Fixture f;
        f.icons = &shipped;
        f.window.setLayoutDirection(direction);
        f.open(QStringLiteral("ball"));
        QComboBox* box = f.panel->categoryBox();
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.subControls = QStyle::SC_All;
        const QRect arrow = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
        const QImage drawn = box->grab().toImage();
        qApp->setStyleSheet(QString());
        // The arrow must be at least 24 pixels wide.
        QVERIFY2(arrow.width() >= 24, qPrintable(QString::number(arrow.width())));
        // Clear of the 2-pixel frame and of its rounded corners.
        QVERIFY(box->rect().adjusted(2, 2, -2, -2).contains(arrow));
        // The end of the reading line is the right half left to right and the left half right to
        // left.
        QVERIFY(direction == Qt::LeftToRight ? arrow.left() > box->width() / 2 : arrow.right() < box->width() / 2);
        // The box shows noun, so the sign should use noun's text colour. A pixel counts when its
        // summed channel difference from that colour is under 90; for example (20, 30, 30) against
        // (0, 0, 0) sums to 80 and counts. At least 20 such pixels are required.
        const QColor ink = f.colors.forCategory(WordCategory::noun).text;
        int inked = 0;
        for (int y = arrow.top(); y <= arrow.bottom(); ++y)
            for (int x = arrow.left(); x <= arrow.right(); ++x) {
                const QColor pixel = drawn.pixelColor(x, y);
                if (qAbs(pixel.red() - ink.red()) + qAbs(pixel.green() - ink.green()) +
                        qAbs(pixel.blue() - ink.blue()) <
                    90)
                    ++inked;
            }
        QVERIFY2(inked >= 20, qPrintable(QString::number(inked)));
    }
};

QTEST_MAIN(TestContentPanel)
#include "test_content_panel.moc"
