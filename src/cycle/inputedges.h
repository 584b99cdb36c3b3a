#pragma once

#include <functional>

// The input edges one polling pass reads. The I/O link keeps every rise and fall it sees
// until the inputs are asked for, so a pulse between two looks of running passes still
// counts. A pass that ends before it reads the inputs (the camera set is lost) leaves
// them unasked: none of what they did meanwhile is taken as an edge of now, only an
// input whose level differs from its level at the last look. It is forgotten when the
// set is back (Resume), or else by the pass that reads them next.
class InputEdges {
public:
    // edge: a rising edge of logical input i since its last look. dropKept: forgets the
    // rises and falls kept since the last look and returns the inputs that had any (one
    // bit each); unset, nothing is kept.
    InputEdges(std::function<bool(int i)> edge, std::function<int()> dropKept);

    // This pass ends without reading the inputs.
    void Skip() { skipped = true; }
    // The inputs are watched again from now on: what they did since they were last read
    // is forgotten here (one log line), so that what they do from now to the next read
    // counts.
    void Resume();
    // The rising edges of inputs 0..7 of this pass.
    void Read(bool edge[8]);

private:
    std::function<bool(int i)> edgeOf;
    std::function<int()> dropKept;
    bool skipped = false;
};
