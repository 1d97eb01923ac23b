#pragma once
// The lines of the statistics panel: the counts of the mesh, each with its label, at fixed
// places. Lines whose data does not exist are left out, so the panel also tells which
// analyses are active. Drawing them is the user interface's job.
#include <cstddef>
#include <cstdint>

struct Mesh;

struct StatisticsLine {
    int16_t x, y;   // top-left corner of the text in the 140-row statistics area
    char text[32];  // a label or an unsigned decimal number, 0-terminated
};

inline constexpr size_t kMaxStatisticsLines = 14;

// Fills `lines` (room for kMaxStatisticsLines) and returns how many there are. Left column
// (x 5): unique edges, faces, vertices, and the collided edges while they are analysed.
// Right column (x 200): the chunk count once chunks were detected, the inside vertices
// while they are marked, and the picked chunk.
size_t ListStatistics(StatisticsLine* lines, const Mesh& mesh);
