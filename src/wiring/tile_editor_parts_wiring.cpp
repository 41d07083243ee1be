/*
 * Provides the factories for the tile editor's panels (web image search, voice, nikud editor,
 * animation, appearance and function) and the problem report dialog. Each factory builds a widget
 * from the editor's values, wires the widget's callbacks back to the editor's sink or callbacks,
 * and returns a seat: the widget plus an update function that pushes new values into it. Updates
 * go through a QPointer, so a seat that outlives its widget does nothing. Factories that need a
 * part of the environment (audio player, assets, URL launcher) return an empty function when it is
 * missing.
 */
#include "wiring/tile_editor_parts_wiring.h"

#include <QPointer>
#include <memory>

#include "data/providers/home_state.h"
#include "data/services/image_search_service.h"
#include "domain/repositories/tile_repository.h"
#include "platform/application_package_info.h"
#include "presentation/board_edit/function/report_issue_dialog.h"
#include "presentation/board_edit/function/tile_function_section.h"
#include "presentation/board_edit/panels/animation_panel.h"
#include "presentation/board_edit/panels/appearance_panel.h"
#include "presentation/board_edit/panels/tile_voice.h"
#include "presentation/board_edit/panels/web_image_search.h"
#include "presentation/board_edit/widgets/nikud_editor.h"
#include "wiring/app_providers.h"

namespace tovaka {

namespace {

// Copies the fields the search panel shows from the editor's values; tileId is not among them and
// goes to the panel separately.
WebPictureFields webFieldsOf(const WebSearchValues& values) {
    return WebPictureFields{.imagePath = values.imagePath,
                            .imageSource = values.imageSource,
                            .tovakaId = values.tovakaId,
                            .arasaacId = values.arasaacId,
                            .imagePinned = values.imagePinned,
                            .animationPlayMode = values.animationPlayMode,
                            .animationLineMode = values.animationLineMode,
                            .animationShowBackground = values.animationShowBackground};
}

// The editor's side of the newest pick's save, so that a failure can name its reason to a Save that waits.
using ForwardedSave = std::weak_ptr<PendingPictureSave>;

// A picture change of the web search as the editor takes it. The editor's Save waits on its own kind of pending
// save, so the search's completion is forwarded to one.
ContentChange contentChangeOf(const WebPictureFields& picture, const std::shared_ptr<WebImageSaveCompletion>& pending,
                              ForwardedSave& forwardedSave) {
    // Image fields are always copied, so a picked picture replaces path, source, pin and both ids
    // together; animation fields are set only when the picture carries them and otherwise keep
    // ContentChange's defaults.
    ContentChange change;
    change.imagePath = picture.imagePath;
    change.imageSource = picture.imageSource;
    change.imagePinned = picture.imagePinned;
    change.tovakaId = picture.tovakaId;
    change.arasaacId = picture.arasaacId;
    // The animation values matter only for a clip: a web picture never has them, a rollback to a clip brings
    // them back.
    if (picture.animationPlayMode) change.animationPlayMode = *picture.animationPlayMode;
    if (picture.animationLineMode) change.animationLineMode = *picture.animationLineMode;
    if (picture.animationShowBackground) change.animationShowBackground = *picture.animationShowBackground;
    // Only an unfinished save gets a forwarded one: a PendingPictureSave is made, finished when
    // the search's completion fires, recorded in forwardedSave as the newest and owned by the
    // change. An absent or finished save leaves the change without one and forwardedSave as it
    // was.
    if (pending && !pending->isComplete()) {
        auto forwarded = std::make_shared<PendingPictureSave>();
        PendingPictureSave* target = forwarded.get();
        // target is also the connection's context, so the connection ends if the forwarded save is
        // destroyed first and finish() is never called on a dead object.
        QObject::connect(pending.get(), &WebImageSaveCompletion::completed, target, [target] { target->finish(); });
        // forwardedSave holds only a weak pointer; the change keeps the save alive, and once the
        // editor lets it go, a later failure has nowhere to land.
        forwardedSave = forwarded;
        change.pendingPictureSave = std::move(forwarded);
    }
    return change;
}

// Carries the four voice fields over; tileId goes to the section as its own argument.
TileVoiceValues voiceValuesOf(const VoiceSectionValues& values) {
    return TileVoiceValues{.word = values.word,
                           .soundSource = values.soundSource,
                           .soundPath = values.soundPath,
                           .nikudText = values.nikudText};
}

// Maps the panel's appearance fields one to one, including the board-level text and image scales.
AppearanceValues appearanceValuesOf(const TileAppearanceValues& v) {
    return AppearanceValues{.shape = v.shape,
                            .backgroundColor = v.backgroundColor,
                            .textColor = v.textColor,
                            .borderColor = v.borderColor,
                            .borderWidth = v.borderWidth,
                            .category = v.category,
                            .displayMode = v.displayMode,
                            .textScale = v.textScale,
                            .imageScale = v.imageScale,
                            .boardTextScale = v.boardTextScale,
                            .boardImageScale = v.boardImageScale};
}

// functionStateOf and functionValuesOf are inverses: each field keeps its name except the link,
// which is url in the values and websiteText in the state.
TileFunctionState functionStateOf(const TileFunctionValues& v) {
    TileFunctionState state;
    state.action = v.tileAction;
    state.returnAfterTap = v.returnAfterTap;
    state.navigationBoardId = v.navigationBoardId;
    state.navigationBoardName = v.navigationBoardName;
    state.speakOnNavigate = v.speakOnNavigate;
    state.actionTarget = v.actionTarget;
    state.actionTargetLabel = v.actionTargetLabel;
    state.websiteText = v.url;
    state.word = v.word;
    return state;
}

TileFunctionValues functionValuesOf(const TileFunctionState& s) {
    return TileFunctionValues{.tileAction = s.action,
                              .returnAfterTap = s.returnAfterTap,
                              .navigationBoardId = s.navigationBoardId,
                              .navigationBoardName = s.navigationBoardName,
                              .speakOnNavigate = s.speakOnNavigate,
                              .actionTarget = s.actionTarget,
                              .actionTargetLabel = s.actionTargetLabel,
                              .url = s.websiteText,
                              .word = s.word};
}

// The package facts live as long as the dialog that reports them.
QCoro::Task<void> showReport(QPointer<QWidget> parent, ReportIssueServices services,
                             std::shared_ptr<const PackageInfo> package, QString boardId, TileEntity tile) {
    // A destroyed parent ends the task before any dialog is shown.
    if (!parent) co_return;
    auto showing = ReportIssueDialog::show(parent, services, std::move(boardId), std::move(tile));
    co_await showing;
    // Naming package after the await keeps this frame's copy of the pointer in use until the
    // dialog has finished.
    Q_UNUSED(package);
}

}  // namespace

WebSearchFactory webSearchFactoryFor(AppProviders& p) {
    // The search services are resolved once; every panel this factory makes shares them.
    ImageSearchService* search = &p.imageSearch();
    AuthenticatedImageLoader* loader = &p.imageLoader();
    ThumbHints* hints = &p.thumbHints();
    AnalyticsService* analytics = &p.analytics();
    const AppIcons* icons = &p.icons();
    const NeutralTextLanguage* neutral = &p.neutralTextLanguage();
    return [=](const WebSearchValues& values, std::function<void(const ContentChange&)> sink, QWidget* parent) {
        // One ForwardedSave slot per panel, shared by the picture-change and save-failure
        // callbacks, so a failure reaches the save forwarded by the newest pick.
        auto forwarded = std::make_shared<ForwardedSave>();
        auto* panel = new WebImageSearchPanel(
            WebImageSearchPanel::Services{.imageSearch = search,
                                          .imageLoader = *loader,
                                          .thumbHints = *hints,
                                          .analytics = *analytics,
                                          .icons = icons,
                                          .neutralText = neutral},
            values.tileId,
            WebImageSearchPanel::Callbacks{.onPictureChanged =
                                               [sink, forwarded](const WebPictureFields& picture,
                                                                 std::shared_ptr<WebImageSaveCompletion> pending) {
                                                   // An empty sink drops the change, and with it any
                                                   // forwarded save, so a later failure finds nothing
                                                   // to mark.
                                                   if (sink) sink(contentChangeOf(picture, pending, *forwarded));
                                               },
                                           .onSaveFailed =
                                               [forwarded](const QString& reason) {
                                                   // lock() fails once the editor has released the
                                                   // forwarded save; the failure reason is then
                                                   // dropped.
                                                   if (const std::shared_ptr<PendingPictureSave> save =
                                                           forwarded->lock())
                                                       save->setFailure(reason);
                                               }},
            parent);
        // The panel is seeded with the current picture before the seat is returned; later values
        // arrive through update.
        panel->setPicture(webFieldsOf(values));
        QPointer<WebImageSearchPanel> guarded(panel);
        WebSearchSeat seat;
        seat.widget = panel;
        seat.update = [guarded](const WebSearchValues& next) {
            if (guarded) guarded->setPicture(webFieldsOf(next));
        };
        // chosen opens the search with the given word; both seat functions do nothing once the
        // panel is destroyed.
        seat.chosen = [guarded](QString word) {
            if (guarded) guarded->openWithWord(word);
        };
        return seat;
    };
}

VoiceSectionFactory voiceSectionFactoryFor(AppProviders& p) {
    MediaStorageService* media = &p.mediaStorage();
    AudioPlayer* player = p.environment().audioPlayer;
    AnalyticsService* analytics = &p.analytics();
    TileRepository* tiles = &p.tiles();
    const AppIcons* icons = &p.icons();
    const NeutralTextLanguage* neutral = &p.neutralTextLanguage();
    // Without an audio player there is no voice section, and the empty factory is returned.
    if (!player) return {};
    return [=](const VoiceSectionValues& values, VoiceSectionHost host, QWidget* parent) {
        auto* section = new TileVoiceSection(
            TileVoiceSection::Services{.media = *media,
                                       .player = *player,
                                       .analytics = *analytics,
                                       .recordingBank = [tiles] { return tiles->getDistinctRecordedAudio(); },
                                       .icons = icons,
                                       .neutralText = neutral},
            values.tileId, voiceValuesOf(values),
            TileVoiceSection::Callbacks{.onChanged =
                                            [host](const TileVoiceChange& change) {
                                                // A typed custom text is also the text the vowel-point section points.
                                                if (change.soundSource == SoundSource::custom && change.soundPath &&
                                                    host.setCustomText)
                                                    host.setCustomText(*change.soundPath);
                                                ContentChange content;
                                                content.soundPath = change.soundPath;
                                                content.soundSource = change.soundSource;
                                                // The nikud text has three states: an unset outer
                                                // value leaves it unchanged, an inner value that
                                                // tests false clears it by sending nullptr, and any
                                                // other inner value is copied in as the new text.
                                                if (change.nikudText) {
                                                    if (*change.nikudText)
                                                        content.nikudText = **change.nikudText;
                                                    else
                                                        content.nikudText = nullptr;
                                                }
                                                // Sound path and source are always sent, even when
                                                // only the nikud text changed.
                                                if (host.sink) host.sink(content);
                                            },
                                        .onEffectiveModeChanged =
                                            [host](VoiceMode mode) {
                                                // Mode changes go to chooseMode only when the host
                                                // has set one.
                                                if (host.chooseMode) host.chooseMode(mode);
                                            }},
            parent);
        // The same custom-text rule as in onChanged runs once at build time, so the nikud section
        // starts from the saved custom text.
        if (values.soundSource == SoundSource::custom && values.soundPath && host.setCustomText)
            host.setCustomText(*values.soundPath);
        QPointer<TileVoiceSection> guarded(section);
        PanelSeat<VoiceSectionValues> seat;
        seat.widget = section;
        // update pushes only the four voice fields again; tileId stays as given at construction.
        seat.update = [guarded](const VoiceSectionValues& next) {
            if (guarded) guarded->setValues(voiceValuesOf(next));
        };
        return seat;
    };
}

NikudEditorFactory nikudEditorFactory() {
    return [](const NikudEditorValues& values, std::function<void(std::optional<QString>)> onChanged,
              std::function<void()> onPlay, QWidget* parent) {
        // onChanged is wrapped so that the editor may pass an empty function; onPlay is passed
        // through as it is.
        auto* editor = new NikudEditor(
            values.text, values.pointed,
            [onChanged](const std::optional<QString>& pointed) {
                if (onChanged) onChanged(pointed);
            },
            std::move(onPlay), parent);
        // playable is not a constructor argument, so it is set right after construction and again
        // on every update.
        editor->setPlayable(values.playable);
        QPointer<NikudEditor> guarded(editor);
        PanelSeat<NikudEditorValues> seat;
        seat.widget = editor;
        seat.update = [guarded](const NikudEditorValues& next) {
            if (!guarded) return;
            guarded->setInputs(next.text, next.pointed);
            guarded->setPlayable(next.playable);
        };
        return seat;
    };
}

AnimationPanelFactory animationPanelFactoryFor(AppProviders& p) {
    const AssetBundle* assets = p.environment().assets;
    // Without an asset bundle there is no animation panel.
    if (!assets) return {};
    AnimatedPictogramSet* clips = &p.animatedPictograms();
    const NeutralTextLanguage* neutral = &p.neutralTextLanguage();
    return [=](const AnimationPanelValues& values, AnimationSeatCallbacks callbacks, QWidget* parent) {
        // The play-mode and line-mode callbacks are wrapped to tolerate empty functions;
        // onClipSelected is handed over as given.
        auto* panel =
            new AnimationPanel(AnimationPanelServices{.clips = *clips, .assets = *assets, .neutral = *neutral},
                               AnimationPanelCallbacks{.onClipSelected = callbacks.onClipSelected,
                                                       .onPlayModeChanged =
                                                           [cb = callbacks.onPlayModeChanged](const QString& mode) {
                                                               if (cb) cb(mode);
                                                           },
                                                       .onLineModeChanged =
                                                           [cb = callbacks.onLineModeChanged](const QString& mode) {
                                                               if (cb) cb(mode);
                                                           }},
                               parent);
        // One converter serves both the first setValues and later updates, so both map the fields
        // the same way.
        const auto toValues = [](const AnimationPanelValues& v) {
            return AnimationValues{
                .selectedClipId = v.selectedClipId, .animationPlayMode = v.playMode, .animationLineMode = v.lineMode};
        };
        panel->setValues(toValues(values));
        QPointer<AnimationPanel> guarded(panel);
        PanelSeat<AnimationPanelValues> seat;
        seat.widget = panel;
        seat.update = [guarded, toValues](const AnimationPanelValues& next) {
            if (guarded) guarded->setValues(toValues(next));
        };
        return seat;
    };
}

AppearancePanelFactory appearancePanelFactory() {
    return [](const TileAppearanceValues& values, TileAppearanceCallbacks callbacks, QWidget* parent) {
        auto* panel = new AppearancePanel(
            AppearanceCallbacks{
                .onDisplayModeChanged = callbacks.onDisplayModeChanged,
                .onShapeChanged = callbacks.onShapeChanged,
                // The panel's "default" swatch is the tile's default background.
                .onBackgroundColorChanged =
                    [color = callbacks.onBackgroundColorChanged,
                     fallback = callbacks.onBackgroundDefault](std::optional<QString> value) {
                        // A value goes to the colour callback; nullopt falls back to
                        // onBackgroundDefault, which the panel also receives directly below.
                        // Either callback may be unset, and the pick is then dropped.
                        if (value) {
                            if (color) color(*value);
                        } else if (fallback) {
                            fallback();
                        }
                    },
                .onGradientSelected = callbacks.onGradientSelected,
                .onBackgroundDefault = callbacks.onBackgroundDefault,
                .onTextColorChanged = callbacks.onTextColorChanged,
                .onBorderColorChanged = callbacks.onBorderColorChanged,
                .onBorderWidthChanged = callbacks.onBorderWidthChanged,
                .onTextScaleChanged = callbacks.onTextScaleChanged,
                .onImageScaleChanged = callbacks.onImageScaleChanged,
            },
            parent);
        // Initial values go in before the seat exists, and each later update replaces all of them
        // through the same converter.
        panel->setValues(appearanceValuesOf(values));
        QPointer<AppearancePanel> guarded(panel);
        PanelSeat<TileAppearanceValues> seat;
        seat.widget = panel;
        seat.update = [guarded](const TileAppearanceValues& next) {
            if (guarded) guarded->setValues(appearanceValuesOf(next));
        };
        return seat;
    };
}

TileFunctionSectionFactory functionSectionFactoryFor(AppProviders& p) {
    // The picker and function services are built once, when the factory is made; every section
    // gets copies of them.
    HomeState& home = p.home();
    const TargetBoardPickerServices picker{.boards = p.boards(),
                                           .lists = home.lists(),
                                           .search = home.search(),
                                           .received = p.receivedBoards(),
                                           .controllerLabels = home.controllerLabels(),
                                           .auth = p.auth(),
                                           .patients = &p.patients(),
                                           .neutral = p.neutralTextLanguage(),
                                           .uuids = *p.environment().uuids,
                                           .clock = *p.environment().clock,
                                           .icons = p.icons()};
    const TileFunctionServices services{
        .boards = p.boards(), .icons = p.icons(), .pickers = TileFunctionPickers::real(p.icons(), picker)};
    return [services](const TileFunctionValues& values, const TileFunctionContext& context,
                      std::function<void(const TileFunctionValues&)> onChanged, QWidget* parent) {
        auto* section =
            new TileFunctionSection(services, context.boardId, context.workspace, functionStateOf(values), parent);
        // The changed signal is the section's only way out: each emission converts the whole state
        // back to values, and the connection ends with the section.
        QObject::connect(section, &TileFunctionSection::changed, section, [section, onChanged] {
            if (onChanged) onChanged(functionValuesOf(section->state()));
        });
        QPointer<TileFunctionSection> guarded(section);
        PanelSeat<TileFunctionValues> seat;
        seat.widget = section;
        // Only the word flows back in; update does not refresh the other function fields of a
        // living section.
        seat.update = [guarded](const TileFunctionValues& next) {
            if (guarded) guarded->setWord(next.word);
        };
        return seat;
    };
}

ReportProblemDialog reportProblemFor(AppProviders& p) {
    UrlLauncher* launcher = p.environment().urlLauncher;
    // Without a URL launcher no report dialog is offered and the factory is empty.
    if (!launcher) return {};
    // The package info is shared: services is built from *package, and the returned function and
    // each report task hold the pointer, so the object lives as long as any of them.
    auto package = std::make_shared<const ApplicationPackageInfo>();
    const ReportIssueServices services{.api = p.apiClient(),
                                       .boards = p.boards(),
                                       .settings = p.userSettings(),
                                       .package = *package,
                                       .analytics = p.analytics(),
                                       .launcher = *launcher,
                                       .deployment = p.deployment(),
                                       .log = &p.debugLog(),
                                       .icons = p.icons()};
    return [services, package](QWidget* parent, QString boardId, std::optional<TileEntity> tile) {
        // A problem is reported about a stored tile; a new one has nothing to report yet.
        if (!tile) return;
        // The report runs as a detached task; the returned task is dropped and not awaited.
        auto showing = showReport(parent, services, package, std::move(boardId), std::move(*tile));
        Q_UNUSED(showing);
    };
}

}  // namespace tovaka
