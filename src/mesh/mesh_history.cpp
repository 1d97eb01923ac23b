#include "mesh/mesh_history.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

#include "base/os.h"
#include "mesh/mesh.h"

namespace {

constexpr size_t kElementBytes = 12;
static_assert(sizeof(Vertex) == kElementBytes && sizeof(Face) == kElementBytes,
              "vertices and faces share one page size");
constexpr size_t kHugePageBytes = size_t(2) << 20;
constexpr size_t kSlabBytes = size_t(16) << 20;

size_t SlotBytes(const MeshHistory& history)
{
    return size_t(history.options.pageElements) * kElementBytes;
}

const uint8_t* PageData(const MeshHistory& history, uint32_t page)
{
    const HistorySlab& slab = history.slabs[page / history.slotsPerSlab];
    return slab.storage.data() + slab.firstSlotOffset +
           size_t(page % history.slotsPerSlab) * SlotBytes(history);
}

uint8_t* PageData(MeshHistory& history, uint32_t page)
{
    return const_cast<uint8_t*>(PageData(std::as_const(history), page));
}

void OpenSlab(MeshHistory& history, HistorySlab& slab)
{
    const size_t slotBytes = SlotBytes(history);
    // The slack lets the slots start on a 2 MiB boundary: only whole aligned 2 MiB ranges
    // get huge pages. Its untouched part never takes physical memory.
    slab.storage.Reset(size_t(history.slotsPerSlab) * slotBytes + kHugePageBytes, BlockFill::kAny);
    const auto start = reinterpret_cast<uintptr_t>(slab.storage.data());
    slab.firstSlotOffset = size_t(-start & (kHugePageBytes - 1));
    slab.useCounts.Reset(history.slotsPerSlab, BlockFill::kAny);
    slab.freeSlots.Reset(history.slotsPerSlab, BlockFill::kAny);
    slab.freeCount = 0;
    slab.usedSlots = 0;
    slab.liveCount = 0;
}

// Hands out a slot for a new page, used once. Slots are taken from the lowest slab with
// room, so later slabs empty out as old states go and can be given back whole.
uint32_t TakePage(MeshHistory& history)
{
    for (uint32_t s = history.firstOpenSlab;; ++s) {
        if (s == history.slabs.size())
            history.slabs.emplace_back();
        HistorySlab& slab = history.slabs[s];
        if (slab.storage.empty())
            OpenSlab(history, slab);
        if (slab.freeCount == 0 && slab.usedSlots == history.slotsPerSlab)
            continue;
        history.firstOpenSlab = s;
        const uint32_t slot = slab.freeCount ? slab.freeSlots[--slab.freeCount] : slab.usedSlots++;
        slab.useCounts[slot] = 1;
        ++slab.liveCount;
        ++history.liveSlots;
        assert(uint64_t(s) * history.slotsPerSlab + slot < UINT32_MAX);
        return s * history.slotsPerSlab + slot;
    }
}

void SharePage(MeshHistory& history, uint32_t page)
{
    ++history.slabs[page / history.slotsPerSlab].useCounts[page % history.slotsPerSlab];
}

void DropPage(MeshHistory& history, uint32_t page)
{
    const uint32_t s = page / history.slotsPerSlab, slot = page % history.slotsPerSlab;
    HistorySlab& slab = history.slabs[s];
    assert(slab.useCounts[slot] > 0);
    if (--slab.useCounts[slot] > 0)
        return;
    --history.liveSlots;
    history.firstOpenSlab = std::min(history.firstOpenSlab, s);
    if (--slab.liveCount == 0) {
        // A slab no state uses goes back to the block service, whose cache hands it out
        // again without page faults while it is kept there.
        slab.storage.Release();
        slab.useCounts.Release();
        slab.freeSlots.Release();
        slab.freeCount = slab.usedSlots = 0;
        return;
    }
    slab.freeSlots[slab.freeCount++] = slot;
}

void DropState(MeshHistory& history, const HistoryState& state)
{
    for (uint32_t page : state.vertexPages)
        DropPage(history, page);
    for (uint32_t page : state.facePages)
        DropPage(history, page);
}

size_t ElementsOfPage(const MeshHistory& history, uint32_t count, size_t page)
{
    const size_t first = page * history.options.pageElements;
    return first < count ? std::min<size_t>(history.options.pageElements, count - first) : 0;
}

// Whether the pages hold exactly the `count` elements at `data`.
[[maybe_unused]] bool PagesHold(const MeshHistory& history, const Block<uint32_t>& pages,
                                const void* data, uint32_t count)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < pages.size(); ++i) {
        const size_t first = i * history.options.pageElements;
        const size_t n = ElementsOfPage(history, count, i);
        if (std::memcmp(PageData(history, pages[i]), bytes + first * kElementBytes,
                        n * kElementBytes) != 0)
            return false;
    }
    return true;
}

// Cuts the `count` elements at `data` into pages. A page whose place the state before held
// with at least as many elements and the same bytes is shared; a later state reads only as
// many elements of it as its own count gives. Without `compare` (a part the change did not
// touch, same count) every page is shared unread.
// note: pages are matched at the same place only. The shifts this program makes are not
// whole pages (a deletion renumbers every later vertex in the faces and shifts the vertices
// by the ones that fell out; the rebuild's sort moves one face to the front), so looking
// pages up by a hash of their bytes would find next to nothing; boundaries set by the
// contents would, at the price of pages of varying size.
void StorePart(MeshHistory& history, Block<uint32_t>& pages, const void* data, uint32_t count,
               const Block<uint32_t>& beforePages, uint32_t beforeCount, bool compare)
{
    const uint32_t perPage = history.options.pageElements;
    const size_t pageCount = (size_t(count) + perPage - 1) / perPage;
    pages.Reset(pageCount, BlockFill::kAny);
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < pageCount; ++i) {
        const uint8_t* source = bytes + i * perPage * kElementBytes;
        const size_t n = ElementsOfPage(history, count, i);
        if (n <= ElementsOfPage(history, beforeCount, i) &&
            (!compare ||
             std::memcmp(PageData(history, beforePages[i]), source, n * kElementBytes) == 0)) {
            pages[i] = beforePages[i];
            SharePage(history, pages[i]);
            continue;
        }
        pages[i] = TakePage(history);
        std::memcpy(PageData(history, pages[i]), source, n * kElementBytes);
    }
}

bool Touches(MeshParts touched, MeshParts part) { return (uint8_t(touched) & uint8_t(part)) != 0; }

// The array from the pages, with the array's own headroom; everything behind the count is
// zero, as InstallMeshArrays leaves it.
template <class T>
void RestorePart(const MeshHistory& history, Block<T>& array, const Block<uint32_t>& pages,
                 uint32_t count, uint32_t headroom)
{
    const size_t needed = size_t(count) + headroom;
    // A block far larger than the state needs (an undone split of every face) would keep
    // memory the object no longer uses.
    if (array.size() < needed || array.size() / 2 > needed)
        array.Reset(needed, BlockFill::kAny);
    for (size_t i = 0; i < pages.size(); ++i)
        std::memcpy(array.data() + i * history.options.pageElements, PageData(history, pages[i]),
                    ElementsOfPage(history, count, i) * sizeof(T));
    std::memset(static_cast<void*>(array.data() + count), 0, (array.size() - count) * sizeof(T));
}

void WriteState(const MeshHistory& history, const HistoryState& state, Mesh& mesh)
{
    const bool countsChanged =
        mesh.vertexCount != state.vertexCount || mesh.faceCount != state.faceCount;
    RestorePart(history, mesh.vertices, state.vertexPages, state.vertexCount, kVertexHeadroom);
    RestorePart(history, mesh.faces, state.facePages, state.faceCount, kFaceHeadroom);
    mesh.vertexCount = state.vertexCount;
    mesh.faceCount = state.faceCount;
    mesh.joinedVertexCount = state.joinedVertexCount;
    mesh.joinedFaceCount = state.joinedFaceCount;
    if (countsChanged) {
        // Sized as a rebuild that reallocates leaves them, so the rederive may use them as
        // they are.
        ReleaseMeshArrays(mesh, MeshArraySet::kDerived);
        AllocateMeshArrays(mesh, MeshArraySet::kDerived);
    }
}

}  // namespace

uint64_t DefaultHistoryCapBytes()
{
    const uint64_t physical = os::PhysicalMemoryBytes();
    return physical ? physical / 4 : uint64_t(1) << 30;
}

void ResetHistory(MeshHistory& history, const Mesh& mesh, const HistoryOptions& options)
{
    history.states.clear();
    history.slabs.clear();
    history.options = options;
    history.options.pageElements = std::max<uint32_t>(options.pageElements, 1);
    history.slotsPerSlab =
        uint32_t(std::clamp<size_t>(kSlabBytes / SlotBytes(history), 1, size_t(1) << 24));
    history.firstOpenSlab = 0;
    history.liveSlots = 0;
    history.cursor = 0;

    HistoryState base;
    base.vertexCount = mesh.vertexCount;
    base.faceCount = mesh.faceCount;
    base.joinedVertexCount = mesh.joinedVertexCount;
    base.joinedFaceCount = mesh.joinedFaceCount;
    const Block<uint32_t> none;
    StorePart(history, base.vertexPages, mesh.vertices.data(), mesh.vertexCount, none, 0, true);
    StorePart(history, base.facePages, mesh.faces.data(), mesh.faceCount, none, 0, true);
    history.states.push_back(std::move(base));
}

uint32_t RecordStep(MeshHistory& history, const Mesh& mesh, std::string_view name,
                    MeshParts touched)
{
    if (history.states.empty()) {
        // Never reset: there is no state to go back to, so the mesh becomes the base.
        assert(!"RecordStep before ResetHistory");
        ResetHistory(history, mesh, history.options);
        return 0;
    }
    while (history.states.size() > history.cursor + 1) {
        DropState(history, history.states.back());
        history.states.pop_back();
    }

    const HistoryState& before = history.states[history.cursor];
    HistoryState state;
    state.name = name;
    state.vertexCount = mesh.vertexCount;
    state.faceCount = mesh.faceCount;
    state.joinedVertexCount = mesh.joinedVertexCount;
    state.joinedFaceCount = mesh.joinedFaceCount;
    // A part whose count changed was touched, whatever the caller says.
    const bool compareVertices =
        Touches(touched, MeshParts::kVertices) || mesh.vertexCount != before.vertexCount;
    const bool compareFaces =
        Touches(touched, MeshParts::kFaces) || mesh.faceCount != before.faceCount;
    assert(compareVertices ||
           PagesHold(history, before.vertexPages, mesh.vertices.data(), mesh.vertexCount));
    assert(compareFaces || PagesHold(history, before.facePages, mesh.faces.data(), mesh.faceCount));
    StorePart(history, state.vertexPages, mesh.vertices.data(), mesh.vertexCount,
              before.vertexPages, before.vertexCount, compareVertices);
    StorePart(history, state.facePages, mesh.faces.data(), mesh.faceCount, before.facePages,
              before.faceCount, compareFaces);
    history.states.push_back(std::move(state));

    // The last step needs the state before it and its own: two states always stay.
    uint32_t dropped = 0;
    while (history.states.size() - dropped > 2 &&
           HistoryBytes(history) > history.options.capBytes) {
        DropState(history, history.states[dropped]);
        ++dropped;
    }
    history.states.erase(history.states.begin(), history.states.begin() + dropped);
    history.cursor = history.states.size() - 1;
    return dropped;
}

std::optional<std::string> UndoStep(MeshHistory& history, Mesh& mesh)
{
    if (!CanUndo(history))
        return std::nullopt;
    std::string name = history.states[history.cursor].name;
    --history.cursor;
    WriteState(history, history.states[history.cursor], mesh);
    return name;
}

std::optional<std::string> RedoStep(MeshHistory& history, Mesh& mesh)
{
    if (!CanRedo(history))
        return std::nullopt;
    ++history.cursor;
    WriteState(history, history.states[history.cursor], mesh);
    return history.states[history.cursor].name;
}

bool CanUndo(const MeshHistory& history) { return history.cursor > 0; }

bool CanRedo(const MeshHistory& history) { return history.cursor + 1 < history.states.size(); }

uint64_t HistoryBytes(const MeshHistory& history) { return history.liveSlots * SlotBytes(history); }
