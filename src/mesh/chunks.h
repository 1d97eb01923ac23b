#pragma once
// Chunks: the connected parts of the object (faces joined through shared vertices).
//
// Numbering: the flood fill numbers the chunks 1 .. chunkCount in the order of their
// lowest face index, and stops the moment the last unlabelled face is reached, before that
// face gets its number: it keeps number 0. So chunk number 0 labels exactly one face, which
// geometrically belongs to chunk chunkCount; tables indexed by chunk number hold
// chunkCount + 1 entries.
#include <cstdint>

#include "base/block.h"
#include "base/progress.h"
#include "base/vecmath.h"
#include "mesh/vertex_faces.h"

struct Mesh;

struct ChunkDetection {
    Block<uint32_t> faceChunk;  // faceCount + 10 entries
    uint32_t chunkCount = 0;
    VertexFaceIndex index;  // kept unless only the labels were asked for
};

// What a detection hands back.
enum class ChunkWork : uint8_t {
    kLabel,           // the labels
    kLabelKeepIndex,  // the labels and the vertex-face index they were found with
    kIndexOnly,       // the vertex-face index, no labels
};

// Removes deleted faces and unused vertices, then shows "Chunks detecting - first stage.."
// and builds the vertex-face index, then "Chunks detecting - second stage.." and labels the
// faces (unless only the index is asked for). The caller stores faceChunk and chunkCount.
ChunkDetection DetectChunks(Mesh& mesh, ChunkWork work, Progress& progress);

// The same without the clean-up, for callers that have just removed deleted faces and
// unused vertices themselves (the rebuild): the clean-up would find nothing to do.
ChunkDetection DetectChunksOfCleanMesh(Mesh& mesh, ChunkWork work, Progress& progress);

// Reorders faces, faceNormals and faceChunk by chunk number (a counting sort: the order
// within a chunk is kept) and rebuilds chunkTable (faceCount, firstFace) and
// chunkEdgeRanges (zeroed, for BuildEdges), whatever the number of chunks, so that the
// table always describes the current object.
void SortFacesByChunk(Mesh& mesh);

// Needs faces sorted by chunk. Renumbers the vertices chunk by chunk so each chunk owns one
// contiguous vertex range, and fills chunkTable completely; replaces vertices and
// vertexNormals. Shows "Optimize chunks..". Does nothing when chunkCount <= 1.
void OptimizeChunks(Mesh& mesh, Progress& progress);

// Reverses the winding of every face of the chunk (swaps its first two corners).
void FlipChunk(Mesh& mesh, uint32_t chunk);

// Marks every face of the chunk deleted (all corners 0); RemoveDeletedFaces drops them.
void DeleteChunk(Mesh& mesh, uint32_t chunk);

// Appends a mirror copy of the chunk (the face numbered 0 counts with its chunk) through
// the vertical plane of the view centre, as the object is seen: the chunk's distinct
// vertices are copied, each turned into the view by viewMatrix (the unzoomed rotation),
// x negated and turned back, and its faces appended with the copies as corners. The
// existing vertices are not touched. Ignores a chunk number above chunkCount.
void MirrorChunk(Mesh& mesh, uint32_t chunk, const Mat3& viewMatrix);

// The one rule for a picked chunk. The one face the fill left with number 0 belongs
// geometrically to chunk chunkCount, so it goes with that chunk, and picking its own marker,
// number 0, picks that chunk as well.
inline uint32_t ChunkOfPick(uint32_t picked, uint32_t chunkCount)
{
    return picked == 0 ? chunkCount : picked;
}
// Whether a face labelled `label` belongs to the picked chunk `chunk`.
inline bool FaceOfChunk(uint32_t label, uint32_t chunk, uint32_t chunkCount)
{
    const uint32_t wanted = ChunkOfPick(chunk, chunkCount);
    return label == wanted || (label == 0 && wanted == chunkCount);
}
