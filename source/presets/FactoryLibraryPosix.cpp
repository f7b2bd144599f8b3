#include "presets/FactoryLibrary.h"

// Where an install puts each part under its prefix; the build gives the folders it installs to.
#ifndef QUELOVST_INSTALL_BINDIR
#define QUELOVST_INSTALL_BINDIR "bin"
#endif
#ifndef QUELOVST_INSTALL_DATADIR
#define QUELOVST_INSTALL_DATADIR "share"
#endif
#ifndef QUELOVST_INSTALL_VST3DIR
#define QUELOVST_INSTALL_VST3DIR "lib/vst3"
#endif
#ifndef QUELOVST_INSTALL_LV2DIR
#define QUELOVST_INSTALL_LV2DIR "lib/lv2"
#endif
#ifndef QUELOVST_INSTALL_CLAPDIR
#define QUELOVST_INSTALL_CLAPDIR "lib/clap"
#endif

namespace quelo::factory
{
namespace
{
bool holdsLibrary(const juce::File& folder)
{
    return folder.getChildFile(libraryFileName).existsAsFile();
}

juce::File presetsUnder(const juce::File& prefix)
{
    return prefix.getChildFile(QUELOVST_INSTALL_DATADIR).getChildFile("quelovst").getChildFile("presets");
}

/** The prefix that `folder` is `installDir` of, or none when its path does not end so. */
juce::File prefixHolding(const juce::File& folder, const char* installDir)
{
    auto at = folder;
    auto names = juce::StringArray::fromTokens(installDir, "/", "");
    names.removeEmptyStrings();
    for (int i = names.size(); --i >= 0;)
    {
        if (at.getFileName() != names[i] || at == at.getParentDirectory())
            return {};
        at = at.getParentDirectory();
    }
    return at;
}

/** The prefix an installed program or plug-in lies under, found only where the install layouts put
    each: PREFIX/bin/PROGRAM, PREFIX/lib/vst3/Quelovst.vst3/Contents/ARCH-linux/Quelovst.so,
    PREFIX/lib/lv2/Quelovst.lv2/Quelovst.so and PREFIX/lib/clap/Quelovst/Quelovst.clap. */
juce::File installPrefixOf(const juce::File& binary)
{
    const auto up = [](juce::File file, int levels)
    {
        while (levels-- > 0)
            file = file.getParentDirectory();
        return file;
    };
    const auto name = [&up, &binary](int levels) { return up(binary, levels).getFileName(); };
    if (binary.hasFileExtension("clap") && name(1) == "Quelovst")
        return prefixHolding(up(binary, 2), QUELOVST_INSTALL_CLAPDIR);
    if (name(3) == "Quelovst.vst3" && name(2) == "Contents" && name(1).endsWith("-linux"))
        return prefixHolding(up(binary, 4), QUELOVST_INSTALL_VST3DIR);
    if (name(1) == "Quelovst.lv2")
        return prefixHolding(up(binary, 2), QUELOVST_INSTALL_LV2DIR);
    return prefixHolding(up(binary, 1), QUELOVST_INSTALL_BINDIR);
}
} // namespace

juce::File findFactoryFolder(const juce::File& runningBinary)
{
    if (const auto prefix = installPrefixOf(runningBinary); prefix != juce::File())
        if (holdsLibrary(presetsUnder(prefix)))
            return presetsUnder(prefix);
    for (const auto* prefix : { "/usr/local", "/usr" })
        if (holdsLibrary(presetsUnder(juce::File(prefix))))
            return presetsUnder(juce::File(prefix));
    return {};
}
} // namespace quelo::factory
