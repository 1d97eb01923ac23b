#pragma once
// The action of "texture content": the generator of the new content, then the bump map.
#include <cstdint>

#include "texture/texture_maps.h"

struct Random;

// Sets maps.content and runs its generator (stripes, xor pattern, the fractal for the
// texture scale into the width x height `fractal` buffer, or white), then rebuilds the bump
// map. The caller has already stepped the command to `content`.
void ApplyTextureContent(TextureMaps& maps, TextureContent content, uint32_t* fractal,
                         int32_t width, int32_t height, float textureScale, Random& random);
