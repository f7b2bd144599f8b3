#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** What the Windows file layer's two halves share (Windows only). */
namespace quelo::windowsfiles
{
/** The path as the wide-character calls take it: whole, in UTF-16, and in its long form, so that
    names in any script and paths of more than 260 characters work. */
std::wstring systemPath(const juce::File& file);

/** A path the system gave, as a file: the long form's prefix is taken off. */
juce::File fileFromSystemPath(const std::wstring& path);
} // namespace quelo::windowsfiles
