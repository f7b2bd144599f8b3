/*
 * Controls which installed plug-ins this Linux process can see. hideInstalledPlugins points HOME
 * at an empty folder, then covers the system plug-in folders with empty read-only mounts inside a
 * private mount namespace, so the rest of the system keeps its view. restoreHome deletes the
 * temporary folder at the end, and mappedPluginObjects reads the process's memory map to tell
 * which plug-in binaries were really loaded.
 */
#include "PluginSearch.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace quelo::hosts
{
namespace
{
juce::File emptyHome;

// Reads errno, so it has to run before another system call can overwrite it.
juce::String reason()
{
    return juce::String(juce::CharPointer_UTF8(std::strerror(errno)));
}

bool writeProcFile(const char* path, const std::string& text)
{
    // The stream buffers the text, so a refusal by the kernel shows only once flush has written it
    // out.
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out.flush());
}

/** A mount namespace of this process's own; without the right to make one, a user namespace in
    which this process is root, as unprivileged users may make on Debian. */
std::optional<juce::String> enterOwnMountNamespace()
{
    if (::unshare(CLONE_NEWNS) == 0)
        return std::nullopt;
    // The ids are read before unshare, because inside the new user namespace they are unmapped
    // until the files below are written.
    const auto uid = ::getuid();
    const auto gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return juce::String("no mount namespace can be made (") + reason() + ")";
    // The kernel lets an unprivileged process write gid_map only after setgroups is denied. For
    // user 1000 the uid_map line is "0 1000 1": one id, root inside, 1000 outside.
    if (!writeProcFile("/proc/self/setgroups", "deny") ||
        !writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
        return juce::String("the user namespace's ids cannot be mapped");
    return std::nullopt;
}
} // namespace

juce::File realPath(const juce::File& file)
{
    char resolved[PATH_MAX];
    if (::realpath(file.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return file;
    return juce::File(juce::CharPointer_UTF8(resolved));
}

std::optional<juce::String> hideInstalledPlugins()
{
    // The X server's cookie stays where Xlib looks for it when nothing else names it.
    if (const char* home = std::getenv("HOME"); home != nullptr && std::getenv("XAUTHORITY") == nullptr)
        ::setenv("XAUTHORITY", (std::string(home) + "/.Xauthority").c_str(), 1);
    emptyHome = juce::File::createTempFile("quelovst-host-home");
    emptyHome.createDirectory();
    ::setenv("HOME", emptyHome.getFullPathName().toRawUTF8(), 1);

    // Both sides of the comparison below are real paths; otherwise a bundle reached through a
    // symbolic link would not be recognised as lying inside a folder.
    const juce::Array<juce::File> underTest{ realPath(vst3BundleUnderTest()), realPath(lv2BundleUnderTest()) };
    juce::Array<juce::File> toHide;
    for (const char* folder : { "/usr/lib/lv2", "/usr/local/lib/lv2", "/usr/lib64/lv2", "/usr/local/lib64/lv2",
                                "/usr/lib/vst3", "/usr/local/lib/vst3" })
    {
        const auto real = realPath(juce::File(folder));
        const bool holdsABundleUnderTest =
            std::any_of(underTest.begin(), underTest.end(), [&](const auto& b) { return b.isAChildOf(real); });
        // A folder that holds a bundle under test must stay visible. Two names may lead to one
        // folder through links, and it is covered once.
        if (real.isDirectory() && !holdsABundleUnderTest && !toHide.contains(real))
            toHide.add(real);
    }
    if (toHide.isEmpty())
        return std::nullopt;

    if (auto failure = enterOwnMountNamespace())
        return failure;
    // Without this, a mount made here could propagate back to the namespace the process came from.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return juce::String("the mounts cannot be made private (") + reason() + ")";
    for (const auto& folder : toHide)
        if (::mount("quelovst-empty", folder.getFullPathName().toRawUTF8(), "tmpfs", MS_RDONLY, "size=4k") != 0)
            return "cannot cover " + folder.getFullPathName() + " (" + reason() + ")";
    return std::nullopt;
}

void restoreHome()
{
    // Still the default File when hideInstalledPlugins never ran, and then there is nothing to
    // delete.
    if (emptyHome != juce::File())
        emptyHome.deleteRecursively();
}

juce::Array<juce::File> mappedPluginObjects()
{
    juce::Array<juce::File> objects;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
    {
        // The path is the last field of a line and begins at its first slash; anonymous memory and
        // entries such as [heap] have none.
        const auto slash = line.find('/');
        if (slash == std::string::npos)
            continue;
        const juce::File object(juce::String(line.substr(slash)));
        const auto path = object.getFullPathName();
        const bool inABundle = path.contains(".lv2/") || path.contains(".vst3/");
        // One object is mapped in several segments, each with its own line, so duplicates are
        // dropped.
        if (object.getFileName().endsWith(".so") && (inABundle || object.getFileName().contains("Quelovst")))
            objects.addIfNotAlreadyThere(object);
    }
    return objects;
}
} // namespace quelo::hosts
