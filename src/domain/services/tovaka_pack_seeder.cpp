/*
 * Classifies boards by their description and optional remote role: built-in pack boards, and the
 * wider set whose content must not be edited.
 */
#include "domain/services/tovaka_pack_seeder.h"

namespace tovaka {

namespace {

bool hasPackDescription(const BoardEntity& board) { return board.description == QStringLiteral("tovaka_pack"); }

// A board without a remote role never matches, whatever role is asked for.
bool hasRemoteRole(const BoardEntity& board, QStringView role) { return board.remoteRole && *board.remoteRole == role; }

}  // namespace

bool isBuiltinPackBoard(const BoardEntity& board) {
    return hasPackDescription(board) || hasRemoteRole(board, u"builtin");
}

bool isContentEditProtected(const BoardEntity& board) {
    return board.isLocked || hasPackDescription(board) || hasRemoteRole(board, u"builtin") ||
           hasRemoteRole(board, u"received") || hasRemoteRole(board, u"inspect");
}

}  // namespace tovaka
