#pragma once
// "show octal tree": markers over the view whose colour tells how many faces the cells of
// each octal-tree node hold (mesh/octal_tree.h).
#include "mesh/octal_tree.h"

struct ViewBuffers;
struct ViewState;

// ORs white into a block of 4 columns by 8 rows at the projected origin (the view centre),
// then, for nodes 1 to 64 in order, a block at the projected point of a 4 x 4 x 4 grid of
// the values -1, -0.5, 0 and 0.5 (x fastest, then y, then z) with 0xFFFFFFFF shifted left by
// the node's count: 8 faces clear blue, 16 green too, 24 or more leave only the fourth byte.
// Blocks are clipped to the view; a point outside it draws nothing.
void DrawOctalTree(ViewBuffers& buffers, const ViewState& view, const OctalCounts& counts);
