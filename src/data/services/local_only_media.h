#pragma once

#include <QString>
#include <optional>

#include "domain/entities/tile_entity.h"

namespace tovaka {

class MediaStorageService;
class UuidGenerator;

// Photos of camera tiles that never leave this device: at most one per tile, in media/local_only/<tileId>/
// under the media root (the app data folder). Paths handed out are relative to that root with "/" separators.
// A push sends such a tile without its picture; a pull on the same device gives the photo back.

// True for a path that, read with "/" for "\", begins with "media/local_only/" or contains "/media/local_only/".
bool isLocalOnlyMediaPath(const QString& path);

// Replaces the tile's photo by a copy of the file at the absolute `sourcePath` and gives its relative path,
// media/local_only/<tileId>/<uuid><extension>. Throws MediaPathException for a tile id that is not a safe id
// (it becomes a folder name) and MediaStorageException when the folder or the copy cannot be made.
QString saveLocalOnlyPhoto(const QString& mediaRoot, UuidGenerator& uuids, const QString& sourcePath,
                           const QString& tileId);

// The relative path of the tile's photo, or nothing: no folder, no file, or an id that is not safe. Never throws.
std::optional<QString> findLocalOnlyPhoto(const QString& mediaRoot, const QString& tileId);

// A camera tile without a picture gets its photo back (imagePath and imageSource custom) when this device holds
// one; every other tile, and any failure, gives the tile unchanged. Never throws.
TileEntity restoreLocalOnlyMedia(TileEntity tile, const QString& mediaRoot);
// The same under the media storage's root; a storage not yet initialised restores nothing.
TileEntity restoreLocalOnlyMedia(TileEntity tile, const MediaStorageService& media);

}  // namespace tovaka
