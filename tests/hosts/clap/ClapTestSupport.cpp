/*
 * Gives the CLAP tests their plug-in bundle, parameter ids and reference sound. For a reference,
 * the renderer program is run through the shell, writes a WAV file into a fresh temporary folder,
 * and the file is read back into two channels before the folder goes. Failures on that path are
 * not thrown by the command or the reader but come out as empty text or empty channels, so callers
 * check sizes first.
 */
#include "ClapTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

namespace quelo::claphost
{
const Bundle& bundle()
{
    // The package tests point this at the installed plug-in.
    const char* given = std::getenv("QUELOVST_CLAP_BUNDLE");
    // Opened on the first call and shared from then on; a later change of the variable has no
    // effect.
    static const Bundle opened(given != nullptr && *given != '\0' ? given : QUELOVST_CLAP_BUNDLE);
    return opened;
}

clap_id idOf(const std::string& text)
{
    int hash = 0;
    // Multiplies by 31 and adds each byte: "ab" gives 97 * 31 + 98 = 3105. The arithmetic is
    // unsigned because long ids overflow, which would be undefined for int.
    for (const char c : text)
        hash = (int) (31u * (unsigned) hash + (unsigned) (unsigned char) c);
    return (clap_id) hash;
}

std::string quoted(const std::string& path)
{
#ifdef _WIN32
    return "\"" + path + "\"";
#else
    return "'" + path + "'";
#endif
}

std::string runCommand(const std::string& command)
{
    std::string output;
#ifdef _WIN32
    // cmd.exe takes off the outer quotes of the line it runs.
    FILE* pipe = _popen(("\"" + command + "\"").c_str(), "rb");
#else
    FILE* pipe = popen(command.c_str(), "r");
#endif
    if (pipe != nullptr)
    {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
#ifdef _WIN32
        _pclose(pipe);
#else
        pclose(pipe);
#endif
    }
    // A Windows program's text output ends its lines with CR LF.
    for (auto at = output.find("\r\n"); at != std::string::npos; at = output.find("\r\n", at))
        output.erase(at, 1);
    return output;
}

std::filesystem::path newTemporaryFolder()
{
    std::random_device random;
    for (;;)
    {
        const auto folder = std::filesystem::temp_directory_path() /
                            ("quelovst-clap-" + std::to_string(random()) + std::to_string(random()));
        // False means the name was already taken, so another is drawn. The caller removes the
        // folder.
        if (std::filesystem::create_directory(folder))
            return folder;
    }
}

Stereo readFloatWav(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Stereo wav;
    // Chunks start after the 12-byte RIFF header, each with a 4-byte name and a 4-byte size.
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (std::memcmp(bytes.data() + at, "data", 4) == 0)
        {
            // A frame is two 4-byte floats. A size larger than the file is cut to the bytes
            // present.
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
        // Chunks of odd size are followed by a padding byte.
        at += 8 + size + (size & 1);
    }
    return wav;
}

Stereo renderedByTheRenderer(const std::string& arguments)
{
    const auto folder = newTemporaryFolder();
    const std::string out = (folder / "reference.wav").string();
#ifdef _WIN32
    const char* noErrors = " 2>NUL";
#else
    const char* noErrors = " 2>/dev/null";
#endif
    runCommand(quoted(QUELOVST_RENDER_PATH) + " " + arguments + " --out " + quoted(out) + noErrors);
    auto wav = readFloatWav(out);
    std::filesystem::remove_all(folder);
    return wav;
}
} // namespace quelo::claphost
