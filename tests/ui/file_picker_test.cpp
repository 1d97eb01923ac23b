#include "ui/file_picker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr FileFilter kFilters[] = {
    {"Stanford binary objects (*.ply)", "*.ply"},
    {"All files (*.*)", "*.*"},
};

class FilePickerTest : public testing::Test {
protected:
    void SetUp() override
    {
        root =
            fs::temp_directory_path() /
            ("veskaro_picker_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "models");
        for (const char* name : {"b.PLY", "a.ply", "notes.txt", ".hidden.ply", "models/c.ply"})
            std::ofstream(root / name) << "x";
        memory.directory = root.string();
    }
    void TearDown() override { fs::remove_all(root); }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const PickerEntry& e : picker.entries)
            names.push_back(e.isDirectory ? e.name + "/" : e.name);
        return names;
    }
    PickerOutcome Key(uint32_t key)
    {
        WindowEvent e;
        e.kind = EventKind::kKeyDown;
        e.key = key;
        return HandlePickerEvent(picker, memory, e);
    }
    PickerOutcome Type(const std::string& text)
    {
        WindowEvent e;
        e.kind = EventKind::kText;
        e.text = text;
        return HandlePickerEvent(picker, memory, e);
    }

    // The first row of the list (picker coordinates) that selects `name` when clicked;
    // the picker must have been drawn. -1 when no row does.
    int32_t RowOf(const std::string& name) const
    {
        WindowEvent click;
        click.kind = EventKind::kLeftDown;
        click.x = 40;
        for (int32_t y = 0; y < picker.height; ++y) {
            click.y = y;
            FilePicker probe = picker;
            FilePickerMemory m = memory;
            HandlePickerEvent(probe, m, click);
            if (probe.selected >= 0 && probe.entries[size_t(probe.selected)].name == name)
                return y;
        }
        return -1;
    }

    fs::path root;
    FilePickerMemory memory;
    FilePicker picker;
};

TEST_F(FilePickerTest, ListsFoldersThenMatchingFilesAndSwitchesFilters)
{
    OpenFilePicker(picker, memory, kFilters);
    // Hidden files are left out; the extension matches in any letter case.
    EXPECT_EQ(Names(), (std::vector<std::string>{"../", "models/", "a.ply", "b.PLY"}));
    Key(key::kTab);
    EXPECT_EQ(memory.filterIndex, 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"../", "models/", "a.ply", "b.PLY", "notes.txt"}));
}

TEST_F(FilePickerTest, KeyboardChoosesAFileAndEntersFolders)
{
    OpenFilePicker(picker, memory, kFilters);
    Key(key::kDown);  // "../"
    Key(key::kDown);  // "models/"
    EXPECT_EQ(Key(key::kEnter), PickerOutcome::kOpen);
    EXPECT_EQ(fs::path(memory.directory), root / "models");
    EXPECT_EQ(Names(), (std::vector<std::string>{"../", "c.ply"}));
    Key(key::kDown);
    Key(key::kDown);
    EXPECT_EQ(memory.name, "c.ply") << "selecting a file puts its name in the field";
    EXPECT_EQ(Key(key::kEnter), PickerOutcome::kChosen);
    EXPECT_EQ(fs::path(picker.chosen), root / "models" / "c.ply");

    // Backspace with an empty name goes up one folder.
    memory.name.clear();
    Key(key::kBackspace);
    EXPECT_EQ(fs::path(memory.directory), root);
}

TEST_F(FilePickerTest, TypedNamesAreOpenedRelativeToTheFolder)
{
    OpenFilePicker(picker, memory, kFilters);
    Type("models/c.ply");
    EXPECT_EQ(Key(key::kEnter), PickerOutcome::kChosen);
    EXPECT_EQ(fs::path(picker.chosen), root / "models" / "c.ply");

    // A name that does not exist is refused with a note, and the dialog stays open.
    OpenFilePicker(picker, memory, kFilters);
    memory.name = "missing.ply";
    EXPECT_EQ(Key(key::kEnter), PickerOutcome::kOpen);
    EXPECT_FALSE(picker.message.empty());
    // Typing drops characters that are not printable ASCII.
    memory.name.clear();
    Type("a\x01\xC3\xA9.ply");
    EXPECT_EQ(memory.name, "a.ply");
    EXPECT_EQ(Key(key::kEscape), PickerOutcome::kCancelled);
}

TEST_F(FilePickerTest, RemembersFolderNameAndFilter)
{
    OpenFilePicker(picker, memory, kFilters);
    Key(key::kTab);
    Type("models/c.ply");
    ASSERT_EQ(Key(key::kEnter), PickerOutcome::kChosen);

    FilePicker again;
    OpenFilePicker(again, memory, kFilters);
    EXPECT_EQ(fs::path(memory.directory), root / "models");
    EXPECT_EQ(memory.name, "c.ply");
    EXPECT_EQ(memory.filterIndex, 1);
    ASSERT_GE(again.selected, 0);
    EXPECT_EQ(again.entries[size_t(again.selected)].name, "c.ply");

    // The remembered name is replaced by what is typed, not added to; once typed, the name
    // is edited a character at a time.
    picker = again;
    Type("../a.ply");
    EXPECT_EQ(memory.name, "../a.ply");
    Key(key::kBackspace);
    EXPECT_EQ(memory.name, "../a.pl");
    // A name filled in from the list goes whole with one Backspace; the next goes up a folder.
    Key(key::kDown);
    ASSERT_EQ(memory.name, "c.ply");
    Key(key::kBackspace);
    EXPECT_EQ(memory.name, "");
    EXPECT_EQ(fs::path(memory.directory), root / "models");
    Key(key::kBackspace);
    EXPECT_EQ(fs::path(memory.directory), root);
}

TEST_F(FilePickerTest, MouseSelectsThenOpensOnASecondClick)
{
    OpenFilePicker(picker, memory, kFilters);
    std::vector<uint32_t> pixels(320 * 400);
    DrawFilePicker({pixels.data(), 320, 400}, picker, memory, kNarrowCell);
    // Rows of the list: find "a.ply" by clicking down the list until it is selected.
    WindowEvent click;
    click.kind = EventKind::kLeftDown;
    click.x = 40;
    int row = -1;
    for (int y = 0; y < 400 && row < 0; ++y) {
        click.y = y;
        FilePicker probe = picker;
        FilePickerMemory m = memory;
        HandlePickerEvent(probe, m, click);
        if (probe.selected >= 0 && probe.entries[size_t(probe.selected)].name == "a.ply")
            row = y;
    }
    ASSERT_GE(row, 0);
    click.y = row;
    EXPECT_EQ(HandlePickerEvent(picker, memory, click), PickerOutcome::kOpen);
    EXPECT_EQ(HandlePickerEvent(picker, memory, click), PickerOutcome::kChosen);
    EXPECT_EQ(fs::path(picker.chosen), root / "a.ply");
}

// A click on the selected folder enters it by the entry's own name, while entering re-reads
// the list that holds that name: the name must not be read from the old list afterwards
// (under AddressSanitizer a heap-use-after-free; otherwise the entry now at the folder's
// row decides whether the typed name is cleared).
TEST_F(FilePickerTest, ASecondClickOnTheSelectedFolderEntersIt)
{
    std::vector<uint32_t> pixels(320 * 400);
    auto enterByTwoClicks = [&](const std::string& folder) {
        OpenFilePicker(picker, memory, kFilters);
        DrawFilePicker({pixels.data(), 320, 400}, picker, memory, kNarrowCell);
        WindowEvent click;
        click.kind = EventKind::kLeftDown;
        click.x = 40;
        click.y = RowOf(folder);
        ASSERT_GE(click.y, 0) << folder;
        EXPECT_EQ(HandlePickerEvent(picker, memory, click), PickerOutcome::kOpen);
        EXPECT_EQ(HandlePickerEvent(picker, memory, click), PickerOutcome::kOpen);
        EXPECT_EQ(fs::path(memory.directory), root / folder);
    };

    // "models/" stands at row 1, where its own list then shows "c.ply": the remembered
    // file name is not the folder's and stays.
    memory.name = "c.ply";
    enterByTwoClicks("models");
    EXPECT_EQ(memory.name, "c.ply");

    // A folder whose list outgrows the old one (the list moves in memory), entered with its
    // own name typed: the typed folder name is cleared.
    const std::string big = "a folder with a rather long name";
    fs::create_directories(root / big);
    for (int i = 0; i < 40; ++i)
        std::ofstream(root / big / ("part" + std::to_string(i) + ".ply")) << "x";
    memory.directory = root.string();
    memory.name = big;
    enterByTwoClicks(big);
    EXPECT_EQ(memory.name, "");
    EXPECT_EQ(picker.entries.size(), 41u);
}

TEST(MatchesFilter, Patterns)
{
    EXPECT_TRUE(MatchesFilter("x.3DS", "*.3ds"));
    EXPECT_TRUE(MatchesFilter("noextension", "*.*"));
    EXPECT_TRUE(MatchesFilter("a.raw", "*.bmp;*.raw"));
    EXPECT_FALSE(MatchesFilter("a.ply.bak", "*.ply"));
    EXPECT_FALSE(MatchesFilter("ply", "*.ply"));
}

}  // namespace
