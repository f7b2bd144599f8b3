/*
 * Holds the text IDs under which the parameters are registered with the host and the value tree
 * state, along with the names used for the state itself. The parameter table takes its IDs from
 * here and stops the build if two are equal. Saved states find their values by these strings, so
 * changing one loses that parameter's value in existing projects.
 */
#pragma once

namespace quelo::ids
{
inline constexpr const char* oscType = "oscType";
inline constexpr const char* wave = "wave";
inline constexpr const char* tune = "tune";
inline constexpr const char* edit1 = "edit1";
inline constexpr const char* edit2 = "edit2";
inline constexpr const char* glide = "glide";
inline constexpr const char* filterType = "filterType";
inline constexpr const char* cutoff = "cutoff";
inline constexpr const char* resonance = "resonance";
inline constexpr const char* egInt = "egInt";
inline constexpr const char* drive = "drive";
inline constexpr const char* egTime = "egTime";
inline constexpr const char* ampEg = "ampEg";
inline constexpr const char* roll = "roll";
inline constexpr const char* rollType = "rollType";
inline constexpr const char* fx1Type = "fx1Type";
inline constexpr const char* fx1Edit1 = "fx1Edit1";
inline constexpr const char* fx1Edit2 = "fx1Edit2";
inline constexpr const char* fx2Type = "fx2Type";
inline constexpr const char* fx2Edit1 = "fx2Edit1";
inline constexpr const char* fx2Edit2 = "fx2Edit2";
inline constexpr const char* fx3Type = "fx3Type";
inline constexpr const char* fx3Edit1 = "fx3Edit1";
inline constexpr const char* fx3Edit2 = "fx3Edit2";
inline constexpr const char* fxSelect = "fxSelect";
inline constexpr const char* fxChain = "fxChain";
inline constexpr const char* modType = "modType";
inline constexpr const char* modDepth = "modDepth";
inline constexpr const char* modSpeed = "modSpeed";
inline constexpr const char* modDest = "modDest";
inline constexpr const char* bpmSync = "bpmSync";

// Every parameter gets this as its JUCE version hint. Audio Unit hosts order parameters by it, so
// raising it for existing ones can disturb saved automation.
inline constexpr int parameterVersion = 1;
// Type name of the root tree that the processor gives its AudioProcessorValueTreeState.
inline constexpr const char* stateType = "Quelovst";
inline constexpr const char* pcmBankPathProperty = "pcmBankPath";
} // namespace quelo::ids
