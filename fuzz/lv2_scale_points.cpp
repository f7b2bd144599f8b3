// The LV2 scale-point step's Turtle reader: whatever text it is given, it either refuses it or
// gives Turtle that reads again and needs no second correction.
#include "FuzzSupport.h"
#include "ScalePoints.h"

using namespace quelo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), std::min<size_t>(size, 1 << 20));
    const auto fix = quelo::lv2::fixScalePoints(text, "file:///bundle/dsp.ttl");
    if (!fix.refusal.empty() || !fix.changed)
        return 0;
    const auto again = quelo::lv2::fixScalePoints(fix.fixed, "file:///bundle/dsp.ttl");
    require(again.refusal.empty(), "the corrected text reads as Turtle");
    require(!again.changed, "a corrected text needs no second correction");
    return 0;
}
