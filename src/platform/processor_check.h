#pragma once
// The processor features the program is built for. Release builds target x86-64-v2
// (SSE4.2-class processors); on an older processor the first such instruction would end
// the program with "Illegal instruction". The check runs before anything else and refuses
// to start with a reason instead.
//
// note: this unit and the guard that calls it (app/processor_guard.cpp) are compiled for
// the baseline x86-64 instruction set, so that the check itself runs on any processor.

struct ProcessorFeatures {
    bool sse3 = false, ssse3 = false, sse41 = false, sse42 = false, popcnt = false, cx16 = false;
};

// The features of the processor this runs on.
ProcessorFeatures ReadProcessorFeatures();

// The reason the program cannot run: empty when the features suffice, otherwise the text
// that follows "Startup failed.", naming what is missing. A plain character array, so
// that no library code (compiled for the newer processors) runs on the way.
struct ProcessorVerdict {
    char reason[200] = {};
    bool Ok() const { return reason[0] == 0; }
};
ProcessorVerdict CheckProcessorFeatures(const ProcessorFeatures& features);
