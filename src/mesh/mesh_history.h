#pragma once
// The undo history of the object: a line of recorded states of the mesh, oldest first, and
// a cursor at the state the mesh is in. A step is the change from one state to the next;
// undo moves the cursor back one state and writes that state into the mesh, redo forward.
//
// What a state keeps: the vertices and faces bit for bit, their counts, and the join record
// (joinedVertexCount, joinedFaceCount), which nothing can compute from the arrays. What it
// does not keep:
//  - the derived arrays (normals, chunk labels and table, edges, texture coordinates, the
//    view copies): after an undo or redo the caller brings them up to date with
//    RederiveMeshData, which gives the ones of the recorded moment exactly, because every
//    recorded state was itself rebuilt;
//  - the texture mapping settings (texMapping, texScale): settings, not shape; the rederive
//    uses the current ones;
//  - the analyses (insideVertexBits, collidedEdgeBits), the picked chunk (currentChunk) and
//    the view: the caller treats an undo as any other change of the object (discards the
//    analyses and marks, drops the pick).
//
// Memory: each array is cut into pages of `pageElements` elements, and a state is a list
// of page numbers per array. Pages never change once written and are counted by the states
// that use them: a new state takes over every page of the state before it whose bytes are
// equal (compared at the same place), so a step keeps only the pages its change touched.
// Pages live in slabs of 16 MiB whose slots start on a 2 MiB boundary, so that the system
// backs them with huge pages: fresh 4 KiB pages cost about 30 us each here (24 MiB in 180
// ms), fresh huge pages about 1 us per 4 KiB (24 MiB in 7 to 11 ms). The slots of dropped
// states are reused before a slab is added, and an emptied slab goes back to the block
// service, whose cache hands it out again without page faults.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/block.h"

struct Mesh;

// What a change may have touched. Parts not touched are taken over without comparison;
// touched parts are compared page by page, so naming a part that did not change costs
// only the comparison. note: RebuildMeshData reorders faces even when the change left them
// alone (the sort by chunk moves the face the chunk fill reached last to the front, and with
// several chunks renumbers them all), so a change followed by that rebuild has touched the
// faces; after moving vertices in place, RederiveMeshData leaves the faces as they were
// (but does not fit the object into the unit box again).
enum class MeshParts : uint8_t { kNone = 0, kVertices = 1, kFaces = 2, kAll = 3 };

// Elements per page: 3 KiB, as vertices and faces are both 12 bytes. Measured with
// bench/bench_history.cpp on tori of 1,000,000 vertices and 1,000,000 faces: ten steps that
// each move 1% of the vertices in one run add 1 MiB whatever the size, but when the 1% is
// a band (10 of every 1,000 vertices) they add 8 MiB with pages of 64 elements, 30 with
// 256 and 114 with 1,024 or more (every page touched). Recording a step that changes every
// vertex and face takes about 1.7 ms with 64, 1.3 with 256, 1.1 with 1,024 (processor
// time, slots reused). Each state also keeps 4 bytes per page of page numbers: 0.13% of a full copy.
inline constexpr uint32_t kHistoryPageElements = 256;

// A quarter of the machine's physical memory (1 GiB when it cannot be read).
uint64_t DefaultHistoryCapBytes();

struct HistoryOptions {
    // HistoryBytes above this drops the oldest steps; the last step is always kept.
    uint64_t capBytes = DefaultHistoryCapBytes();
    uint32_t pageElements = kHistoryPageElements;  // at least 1
};

// Page slots in one block of memory. A slot is free when its count is 0.
struct HistorySlab {
    Block<uint8_t> storage;      // empty while the slab holds no page
    size_t firstSlotOffset = 0;  // the first 2 MiB boundary inside `storage`
    Block<uint32_t> useCounts;   // states using each slot
    Block<uint32_t> freeSlots;   // slots given back, taken before unused ones
    uint32_t freeCount = 0;
    uint32_t usedSlots = 0;  // slots below this were handed out at least once
    uint32_t liveCount = 0;  // slots in use
};

struct HistoryState {
    std::string name;  // the step that led to this state; empty for the base
    uint32_t vertexCount = 0;
    uint32_t faceCount = 0;
    uint32_t joinedVertexCount = 0;
    uint32_t joinedFaceCount = 0;
    Block<uint32_t> vertexPages;  // page numbers (slab * slotsPerSlab + slot), in order
    Block<uint32_t> facePages;
};

// One per App. A fresh history has no state: reset it before the first record.
struct MeshHistory {
    HistoryOptions options;
    uint32_t slotsPerSlab = 0;
    std::vector<HistorySlab> slabs;
    uint32_t firstOpenSlab = 0;        // no slab below this has a slot to hand out
    uint64_t liveSlots = 0;            // distinct pages held by all states
    std::vector<HistoryState> states;  // oldest first: states[0] is the base
    size_t cursor = 0;                 // the state the mesh is in
};

// Forgets every step; the mesh as it is now becomes the base state. The options hold
// from here until the next reset.
void ResetHistory(MeshHistory& history, const Mesh& mesh, const HistoryOptions& options = {});

// Records the mesh as a new state after the current one, named for the menu and the status
// line ("Undo: name"). Redo steps after the current state are dropped first. Parts not in
// `touched` must be unchanged since the current state (asserted) and are shared without
// comparison. Then, while the history holds more than options.capBytes, the oldest step
// is dropped, but never the one just recorded. Returns the number of steps dropped by the
// cap (not the redo steps), for the caller to say once.
uint32_t RecordStep(MeshHistory& history, const Mesh& mesh, std::string_view name,
                    MeshParts touched);

// Writes the state before the current one into the mesh: vertices, faces, their counts
// and the join record. `vertices` and `faces` keep their blocks when they fit the counts
// with their headroom (and are not more than twice that), else get new ones; the elements
// behind the counts are zero, as after a load. When the counts change, the derived arrays
// are reallocated for the new ones (as JoinMesh does); either way they are stale until the
// caller runs RederiveMeshData (DerivedArrays::kFresh will do). Returns the name of the
// step undone; nullopt when there is nothing to undo, the mesh untouched.
std::optional<std::string> UndoStep(MeshHistory& history, Mesh& mesh);

// The same forwards: writes the state after the current one and returns the name of the
// step redone; nullopt when there is nothing to redo.
std::optional<std::string> RedoStep(MeshHistory& history, Mesh& mesh);

// Whether UndoStep / RedoStep would do something (for the menu).
bool CanUndo(const MeshHistory& history);
bool CanRedo(const MeshHistory& history);

// Bytes of the distinct pages held by all states. The lists of page numbers (4 bytes per
// page per state) and the names are not counted.
uint64_t HistoryBytes(const MeshHistory& history);
