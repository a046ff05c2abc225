#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Processors, parameter attachments and async updates need a message manager
// on the main thread, as they have inside a host.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
