#pragma once
// `veskaro --info FILE`: loads FILE headless as the window would (by content, then the
// rebuild) and prints the statistics panel's lines as text, one per line, label then
// number. There is no heart in this mode: a file that cannot be read or used is reported.
#include <cstdio>

struct Mesh;

// Returns the process exit status: 0 after printing the statistics, 1 after printing a
// one-line reason on `err` when the file is missing, unreadable, empty, unrecognised or
// malformed.
int RunInfoCommand(const char* path, std::FILE* out, std::FILE* err);

// The lines the statistics panel shows first, as --info prints them: unique edges, faces,
// vertices, and the chunk count once chunks were detected.
void PrintObjectCounts(std::FILE* out, const Mesh& mesh);
