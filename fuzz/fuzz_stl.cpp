// The STL reader's count and read passes on arbitrary bytes.
#include "reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzReaderPair(MeshFormat::kStl, data, size);
}
