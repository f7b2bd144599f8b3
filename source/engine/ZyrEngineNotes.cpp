/*
 * Turns MIDI into the state of one voice: the notes held, newest last, the pitch with its glide,
 * the gate, and the starts of envelope, roll and PCM playback. The render loop calls
 * handleMidiMessage between samples; noteOn and noteOff set the target through noteFrequency and
 * moveToPitch, and the loop then spends glideRemaining one sample at a time.
 */
#include "engine/ZyrEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zyr
{
namespace
{
void removeNote(std::vector<Engine::NoteState>& notes, int note)
{
    notes.erase(
        std::remove_if(notes.begin(), notes.end(), [note](const Engine::NoteState& n) { return n.note == note; }),
        notes.end());
}
} // namespace

float Engine::midiToHz(float note)
{
    return 440.0f * std::exp2((note - 69.0f) / 12.0f);
}

// 50 is the centre: 0 gives -24 semitones, 100 gives +24.
float Engine::tuneSemitones() const
{
    return (params.tune - 50.0f) * 0.48f;
}

float Engine::noteFrequency(int note) const
{
    return 440.0f * std::exp2(((float) note - 69.0f + tuneSemitones()) / 12.0f);
}

double Engine::glideSeconds() const
{
    if (params.roll || params.glide <= 0.0f)
        return 0.0;
    const double amount = juce::jlimit(0.0, 1.0, (double) params.glide / 127.0);
    // The square gives fine control at the low end: 64 takes about 0.38 s, 127 about 1.5 s.
    return 1.5 * amount * amount + 0.002;
}

bool Engine::approximatelyEqual(float a, float b)
{
    // Two equal infinities differ by NaN, which would fail the tests below.
    if (!std::isfinite(a) || !std::isfinite(b))
        return a == b;
    const float difference = std::abs(a - b);
    return difference <= std::numeric_limits<float>::min() ||
           difference <= std::max(std::abs(a), std::abs(b)) * std::numeric_limits<float>::epsilon();
}

void Engine::moveToPitch(float frequency, bool allowGlide)
{
    if (allowGlide && !params.roll && params.glide > 0.0f)
    {
        // A glide already bound for this pitch runs on instead of starting over.
        if (approximatelyEqual(frequency, targetHz))
            return;
        if (glideSamples > 0)
        {
            targetHz = frequency;
            glideRemaining = glideSamples;
            // Starts from wherever an unfinished glide has got to; 220 to 440 Hz over 1000 samples
            // moves 0.22 Hz each.
            glideStep = (frequency - currentHz) / (float) glideSamples;
            return;
        }
    }
    currentHz = targetHz = frequency;
    glideRemaining = 0;
}

void Engine::handleMidiMessage(const juce::MidiMessage& message)
{
    if (message.isNoteOn())
        noteOn(message.getNoteNumber(), (float) message.getVelocity() / 127.0f);
    else if (message.isNoteOff(true))
        noteOff(message.getNoteNumber());
    else if (message.isAllNotesOff() || message.isAllSoundOff())
        panic();
}

void Engine::noteOn(int note, float velocity)
{
    const bool wasIdle = heldNotes.empty();
    // A repeated note moves to the end with its new velocity, so one note-off clears it.
    removeNote(heldNotes, note);
    heldNotes.push_back({ note, velocity });

    currentNote = note;
    currentVelocity = velocity;
    moveToPitch(noteFrequency(note), !wasIdle);

    gate = true;
    restartPcmPlayback(note);
    triggerEg();
    if (params.roll)
        roll.start();
}

void Engine::noteOff(int note)
{
    removeNote(heldNotes, note);
    if (note != currentNote)
        return;

    if (heldNotes.empty())
    {
        // currentVelocity stays, as the render loop still scales the envelope's tail by it.
        gate = false;
        roll.stop();
        return;
    }

    // Falls back to the newest note still held, without a new envelope or PCM start.
    const NoteState& newest = heldNotes.back();
    currentNote = newest.note;
    currentVelocity = newest.velocity;
    moveToPitch(noteFrequency(currentNote), true);
}

void Engine::panic()
{
    heldNotes.clear();
    currentNote = -1;
    gate = false;
    envelope.silence();
    roll.stop();
}

void Engine::restartPcmPlayback(int note)
{
    if (deferPcmRestarts)
    {
        // A later note overwrites this one, so only the last restart is kept.
        deferredPcmRestart = note;
        return;
    }
    resetPcmPlayback();
    pcmCachedNote = note;
}
} // namespace zyr
