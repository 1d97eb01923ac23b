#pragma once
// The commands of the midpoint split, the crack repair and the optimisations, and the
// chunk operations "tesselate chunk", "change geometry of chunk" and "remove triangle".
#include <cstdint>

#include "shell/mesh_change.h"
#include "ui/command_states.h"
#include "ui/dispatch.h"

struct App;

// Registers "tesselate selected part", "tesselate triangles with inner vertices and
// intersected edges", "remove cracks" and "process optimization" (context = the App).
void AddTessActions(ActionTable& table);

// Runs "tesselate chunk" or "change geometry of chunk" on a picked chunk (checked by the
// caller) and returns the change for the road (shell/mesh_change), which the caller takes.
MeshChange RunTessChunkOperation(App& app, ChunkOperation operation, uint32_t chunk);
