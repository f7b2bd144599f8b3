#pragma once

namespace zyr
{
/** The voice parameters for one block, in the 0..127 panel scale; the engine maps them itself. */
struct Params
{
    int oscType = 0;
    int wave = 0;
    float tune = 50.0f;
    float edit1 = 0.0f;
    float edit2 = 64.0f;
    float glide = 0.0f;
    int filterType = 0;
    float cutoff = 127.0f;
    float resonance = 0.0f;
    float egInt = 64.0f;
    float drive = 0.0f;
    float egTime = 64.0f;
    bool ampEg = false;
    bool roll = false;
    int rollDivisions = 2;
    int modType = 0;
    float modDepth = 64.0f;
    float modSpeed = 64.0f;
    int modDest = 0;
    bool bpmSync = false;

    bool operator==(const Params&) const = default;
};
} // namespace zyr
