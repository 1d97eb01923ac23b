/*
 * Checks a freshly read part in two passes, coordinates first and then indices, gathering the
 * result over the whole array and testing it once at the end.
 */
#include "formats/mesh_reader.h"

#include <bit>
#include <cstring>

ReadStatus CheckMeshPart(std::span<const Vertex> vertices, std::span<const Face> faces)
{
    // Branch-free reductions so the check costs one streaming pass.
    uint32_t exponentsAllOnes = 0;
    const uint32_t* bits = reinterpret_cast<const uint32_t*>(vertices.data());
    const size_t floatCount = vertices.size() * 3;
    for (size_t i = 0; i < floatCount; ++i) {
        uint32_t b;
        std::memcpy(&b, bits + i, 4);
        // An exponent of all ones means Inf or NaN; 1.0, stored as 0x3F800000, passes.
        exponentsAllOnes |= uint32_t((b & 0x7F800000u) == 0x7F800000u);
    }
    if (exponentsAllOnes)
        return ReadStatus::Fail("Bad coordinate in file.");
    uint32_t largest = 0;
    for (const Face& f : faces) {
        const uint32_t m = f.a > f.b ? f.a : f.b;
        largest = largest > m ? largest : m;
        largest = largest > f.c ? largest : f.c;
    }
    // Without faces `largest` stays 0, which would wrongly fail against zero vertices.
    if (!faces.empty() && largest >= vertices.size())
        return ReadStatus::Fail("Face index out of range.");
    return {};
}
