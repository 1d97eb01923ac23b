// The key "X" in the headless application: the chosen picture becomes the texture, the small
// texture follows, and the status line says whether the picture was used.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless_platform.h"
#include "shell/app.h"
#include "shell/startup.h"
#include "shell/window_procedure.h"
#include "texture/texture_maps.h"

namespace {

std::string Picture(const char* name)
{
    return std::string(VESKARO_DATA_DIR) + "/pictures/" + name;
}

std::vector<uint32_t> TextureOf(const App& app)
{
    return {app.maps.texture.begin(), app.maps.texture.end()};
}

}  // namespace

TEST(PictureLoading, XLoadsThePictureRefreshesTheSmallTextureAndSaysSo)
{
    HeadlessPlatform platform;
    const std::unique_ptr<App> app = Startup(platform, {});
    const std::vector<uint32_t> stripes = TextureOf(*app);

    // A 256 x 256 palette picture lands top-left, its bottom row (y = 255) first: block
    // i = 16 * 15 of the data's 8-bit pattern, (red, green, blue) = (0, 255, 15).
    platform.openAnswers.push_back(Picture("win8_256x256.bmp"));
    HandleKeyDown(*app, 'X');
    EXPECT_EQ(app->statusText, "Texture loaded");
    EXPECT_EQ(app->maps.texture[0] & 0xFFFFFF, 0x00FF0Fu);
    EXPECT_EQ(app->maps.texture[300], stripes[300]);  // beyond the picture: as it was
    for (int v = 0; v < kSmallTextureSize; ++v)
        for (int u = 0; u < kSmallTextureSize; ++u)
            ASSERT_EQ(app->maps.smallTexture[size_t(v * kSmallTextureSize + u)],
                      app->maps.texture[size_t(v * 512 + u)]);

    // Neither a file that cannot be read nor a cancelled dialog brings back the picture read
    // before: the texture changed since, and stays so.
    FillStripes(app->maps);
    platform.openAnswers.push_back(std::string("/nonexistent/picture.bmp"));
    HandleKeyDown(*app, 'X');
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0], "File read error. ");
    platform.openAnswers.push_back(std::nullopt);
    HandleKeyDown(*app, 'X');
    EXPECT_TRUE(TextureOf(*app) == stripes);

    // A picture that cannot be used leaves the texture and says why.
    platform.openAnswers.push_back(Picture("win8rle_256x256.bmp"));
    HandleKeyDown(*app, 'X');
    EXPECT_EQ(app->statusText, "Texture not loaded: compressed BMP");
    EXPECT_TRUE(TextureOf(*app) == stripes);
}
