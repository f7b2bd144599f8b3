/*
 * Finds the file this code was loaded from on Linux. When its own address lies outside the main
 * program, the dynamic loader names the library; otherwise, or when the loader gives no absolute
 * path, the /proc/self/exe link is read. JUCE's answer is the last resort.
 */
#include "common/RunningBinary.h"

#include <climits>
#include <cstdint>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace quelo
{
namespace
{
/** Whether an address lies in the program itself rather than in a library it loaded. */
bool inTheProgram(const void* address)
{
    struct Search
    {
        uintptr_t address;
        bool found = false;
    } search{ reinterpret_cast<uintptr_t>(address) };
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data)
        {
            auto& s = *static_cast<Search*>(data);
            for (int i = 0; i < info->dlpi_phnum; ++i)
            {
                const auto& segment = info->dlpi_phdr[i];
                const auto start = (uintptr_t) (info->dlpi_addr + segment.p_vaddr);
                // Subtracting start, rather than adding p_memsz to it, keeps the range test from
                // wrapping round at high addresses.
                if (segment.p_type == PT_LOAD && s.address >= start && s.address - start < segment.p_memsz)
                    s.found = true;
            }
            return 1; // the first object listed is the program
        },
        &search);
    return search.found;
}
} // namespace

juce::File runningBinary()
{
    const void* here = reinterpret_cast<const void*>(&runningBinary);
    Dl_info info{};
    if (!inTheProgram(here) && dladdr(here, &info) != 0 && info.dli_fname != nullptr && info.dli_fname[0] == '/')
        return juce::File(juce::String::fromUTF8(info.dli_fname));

    char path[PATH_MAX];
    const auto length = readlink("/proc/self/exe", path, sizeof path);
    // readlink adds no terminator and cuts silently, so a result that fills the buffer may be
    // incomplete and is refused.
    if (length > 0 && length < (ssize_t) sizeof path)
        return juce::File(juce::String::fromUTF8(path, (int) length));
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile);
}
} // namespace quelo
