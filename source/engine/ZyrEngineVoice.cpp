// The voice's per-sample functions live in files by concern, but compile as this one unit so that
// the compiler can inline them into the render loop: an out-of-line call per function and sample
// cost more than some of the functions themselves.
#include "ZyrEngineCombModels.inl"
#include "ZyrEngineFilter.inl"
#include "ZyrEngineModulation.inl"
#include "ZyrEngineOscillators.inl"
#include "ZyrEnginePcmVoices.inl"
#include "ZyrEngineRender.inl"
