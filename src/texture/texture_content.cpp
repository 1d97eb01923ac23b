/*
 * Switches the texture to another content by running its generator, then derives the bump map.
 */
#include "texture/texture_content.h"

#include "texture/fractal.h"

void ApplyTextureContent(TextureMaps& maps, TextureContent content, uint32_t* fractal,
                         int32_t width, int32_t height, float textureScale, Random& random)
{
    maps.content = content;
    switch (content) {
    case TextureContent::kStripes: FillStripes(maps); break;
    case TextureContent::kXor: FillXorPattern(maps); break;
    case TextureContent::kMandelbrot:
        RenderFractal(maps, fractal, width, height, textureScale);
        break;
    case TextureContent::kNone: FillWhite(maps); break;
    }
    // This has to come last, because texture-dependent bumps are computed from the texels just
    // written.
    BuildBumpMap(maps, random);
}
