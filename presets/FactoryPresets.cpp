#include "presets/FactoryPresets.h"

namespace kv
{
void applyFactoryPreset (juce::AudioProcessorValueTreeState& state, int index)
{
    jassert (index >= 0 && index < kNumFactoryPresets);
    const auto& row = factoryPresets()[(size_t) index];

    for (auto* p : state.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (!ranged->paramID.startsWith (kSampleParameterPrefix))
                ranged->setValueNotifyingHost (ranged->getDefaultValue());

    for (int i = 0; i < row.numValues; ++i)
    {
        const auto& entry = row.values[i];
        if (auto* ranged = state.getParameter (entry.id))
        {
            const auto legal = ranged->getNormalisableRange().snapToLegalValue (entry.value);
            ranged->setValueNotifyingHost (ranged->convertTo0to1 (legal));
        }
    }
}
} // namespace kv
