#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "data/repositories/word_overrides.h"
#include "data/services/animated_pictogram_set.h"
#include "domain/entities/enums.h"
#include "presentation/board_edit/panels/tile_voice.h"
#include "presentation/board_edit/tile_edit_screen_state.h"
#include "presentation/widgets/tile_picture_services.h"

class QWidget;

namespace tovaka {

class AacImageProvider;
class AppIcons;
class CategoryColors;
class NeutralTextLanguage;

// A part of the tile editor that another module builds: its widget, and how its host hands it new values on
// every change of the tile.
template <typename Values>
struct PanelSeat {
    QWidget* widget = nullptr;
    std::function<void(const Values&)> update{};
};

struct VoiceSectionValues {
    QString tileId{};
    QString word{};
    std::optional<QString> soundPath{};
    SoundSource soundSource = SoundSource::tts;
    std::optional<QString> nikudText{};
};

// What the content panel lends its voice section: the content sink, and the voice mode and custom spoken text,
// which the panel keeps because its vowel-point section follows them.
struct VoiceSectionHost {
    std::function<void(const ContentChange&)> sink{};
    std::function<VoiceMode()> effectiveMode{};
    std::function<void(VoiceMode)> chooseMode{};
    std::function<QString()> customText{};
    std::function<void(QString)> setCustomText{};
};

// Every picture field of the tile, the animation's included: a pick that fails to save hands all of them back.
struct WebSearchValues {
    QString tileId{};
    QString word{};
    QString imagePath{};
    ImageSource imageSource = ImageSource::arasaac;
    std::optional<int> tovakaId{};
    std::optional<int> arasaacId{};
    bool imagePinned = false;
    std::optional<QString> animationPlayMode{};
    std::optional<QString> animationLineMode{};
    std::optional<bool> animationShowBackground{};
};

// The web picture mode. `chosen` runs when the user picks the "Web" chip, with the current word (the mode
// starts a first search with it when none has run yet).
struct WebSearchSeat : PanelSeat<WebSearchValues> {
    std::function<void(QString word)> chosen{};
};

// The sink takes the chosen web picture at once, with ContentChange::pendingPictureSave set until the backend
// has saved it (or the previous picture has been handed back), so that Save waits for it.
using WebSearchFactory =
    std::function<WebSearchSeat(const WebSearchValues&, std::function<void(const ContentChange&)> sink, QWidget*)>;

using VoiceSectionFactory =
    std::function<PanelSeat<VoiceSectionValues>(const VoiceSectionValues&, VoiceSectionHost, QWidget* parent)>;

struct NikudEditorValues {
    // The text being pointed (the word or the custom spoken text), trimmed.
    QString text{};
    std::optional<QString> pointed{};
    // Whether the play action is offered: only while there is a text to speak.
    bool playable = false;
};

// A per-letter editor of vowel points. `onChanged` gets the new pointed text (none: no pointing); `onPlay` is
// empty when nothing can be spoken at all.
using NikudEditorFactory = std::function<PanelSeat<NikudEditorValues>(
    const NikudEditorValues&, std::function<void(std::optional<QString>)> onChanged, std::function<void()> onPlay,
    QWidget* parent)>;

struct AnimationPanelValues {
    std::optional<int> selectedClipId{};
    std::optional<QString> playMode{};
    std::optional<QString> lineMode{};
};

struct AnimationSeatCallbacks {
    std::function<void(const AnimatedPictogram&)> onClipSelected{};
    std::function<void(QString)> onPlayModeChanged{};
    std::function<void(QString)> onLineModeChanged{};
};

using AnimationPanelFactory = std::function<PanelSeat<AnimationPanelValues>(const AnimationPanelValues&,
                                                                            AnimationSeatCallbacks, QWidget* parent)>;

// What the content panel works with. Every referenced object must outlive the panel; the functions are called on
// the UI thread.
struct ContentPanelServices {
    AacImageProvider& catalog;
    const CategoryColors& categoryColors;
    // The script of texts without letters (field directions); may be null.
    const NeutralTextLanguage* neutralText = nullptr;
    const AppIcons* icons = nullptr;
    // Draws the tile's current picture; without it the picture rows show the placeholder.
    std::optional<TilePictureServices> pictures{};

    // Word overrides: the pointed form and the configured picture of a word in a category.
    std::function<QCoro::Task<std::optional<QString>>(QString word, QString category)> nikudFor{};
    std::function<QCoro::Task<std::optional<WordOverrideImage>>(QString word, QString category)> imageFor{};
    // Drops the cached overrides so that the next lookup reads the refreshed configuration.
    std::function<void()> invalidateOverrides{};

    // Asked on every rebuild: the signed-in user is an administrator.
    std::function<bool()> isAdmin{};
    // PUT of a word's default pointing (none clears it); throws OfflineException or ApiException.
    std::function<QCoro::Task<void>(QString word, QString category, std::optional<QString> nikud)> setGlobalNikud{};
    // Refreshes the cached app configuration; false on any failure.
    std::function<QCoro::Task<bool>()> refreshAppConfig{};
    // Queues a text on the speech queue.
    std::function<void(QString)> speak{};

    // The picture picked from the gallery or taken with the camera, copied under media/images: its stored path, or
    // none when cancelled or failed.
    std::function<QCoro::Task<std::optional<QString>>()> pickFromGallery{};
    std::function<QCoro::Task<std::optional<QString>>()> takePhoto{};
    // The custom and generated pictures of live tiles, newest first.
    std::function<QCoro::Task<QStringList>()> customImages{};
    std::function<QCoro::Task<QList<AnimatedPictogram>>()> animatedPictograms{};
    std::function<std::optional<int>(int tovakaId)> arasaacForTovaka{};
    std::function<std::optional<int>(std::optional<int> tovakaId, std::optional<int> arasaacId)> effectiveTovakaId{};
    // The own pictogram ids with artwork when the own pack is active; none otherwise.
    std::function<QCoro::Task<std::optional<QSet<int>>>()> ownArtworkIds{};
    // Analytics: a photo was added ("gallery" or "camera").
    std::function<void(QString source, QString tileId)> photoAdded{};
    // A short message at the bottom of the screen.
    std::function<void(QWidget* context, QString text)> showMessage{};
    // Asks a yes/no question; true only when the confirming action was taken.
    std::function<QCoro::Task<bool>(QWidget* parent, QString title, QString text, QString confirm)> confirm{};

    // Parts built elsewhere. Without a web search there is no "Web" chip; without the others their place stays
    // empty, except the vowel points, which fall back to a plain text field.
    WebSearchFactory webSearch{};
    VoiceSectionFactory voiceSection{};
    NikudEditorFactory nikudEditor{};
    AnimationPanelFactory animationPanel{};
};

}  // namespace tovaka
