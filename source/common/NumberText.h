#pragma once

#include <juce_core/juce_core.h>

#include <charconv>
#include <limits>
#include <string>

namespace quelo
{
/** The number a text starts with, read as JUCE reads one (leading spaces and a '+' allowed, 0 for
    a text that starts with none), but without JUCE's reader, whose exponent overflows an int on a
    text such as "1e99999999999". A magnitude beyond a double's range is infinity with the text's
    sign, one below it is 0. */
inline double numberIn(const juce::String& text)
{
    const auto utf8 = text.trimStart().toStdString();
    const char* first = utf8.data();
    const char* const last = first + utf8.size();
    if (first != last && *first == '+')
        ++first;
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc::result_out_of_range)
    {
        const std::string number(first, end);
        if (number.find("e-") != std::string::npos || number.find("E-") != std::string::npos)
            return 0.0;
        const double infinity = std::numeric_limits<double>::infinity();
        return *first == '-' ? -infinity : infinity;
    }
    return error == std::errc{} ? value : 0.0;
}
} // namespace quelo
