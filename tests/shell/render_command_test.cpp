/*
 * Runs the render command at two levels: its argument parser alone, and the complete run, which
 * returns an exit status and leaves a PNG. Both take the words as writable char pointers, so each
 * test keeps the strings alive while the pointers are in use. The successful runs read the picture
 * back from disk, which checks the written file along with the drawing. Pixels are counted against
 * loose lower bounds instead of being compared with a stored picture.
 */
#include "shell/render_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "render/png_image.h"

namespace {

// Takes args by value, so the parser gets writable characters of its own. They are gone after the
// call: whatever the tests read from options later must not point into them.
bool Parse(RenderOptions& options, std::vector<std::string> args, std::string& error)
{
    std::vector<char*> argv;
    // By reference: a pointer into a loop copy would dangle after each pass.
    for (std::string& a : args)
        argv.push_back(a.data());
    return ParseRenderOptions(options, argv, error);
}

}  // namespace

TEST(RenderCommand, ParsesOptionsAndDefaults)
{
    RenderOptions o;
    std::string error;
    ASSERT_TRUE(Parse(o, {"out.png"}, error)) << error;
    EXPECT_EQ(o.width, 1520);
    EXPECT_EQ(o.height, 1008);
    EXPECT_EQ(o.mode, 0);
    EXPECT_EQ(o.zoom, 0.0f);  // half the view height
    EXPECT_TRUE(o.objectPath.empty());

    // The same o is parsed into again, so an outPath already filled must not turn this out.png
    // into the object. Options may stand before, between and after the two plain words.
    ASSERT_TRUE(Parse(o,
                      {"--mode", "8", "out.png", "--size", "256x192", "--turn", "1,2,255", "--zoom",
                       "80.5", "--do", "show chunks", "cube.ply", "--do", "zoom in"},
                      error))
        << error;
    EXPECT_EQ(o.outPath, "out.png");
    EXPECT_EQ(o.objectPath, "cube.ply");
    EXPECT_EQ(o.mode, 8);
    EXPECT_EQ(o.width, 256);
    EXPECT_EQ(o.height, 192);
    EXPECT_EQ(o.turn[0], 1);
    EXPECT_EQ(o.turn[2], 255);
    // 80.5 is exact in binary, so plain equality holds.
    EXPECT_EQ(o.zoom, 80.5f);
    // Repeated --do words add up in the order given.
    EXPECT_EQ(o.commands, (std::vector<std::string>{"show chunks", "zoom in"}));
}

TEST(RenderCommand, RejectsBadArguments)
{
    // Each list breaks one rule. The first two name no output file, and the next two end before an
    // option's value. 256 is one past the 255 accepted above, and 99999999999 does not fit in 32
    // bits. Zero is a multiple of 8, so "0x8" needs a check of its own; nan compares false with
    // everything, so a bare "zoom <= 0" test would let it through.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--mode", "3"},
        {"out.png", "--mode"},
        {"out.png", "--do"},
        {"out.png", "--mode", "22"},
        {"out.png", "--mode", "-1"},
        {"out.png", "--mode", "2x"},
        {"out.png", "--size", "100x100"},  // not multiples of 8
        {"out.png", "--size", "0x8"},
        {"out.png", "--size", "99999999999x8"},
        {"out.png", "--size", "64"},
        {"out.png", "--turn", "1,2"},
        {"out.png", "--turn", "1,2,256"},
        {"out.png", "--turn", "1,2,3,4"},
        {"out.png", "--zoom", "0"},
        {"out.png", "--zoom", "nan"},
        {"out.png", "--zoom", "inf"},
        {"out.png", "--colour", "red"},
        {"out.png", "a.ply", "b.ply"},
    };
    for (const auto& args : cases) {
        std::string joined;
        for (const std::string& a : args)
            joined += a + " ";
        SCOPED_TRACE(joined);
        // Fresh for each case, so nothing left by an earlier one can decide the result.
        RenderOptions o;
        std::string error;
        EXPECT_FALSE(Parse(o, args, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(RenderCommand, FailuresExitWithStatusOneAndWriteNothing)
{
    const std::string dir = testing::TempDir();
    const std::string out = dir + "/render_command_missing.png";
    // A file left by an earlier run would fail the last check.
    std::filesystem::remove(out);
    std::string missing = dir + "/no_such_object.ply";
    std::string outArg = out;
    std::vector<char*> args = {outArg.data(), missing.data()};
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(RunRenderCommand(args, err), 1);
    // The temporary file starts empty, so its position equals the bytes written. It has to be read
    // before fclose, which also deletes the file.
    EXPECT_GT(std::ftell(err), 0);  // a message was printed
    std::fclose(err);
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(RenderCommand, WritesTheFrameOfAFileOrTheHeart)
{
    const std::string cube = std::string(VESKARO_DATA_DIR) + "/meshes/ply/cube_binary.ply";
    ASSERT_TRUE(std::filesystem::exists(cube)) << "test data missing: " << cube;
    const std::string out = testing::TempDir() + "/render_command_frame.png";
    // The empty string stands for a command line without an object word.
    for (const std::string& object : {cube, std::string()}) {
        SCOPED_TRACE(object.empty() ? "heart" : object);
        std::vector<std::string> words = {out, "--size", "64x48",  "--mode",
                                          "2", "--turn", "20,30,0"};
        if (!object.empty())
            words.push_back(object);
        std::vector<char*> args;
        for (std::string& w : words)
            args.push_back(w.data());
        // Without this the second pass could read the first pass's picture and still succeed.
        std::filesystem::remove(out);
        ASSERT_EQ(RunRenderCommand(args, stderr), 0);
        Block<uint32_t> pixels;
        int32_t width = 0, height = 0;
        std::string error;
        ASSERT_TRUE(ReadPngFile(out, pixels, width, height, error)) << error;
        EXPECT_EQ(width, 64);
        EXPECT_EQ(height, 48);
        // More than 200 of the 64 * 48 = 3072 pixels must be drawn.
        EXPECT_GT(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return p != 0; }),
                  200);
    }
}

TEST(RenderCommand, DrawsThePerPixelLightingModesWithFur)
{
    // Each of these modes draws more than one colour; fur rendering grows strands (colours
    // h * 32: no red, low five bits clear), which needs the fur map made for the command.
    const std::string out = testing::TempDir() + "/render_command_lit.png";
    // 21 is the last mode: the parser test above has 22 refused.
    for (int mode = 15; mode <= 21; ++mode) {
        SCOPED_TRACE(mode);
        std::vector<std::string> words = {out, "--size", "64x48", "--mode", std::to_string(mode)};
        std::vector<char*> args;
        for (std::string& w : words)
            args.push_back(w.data());
        ASSERT_EQ(RunRenderCommand(args, stderr), 0);
        Block<uint32_t> pixels;
        int32_t width = 0, height = 0;
        std::string error;
        ASSERT_TRUE(ReadPngFile(out, pixels, width, height, error)) << error;
        std::vector<uint32_t> colours(pixels.begin(), pixels.end());
        // std::unique drops only neighbouring duplicates, so sorting first makes its result the
        // number of distinct colours.
        std::sort(colours.begin(), colours.end());
        EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), 20);
        if (mode == 21) {
            // The mask leaves bits 5 to 12 free, just the range of h * 32 for h up to 255: 255 *
            // 32 = 0x1FE0 passes. Zero would pass too, hence the separate test for it.
            EXPECT_GT(std::count_if(pixels.begin(), pixels.end(),
                                    [](uint32_t p) { return p != 0 && (p & 0xFFE01Fu) == 0; }),
                      20);
        }
    }
}
