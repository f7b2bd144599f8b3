#pragma once

#include "processor/AudioParameters.h"
#include "processor/ParameterTable.h"

#include <array>

namespace quelo
{
/** Pages of at most eight parameters for a hardware controller's knobs, in the panel's order:
    its sections, then one page per effect slot with the switches shared by the rack. */
struct RemoteControlPage
{
    const char* section;
    const char* name;
    std::array<AudioParameter, 8> parameters; // AudioParameter::count leaves a knob free
};

inline constexpr auto noParameter = AudioParameter::count;

inline constexpr std::array<RemoteControlPage, 7> remoteControlPages{ {
    { "Synth",
      "Oscillator",
      { AudioParameter::oscType, AudioParameter::wave, AudioParameter::edit1, AudioParameter::edit2, noParameter,
        noParameter, noParameter, noParameter } },
    { "Synth",
      "Part Common",
      { AudioParameter::tune, AudioParameter::glide, AudioParameter::egTime, AudioParameter::ampEg,
        AudioParameter::roll, AudioParameter::rollType, noParameter, noParameter } },
    { "Synth",
      "Modulation",
      { AudioParameter::modSpeed, AudioParameter::modDepth, AudioParameter::modType, AudioParameter::bpmSync,
        AudioParameter::modDest, noParameter, noParameter, noParameter } },
    { "Synth",
      "Filter",
      { AudioParameter::filterType, AudioParameter::cutoff, AudioParameter::resonance, AudioParameter::egInt,
        AudioParameter::drive, noParameter, noParameter, noParameter } },
    { "FX Engine",
      "FX1",
      { AudioParameter::fx1Type, AudioParameter::fx1Edit1, AudioParameter::fx1Edit2, AudioParameter::fxSelect,
        AudioParameter::fxChain, noParameter, noParameter, noParameter } },
    { "FX Engine",
      "FX2",
      { AudioParameter::fx2Type, AudioParameter::fx2Edit1, AudioParameter::fx2Edit2, AudioParameter::fxSelect,
        AudioParameter::fxChain, noParameter, noParameter, noParameter } },
    { "FX Engine",
      "FX3",
      { AudioParameter::fx3Type, AudioParameter::fx3Edit1, AudioParameter::fx3Edit2, AudioParameter::fxSelect,
        AudioParameter::fxChain, noParameter, noParameter, noParameter } },
} };

/** Whether every parameter is on some page: checked where the pages are made. */
constexpr bool remoteControlPagesCoverEveryParameter()
{
    std::array<bool, audioParameterCount> seen{};
    for (const auto& page : remoteControlPages)
        for (const auto parameter : page.parameters)
            if (parameter != noParameter)
                seen[(size_t) parameter] = true;
    for (const bool covered : seen)
        if (!covered)
            return false;
    return true;
}
static_assert(remoteControlPagesCoverEveryParameter());

/** Whether each page holds the parameters of one panel of the window, as the table places them. */
constexpr bool remoteControlPagesFollowThePanels()
{
    for (const auto& page : remoteControlPages)
        for (const auto parameter : page.parameters)
            if (parameter != noParameter &&
                parameters::rowOf(parameter).group != parameters::rowOf(page.parameters[0]).group)
                return false;
    return true;
}
static_assert(remoteControlPagesFollowThePanels());
} // namespace quelo
