#pragma once
// The repairs that delete faces by what the analyses found: the faces no orientation saw,
// the faces outside the dragged area, and the faces chosen by the inside-vertex marks
// (`insideVertexBits`: set = seen from outside) and the collided-edge marks. Each marks
// the faces it drops deleted and compacts the array (RemoveDeletedFaces), so per-face arrays
// stay aligned; the caller removes unused vertices and rebuilds.
#include <cstdint>

struct Mesh;

// Keeps the faces whose byte in `keep` is not 0, in order. When no face is kept the mesh is
// left as it was (an object never loses all its faces this way). Returns the faces dropped.
uint32_t KeepFlaggedFaces(Mesh& mesh, const uint8_t* keep);

// Keeps the faces whose three corners lie in the area of the view: min(x0, x1) <= x <
// max(x0, x1) and the same for y, with x and y taken from screenVertices (the last frame's
// positions, so screenVertices must hold every vertex). `area` is x0, y0, x1, y1 in view
// pixels. Every face may go. Returns the faces dropped.
uint32_t CropFaces(Mesh& mesh, const float area[4]);

// For every inside vertex, ascending: each face at it whose three edges all lack the
// collided mark is deleted; a face with a collided edge is kept, and the vertex's later
// faces are still examined. Needs InsideMarksFit, CollidedMarksFit and the edge table of
// the current faces; does nothing otherwise. Returns the faces deleted.
uint32_t RemoveInsideTriangles(Mesh& mesh);

// Deletes every face whose three corners are inside vertices. Needs InsideMarksFit; does
// nothing otherwise. Returns the faces deleted.
uint32_t RemoveInnerTriangles(Mesh& mesh);

// Deletes every face of the chunk (FaceOfChunk, mesh/chunks.h) whose three corners were all seen from
// outside. Needs InsideMarksFit and faceChunk; does nothing otherwise. Returns the faces
// deleted.
uint32_t DeleteOuterFacesOfChunk(Mesh& mesh, uint32_t chunk);
