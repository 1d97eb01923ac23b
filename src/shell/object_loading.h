#pragma once
// How objects enter the running program: the keys "N" (replace) and "M" (join), the
// commands that send them, a file dropped on the window, and the first object at start-up.
#include <cstdint>
#include <string>

#include "base/platform.h"

struct App;

enum class LoadMode : uint8_t { kReplace, kJoin };

// Discards the analyses, reads the file (the given path, or the one chosen in the open
// dialog; a cancelled dialog keeps the file read before), builds the object from it in the
// given mode, then forgets the picked chunk and redraws statistics and menu. A replace also
// forgets the joined part.
void OpenObject(App& app, LoadMode mode, const std::string* path = nullptr);

// Builds the object again from the file it came from (or the built-in object when there is
// none). Used by the commands that end a mode which replaced the object.
void ReloadObject(App& app, LoadMode mode = LoadMode::kReplace);

// The first object: the file named on the command line, else the one chosen in the dialog;
// without either, the built-in object.
void LoadFirstObject(App& app);

// The filter list of the object dialog, in the order shown.
extern const FileFilter kObjectFilters[6];
// The filter list of the texture-picture dialog.
extern const FileFilter kTextureFilters[3];
