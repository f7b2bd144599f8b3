#pragma once

#include "engine/ZyrEngine.h"

#include <vector>

namespace quelo::test
{
/** A prepared engine with a parameter set, rendered one channel at a time. */
struct EngineRig
{
    explicit EngineRig(double sampleRate = 48000.0, const zyr::Params& params = {});

    void setParams(const zyr::Params& newParams);

    /** Renders n samples of channel 0; events are (sample, message) within this call. */
    std::vector<float> render(int numSamples, const std::vector<std::pair<int, juce::MidiMessage>>& events = {},
                              const juce::AudioPlayHead::PositionInfo* position = nullptr);

    zyr::Engine engine;
    zyr::Params params;
    double sampleRate;
};

/** One oscillator model of a prepared engine, called sample by sample. */
struct Osc
{
    Osc(int type, int wave, double sampleRate = 48000.0)
    {
        engine.prepare(sampleRate, 64);
        zyr::Params p;
        p.oscType = type;
        p.wave = wave;
        engine.setParams(p);
    }

    float next(float hz, float e1, float e2) { return engine.nextOscillatorSample(hz, e1, e2); }

    zyr::Engine engine;
};

/** Frequency from the mean spacing of upward zero crossings (interpolated) after a settling time. */
double measureFrequency(const std::vector<float>& samples, double sampleRate, size_t skip = 0);

/** Index of the last non-zero sample, or -1. */
int lastNonZero(const std::vector<float>& samples);
} // namespace quelo::test
