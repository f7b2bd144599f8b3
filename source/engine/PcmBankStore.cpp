#include "engine/PcmBankStore.h"

#include <algorithm>
#include <iterator>

namespace zyr
{
void PcmBankStore::publish(std::shared_ptr<const PcmBank> newBank)
{
    std::vector<std::shared_ptr<const PcmBank>> unused; // freed after the lock is let go
    {
        const std::lock_guard lock(bookkeeping);
        if (owned != nullptr)
            retiredBanks.push_back(std::move(owned));
        owned = std::move(newBank);
        published.store(owned.get());

        // The render thread notices the new address at its next block and restarts the sample
        // playback there.
        takeUnused(unused);
    }
}

void PcmBankStore::takeUnused(std::vector<std::shared_ptr<const PcmBank>>& unused)
{
    // A replaced bank that the render thread no longer announces is freed by the caller, never there.
    const PcmBank* announced = inUse.load();
    const auto firstUnused =
        std::stable_partition(retiredBanks.begin(), retiredBanks.end(),
                              [announced](const auto& retired) { return retired.get() == announced; });
    std::move(firstUnused, retiredBanks.end(), std::back_inserter(unused));
    retiredBanks.erase(firstUnused, retiredBanks.end());
}

bool PcmBankStore::releaseRetired()
{
    std::vector<std::shared_ptr<const PcmBank>> unused;
    const std::lock_guard lock(bookkeeping);
    takeUnused(unused);
    return !retiredBanks.empty();
}

std::shared_ptr<const PcmBank> PcmBankStore::current() const
{
    const std::lock_guard lock(bookkeeping);
    return owned;
}

juce::String PcmBankStore::currentName() const
{
    const std::lock_guard lock(bookkeeping);
    return owned != nullptr ? owned->name : juce::String();
}
} // namespace zyr
