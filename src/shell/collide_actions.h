#pragma once
// The command actions of the collided edges and the octal tree: "mark intersected edges",
// "smooth inside edges", "smooth inside edges 2", "tesselate - put new vertex in
// edge-triangle intersection point" and "show octal tree".
#include "ui/dispatch.h"

// Registers the five actions in the table (its context is the App).
void AddCollideActions(ActionTable& table);
