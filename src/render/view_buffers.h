#pragma once
// The per-pixel buffers of the 3D view, W x H pixels, row y starting at pixel y * W.
// Sized when the view size changes, never per frame.
#include <cstdint>

#include "base/block.h"
#include "base/parallel.h"
#include "base/vecmath.h"
#include "render/raster.h"

inline constexpr float kFarDepth = 60000.1f;  // the cleared depth (bits 0x476A601A)

struct ViewBuffers {
    int32_t width = 0, height = 0;
    Block<uint32_t> color;       // bytes blue, green, red, fourth (not shown)
    Block<float> depth;          // one float per pixel
    Block<uint32_t> pick;        // element number per pixel, 0xFFFFFFFF none
    Block<uint8_t> layerCount;   // fragments per pixel (depth peeling)
    Block<uint32_t> layerStart;  // start of the pixel's fragment list (depth peeling); in
                                 // fur rendering the face seen at the pixel
    Block<float> layerPool;      // every pixel's fragment depths (depth peeling): sized from
                                 // the counts with room to spare, kept between frames
    Block<uint32_t> shadowMask;  // one bit per pixel: (W H) / 32 + 1 words
    Block<uint8_t> handleMarks;  // two flag bits per pixel: the tessellation-area handles
    Block<uint32_t> fractal;     // the fractal texture at view size; kept between frames

    // Results of the frame's vertex pass, one per vertex, so that the workers do per-vertex
    // work once instead of once per face corner: the walker position and the colour of the
    // light-map modes. Grown with the object, never per frame.
    Block<ScreenPoint> vertexPoints;
    Block<Float4> vertexShades;  // the band triangle modes: their environment coordinates
    Block<Float4> vertexTexels;  // the band modes: (u, v, z, 0) as their walkers take them
    // The planar shadow's corners ("display shadow"): each vertex thrown onto the shadow
    // plane once per frame, before the workers darken their regions. Grown with the object.
    Block<Vec3> shadowPoints;
    // The per-pixel lighting modes' face bins: per face, bit k set when the face may reach
    // worker region k, bit 7 when it is culled. Made once per frame so that each worker
    // walks only its own faces. Grown with the object.
    Block<uint8_t> faceRegions;
    // The Phong modes' surface seen at every pixel: its normal and (u, v, z, tint). Made on
    // the first frame in those modes, grown with the view.
    Block<Float4> surfaceNormals;
    Block<Float4> surfaceTexels;
    // The share of the object's vertices in view that the first of two row bands takes,
    // moved each frame towards where both bands take as long (render/frame_renderer.cpp).
    double bandShare = 0.5;
    // "Weighted transparency", per worker region: the faces of each band of rows (from
    // bandStarts[k], one more than the bands) and the four nearest depths of each pixel
    // of the band being drawn. Grown as needed, kept between frames.
    Block<uint32_t> bandStarts[4];
    Block<uint32_t> bandFaces[4];
    Block<float> bandLayers[4];

    // The strand heights of "Fur rendering" (texture/fur.h), made once at start-up; kept
    // when the view is resized.
    Block<uint8_t> furMap;

    // The frame's threads, kept between frames: the vertex pass, the binning and the
    // region workers run their shares on them.
    WorkerCrew crew;
};

// Makes room for the vertex pass of an object of vertexCount vertices (keeps the blocks when
// they are large enough).
void ReserveVertexScratch(ViewBuffers& buffers, uint32_t vertexCount);

// Allocates every buffer for a width x height view (both multiples of 8), or keeps them when
// the size is unchanged. Colour, depth and pick start cleared (0, far, none).
void ResizeViewBuffers(ViewBuffers& buffers, int32_t width, int32_t height);
