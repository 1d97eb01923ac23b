#pragma once
// The one object the program edits: a triangle soup of vertices and faces plus the arrays
// derived from them (normals, edges, chunk labels, texture coordinates, the view-space
// copies the renderer fills each frame) and the results of the last analyses.
//
// Invariants between commands (after RebuildMeshData or RefreshMeshData):
//  1. every index in `faces` is below `vertexCount`;
//  2. no face is deleted or degenerate;
//  3. every vertex is used by at least one face;
//  4. the normals, chunk labels, chunk table and edge table describe the current arrays;
//  5. `insideVertexBits` and `collidedEdgeBits` are empty or describe the mesh as it was
//     when they were computed (repairs that delete faces empty them: DiscardAnalyses).
//
// A face to be removed is marked, never removed in the middle of a loop: all three corners
// set to kDeletedIndex, or two equal corners; RemoveDeletedFaces compacts the array.
#include <cstdint>
#include <functional>
#include <span>

#include "base/block.h"
#include "base/progress.h"
#include "base/vecmath.h"
#include "mesh/tex_coords.h"

// Object coordinates; after a rebuild the object is centred and its largest half-extent is 1.
using Vertex = Vec3;

// Three vertex indices. The normal is (P[b] - P[a]) x (P[c] - P[a]): the corners run
// counter-clockwise seen from the side the normal points to.
struct Face {
    uint32_t a, b, c;
    friend bool operator==(const Face&, const Face&) = default;
};
static_assert(sizeof(Face) == 12);

// A unique edge, the smaller index first.
struct Edge {
    uint32_t a, b;
    friend bool operator==(const Edge&, const Edge&) = default;
};

// Per chunk number: its faces (and, after OptimizeChunks, its vertices) as ranges.
struct ChunkRecord {
    uint32_t faceCount, vertexCount, firstVertex, firstFace;
};

// Per chunk number: its slice of `edges`.
struct ChunkEdgeRange {
    uint32_t edgeCount, firstEdge;
};

struct TexCoord {
    float u, v;  // in texels of the 512 x 512 texture
};
struct TexelCoord {
    int16_t u, v;  // rounded; a texel address is v * 512 + u
};

inline constexpr uint32_t kDeletedIndex = 0xFFFFFFFFu;

// Whether every corner of the face indexes one of vertexCount vertices (kDeletedIndex does
// not). Branch-free, for the loops over all faces.
inline bool CornersInRange(const Face& f, uint32_t vertexCount)
{
    return (f.a < vertexCount) & (f.b < vertexCount) & (f.c < vertexCount);
}
inline constexpr Face kDeletedFace{kDeletedIndex, kDeletedIndex, kDeletedIndex};

// Room kept behind the arrays, in elements: lets loops read a fourth float behind the last
// 3-float element and lets tools append a few elements in place.
inline constexpr uint32_t kNormalHeadroom = 400;
inline constexpr uint32_t kVertexHeadroom = 440;
inline constexpr uint32_t kFaceHeadroom = 465;

struct Mesh {
    Block<Vec3> faceNormals;      // unit normal of each face, object space
    Block<Vec3> viewFaceNormals;  // face normals in view space (renderer, each frame)
    Block<Vec3> vertexNormals;    // unit vertex normals, object space
    uint32_t vertexCount = 0;
    uint32_t faceCount = 0;
    Block<Vertex> vertices;
    Block<Face> faces;
    Block<Vec3> screenVertices;     // x, y in pixels, z depth (renderer, each frame)
    Block<Vec3> viewVertexNormals;  // vertex normals in view space (renderer, each frame)
    Block<Edge> edges;              // the unique edges, grouped by chunk
    uint32_t edgeCount = 0;
    Block<uint8_t> borderEdgeBits;  // bit i set: edge i belongs to exactly one face of its chunk

    Block<TexCoord> texCoords;
    Block<TexelCoord> texelCoords;
    // How texCoords are generated ("texture mapping" and the texture scale); every rebuild
    // regenerates them with these.
    TextureMapping texMapping = TextureMapping::kXy;
    float texScale = 255.0f;

    // Chunk number of each face; empty until chunks were detected. note: 32 bits wide, so a
    // soup of more than 65,535 pieces keeps distinct labels (the chunk file stores 16 bits).
    Block<uint32_t> faceChunk;
    uint32_t chunkCount = 0;        // chunks found; 0 before the first detection
    Block<ChunkRecord> chunkTable;  // indexed by chunk number 0 .. chunkCount
    Block<ChunkEdgeRange> chunkEdgeRanges;
    uint32_t largestChunkFaces = 0;  // faces of the largest chunk (SortFacesByChunk)
    int32_t currentChunk = -1;       // picked by the user; -1 none

    uint32_t joinedVertexCount = 0;  // the part added by the last join: the last
    uint32_t joinedFaceCount = 0;    // joinedVertexCount vertices and joinedFaceCount faces

    Block<uint8_t> insideVertexBits;  // set: seen from outside; empty: not analysed
    uint32_t insideVertexCount = 0;
    Block<uint8_t> collidedEdgeBits;  // set: the edge passes through a face; empty: not analysed
    uint32_t collidedEdgeCount = 0;   // collided edges minus one, 0 when there is none
};

// Which arrays AllocateMeshArrays and ReleaseMeshArrays work on.
enum class MeshArraySet : uint8_t {
    kAll,      // `vertices` and `faces` too
    kDerived,  // the arrays computed from them (normals, view copies, edges, texture
               // coordinates); `vertices` and `faces` are kept
};

// Allocates the arrays of the set for the current counts (the caller sets vertexCount and
// faceCount first). Derived arrays are not cleared: the rebuild writes them in full.
void AllocateMeshArrays(Mesh& mesh, MeshArraySet set);

// Releases the arrays of the set; both sets release `faceChunk`.
void ReleaseMeshArrays(Mesh& mesh, MeshArraySet set);

// Marks every degenerate face deleted, then compacts `faces` keeping their order.
void RemoveDeletedFaces(Mesh& mesh);

// Empties `insideVertexBits` and `collidedEdgeBits` and zeroes their counts. The command
// action that calls it also switches off "mark inside vertices" and "mark intersected edges".
void DiscardAnalyses(Mesh& mesh);

// Fills the added part of a join: addedVertices vertices and addedFaces faces with indices
// local to the added part. Returns false when the source turns out unusable; the mesh is
// then left exactly as it was.
using MeshPartReader = std::function<bool(std::span<Vertex> vertices, std::span<Face> faces)>;

// Appends a second object: grows `vertices` and `faces`, lets `reader` write the new part,
// fits the new part alone into the unit box, shifts its indices by the old vertex count,
// records joinedVertexCount / joinedFaceCount and reallocates the derived arrays. The
// caller runs RebuildMeshData afterwards. Returns the reader's verdict.
bool JoinMesh(Mesh& mesh, uint32_t addedVertexCount, uint32_t addedFaceCount,
              const MeshPartReader& reader);

// Replaces the object by the given arrays (copied), with every array allocated for their
// counts, without rebuilding: the state a loader leaves before RebuildMeshData.
void InstallMeshArrays(Mesh& mesh, std::span<const Vertex> vertices, std::span<const Face> faces);

// Whether the inside-vertex marks describe the current vertices: present and at least one
// bit per vertex. Marks of an earlier object (more vertices now) must not be read.
// Every reader of the analysis bits asks these first.
bool InsideMarksFit(const Mesh& mesh);
// The same for the collided-edge marks and the current edge table.
bool CollidedMarksFit(const Mesh& mesh);
