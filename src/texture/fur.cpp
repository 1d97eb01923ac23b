#include "texture/fur.h"

#include "base/random.h"

void GenerateFurMap(Block<uint8_t>& furMap, Random& random)
{
    if (furMap.size() != size_t(kFurMapBytes))
        furMap.Reset(size_t(kFurMapBytes));
    uint8_t* out = furMap.data();
    for (int32_t j = 0; j < kFurLayerCount; ++j) {
        // Every layer restarts the sequence, so the layers are the same draws in ranges
        // of different widths: a strand's heights agree from layer to layer.
        random.state = 10001;
        uint8_t* layer = out + size_t(j) * size_t(kFurLayerBytes);
        for (int32_t i = 0; i < kFurLayerBytes; ++i)
            layer[i] = uint8_t(RandomRange(random, 0, j - 4));
    }
}
