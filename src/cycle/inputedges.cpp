#include "cycle/inputedges.h"

#include <glog/logging.h>

#include <string>
#include <utility>

InputEdges::InputEdges(std::function<bool(int i)> edge, std::function<int()> dropKept)
    : edgeOf(std::move(edge)), dropKept(std::move(dropKept))
{
}

void InputEdges::Resume()
{
    if (!std::exchange(skipped, false) || !dropKept)
        return;
    // A machine that cycled while nothing was watched is no cycle of now: what the
    // inputs did meanwhile would start a stage, a cycle or a re-detection seconds after
    // it happened.
    const int dropped = dropKept();
    if (dropped == 0)
        return;
    std::string inputs;
    for (int i = 0; i < 16; ++i)
        if (dropped & (1 << i))
            inputs += (inputs.empty() ? "" : ", ") + std::to_string(i + 1);
    LOG(WARNING) << "input " << inputs
                 << " changed while the inputs were not read (camera lost): not taken as an edge now";
}

void InputEdges::Read(bool edge[8])
{
    Resume();
    for (int i = 0; i < 8; ++i)
        edge[i] = edgeOf ? edgeOf(i) : false;
}
