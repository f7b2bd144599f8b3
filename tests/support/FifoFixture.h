#pragma once

// FIFOs are POSIX's: the tests that use this have Windows counterparts in WindowsFilesTest.cpp.
#ifndef _WIN32

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace quelo::test
{
/** A FIFO with no writer: opening it for reading blocks until one comes. So that code which does
    block fails its test instead of hanging it, a writer comes after a few seconds and goes again. */
class Fifo
{
public:
    explicit Fifo(const juce::File& path) : file(path)
    {
        file.deleteFile();
        created = ::mkfifo(file.getFullPathName().toRawUTF8(), 0600) == 0;
        rescue = std::async(std::launch::async,
                            [this]
                            {
                                std::unique_lock lock(mutex);
                                while (!done.wait_for(lock, std::chrono::seconds(3), [this] { return finished; }))
                                {
                                    // Succeeds only when a reader waits, which it lets go with nothing.
                                    const int fd = ::open(file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
                                    if (fd >= 0)
                                    {
                                        ::close(fd);
                                        blocked = true;
                                    }
                                }
                            });
    }

    ~Fifo()
    {
        {
            const std::lock_guard lock(mutex);
            finished = true;
        }
        done.notify_all();
        rescue.wait();
        file.deleteFile();
    }

    bool wasCreated() const { return created; }
    /** Whether a reader was still blocked when the writer came. */
    bool someoneBlocked() const { return blocked; }

    const juce::File file;

private:
    bool created = false;
    std::atomic<bool> blocked{ false };
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::future<void> rescue;
};
} // namespace quelo::test
#endif
