#pragma once

/** The names and values the preset formats are recognised by, shared by the reader and the writer. */
namespace quelo::presetkeys
{
inline constexpr const char* libraryFormat = "Quelo synth preset library";
inline constexpr const char* presetFormat = "Quelo synth preset";
inline constexpr int libraryVersion = 1;
inline constexpr int presetVersion = 2;

// Optional keys of a preset that hold what its bytes and "fx" cannot; readers that predate them
// ignore them and keep their current values, as they always did.
inline constexpr const char* rollType = "rollType";
inline constexpr const char* fxSelect = "fxSelect";
inline constexpr const char* fxChain = "fxChain";
} // namespace quelo::presetkeys
