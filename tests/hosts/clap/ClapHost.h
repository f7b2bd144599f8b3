#pragma once

// A small CLAP host on the CLAP headers alone: it opens a bundle with dlopen, creates the plug-in
// through clap_entry and the plug-in factory, and drives it as a host does. It links none of the
// instrument's code.
#include <clap/clap.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quelo::claphost
{
/** The bundle's module, initialised once and deinitialised when the last user is gone. */
class Bundle
{
public:
    explicit Bundle(const std::string& path);
    ~Bundle();
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

    bool isOpen() const { return factory != nullptr; }
    const std::string& error() const { return problem; }
    const clap_plugin_factory_t* pluginFactory() const { return factory; }
    /** Another factory the entry offers, such as the preset discovery; null when it has none. */
    const void* otherFactory(const char* id) const { return entry != nullptr ? entry->get_factory(id) : nullptr; }

private:
    void* module = nullptr;
    const clap_plugin_entry_t* entry = nullptr;
    const clap_plugin_factory_t* factory = nullptr;
    std::string problem;
};

/** A note's address as CLAP gives it: -1 in a field is a wildcard. */
struct NoteAddress
{
    int16_t key = -1, channel = 0;
    int32_t noteId = -1;
    int16_t port = 0;
};

/** Events handed to process() or flush(): notes, parameter values and modulations, MIDI, in time
    order. */
class EventList
{
public:
    void noteOn(uint32_t time, int16_t key, double velocity);
    void noteOff(uint32_t time, int16_t key);
    /** CLAP_EVENT_NOTE_ON, _OFF or _CHOKE at an address. */
    void note(uint16_t type, uint32_t time, NoteAddress address, double velocity = 0.0);
    void paramValue(uint32_t time, clap_id id, double value);
    void paramMod(uint32_t time, clap_id id, double amount);
    void midi(uint32_t time, uint8_t status, uint8_t data1, uint8_t data2);
    void clear() { events.clear(); }
    bool empty() const { return events.empty(); }

    const clap_input_events_t* input();

private:
    /** Keeps a copy of one event's bytes. */
    template <typename Event>
    void add(const Event& event)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&event);
        events.emplace_back(bytes, bytes + sizeof(event));
    }

    std::vector<std::vector<uint8_t>> events;
    clap_input_events_t list{};
};

/** One plug-in instance with the host side it needs: timers and file descriptors for its GUI,
    and an output event list that takes whatever the plug-in sends. */
class Instance
{
public:
    Instance(const Bundle& bundle, const char* pluginId);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    const clap_plugin_t* plugin() const { return instance; }
    template <typename Extension>
    const Extension* extension(const char* id) const
    {
        return static_cast<const Extension*>(instance->get_extension(instance, id));
    }

    /** Activates at the rate and block size, starts processing, renders the frames in blocks that
        `blockSizeAt` gives (from the start frame), with the events `eventsAt` puts into each
        block; returns left and right. */
    struct Rendered
    {
        std::vector<float> left, right;
    };
    using EventsForBlock = std::function<void(uint64_t start, uint32_t frames, EventList&)>;
    Rendered render(double sampleRate, uint64_t frames, const std::function<uint32_t(uint64_t)>& blockSizeAt,
                    const EventsForBlock& eventsAt);

    bool activate(double sampleRate, uint32_t maxFrames);
    void deactivate();
    /** One block of stereo output on the audio thread; the first starts processing. Returns
        false when the plug-in would not start or reported an error. */
    bool processBlock(float* left, float* right, uint32_t frames, EventList& events);
    /** Ends processing, on the audio thread, before deactivate() on the main thread. */
    void stopProcessing();

    /** The tempo the transport reports; none when 0. */
    double tempo = 0.0;

    /** Parameter values the plug-in sent the host from process() or flush(), in order. */
    struct SentValue
    {
        clap_id id;
        double value;
    };
    std::vector<SentValue> sentValues;
    /** Hands parameter events to the plug-in outside process(), as a host does while it is
        inactive; returns false when the plug-in has no parameters extension. */
    bool flushParameters(EventList& events);

    /** Runs the timers and file descriptors the plug-in registered: the host's main-thread loop. */
    void runMainThreadCallbacks();

    std::vector<uint8_t> saveState();
    bool loadState(const std::vector<uint8_t>& data);

    int64_t steadyTime = 0;
    std::atomic<int> callbacksRequested{ 0 };

private:
    static const void* getExtension(const clap_host_t* host, const char* id);
    clap_output_events_t outputEvents();
    static Instance& of(const clap_host_t* host) { return *static_cast<Instance*>(host->host_data); }

    clap_host_t host{};
    const clap_plugin_t* instance = nullptr;
    bool active = false, processing = false;
    std::map<clap_id, uint32_t> timers; // id -> period in ms
    clap_id nextTimer = 1;
    std::map<int, clap_posix_fd_flags_t> fds;
};
} // namespace quelo::claphost
