// Build step for the LV2 bundle: JUCE 7 writes the scale points of a choice parameter normalised
// to 0..1, while the parameter's lv2:minimum and lv2:maximum are its real range (0..15, say), so a
// host offering the labels would send the wrong values. This gives each scale point its real
// value. A Turtle file whose scale points are already real (as JUCE 8 writes them) is unchanged.
//
// Usage: quelovst-lv2-scale-points DSP.TTL
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::optional<double> numberAfter(const std::string& line, const std::string& key)
{
    const auto at = line.find(key);
    if (at == std::string::npos)
        return std::nullopt;
    try
    {
        size_t used = 0;
        const double value = std::stod(line.substr(at + key.size()), &used);
        return used > 0 ? std::optional<double>(value) : std::nullopt;
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}

/** One parameter's block: the lines from "plug:..." up to the next one. */
struct Block
{
    size_t first = 0, end = 0;
    std::optional<double> minimum, maximum;
    std::vector<size_t> valueLines;
};

void fixBlock(std::vector<std::string>& lines, const Block& block)
{
    if (!block.minimum || !block.maximum || *block.maximum <= 1.0 || block.valueLines.empty())
        return;
    bool normalised = true, someFraction = false;
    for (const auto i : block.valueLines)
    {
        const double v = *numberAfter(lines[i], "rdf:value");
        normalised = normalised && v >= 0.0 && v <= 1.0;
        someFraction = someFraction || v != std::floor(v);
    }
    if (!normalised || !someFraction)
        return;
    const double span = *block.maximum - *block.minimum;
    for (const auto i : block.valueLines)
    {
        const double v = *numberAfter(lines[i], "rdf:value");
        const auto at = lines[i].find("rdf:value");
        lines[i] =
            lines[i].substr(0, at) + "rdf:value " + std::to_string(std::llround(*block.minimum + v * span)) + " ;";
    }
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: quelovst-lv2-scale-points DSP.TTL\n";
        return 2;
    }
    const std::string path = argv[1];
    std::ifstream in(path);
    if (!in)
    {
        std::cerr << "quelovst-lv2-scale-points: cannot read '" << path << "'\n";
        return 1;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);

    std::vector<Block> blocks;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (lines[i].rfind("plug:", 0) == 0 || lines[i].rfind("<", 0) == 0)
            blocks.push_back({ i, i, {}, {}, {} });
        if (blocks.empty())
            continue;
        auto& block = blocks.back();
        block.end = i + 1;
        if (const auto minimum = numberAfter(lines[i], "lv2:minimum"))
            block.minimum = minimum;
        else if (const auto maximum = numberAfter(lines[i], "lv2:maximum"))
            block.maximum = maximum;
        else if (numberAfter(lines[i], "rdf:value"))
            block.valueLines.push_back(i);
    }
    for (const auto& block : blocks)
        fixBlock(lines, block);

    // Written beside the file and renamed over it, so a failure leaves the bundle as JUCE wrote it.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        for (const auto& line : lines)
            out << line << '\n';
        if (!out.flush())
        {
            std::remove(temporary.c_str());
            std::cerr << "quelovst-lv2-scale-points: cannot write '" << temporary << "'\n";
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        std::cerr << "quelovst-lv2-scale-points: cannot replace '" << path << "'\n";
        return 1;
    }
    return 0;
}
