#pragma once
// The actions of the inside-face, orientation, crop and inside-vertex repairs ("remove
// inside faces", "crop faces", "crop front", "mark inside vertices", the two removals by
// inside vertices, "fix normal vector") and the two chunk operations that use the
// inside-vertex marks. The long passes show their progress and stop, leaving the object as
// it was, when Escape is pressed.
#include <cstdint>

struct ActionTable;
struct App;

// Registers the actions above in the table (its context is the App).
void AddInsideActions(ActionTable& table);

// Chunk operation "mark inside vertices" / "in selected chunk": marks the inside vertices
// against the faces of the picked chunk alone. Changes no face.
void MarkInsideVerticesInChunk(App& app, uint32_t pickedChunk);

// Chunk operation "delete front faces in" / "selected chunk": deletes the picked chunk's
// faces whose corners were all seen from outside. Needs the inside-vertex marks; returns
// true when faces were deleted (the caller then rebuilds and discards the analyses).
bool DeleteFrontFacesInChunk(App& app, uint32_t pickedChunk);
