#pragma once

#include <QString>

#include <optional>

namespace platform {

// Where Tovan keeps its files on a freedesktop system.
namespace Paths {

// "$XDG_DATA_HOME/Marbletab": the store folder, created 0700 (an existing one of ours is tightened).
QString applicationSupportDirectory();

// "$XDG_CONFIG_HOME/Marbletab/com.marbletab.app.json": the settings domain's file.
QString settingsFile();

// The per-user private folder for temporary files: "$XDG_RUNTIME_DIR/Marbletab", else the cache
// folder's "Marbletab". Created 0700; refused (nullopt) when it is a symlink, not a directory,
// or not owned by this user.
std::optional<QString> privateRuntimeDirectory();

// The user's documents folder, where exports go (they are the user's backups, not temporary):
// XDG_DOCUMENTS_DIR from "$XDG_CONFIG_HOME/user-dirs.dirs", else "~/Documents"; created when
// missing; the home folder when neither can be had.
QString documentsDirectory();

// A sub-folder of the private folder, with the same checks.
std::optional<QString> privateRuntimeSubdirectory(const QString& name);

// Creates `path` as a private 0700 directory, or accepts an existing one that is a real
// directory owned by us (tightening it to 0700). False when it is a symlink or someone else's.
bool ensurePrivateDirectory(const QString& path);

// True when `path` is a real directory (not a symlink) owned by the current user.
bool isOwnedRealDirectory(const QString& path);

} // namespace Paths

} // namespace platform
