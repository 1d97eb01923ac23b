// Refuses to start on a processor older than the program is built for, before any code
// that may use its instructions runs (static constructors of the libraries included).
#include <cstdio>
#include <cstdlib>

#include "platform/processor_check.h"

namespace {

__attribute__((constructor(101))) void RefuseUnsupportedProcessor()
{
    const ProcessorVerdict verdict = CheckProcessorFeatures(ReadProcessorFeatures());
    if (verdict.Ok())
        return;
    std::fprintf(stderr, "Startup failed. %s\n", verdict.reason);
    std::_Exit(1);
}

}  // namespace
