// A JACK client that plays notes into another client's MIDI input and records its audio outputs,
// then says whether what came back was sound: finite, and louder than silence. With --listen it
// plays nothing and only records, for a client whose notes come from elsewhere.
//
//   quelovst-jack-note-player CLIENT SECONDS [--listen]
//
// Exit status: 0 sound came back, 1 silence or a non-finite sample, 2 a JACK failure.
#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct Player
{
    jack_client_t* client = nullptr;
    jack_port_t* midiOut = nullptr;
    jack_port_t* audioIn[2] = { nullptr, nullptr };
    std::vector<float> recorded[2];
    std::atomic<size_t> frames{ 0 };
    size_t capacity = 0;
    jack_nframes_t sampleRate = 48000;
    bool playNotes = true;
    std::atomic<bool> restart{ false }; // the process callback starts the recording over
    std::atomic<bool> serverGone{ false };
};

void onShutdown(void* arg)
{
    static_cast<Player*>(arg)->serverGone = true;
}

// Note on at 0.1 s, off at 0.5 s; a second note from 0.6 s to 1.0 s.
struct Event
{
    double seconds;
    unsigned char bytes[3];
};
const Event events[] = {
    { 0.1, { 0x90, 57, 100 } }, { 0.5, { 0x80, 57, 0 } }, { 0.6, { 0x90, 64, 90 } }, { 1.0, { 0x80, 64, 0 } }
};

int process(jack_nframes_t count, void* arg)
{
    auto& p = *static_cast<Player*>(arg);
    if (p.restart.exchange(false))
        p.frames = 0;
    const size_t start = p.frames.load();
    void* midi = jack_port_get_buffer(p.midiOut, count);
    jack_midi_clear_buffer(midi);
    for (const auto& e : events)
    {
        if (!p.playNotes)
            break;
        const auto at = (size_t) std::llround(e.seconds * p.sampleRate);
        if (at >= start && at < start + count)
            jack_midi_event_write(midi, (jack_nframes_t) (at - start), e.bytes, 3);
    }
    for (int c = 0; c < 2; ++c)
    {
        const auto* in = static_cast<const float*>(jack_port_get_buffer(p.audioIn[c], count));
        for (jack_nframes_t i = 0; i < count && start + i < p.capacity; ++i)
            p.recorded[c][start + i] = in[i];
    }
    p.frames = start + count;
    return 0;
}

bool connectTo(Player& p, const std::string& target, const char* type, unsigned long flags, bool fromUs,
               jack_port_t* ours)
{
    const char** ports = jack_get_ports(p.client, ("^" + target + ":").c_str(), type, flags);
    if (ports == nullptr || ports[0] == nullptr)
        return false;
    const int result = fromUs ? jack_connect(p.client, jack_port_name(ours), ports[0])
                              : jack_connect(p.client, ports[0], jack_port_name(ours));
    jack_free(ports);
    return result == 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && !(argc == 4 && std::string(argv[3]) == "--listen"))
    {
        std::fprintf(stderr, "usage: %s CLIENT SECONDS [--listen]\n", argv[0]);
        return 2;
    }
    const std::string target = argv[1];
    const double seconds = std::atof(argv[2]);
    const bool playNotes = argc == 3;

    Player p;
    p.playNotes = playNotes;
    p.client = jack_client_open("quelovst-note-player", JackNoStartServer, nullptr);
    if (p.client == nullptr)
    {
        std::fprintf(stderr, "no JACK server to connect to\n");
        return 2;
    }
    p.sampleRate = jack_get_sample_rate(p.client);
    p.capacity = (size_t) (seconds * p.sampleRate);
    p.recorded[0].assign(p.capacity, 0.0f);
    p.recorded[1].assign(p.capacity, 0.0f);
    p.midiOut = jack_port_register(p.client, "notes", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    p.audioIn[0] = jack_port_register(p.client, "left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    p.audioIn[1] = jack_port_register(p.client, "right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(p.client, process, &p);
    jack_on_shutdown(p.client, onShutdown, &p);

    // Ports connect only once the client runs; the recording restarts after that, so the
    // notes fall inside it.
    if (jack_activate(p.client) != 0)
    {
        std::fprintf(stderr, "cannot start the JACK client\n");
        return 2;
    }
    if (playNotes && !connectTo(p, target, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, true, p.midiOut))
    {
        std::fprintf(stderr, "cannot connect to the MIDI input of JACK client '%s'\n", target.c_str());
        return 2;
    }
    const std::string pattern = "^" + target + ":";
    const char** targetOuts = jack_get_ports(p.client, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    const bool connected = targetOuts != nullptr && targetOuts[0] != nullptr && targetOuts[1] != nullptr &&
                           jack_connect(p.client, targetOuts[0], jack_port_name(p.audioIn[0])) == 0 &&
                           jack_connect(p.client, targetOuts[1], jack_port_name(p.audioIn[1])) == 0;
    if (targetOuts != nullptr)
        jack_free(targetOuts);
    if (!connected)
    {
        std::fprintf(stderr, "cannot connect to the audio outputs of JACK client '%s'\n", target.c_str());
        return 2;
    }
    p.restart = true; // the recording counts from the moment both sides are connected

    // The server runs in real time; if it stops, or falls far behind, the recording ends.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds + 10.0);
    while ((p.restart.load() || p.frames.load() < p.capacity) && !p.serverGone.load())
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            std::fprintf(stderr, "the JACK server delivered %zu of %zu frames in time\n", p.frames.load(), p.capacity);
            return 2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (p.serverGone.load())
    {
        std::fprintf(stderr, "the JACK server went away\n");
        return 2;
    }
    jack_deactivate(p.client);
    jack_client_close(p.client);

    // Where the sound starts: a note played from outside must not be preceded by sound.
    size_t firstSound = p.capacity;
    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < p.capacity; ++i)
            if (std::abs(p.recorded[c][i]) > 0.01f)
            {
                firstSound = std::min(firstSound, i);
                break;
            }

    bool finite = true;
    double peak = 0.0, energy = 0.0;
    for (int c = 0; c < 2; ++c)
        for (float v : p.recorded[c])
        {
            finite = finite && std::isfinite(v);
            peak = std::max(peak, (double) std::abs(v));
            energy += (double) v * v;
        }
    const double rms = std::sqrt(energy / (2.0 * (double) p.capacity));
    std::printf("recorded %zu frames at %u Hz: peak %.4f, rms %.4f, first sound at frame %zu, %s\n", p.capacity,
                p.sampleRate, peak, rms, firstSound, finite ? "all finite" : "NOT FINITE");
    if (!finite)
        return 1;
    if (peak < 0.01)
    {
        std::fprintf(stderr, "the plug-in stayed silent\n");
        return 1;
    }
    return 0;
}
