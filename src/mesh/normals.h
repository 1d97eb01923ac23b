#pragma once
// Face and vertex normals of the object.
#include "base/progress.h"

struct Mesh;

// Shows "Calculating normals .." and fills mesh.faceNormals with the unit normal of every
// face: (P[b] - P[a]) x (P[c] - P[a]) normalised. A zero-area face gets a zero normal.
void ComputeFaceNormals(Mesh& mesh, Progress& progress);

// Fills mesh.vertexNormals: each the normalised sum of the normals of the faces that use
// it, each face counted once per corner, unweighted. Needs current face normals.
void ComputeVertexNormals(Mesh& mesh);
