/*
 * Renders the engine and single effect slots offline through the rigs of the test support and
 * checks the samples that come back. The first two tests walk grids of type, rate and settings
 * with a new rig for each combination, so nothing left over from one case can hide or cause a
 * failure in the next. The last test compares two rigs of the same type, one of which was fed a
 * burst that is no number, by their loudness once the tone has settled.
 */
#include "support/EngineHarness.h"
#include "support/FxHarness.h"

#include <gtest/gtest.h>

#include <cmath>

// Every sound source and every effect, at the extremes of their controls and of the sample
// rate, must stay finite and bounded: a single NaN would silence a host's whole mix bus.
TEST(FiniteOutput, EveryModelStaysFiniteOnWildSettings)
{
    // Each entry is a lambda called on the spot: it starts from the default Params and changes
    // only the fields it names, so the rest keep their defaults.
    const zyr::Params wild[] = {
        []
        {
            zyr::Params p;
            p.edit1 = 127;
            p.edit2 = 127;
            p.resonance = 127;
            p.drive = 127;
            p.cutoff = 127;
            p.filterType = 3;
            return p;
        }(),
        []
        {
            zyr::Params p;
            p.edit1 = 0;
            p.edit2 = 0;
            p.resonance = 127;
            p.cutoff = 0;
            p.egInt = 0;
            p.filterType = 1;
            return p;
        }(),
        []
        {
            zyr::Params p;
            // Edits of -50 and 900 lie outside the 0 to 127 of the entries above: the engine
            // itself has to cope with such values, as nothing limits them on the way here.
            p.edit1 = -50;
            p.edit2 = 900;
            p.tune = 127;
            p.modDepth = 127;
            p.modSpeed = 127;
            p.modDest = 0;
            p.wave = 75;
            return p;
        }(),
        []
        {
            zyr::Params p;
            p.modType = 3;
            p.modDepth = 0;
            p.modDest = 3;
            p.resonance = 127;
            p.filterType = 2;
            p.wave = -7;
            return p;
        }(),
        []
        {
            zyr::Params p;
            p.modType = 9;
            p.modDest = 42;
            p.filterType = -1;
            p.rollDivisions = 17;
            p.roll = true;
            p.glide = 127;
            return p;
        }(),
    };
    // Three rates, 16 types and five settings make 240 renders.
    for (const double rate : { 8000.0, 44100.0, 192000.0 })
        for (int type = 0; type < 16; ++type)
            for (const auto& settings : wild)
            {
                auto p = settings;
                p.oscType = type;
                quelo::test::EngineRig rig(rate, p);
                // The highest and the lowest MIDI note come first, then a middle one with 1096
                // samples left to sound. No key is let go, so each note arrives while the one
                // before is held.
                const auto out = rig.render(4096, { { 0, juce::MidiMessage::noteOn(1, 127, 1.0f) },
                                                    { 1000, juce::MidiMessage::noteOn(1, 0, 1.0f) },
                                                    { 3000, juce::MidiMessage::noteOn(1, 64, 1.0f) } });
                // The bound of 100 catches a runaway that is still finite. ASSERT ends the test at
                // the first bad sample, so one fault does not print thousands of lines.
                for (size_t i = 0; i < out.size(); ++i)
                    ASSERT_TRUE(std::isfinite(out[i]) && std::abs(out[i]) < 100.0f)
                        << "model " << type << " rate " << rate << " sample " << i << " value " << out[i];
                // The models read their phases as they are, trusting every step to leave them in [0, 1).
                for (int phase = 0; phase < zyr::Engine::numPhases; ++phase)
                    ASSERT_TRUE(rig.engine.getOscPhase(phase) >= 0.0 && rig.engine.getOscPhase(phase) < 1.0)
                        << "model " << type << " rate " << rate << " phase " << phase << " at "
                        << rig.engine.getOscPhase(phase);
            }
}

TEST(FiniteOutput, EveryEffectTypeStaysFiniteOnWildInput)
{
    std::vector<float> wild(30000);
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    juce::Random random(7);
    // Stretches of 3000 samples alternate between noise within 20 either side of zero and silence:
    // 0 to 2999 is noise, 3000 to 5999 silence. The silent ones check what an effect does with its
    // tail.
    for (size_t i = 0; i < wild.size(); ++i)
        wild[i] = (i / 3000) % 2 == 0 ? (random.nextFloat() - 0.5f) * 40.0f : 0.0f;
    // These three fall in the first noisy stretch, so nearly the whole run comes after them and
    // shows any bad value that stayed in the effect's memory.
    wild[100] = 1.0e30f;
    wild[200] = std::numeric_limits<float>::quiet_NaN();
    wild[300] = std::numeric_limits<float>::infinity();

    for (const double rate : { 8000.0, 48000.0, 192000.0 })
        for (int type = 0; type < 16; ++type)
            for (const auto& [edit1, edit2] : { std::pair{ 0.0f, 0.0f }, std::pair{ 127.0f, 127.0f },
                                                std::pair{ 127.0f, 0.0f }, std::pair{ 0.0f, 127.0f } })
            {
                quelo::test::FxRig rig(rate);
                const auto [left, right] = rig.run(type, edit1, edit2, wild, wild, 300.0, 97);
                // Unlike for the engine, no bound is set on the size, as the input itself reaches
                // 1e30.
                for (size_t i = 0; i < left.size(); ++i)
                    ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i]))
                        << "type " << type << " edits " << edit1 << "/" << edit2 << " rate " << rate << " sample " << i;
            }
}

TEST(FiniteOutput, AnEffectSlotRecoversAfterInputThatIsNoNumber)
{
    // Each type gets a burst of NaN and infinities, then a plain tone; once the tone has settled the slot
    // must sound as one that never saw the burst, not stay silent.
    constexpr double rate = 48000.0;
    // At 48 kHz these are about 42 ms of burst, two seconds to settle and half a second to
    // measure. The window holds 110 whole cycles of the 220 Hz tone, so its loudness does not
    // depend on the phase at which it starts.
    const size_t burst = 2000, settle = 96000, window = 24000;
    std::vector<float> hostile(burst);
    for (size_t i = 0; i < burst; ++i)
        hostile[i] = i % 3 == 0   ? std::numeric_limits<float>::quiet_NaN()
                     : i % 3 == 1 ? std::numeric_limits<float>::infinity()
                                  : -std::numeric_limits<float>::infinity();
    const auto tone = quelo::test::sine(settle + window, 220.0, rate);
    auto input = hostile;
    input.insert(input.end(), tone.begin(), tone.end());
    // Silence as long as the burst puts the tone at sample 2000 in both inputs, so anything in the
    // effect that moves with time stands at the same point when the two are compared.
    std::vector<float> quietInput(burst, 0.0f);
    quietInput.insert(quietInput.end(), tone.begin(), tone.end());

    // Measures only the last window samples, so v must hold at least that many, or the unsigned
    // start index wraps. For 122000 samples it starts at 98000, which is 96000 after the tone
    // began.
    const auto rms = [&](const std::vector<float>& v)
    {
        double sum = 0.0;
        for (size_t i = v.size() - window; i < v.size(); ++i)
            sum += (double) v[i] * v[i];
        return std::sqrt(sum / (double) window);
    };
    for (int type = 0; type < 16; ++type)
    {
        quelo::test::FxRig hit(rate), spared(rate);
        const auto [left, right] = hit.run(type, 64.0f, 64.0f, input, input);
        const auto reference = spared.run(type, 64.0f, 64.0f, quietInput, quietInput).first;
        for (size_t i = 0; i < left.size(); ++i)
            ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i])) << "type " << type << " sample " << i;
        // Without this, a type that passes nothing would compare zero with zero and count as
        // recovered.
        ASSERT_GT(rms(reference), 0.01) << "type " << type << " passes the tone";
        // A reference of 0.5 allows 0.45 to 0.55, so a slot left silent fails. Loudness is
        // compared on the left channel; the right is checked for finite samples above.
        EXPECT_NEAR(rms(left), rms(reference), 0.1 * rms(reference)) << "type " << type;
    }
}
