#include "common/OutputFiles.h"
#include "support/PcmFixtures.h"

#include <gtest/gtest.h>

// Each lock is taken on a handle of its own, so a second one in this program waits as another
// program's would.
TEST(FileLock, IsHeldByOneAtATimeAndFreeAgainOnceItsHolderIsGone)
{
    quelo::test::TempFolder dir;
    const auto lockFile = dir / "window.settings.lock";
    {
        const quelo::output::FileLock first(lockFile);
        ASSERT_TRUE(first.isLocked());
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const quelo::output::FileLock second(lockFile);
        EXPECT_FALSE(second.isLocked());
        EXPECT_GE(juce::Time::getMillisecondCounterHiRes() - start, 150.0) << "it waited for the holder first";
    }
    const quelo::output::FileLock third(lockFile);
    EXPECT_TRUE(third.isLocked());
    EXPECT_TRUE(lockFile.existsAsFile());
}
