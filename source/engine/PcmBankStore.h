#pragma once

#include "engine/PcmBank.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace zyr
{
/** Hands PCM banks to the render thread. The message thread owns every bank through shared
    pointers and publishes the current one's address; the render thread announces the address it
    reads, and a replaced bank is freed on the message thread only once it is no longer announced.
    Lock-free for the render thread, and nothing is ever freed on the audio thread. Hosts may
    restore a state (and so load a bank) on a thread of their own while the message thread asks
    for the bank's name or frees old banks: that bookkeeping, and only it, takes a lock. */
class PcmBankStore
{
public:
    // Any thread but the audio thread

    /** Hands a finished bank (or none) to the render thread; the old one is freed here, never there. */
    void publish(std::shared_ptr<const PcmBank> bank);
    /** The published bank. */
    std::shared_ptr<const PcmBank> current() const;
    juce::String currentName() const;
    /** Frees the replaced banks that the render thread has let go of; true while some still wait. */
    bool releaseRetired();

    // The render thread

    struct Announced
    {
        const PcmBank* bank;
        bool changed;
    };
    /** The bank to read from now on, given the one read so far. It stays announced, and so alive,
        until the next call. */
    Announced announce(const PcmBank* held) noexcept
    {
        // The address is read while the previous bank is still announced, so a new bank can
        // never share the old one's address. Announcing, then checking that the address is
        // still the published one, guarantees the message thread sees the announcement before
        // it could free that bank.
        const PcmBank* bank = published.load();
        // Only this thread announces, so the bank it holds is still announced: nothing to do.
        if (bank == held)
            return { held, false };
        for (;;)
        {
            inUse.store(bank);
            const PcmBank* now = published.load();
            if (now == bank)
                return { bank, true };
            bank = now;
        }
    }

private:
    void takeUnused(std::vector<std::shared_ptr<const PcmBank>>& unused);

    mutable std::mutex bookkeeping;
    std::shared_ptr<const PcmBank> owned;                     // the published one, under bookkeeping
    std::vector<std::shared_ptr<const PcmBank>> retiredBanks; // under bookkeeping
    std::atomic<const PcmBank*> published{ nullptr };
    std::atomic<const PcmBank*> inUse{ nullptr };
    static_assert(std::atomic<const PcmBank*>::is_always_lock_free);
};
} // namespace zyr
