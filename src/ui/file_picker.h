#pragma once
// The open-file dialog, drawn by the program itself with its own font and colours: the
// directory's subdirectories and the files that match the chosen filter, a name field and
// the filter list, worked by keyboard and mouse. It is modal: the caller feeds it the
// window's events and paints what DrawFilePicker draws until the user chooses or cancels.
// The directory, the name and the filter are remembered between uses.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/platform.h"
#include "base/window_event.h"
#include "ui/text.h"

// What one dialog keeps between uses (one record for objects, one for texture pictures).
struct FilePickerMemory {
    std::string directory;  // absolute; empty: the working directory
    std::string name;       // the last chosen or typed name
    int filterIndex = 0;
};

struct PickerEntry {
    std::string name;
    bool isDirectory = false;
};

enum class PickerOutcome : uint8_t { kOpen, kChosen, kCancelled };

struct FilePicker {
    std::span<const FileFilter> filters;
    std::vector<PickerEntry> entries;  // "..", then directories, then matching files, by name
    int selected = -1;                 // entry index, -1 none
    int top = 0;                       // first entry shown
    // The name in the field was filled in (remembered, or from the list), not typed: shown
    // highlighted, and the first typed character or Backspace replaces it whole, as a
    // selected field does.
    bool nameFilledIn = false;
    std::string message;            // a short note ("No such file or folder.")
    std::string chosen;             // the chosen path once the outcome is kChosen
    int32_t width = 0, height = 0;  // the area it is drawn in (set by DrawFilePicker)
    FontCell cell = kNarrowCell;
};

// Starts the dialog in the remembered directory with the remembered filter.
void OpenFilePicker(FilePicker& picker, FilePickerMemory& memory,
                    std::span<const FileFilter> filters);

// Handles one event; positions are relative to the picker's area. Events outside it are
// ignored. A dropped file is chosen at once.
PickerOutcome HandlePickerEvent(FilePicker& picker, FilePickerMemory& memory,
                                const WindowEvent& event);

// Draws the dialog over the whole bitmap (and remembers the size for the mouse).
void DrawFilePicker(Bitmap32 target, FilePicker& picker, const FilePickerMemory& memory,
                    const FontCell& cell);

// True when `name` matches one of the ';'-separated patterns: "*.*" matches every name,
// "*.ext" names ending in ".ext" in any letter case.
bool MatchesFilter(std::string_view name, std::string_view patterns);
