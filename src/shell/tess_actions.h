#pragma once
// The commands of the midpoint split, the crack repair and the optimisations, and the
// chunk operations "tesselate chunk", "change geometry of chunk" and "remove triangle".
#include <cstdint>

#include "ui/command_states.h"
#include "ui/dispatch.h"

struct App;

// Registers "tesselate selected part", "tesselate triangles with inner vertices and
// intersected edges", "remove cracks" and "process optimization" (context = the App).
void AddTessActions(ActionTable& table);

// Runs one of the three chunk operations of this unit on the picked element, with its own
// clean-up and rebuild: a chunk number from the "show chunks" markers, or a face index
// from the "edit mesh" = "face" markers. A pick of the wrong kind or out of range changes
// nothing.
void RunTessChunkOperation(App& app, ChunkOperation operation, uint32_t picked);
