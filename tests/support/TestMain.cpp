#include "support/WindowManagerAtoms.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const quelo::test::WindowManagerAtoms atoms; // for the tests that show the window
    juce::ScopedJuceInitialiser_GUI juce;        // the parameter tree needs a message manager
    return RUN_ALL_TESTS();
}
