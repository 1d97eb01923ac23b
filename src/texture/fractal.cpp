/*
 * Colours each pixel by the number of steps its orbit takes to escape. RenderFractal splits the
 * rows into bands, FractalBand turns each pixel into a constant pair for FractalIterate, and the
 * finished top-left corner is then copied into the texture. The workers share one job record that
 * they only read, and write to separate rows, so they need no locking.
 */
#include "texture/fractal.h"

#include <algorithm>

#include "base/parallel.h"
#include "texture/texture_maps.h"

int32_t FractalIterate(float c0, float c1)
{
    float p = 0.0f, q = 0.0f;
    float savedP = 0.0f, savedQ = 0.0f;
    int32_t k = 0;
    for (int32_t n = 0;;) {
        if (p * p + q * q > 4.0f)
            return n;
        const float nextP = 2.0f * p * q + c0;
        const float nextQ = p * p - q * q + c1;
        // A periodic orbit never escapes: stop as soon as it comes back to a saved point.
        if (nextP > savedP - 0.000001f && nextP <= savedP + 0.000001f &&
            nextQ > savedQ - 0.000001f && nextQ <= savedQ + 0.000001f)
            return 0;
        // Holding the saved point for 20 steps lets the test above catch cycles of up to 20 steps
        // once the orbit has settled.
        if (++k == 20) {
            k = 0;
            savedP = nextP;
            savedQ = nextQ;
        }
        if (++n == 1000)
            return 0;
        p = nextP;
        q = nextQ;
    }
}

namespace {

struct FractalJob {
    uint32_t* fractal;
    int32_t width, height, jobCount;
    float rowStep, columnStep, offset0, offset1;
};

void FractalBand(void* context, uint32_t parameter)
{
    const FractalJob& job = *static_cast<const FractalJob*>(context);
    const int32_t k = int32_t(parameter);
    const int32_t rows = job.height / job.jobCount;
    const int32_t first = k * rows;
    // The last job takes the remainder too, so every row of the view is computed.
    const int32_t last = k == job.jobCount - 1 ? job.height : first + rows;
    for (int32_t y = first; y < last; ++y) {
        const float c0 = float(y) * job.rowStep - job.offset0;
        // A step count is at most 999, so a pixel is at most 9,990,999 and its top byte stays 0.
        uint32_t* row = job.fractal + size_t(y) * size_t(job.width);
        for (int32_t x = 0; x < job.width; ++x)
            row[x] = uint32_t(FractalIterate(c0, float(x) * job.columnStep - job.offset1)) * 10001u;
    }
}

}  // namespace

void RenderFractal(TextureMaps& maps, uint32_t* fractal, int32_t width, int32_t height, float s)
{
    // More jobs than processors: bands near the set cost far more than bands outside it.
    const int32_t jobCount = std::min(ProcessorCount() + 3, 64);
    // A larger s shrinks both steps, which magnifies the picture. For s = 0 pixel (0, 0) is the
    // pair (-1.12, -0.48).
    FractalJob job{fractal,
                   width,
                   height,
                   jobCount,
                   1.0f / (4000.571f + s),
                   1.0f / (9000.287f + s),
                   1.12f - 0.000008f * s,
                   0.48f - 0.000008f * s};
    // The bands read this local job through a pointer, so all of them must have finished when the
    // call returns.
    ParallelRun(FractalBand, &job, 0, jobCount);
    const int32_t rows = std::min(height, kTextureSize), columns = std::min(width, kTextureSize);
    for (int32_t v = 0; v < rows; ++v)
        CopyElements(maps.texture.data() + v * kTextureSize, fractal + size_t(v) * size_t(width),
                     size_t(columns));
    RefreshSmallTexture(maps);
}
