#include "presets/FactoryLibrary.h"

#include <vector>

namespace quelo::factory
{
namespace
{
bool holdsLibrary(const juce::File& folder)
{
    return folder.getChildFile(libraryFileName).existsAsFile();
}

/** The folder the installer put the program in, as it recorded it for the plug-ins. */
juce::File recordedInstallFolder()
{
    const auto folder =
        juce::WindowsRegistry::getValue("HKEY_LOCAL_MACHINE\\" + juce::String(installKey) + "\\" + installFolderValue);
    return juce::File::isAbsolutePath(folder) ? juce::File(folder) : juce::File();
}
} // namespace

juce::File findFactoryFolder(const juce::File& runningBinary)
{
    // The installer puts the app and the tools in one folder with the sounds beside them, and the
    // plug-ins in the folders hosts search, from where they find it through the registry.
    std::vector<juce::File> installFolders;
    if (runningBinary.hasFileExtension("exe"))
        installFolders.push_back(runningBinary.getParentDirectory());
    installFolders.push_back(recordedInstallFolder());
    installFolders.push_back(
        juce::File::getSpecialLocation(juce::File::globalApplicationsDirectory).getChildFile("Quelovst"));
    for (const auto& folder : installFolders)
        if (folder != juce::File() && holdsLibrary(folder.getChildFile("presets")))
            return folder.getChildFile("presets");
    return {};
}
} // namespace quelo::factory
