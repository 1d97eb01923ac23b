/*
 * Turns window events into changes of a picker and its memory record, and paints the result.
 * OpenFilePicker must run first, since it sets the filters and fills the list. DrawFilePicker then
 * stores the size and cell from which Geometry computes the rows, so clicks and page steps are
 * measured against the last drawing. Keys and clicks end in Select, which moves the selection, in
 * Activate, which enters a folder or chooses a file, or in NextFilter. Each change of folder or
 * filter ends in ReadDirectory, which rebuilds the list and drops the selection.
 */
#include "ui/file_picker.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "base/os.h"
#include "ui/menu.h"

// Paths are joined and split with std::filesystem::path, which is arithmetic on strings;
// every access to the folders goes through the OS layer (base/os.h).
namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxNameLength = 259;  // the name field holds one path of up to 259 bytes
constexpr uint32_t kBackground = 0;
// OR-ed with kHeadingColour for the message line, which gives 0x00FFFF80, a paler yellow.
constexpr uint32_t kDimColour = 0x00808080;

// Changes ASCII letters only, whatever the locale; other bytes pass as they are, so accented
// letters match only in the same case.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool EndsWithNoCase(std::string_view name, std::string_view suffix)
{
    // Without this test the subtraction below would wrap for a name shorter than the suffix. For
    // "Rock.OBJ" and ".obj" the tail starts at 8 - 4 = 4.
    if (suffix.size() > name.size())
        return false;
    const std::string_view tail = name.substr(name.size() - suffix.size());
    for (size_t i = 0; i < suffix.size(); ++i)
        if (Lower(tail[i]) != Lower(suffix[i]))
            return false;
    return true;
}

std::string CurrentDirectory(const FilePickerMemory& memory)
{
    return memory.directory.empty() ? os::WorkingDirectory() : memory.directory;
}

// Rebuilds the list for the current folder and filter. The message is written only on failure, so
// a caller that wants an old note gone clears it first.
void ReadDirectory(FilePicker& picker, FilePickerMemory& memory)
{
    picker.entries.clear();
    // Both indices refer to the old list. With -1, ActivateSelectionOrName falls back to the name
    // field instead of indexing a list that may now be shorter.
    picker.selected = -1;
    picker.top = 0;
    // Stores the working directory when none was remembered, so that Activate and Backspace have a
    // folder to join to or climb from.
    memory.directory = CurrentDirectory(memory);
    // The clamp keeps a stale index inside the filters: with 3 filters, 5 becomes 2. Without
    // filters every file is listed.
    const std::string_view patterns =
        picker.filters.empty() ? std::string_view("*.*")
                               : picker
                                     .filters[size_t(std::clamp(memory.filterIndex, 0,
                                                                int(picker.filters.size()) - 1))]
                                     .patterns;
    // A root has no parent to climb to. The ".." row is added by hand because the loop below skips
    // names that start with a dot.
    if (fs::path(memory.directory) != fs::path(memory.directory).root_path())
        picker.entries.push_back({"..", true});
    std::vector<PickerEntry> directories, files;
    std::vector<os::DirectoryEntry> listed;
    // A failure does not return early: outside a root the ".." row is already in the list, so the
    // user can still leave the folder.
    if (!os::ListDirectory(memory.directory, listed))
        picker.message = "This folder cannot be read.";
    for (os::DirectoryEntry& entry : listed) {
        if (entry.name.empty() || entry.name[0] == '.')
            continue;  // hidden, as file managers do
        if (entry.isDirectory)
            directories.push_back({std::move(entry.name), true});
        else if (MatchesFilter(entry.name, patterns))
            files.push_back({std::move(entry.name), false});
    }
    // Compares bytes, so "Zoo" sorts before "apple". The two groups are sorted apart and then
    // appended, which keeps ".." first and directories ahead of files.
    auto byName = [](const PickerEntry& a, const PickerEntry& b) { return a.name < b.name; };
    std::sort(directories.begin(), directories.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    for (auto* list : {&directories, &files})
        for (PickerEntry& e : *list)
            picker.entries.push_back(std::move(e));
}

// The picker's rows, from the top: title, directory, list, name, filter, buttons.
struct PickerGeometry {
    int32_t line;      // pixels per text row
    int32_t listTop;   // first list row
    int32_t listRows;  // rows of the list shown
    int32_t nameTop, filterTop, buttonTop;
    int32_t openX0, openX1, cancelX0, cancelX1;
};

PickerGeometry Geometry(const FilePicker& p)
{
    PickerGeometry g{};
    g.line = p.cell.glyphHeight + 4;
    g.listTop = 8 + 2 * g.line + 4;
    // At least one row, even in a very low area or before the first drawing, when the height is 0
    // and the quotient is negative.
    g.listRows = std::max(1, (p.height - g.listTop - 3 * g.line - 16) / g.line);
    g.nameTop = g.listTop + g.listRows * g.line + 8;
    g.filterTop = g.nameTop + g.line;
    g.buttonTop = g.filterTop + g.line;
    g.openX0 = 8;
    g.openX1 = g.openX0 + 8 * p.cell.width;
    g.cancelX0 = g.openX1 + 2 * p.cell.width;
    g.cancelX1 = g.cancelX0 + 8 * p.cell.width;
    return g;
}

// Scrolls by the least amount that brings the selection into view. With 17 rows, top 0 and
// selection 20, top becomes 4 and rows 4 to 20 show.
void KeepSelectionShown(FilePicker& p)
{
    const int rows = Geometry(p).listRows;
    if (p.selected < 0)
        return;
    if (p.selected < p.top)
        p.top = p.selected;
    if (p.selected >= p.top + rows)
        p.top = p.selected - rows + 1;
}

// Callers may pass an index beyond either end; it is clamped. With nothing selected (-1), Up
// passes -2 and Down passes 0, and both select the first entry. A directory leaves the name field
// alone, so a name survives moving over folders.
void Select(FilePicker& p, FilePickerMemory& memory, int index)
{
    // std::clamp needs its lower bound not above its upper one, which an empty list would break
    // with 0 and -1.
    if (p.entries.empty())
        return;
    p.selected = std::clamp(index, 0, int(p.entries.size()) - 1);
    if (!p.entries[size_t(p.selected)].isDirectory) {
        memory.name = p.entries[size_t(p.selected)].name;
        p.nameFilledIn = true;
    }
    KeepSelectionShown(p);
}

void EnterDirectory(FilePicker& p, FilePickerMemory& memory, const fs::path& directory)
{
    // Activate joins names such as ".." to the folder as plain text, so the path goes through
    // NormalPath before it is remembered and shown.
    memory.directory = os::NormalPath(directory.string());
    p.message.clear();
    ReadDirectory(p, memory);
}

// Opens a directory or chooses a file by name (relative to the current directory, or
// absolute). Returns kChosen when a file was chosen.
// note: the name is a copy. It often is an entry of the list or the name field, and
// entering a directory re-reads the list (freeing the entry) before the name is compared.
PickerOutcome Activate(FilePicker& p, FilePickerMemory& memory, std::string name)
{
    // An empty name joined to the folder would give the folder itself and merely read it again.
    if (name.empty())
        return PickerOutcome::kOpen;
    fs::path path = fs::path(name);
    // Relative names start from the folder on display, which need not be the process's working
    // directory.
    if (path.is_relative())
        path = fs::path(memory.directory) / path;
    const os::PathKind kind = os::KindOfPath(path.string());
    if (kind == os::PathKind::kDirectory) {
        EnterDirectory(p, memory, path);
        // A folder name typed into the field is used up once entered. When the folder came from
        // the list, a different name in the field is kept.
        if (memory.name == name)
            memory.name.clear();
        return PickerOutcome::kOpen;
    }
    if (kind == os::PathKind::kFile) {
        // Remember the folder the file is in and its bare name for the next use.
        EnterDirectory(p, memory, path.parent_path());
        // Joined to the directory that EnterDirectory has just stored, so the chosen path has the
        // same normalised form as the remembered folder.
        memory.name = path.filename().string();
        p.chosen = (fs::path(memory.directory) / memory.name).string();
        return PickerOutcome::kChosen;
    }
    p.message = "No such file or folder.";
    return PickerOutcome::kOpen;
}

// A selected directory comes first, whatever the field holds. A selected file goes through the
// name field, where Select copied its name, so text typed afterwards takes its place.
PickerOutcome ActivateSelectionOrName(FilePicker& p, FilePickerMemory& memory)
{
    if (p.selected >= 0 && p.entries[size_t(p.selected)].isDirectory)
        return Activate(p, memory, p.entries[size_t(p.selected)].name);
    return Activate(p, memory, memory.name);
}

void NextFilter(FilePicker& p, FilePickerMemory& memory)
{
    // Also keeps the remainder below from dividing by zero. With 3 filters the index runs 0, 1, 2
    // and back to 0.
    if (p.filters.empty())
        return;
    memory.filterIndex = (memory.filterIndex + 1) % int(p.filters.size());
    ReadDirectory(p, memory);
}

PickerOutcome HandleKey(FilePicker& p, FilePickerMemory& memory, uint32_t key)
{
    // One row less than shown, so a row of the old page stays in view: 16 for 17 rows. A list of
    // one row still moves by 1.
    const int page = std::max(1, Geometry(p).listRows - 1);
    switch (key) {
    case key::kEscape: return PickerOutcome::kCancelled;
    case key::kEnter: return ActivateSelectionOrName(p, memory);
    case key::kUp: Select(p, memory, p.selected - 1); break;
    case key::kDown: Select(p, memory, p.selected + 1); break;
    case key::kPageUp: Select(p, memory, p.selected - page); break;
    case key::kPageDown: Select(p, memory, p.selected + page); break;
    case key::kHome: Select(p, memory, 0); break;
    case key::kEnd: Select(p, memory, int(p.entries.size()) - 1); break;
    case key::kTab: NextFilter(p, memory); break;
    case key::kBackspace:
        // An empty field makes Backspace climb to the parent folder; a filled-in name goes whole,
        // a typed one loses its last byte. At a root, parent_path gives the root again, so the
        // same list is re-read.
        if (memory.name.empty())
            EnterDirectory(p, memory, fs::path(memory.directory).parent_path());
        else if (p.nameFilledIn)
            memory.name.clear();
        else
            memory.name.pop_back();
        p.nameFilledIn = false;
        break;
    default: break;
    }
    return PickerOutcome::kOpen;
}

// In the list and the filter row only y counts; x matters for the two buttons alone.
PickerOutcome HandleClick(FilePicker& p, FilePickerMemory& memory, int32_t x, int32_t y)
{
    const PickerGeometry g = Geometry(p);
    if (y >= g.listTop && y < g.listTop + g.listRows * g.line) {
        const int index = p.top + (y - g.listTop) / g.line;
        // Select would clamp a click on the blank space below a short list to the last entry.
        if (index >= int(p.entries.size()))
            return PickerOutcome::kOpen;
        // A click on the entry already selected opens it (the second click of a double click).
        if (index == p.selected)
            return ActivateSelectionOrName(p, memory);
        Select(p, memory, index);
        return PickerOutcome::kOpen;
    }
    if (y >= g.filterTop && y < g.filterTop + g.line) {
        NextFilter(p, memory);
        return PickerOutcome::kOpen;
    }
    if (y >= g.buttonTop && y < g.buttonTop + g.line) {
        if (x >= g.openX0 && x < g.openX1)
            return ActivateSelectionOrName(p, memory);
        if (x >= g.cancelX0 && x < g.cancelX1)
            return PickerOutcome::kCancelled;
    }
    return PickerOutcome::kOpen;
}

// The tail of a text that fits `columns` cells, marked with "..." when cut.
std::string FitTail(std::string_view text, int columns)
{
    // No room for the dots and a character. This also catches negative counts from a narrow area,
    // which would wrap when converted to size_t.
    if (columns <= 3)
        return {};
    if (int(text.size()) <= columns)
        return std::string(text);
    // "models/rocks" in 8 columns keeps its last 5 characters: "...rocks".
    return "..." + std::string(text.substr(text.size() - size_t(columns - 3)));
}

}  // namespace

// Tries the patterns from left to right. Blanks are not trimmed, and a pattern without a leading
// '*' matches nothing, not even the same name.
bool MatchesFilter(std::string_view name, std::string_view patterns)
{
    while (!patterns.empty()) {
        const size_t end = patterns.find(';');
        const std::string_view pattern = patterns.substr(0, end);
        if (pattern == "*.*" || pattern == "*")
            return true;
        if (pattern.size() > 1 && pattern[0] == '*' && EndsWithNoCase(name, pattern.substr(1)))
            return true;
        // npos + 1 is 0, so going on would remove nothing and repeat the last pattern forever.
        if (end == std::string_view::npos)
            break;
        patterns.remove_prefix(end + 1);
    }
    return false;
}

// The picker keeps a span, not a copy, so the filter array must outlive its use. The remembered
// name is compared with bare file names, so a typed path leaves nothing selected.
void OpenFilePicker(FilePicker& picker, FilePickerMemory& memory,
                    std::span<const FileFilter> filters)
{
    picker.filters = filters;
    picker.message.clear();
    picker.chosen.clear();
    picker.nameFilledIn = !memory.name.empty();
    // DrawFilePicker indexes the filters with this value unchecked; this reset and the wrap in
    // NextFilter keep it in range.
    if (memory.filterIndex < 0 || memory.filterIndex >= int(filters.size()))
        memory.filterIndex = 0;
    if (!memory.directory.empty() && os::KindOfPath(memory.directory) != os::PathKind::kDirectory)
        memory.directory.clear();  // the remembered folder is gone: start where we are
    ReadDirectory(picker, memory);
    // Show the remembered file selected when it is still there.
    for (size_t i = 0; i < picker.entries.size(); ++i)
        if (!picker.entries[i].isDirectory && picker.entries[i].name == memory.name)
            Select(picker, memory, int(i));
}

PickerOutcome HandlePickerEvent(FilePicker& p, FilePickerMemory& memory, const WindowEvent& event)
{
    switch (event.kind) {
    case EventKind::kQuit: return PickerOutcome::kCancelled;
    case EventKind::kKeyDown: return HandleKey(p, memory, event.key);
    case EventKind::kText:
        for (char c : event.text) {
            // Keeps printable ASCII only. Bytes of 0x80 and above fail one of the two tests
            // whether char is signed or not.
            if (c < 0x20 || c > 0x7E)
                continue;
            // Reads and clears the flag in one step: the first accepted character wipes the
            // filled-in name, and the rest of the same event is appended.
            if (std::exchange(p.nameFilledIn, false))
                memory.name.clear();
            // Limits typing only; further characters are dropped, while a name taken from the list
            // is not cut.
            if (memory.name.size() < kMaxNameLength)
                memory.name.push_back(c);
        }
        p.message.clear();
        return PickerOutcome::kOpen;
    case EventKind::kLeftDown:
        if (event.x < 0 || event.y < 0 || event.x >= p.width || event.y >= p.height)
            return PickerOutcome::kOpen;
        return HandleClick(p, memory, event.x, event.y);
    case EventKind::kWheel: {
        const int rows = Geometry(p).listRows;
        // The last entry stops at the bottom row: 50 entries in 17 rows give 33. The wheel leaves
        // the selection where it is, even out of view.
        const int maxTop = std::max(0, int(p.entries.size()) - rows);
        p.top = std::clamp(p.top - event.wheel / 40, 0, maxTop);  // 3 rows per notch
        return PickerOutcome::kOpen;
    }
    // A dropped folder is entered instead, and the dialog stays open.
    case EventKind::kDropFile: return Activate(p, memory, event.text);
    default: return PickerOutcome::kOpen;
    }
}

void DrawFilePicker(Bitmap32 target, FilePicker& p, const FilePickerMemory& memory,
                    const FontCell& cell)
{
    // Stored before Geometry is called, which reads these three fields and not the parameters.
    p.width = target.width;
    p.height = target.height;
    p.cell = cell;
    FillPixels(target.pixels, size_t(target.width) * size_t(target.height), kBackground);
    const PickerGeometry g = Geometry(p);
    // Leaves 8 pixels on either side: 640 pixels and an 8-pixel cell give 78 columns.
    const int columns = (target.width - 16) / cell.width;
    auto text = [&](int32_t x, int32_t y, std::string_view s, uint32_t colour) {
        DrawText(target, x, y, s, colour, cell);
    };

    text(8, 8, "Open file", kHeadingColour);
    text(8, 8 + g.line, FitTail(memory.directory, columns), kTextColour);
    DrawRectangle(target, 4, g.listTop - 3, target.width - 5, g.listTop + g.listRows * g.line,
                  kFrameColour);
    for (int row = 0; row < g.listRows; ++row) {
        const int index = p.top + row;
        if (index >= int(p.entries.size()))
            break;
        const PickerEntry& e = p.entries[size_t(index)];
        const int32_t y = g.listTop + row * g.line;
        // The slash exists on screen only; the entry keeps the bare name that Activate joins.
        const std::string shown = e.isDirectory ? e.name + "/" : e.name;
        if (index == p.selected)
            DrawRectangle(target, 6, y - 1, target.width - 7, y + g.line - 2, kFrameColour);
        text(10, y + 1, FitTail(shown, columns - 1),
             index == p.selected ? kHeadingColour : kTextColour);
    }
    const std::string nameLabel = "File name: ";
    text(8, g.nameTop, nameLabel, kTextColour);
    // The "|" marks the typing position. It is added before the cut, so a long name loses its
    // start and the mark stays visible.
    text(8 + int32_t(nameLabel.size()) * cell.width, g.nameTop,
         FitTail(memory.name + "|", columns - int(nameLabel.size())),
         p.nameFilledIn ? kHeadingColour : kTextColour);
    if (!p.filters.empty()) {
        const FileFilter& f = p.filters[size_t(memory.filterIndex)];
        text(8, g.filterTop, FitTail("Files of type: " + std::string(f.label), columns),
             kTextColour);
    }
    DrawRectangle(target, g.openX0, g.buttonTop - 2, g.openX1, g.buttonTop + g.line - 2,
                  kFrameColour);
    // Each button is 8 cells wide: two cells before the 4 letters here and one before the 6 of
    // "Cancel" centre both.
    text(g.openX0 + 2 * cell.width, g.buttonTop, "Open", kTextColour);
    DrawRectangle(target, g.cancelX0, g.buttonTop - 2, g.cancelX1, g.buttonTop + g.line - 2,
                  kFrameColour);
    text(g.cancelX0 + cell.width, g.buttonTop, "Cancel", kTextColour);
    if (!p.message.empty())
        text(g.cancelX1 + 2 * cell.width, g.buttonTop,
             FitTail(p.message, std::max(0, (target.width - g.cancelX1) / cell.width - 3)),
             kDimColour | kHeadingColour);
}
