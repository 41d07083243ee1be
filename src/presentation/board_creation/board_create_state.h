#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

#include "domain/entities/enums.h"
#include "domain/entities/stored_colors.h"

namespace tovaka {

// The creation types, in the picker's order. Copying to a patient is an action, not a type.
enum class CreateType { ai, import, scratch, templateCopy };

// A photo picked for the AI or for an import: where it was stored (relative to the media root), its bytes and type.
struct CreatePhoto {
    QString storedPath{};
    QByteArray bytes{};
    QString mimeType{};
};

// One word of a board read from a photo.
struct ImportPreviewTile {
    QString word{};
    WordCategory category = WordCategory::noun;
    int gridColumn = 0;
    int gridRow = 0;
    int gridColumnSpan = 1;
    int gridRowSpan = 1;
};

// A board read from a photo, before anything is stored.
struct ImportPreviewBoard {
    QString name{};
    int gridColumns = 1;
    int gridRows = 1;
    QList<ImportPreviewTile> tiles{};
};

// The values every mode shares while the creation screen is open: choosing another mode keeps them.
struct BoardCreateState {
    static constexpr int kDefaultColumns = 6;
    static constexpr int kDefaultRows = 5;

    QString name{};
    int gridColumns = kDefaultColumns;
    int gridRows = kDefaultRows;
    QString backgroundColor = stored_colors::boardBackground;
    bool showReadingLine = true;
    ReadingLinePosition readingLinePosition = ReadingLinePosition::top;
    ReadingLineDisplayMode readingLineDisplayMode = ReadingLineDisplayMode::pictureAndWord;
    bool moreSettingsOpen = false;

    // The AI mode.
    std::optional<AppLanguage> chosenAiLanguage{};
    std::optional<AppLanguage> rememberedAiLanguage{};
    std::optional<CreatePhoto> aiPhoto{};
    bool animatedTiles = false;

    // One flag for both photo pickers.
    bool pickingPhoto = false;

    // The import mode.
    std::optional<CreatePhoto> importPhoto{};
    bool importBusy = false;
    std::optional<ImportPreviewBoard> importPreview{};
    std::optional<QString> importError{};
};

}  // namespace tovaka
