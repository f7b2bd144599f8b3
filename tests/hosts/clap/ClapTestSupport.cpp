/*
 * Finds the plug-in under test for the CLAP host's tests, predicts its parameter ids and obtains
 * reference audio. For the reference, a child process renders a WAV into a temporary folder; the
 * file is read back into two channel vectors and then deleted. A failed render shows only as an
 * empty Stereo.
 */
#include "ClapTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace quelo::claphost
{
const Bundle& bundle()
{
    // The package tests point this at the installed plug-in.
    const char* given = std::getenv("QUELOVST_CLAP_BUNDLE");
    // Opened at the first call; later changes of the variable have no effect. An empty value
    // counts as unset.
    static const Bundle opened(given != nullptr && *given != '\0' ? given : QUELOVST_CLAP_BUNDLE);
    return opened;
}

clap_id idOf(const std::string& text)
{
    // "ab" gives 31 * 97 + 98 = 3105. Unsigned arithmetic wraps on longer texts, where signed
    // overflow would be undefined.
    int hash = 0;
    for (const char c : text)
        hash = (int) (31u * (unsigned) hash + (unsigned) (unsigned char) c);
    return (clap_id) hash;
}

std::string runCommand(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

Stereo readFloatWav(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Stereo wav;
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (std::memcmp(bytes.data() + at, "data", 4) == 0)
        {
            // A frame is two 4-byte floats. The clamp keeps a stated size beyond the file's end
            // from being read.
            const size_t frames = std::min<size_t>(size, bytes.size() - at - 8) / 8;
            for (size_t i = 0; i < frames; ++i)
            {
                float frame[2];
                std::memcpy(frame, bytes.data() + at + 8 + i * 8, 8);
                wav.left.push_back(frame[0]);
                wav.right.push_back(frame[1]);
            }
            break;
        }
        // Chunks are padded to an even length: a size of 5 advances 14 bytes.
        at += 8 + size + (size & 1);
    }
    return wav;
}

Stereo renderedByTheRenderer(const std::string& arguments)
{
    char folder[] = "/tmp/quelovst-clap-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return {};
    const std::string out = std::string(folder) + "/reference.wav";
    runCommand(std::string("'") + QUELOVST_RENDER_PATH + "' " + arguments + " --out '" + out + "' 2>/dev/null");
    auto wav = readFloatWav(out);
    std::remove(out.c_str());
    rmdir(folder);
    return wav;
}
} // namespace quelo::claphost
