#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/util/patch.h"
#include "core/util/timestamp.h"
#include "domain/entities/enums.h"

namespace tovaka {

// One tile of a board. An immutable value (shared as std::shared_ptr<const TileEntity>): change it through
// copyWith. Build one with designated initializers; the fields without a default (id, boardId, wordHebrew,
// wordCategory, createdAt, updatedAt) must be given.
// No equality on purpose: compare ids or fields explicitly.
struct TileEntity {
    QString id;
    QString boardId;
    QString wordHebrew;
    WordCategory wordCategory;
    ImageSource imageSource = ImageSource::arasaac;
    QString imagePath{};  // empty: no picture
    std::optional<int> tovakaId{};
    std::optional<QString> conceptId{};
    bool imagePinned = false;
    std::optional<int> arasaacId{};
    QString source = QStringLiteral("unknown");
    SoundSource soundSource = SoundSource::tts;
    std::optional<QString> soundPath{};
    std::optional<QString> backgroundColor{};
    std::optional<QString> textColor{};
    std::optional<QString> borderColor{};
    std::optional<double> borderWidth{};
    std::optional<TileShape> tileShape{};  // absent: the board's default
    TileAction tileAction = TileAction::addWord;
    std::optional<QString> navigationBoardId{};
    std::optional<QString> actionTarget{};
    std::optional<double> textScale{};
    std::optional<double> imageScale{};
    std::optional<TileDisplayMode> displayMode{};
    bool speakOnNavigate = false;
    bool isAnchored = false;
    bool isCorePack = false;
    bool isDynamicRow = false;
    std::optional<QString> nikudText{};
    std::optional<QString> animationPlayMode{};
    std::optional<QString> animationLineMode{};
    std::optional<bool> animationShowBackground{};
    int gridColumn = 0;
    int gridRow = 0;
    int gridColumnSpan = 1;
    int gridRowSpan = 1;
    int sortOrder = 0;
    Timestamp createdAt;
    Timestamp updatedAt;
    std::optional<Timestamp> deletedAt{};

    // copyWith arguments, in field order. Keep fields: nothing or nullptr keeps (they cannot be cleared).
    // Patch fields: omitted keeps, nullptr clears, a value sets. source, isCorePack, sortOrder and deletedAt
    // have none: they change only by building a new tile.
    struct Changes {
        Keep<QString> id{};
        Keep<QString> boardId{};
        Keep<QString> wordHebrew{};
        Keep<WordCategory> wordCategory{};
        Keep<ImageSource> imageSource{};
        Keep<QString> imagePath{};
        Patch<int> tovakaId{};
        Patch<QString> conceptId{};
        Keep<bool> imagePinned{};
        Patch<int> arasaacId{};
        Keep<SoundSource> soundSource{};
        Patch<QString> soundPath{};
        Patch<QString> backgroundColor{};
        Patch<QString> textColor{};
        Patch<QString> borderColor{};
        Patch<double> borderWidth{};
        Patch<TileShape> tileShape{};
        Keep<TileAction> tileAction{};
        Patch<QString> navigationBoardId{};
        Patch<QString> actionTarget{};
        Patch<double> textScale{};
        Patch<double> imageScale{};
        Patch<TileDisplayMode> displayMode{};
        Keep<bool> speakOnNavigate{};
        Keep<bool> isAnchored{};
        Keep<bool> isDynamicRow{};
        Patch<QString> nikudText{};
        Patch<QString> animationPlayMode{};
        Patch<QString> animationLineMode{};
        Patch<bool> animationShowBackground{};
        Keep<int> gridColumn{};
        Keep<int> gridRow{};
        Keep<int> gridColumnSpan{};
        Keep<int> gridRowSpan{};
        Keep<Timestamp> createdAt{};
        Keep<Timestamp> updatedAt{};
    };

    TileEntity copyWith(const Changes& changes) const;

    // Keys in field order, absent values as null, except "actionTarget", written only when present
    // (39 or 40 keys). Times as held (local or UTC). Also the tile part of sync uploads.
    nlohmann::ordered_json toJson() const;
    // Missing or null keys take the defaults. The cell, the spans and the sort order are brought into
    // entity_limits. Throws JsonFormatException.
    static TileEntity fromJson(const nlohmann::ordered_json& json);
};

}  // namespace tovaka
