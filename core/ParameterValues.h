#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/RawParams.h"

namespace kv
{
// Makes every PARAM value of a parameter tree from outside (a host project, a
// preset file) one the parameter can hold, before the tree replaces the live
// one: the framework converts the text "nan" to NaN and passes it on to the
// parameter, where the host would read it back. NaN becomes the parameter's
// default, anything outside the range (the infinities too) its nearest end.
// Values inside the range and PARAMs naming no parameter are left exactly as
// they are.
inline void cleanParameterValues (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state)
{
    static const juce::Identifier paramType { "PARAM" };
    static const juce::Identifier idProperty { "id" };
    static const juce::Identifier valueProperty { "value" };

    for (auto child : tree)
    {
        if (!child.hasType (paramType) || !child.hasProperty (valueProperty))
            continue;

        auto* param = state.getParameter (child[idProperty].toString());
        if (param == nullptr)
            continue;

        const auto& range = param->getNormalisableRange();
        const auto stored = (float) child[valueProperty];
        const auto clean =
            RawParams::sanitise (stored, range.start, range.end, param->convertFrom0to1 (param->getDefaultValue()));
        if (clean != stored) // true for NaN
            child.setProperty (valueProperty, clean, nullptr);
    }
}
} // namespace kv
