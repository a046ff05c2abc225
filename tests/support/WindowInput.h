#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvtest
{
// A left-button mouse event delivered to a real window's peer, as the window
// system would deliver it: `down` presses (or drags), otherwise it releases
// (or moves).
inline void sendMouse (juce::ComponentPeer& peer, juce::Point<float> where, bool down)
{
    peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where,
                           down ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(),
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                           juce::Time::currentTimeMillis());
}
} // namespace kvtest
