#pragma once
// The rebuild: every array derived from `vertices` and `faces` brought up to date, step by
// step (clean-up, fit, normals, chunks, sort, edges, texture coordinates). It sits above
// the units of its steps, which never call back into it.
#include <span>

#include "base/progress.h"
#include "mesh/mesh.h"

// Whether the rebuild allocates the derived arrays anew.
enum class DerivedArrays : uint8_t {
    kFresh,       // just allocated for the current counts (a load): used as they are
    kReallocate,  // sized for an earlier object: released and allocated for the counts
};

// Brings every derived array up to date after a change of `vertices` or `faces`: remove
// deleted faces and unused vertices, (re)allocate the derived arrays as asked, fit into
// the unit box, normals, chunks, sort faces by chunk, edges, texture coordinates (with
// mesh.texMapping and mesh.texScale).
void RebuildMeshData(Mesh& mesh, DerivedArrays arrays, Progress& progress);

// The lighter form after a repair: fit, normals, chunks, sort by chunk, remove deleted
// faces and unused vertices, sort again, edges, texture coordinates. Does not reallocate
// the derived arrays.
void RefreshMeshData(Mesh& mesh, Progress& progress);

// Brings every derived array up to date without touching `vertices` or `faces`: normals,
// chunks, the chunk table, edges, texture coordinates, (re)allocated as asked. For a mesh
// whose faces are as a rebuild or refresh left them (sorted by chunk, none deleted, every
// vertex used) and whose faces have not changed since, such as a state the undo history
// writes back or a rebuilt mesh whose vertices were moved in place: RebuildMeshData would
// renumber its chunks and move a face (not idempotent), while this finds the chunk numbers
// the sort was made with, so the labels, the table and the edges are those of the rebuild
// bit for bit. note: the vertex normals at the three corners of face 0 may differ from the
// rebuild's in the last bits: the rebuild summed them before its sort moved that face to
// the front, in an order that is not kept. A mesh whose faces are not in that order is
// sorted as the rebuild sorts (its faces move), so the arrays are always consistent.
void RederiveMeshData(Mesh& mesh, DerivedArrays arrays, Progress& progress);

// InstallMeshArrays, then the rebuild: the common path of loading, built-in objects and
// generators. The analyses of the old object are discarded.
void ReplaceMesh(Mesh& mesh, std::span<const Vertex> vertices, std::span<const Face> faces,
                 Progress& progress);
