#pragma once
// How objects enter the running program: the keys "N" (replace) and "M" (join), the
// commands that send them, a file dropped on the window, the first object at start-up, and
// the commands that build the object again from its file.
#include <cstdint>
#include <string>

#include "formats/load_object.h"

struct App;

// Discards the analyses, reads the file (the given path, or the one chosen in the open
// dialog; a cancelled dialog keeps the file read before), builds the object from it in the
// given mode, then forgets the picked chunk and redraws statistics and menu. A replace also
// forgets the joined part.
void OpenObject(App& app, LoadMode mode, const std::string* path = nullptr);

// Builds the object from the kept file (or the built-in object "set current object" names,
// or the heart when there is no usable file), then resets the sketch and the edit, forgets
// the picked chunk and redraws statistics and menu.
void ReloadObject(App& app, LoadMode mode = LoadMode::kReplace);

// The first object: the file named on the command line, else the one chosen in the dialog;
// without either, the heart.
void LoadFirstObject(App& app);
