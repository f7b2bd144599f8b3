#include "common/InputFiles.h"

#include "common/InputMessages.h"
#include "common/WindowsFiles.h"
#include "common/WindowsNames.h"

#include <windows.h>

namespace quelo::input
{
namespace
{
const char* reasonForError(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME
               ? inputtext::notFound
               : inputtext::cannotRead;
}

/** Why the path may not be opened for reading, judged by its name and attributes alone, or nullptr. */
const char* reasonBeforeOpening(const juce::File& file, const std::wstring& path)
{
    if (windowsnames::namesADevice(file.getFullPathName()))
        return inputtext::notRegular;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return reasonForError(GetLastError());
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return inputtext::isFolder;
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0)
        return inputtext::notRegular;
    return nullptr;
}

/** The handle opened for reading, or INVALID_HANDLE_VALUE with the reason. Links are followed. */
HANDLE openForReading(const juce::File& file, const char*& whyNot)
{
    const auto path = windowsfiles::systemPath(file);
    if ((whyNot = reasonBeforeOpening(file, path)) != nullptr)
        return INVALID_HANDLE_VALUE;
    // Others may go on reading, writing and renaming it, as on POSIX systems; a file that another
    // program holds without sharing is refused as unreadable.
    const HANDLE handle =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
    {
        whyNot = reasonForError(GetLastError());
        return handle;
    }
    // What was opened is checked again: the name may have become something else since.
    BY_HANDLE_FILE_INFORMATION info = {};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    {
        whyNot = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? inputtext::isFolder : inputtext::notRegular;
        CloseHandle(handle);
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}
} // namespace

RegularFileStream::~RegularFileStream()
{
    if (handle != -1)
        CloseHandle(reinterpret_cast<HANDLE>(handle));
}

std::unique_ptr<RegularFileStream> RegularFileStream::open(const juce::File& file, juce::String& whyNot)
{
    const char* reason = nullptr;
    const HANDLE opened = openForReading(file, reason);
    if (opened == INVALID_HANDLE_VALUE)
    {
        whyNot = reason;
        return nullptr;
    }
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(opened, &size))
    {
        whyNot = inputtext::cannotRead;
        CloseHandle(opened);
        return nullptr;
    }
    return std::unique_ptr<RegularFileStream>(
        new RegularFileStream(reinterpret_cast<NativeHandle>(opened), (juce::int64) size.QuadPart));
}

int RegularFileStream::readNative(char* destination, int maxBytes)
{
    int total = 0;
    while (total < maxBytes)
    {
        DWORD got = 0;
        if (!ReadFile(reinterpret_cast<HANDLE>(handle), destination + total, (DWORD) (maxBytes - total), &got,
                      nullptr) ||
            got == 0)
            break;
        total += (int) got;
    }
    return total;
}

bool RegularFileStream::seekNative(juce::int64 newPosition)
{
    LARGE_INTEGER to = {};
    to.QuadPart = newPosition;
    return SetFilePointerEx(reinterpret_cast<HANDLE>(handle), to, nullptr, FILE_BEGIN) != 0;
}

juce::Result checkRegularFile(const juce::File& file)
{
    const char* reason = nullptr;
    const HANDLE opened = openForReading(file, reason);
    if (opened == INVALID_HANDLE_VALUE)
        return juce::Result::fail(reason);
    CloseHandle(opened);
    return juce::Result::ok();
}
} // namespace quelo::input
