/*
 * Plays the host's side of the CLAP interface so that tests can load a plug-in and drive it
 * directly. A Bundle opens the module and obtains its factory, an Instance creates one plug-in
 * from it, and an EventList carries the notes and parameter changes for a block. Audio follows the
 * order activate, process, stop, deactivate, which render runs from start to end; parameter values
 * the plug-in sends out are gathered in sentValues. Timers, descriptors and callback requests are
 * only recorded when the plug-in asks for them, and are served when runMainThreadCallbacks is
 * called. The Bundle must outlive its Instances, since its destructor calls deinit.
 */
#include "ClapHost.h"

#include <algorithm>
#include <cstring>
#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <poll.h>
#endif

namespace quelo::claphost
{
Bundle::Bundle(const std::string& path)
{
#ifdef _WIN32
    module = LoadLibraryA(path.c_str());
    if (module == nullptr)
    {
        problem = "LoadLibrary failed: error " + std::to_string(GetLastError());
        return;
    }
    entry = reinterpret_cast<const clap_plugin_entry_t*>(GetProcAddress(static_cast<HMODULE>(module), "clap_entry"));
#else
    // RTLD_NOW makes an unresolved function symbol fail here rather than at its first call;
    // RTLD_LOCAL keeps the plug-in's symbols out of the lookup for libraries loaded later.
    module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
    {
        problem = std::string("dlopen failed: ") + dlerror();
        return;
    }
    entry = static_cast<const clap_plugin_entry_t*>(dlsym(module, "clap_entry"));
#endif
    if (entry == nullptr)
    {
        problem = "no clap_entry symbol";
        return;
    }
    // The version is checked first, because the layout of the entry can only be relied on when it
    // is compatible.
    if (!clap_version_is_compatible(entry->clap_version) || !entry->init(path.c_str()))
    {
        problem = "clap_entry refused to initialise";
        // A null entry tells the destructor not to call deinit for an init that did not succeed.
        entry = nullptr;
        return;
    }
    // A missing factory leaves entry set: init has succeeded by now, so the destructor still owes
    // it a deinit.
    factory = static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    if (factory == nullptr)
        problem = "no plug-in factory";
}

Bundle::~Bundle()
{
    if (entry != nullptr)
        entry->deinit();
    // The module stays loaded: a GUI toolkit inside may keep threads or handlers that unloading
    // would pull from under it, and a host keeps its plug-ins loaded until it exits.
}

// The header's size and type tell the plug-in which struct follows it, so size has to be that of
// the whole event, not of the header. time is in samples from the start of the block.
void EventList::note(uint16_t type, uint32_t time, NoteAddress address, double velocity)
{
    clap_event_note_t note{};
    note.header = { sizeof(note), time, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
    note.note_id = address.noteId;
    note.port_index = address.port;
    note.channel = address.channel;
    note.key = address.key;
    note.velocity = velocity;
    add(note);
}

void EventList::noteOn(uint32_t time, int16_t key, double velocity)
{
    note(CLAP_EVENT_NOTE_ON, time, { key }, velocity);
}

void EventList::noteOff(uint32_t time, int16_t key)
{
    note(CLAP_EVENT_NOTE_OFF, time, { key });
}

// The -1 in the note fields is CLAP's wildcard, so the modulation applies to the whole parameter
// and not to one voice. The amount is an offset on top of the parameter's value, which itself
// stays unchanged.
void EventList::paramMod(uint32_t time, clap_id id, double amount)
{
    clap_event_param_mod_t mod{};
    mod.header = { sizeof(mod), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_MOD, 0 };
    mod.param_id = id;
    mod.note_id = -1;
    mod.port_index = -1;
    mod.channel = -1;
    mod.key = -1;
    mod.amount = amount;
    add(mod);
}

// Sets the parameter's value itself, in the plug-in's own range rather than from 0 to 1, and for
// all notes, by the same wildcards as in paramMod.
void EventList::paramValue(uint32_t time, clap_id id, double value)
{
    clap_event_param_value_t param{};
    param.header = { sizeof(param), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    param.param_id = id;
    param.note_id = -1;
    param.port_index = -1;
    param.channel = -1;
    param.key = -1;
    param.value = value;
    add(param);
}

// The channel is part of the status byte: 0xB0, 74, 90 sets controller 74 to 90 on the first
// channel.
void EventList::midi(uint32_t time, uint8_t status, uint8_t data1, uint8_t data2)
{
    clap_event_midi_t message{};
    message.header = { sizeof(message), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0 };
    message.port_index = 0;
    message.data[0] = status;
    message.data[1] = data1;
    message.data[2] = data2;
    add(message);
}

// Sorts the events and returns a view of them for one process or flush call. The view points back
// into this object, so the list must stay alive and unchanged while the plug-in reads it.
const clap_input_events_t* EventList::input()
{
    // CLAP wants events in order of time. A stable sort keeps events on the same sample in the
    // order they were added, so a test can place a parameter change just before a note.
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& a, const auto& b)
                     {
                         return reinterpret_cast<const clap_event_header_t*>(a.data())->time <
                                reinterpret_cast<const clap_event_header_t*>(b.data())->time;
                     });
    list.ctx = this;
    // The callbacks are plain C function pointers and cannot capture anything; they reach the
    // events through ctx.
    list.size = [](const clap_input_events_t* l) -> uint32_t
    { return (uint32_t) static_cast<EventList*>(l->ctx)->events.size(); };
    list.get = [](const clap_input_events_t* l, uint32_t index) -> const clap_event_header_t*
    {
        auto& all = static_cast<EventList*>(l->ctx)->events;
        return index < all.size() ? reinterpret_cast<const clap_event_header_t*>(all[index].data()) : nullptr;
    };
    return &list;
}

// Creates and initialises the plug-in. When the bundle is not open, or creation or init fails,
// there is no plug-in to drive, and activate then returns false.
Instance::Instance(const Bundle& bundle, const char* pluginId)
{
    // The host struct is filled in before create_plugin because the plug-in keeps the pointer and
    // may call back during init. It lives in this object, so it stays valid until destroy.
    host.clap_version = CLAP_VERSION;
    host.host_data = this;
    host.name = "quelovst-clap-host-tests";
    host.vendor = "Quelovst";
    host.url = "https://quelovst.org";
    host.version = "1";
    host.get_extension = getExtension;
    host.request_restart = [](const clap_host_t*) {};
    host.request_process = [](const clap_host_t*) {};
    // CLAP allows this call from any thread, so it only counts the request; runMainThreadCallbacks
    // answers it later.
    host.request_callback = [](const clap_host_t* h) { ++of(h).callbacksRequested; };
    if (!bundle.isOpen())
        return;
    instance = bundle.pluginFactory()->create_plugin(bundle.pluginFactory(), &host, pluginId);
    if (instance != nullptr && !instance->init(instance))
    {
        instance->destroy(instance);
        instance = nullptr;
    }
}

// CLAP requires a plug-in to be deactivated before it is destroyed.
Instance::~Instance()
{
    if (instance == nullptr)
        return;
    deactivate();
    instance->destroy(instance);
}

// Answers the plug-in's query for host features. The tables are static because the plug-in may
// hold on to the pointers; null means that the host lacks the extension. Requests for a rescan, a
// flush or a resize are accepted without any further effect.
const void* Instance::getExtension(const clap_host_t*, const char* extensionId)
{
    static const clap_host_timer_support_t timerSupport{ [](const clap_host_t* h, uint32_t period, clap_id* id)
                                                         {
                                                             // Ids count upwards and are not reused, so a late
                                                             // unregister cannot hit a newer timer.
                                                             auto& self = of(h);
                                                             *id = self.nextTimer++;
                                                             self.timers[*id] = period;
                                                             return true;
                                                         },
                                                         [](const clap_host_t* h, clap_id id)
                                                         { return of(h).timers.erase(id) > 0; } };
    static const clap_host_posix_fd_support_t fdSupport{ [](const clap_host_t* h, int fd, clap_posix_fd_flags_t flags)
                                                         {
                                                             of(h).fds[fd] = flags;
                                                             return true;
                                                         },
                                                         [](const clap_host_t* h, int fd, clap_posix_fd_flags_t flags)
                                                         {
                                                             of(h).fds[fd] = flags;
                                                             return true;
                                                         },
                                                         [](const clap_host_t* h, int fd)
                                                         { return of(h).fds.erase(fd) > 0; } };
    static const clap_host_params_t params{ [](const clap_host_t*, clap_param_rescan_flags) {},
                                            [](const clap_host_t*, clap_id, clap_param_clear_flags) {},
                                            [](const clap_host_t*) {} };
    static const clap_host_state_t state{ [](const clap_host_t*) {} };
    static const clap_host_gui_t gui{ [](const clap_host_t*) {},
                                      [](const clap_host_t*, uint32_t, uint32_t) { return true; },
                                      [](const clap_host_t*) { return true; }, [](const clap_host_t*) { return true; },
                                      [](const clap_host_t*, bool) {} };
    if (std::strcmp(extensionId, CLAP_EXT_TIMER_SUPPORT) == 0)
        return &timerSupport;
    if (std::strcmp(extensionId, CLAP_EXT_POSIX_FD_SUPPORT) == 0)
        return &fdSupport;
    if (std::strcmp(extensionId, CLAP_EXT_PARAMS) == 0)
        return &params;
    if (std::strcmp(extensionId, CLAP_EXT_STATE) == 0)
        return &state;
    if (std::strcmp(extensionId, CLAP_EXT_GUI) == 0)
        return &gui;
    return nullptr;
}

// Allows blocks from 1 to maxFrames samples. An instance that is already active is refused, since
// CLAP wants a deactivate before the next activate.
bool Instance::activate(double sampleRate, uint32_t maxFrames)
{
    if (instance == nullptr || active)
        return false;
    active = instance->activate(instance, sampleRate, 1, maxFrames);
    return active;
}

void Instance::stopProcessing()
{
    if (processing)
        instance->stop_processing(instance);
    processing = false;
}

// Ends processing before deactivating, the order CLAP demands. The flags make a repeated call do
// nothing.
void Instance::deactivate()
{
    if (processing)
        stopProcessing(); // a host that ends processing late does it here
    if (active)
        instance->deactivate(instance);
    active = false;
}

// Renders one stereo block without audio input. Both pointers need room for the given number of
// frames, which must not exceed the maxFrames passed to activate. Returns false when the plug-in
// will not start or reports an error.
bool Instance::processBlock(float* left, float* right, uint32_t frames, EventList& events)
{
    // Processing starts with the first block after activation and goes on until stopProcessing.
    if (!processing)
        processing = instance->start_processing(instance);
    if (!processing)
        return false;
    float* channels[2] = { left, right };
    clap_audio_buffer_t output{};
    output.data32 = channels;
    output.channel_count = 2;
    const auto sink = outputEvents();

    clap_process_t process{};
    process.steady_time = steadyTime;
    process.frames_count = frames;
    process.audio_outputs = &output;
    process.audio_outputs_count = 1;
    process.in_events = events.input();
    process.out_events = &sink;
    // Declared outside the condition because process keeps a pointer to it until the call below.
    // Without a tempo the transport stays null, which in CLAP means a free-running host.
    clap_event_transport_t transport{};
    if (tempo > 0.0)
    {
        transport.header = { sizeof(transport), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };
        transport.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_IS_PLAYING;
        transport.tempo = tempo;
        process.transport = &transport;
    }
    const auto status = instance->process(instance, &process);
    // Counts on across blocks and renders, as CLAP's steady time must not go backwards.
    steadyTime += frames;
    return status != CLAP_PROCESS_ERROR;
}

// Builds the list the plug-in pushes its own events into. The caller keeps it on its stack for the
// length of one call.
clap_output_events_t Instance::outputEvents()
{
    clap_output_events_t sink{};
    sink.ctx = this;
    sink.try_push = [](const clap_output_events_t* list, const clap_event_header_t* event)
    {
        // The size is checked before the cast, so a shorter event is not read past its end. Id and
        // value are copied, because the event belongs to the plug-in and need not last beyond the
        // push.
        if (event->space_id == CLAP_CORE_EVENT_SPACE_ID && event->type == CLAP_EVENT_PARAM_VALUE &&
            event->size >= sizeof(clap_event_param_value_t))
        {
            const auto* value = reinterpret_cast<const clap_event_param_value_t*>(event);
            static_cast<Instance*>(list->ctx)->sentValues.push_back({ value->param_id, value->value });
        }
        // Other events are dropped but still reported as taken; false would tell the plug-in that
        // the list is out of memory.
        return true;
    };
    return sink;
}

// Hands over parameter changes without rendering audio; values the plug-in sends in return land in
// sentValues as they do from processBlock. Returns false when the plug-in has no parameter
// extension.
bool Instance::flushParameters(EventList& events)
{
    const auto* params = extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    if (params == nullptr)
        return false;
    const auto sink = outputEvents();
    params->flush(instance, events.input(), &sink);
    return true;
}

// Runs a whole cycle from activate to deactivate and returns both channels, or an empty result on
// failure. The instance must not be active beforehand, and blockSizeAt must return at least 1,
// because start advances by the block's length.
Instance::Rendered Instance::render(double sampleRate, uint64_t frames,
                                    const std::function<uint32_t(uint64_t)>& blockSizeAt,
                                    const EventsForBlock& eventsAt)
{
    Rendered out;
    out.left.resize(frames);
    out.right.resize(frames);
    constexpr uint32_t largestBlock = 4096;
    if (!activate(sampleRate, largestBlock))
        return {};
    EventList events;
    for (uint64_t start = 0; start < frames;)
    {
        // Clamped to the activated maximum and to what is left: with 10000 frames and a wish for
        // 5000, the blocks are 4096, 4096 and 1808.
        const auto count = (uint32_t) std::min<uint64_t>(std::min(blockSizeAt(start), largestBlock), frames - start);
        events.clear();
        // The callback gets the block's absolute start, but the times it adds count from that
        // start.
        eventsAt(start, count, events);
        if (!processBlock(out.left.data() + start, out.right.data() + start, count, events))
            return {};
        start += count;
    }
    stopProcessing();
    deactivate();
    return out;
}

void Instance::runMainThreadCallbacks()
{
    if (instance == nullptr)
        return;
#ifdef _WIN32
    // A Windows host's main thread runs the system's message loop, which carries the plug-in's
    // timers and messages there.
    for (MSG message; PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);)
    {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
#endif
    // The counter is cleared before the call, so a request made inside on_main_thread is kept for
    // the next run. Several waiting requests lead to one call.
    if (callbacksRequested.exchange(0) > 0)
        instance->on_main_thread(instance);
    // Each run fires the registered timers once, whatever their period. The loop walks a copy
    // because on_timer may register or remove timers, which would disturb iteration over the map
    // itself.
    if (const auto* timer = extension<clap_plugin_timer_support_t>(CLAP_EXT_TIMER_SUPPORT))
        for (const auto& [id, period] : std::map<clap_id, uint32_t>(timers))
            timer->on_timer(instance, id);
#ifndef _WIN32 // file descriptors are POSIX's
    if (const auto* fd = extension<clap_plugin_posix_fd_support_t>(CLAP_EXT_POSIX_FD_SUPPORT))
        for (const auto& [descriptor, flags] : std::map<int, clap_posix_fd_flags_t>(fds))
        {
            // A timeout of 0 makes poll return at once, so a descriptor with nothing to read does
            // not block the test.
            pollfd poller{ descriptor, POLLIN, 0 };
            if (poll(&poller, 1, 0) > 0 && (poller.revents & POLLIN) != 0)
                fd->on_fd(instance, descriptor, CLAP_POSIX_FD_READ);
        }
#endif
}

// Returns the plug-in's state as bytes. An empty result covers both a missing state extension and
// a failed save, whose partial output is thrown away.
std::vector<uint8_t> Instance::saveState()
{
    std::vector<uint8_t> data;
    const auto* state = extension<clap_plugin_state_t>(CLAP_EXT_STATE);
    if (state == nullptr)
        return data;
    clap_ostream_t stream{};
    stream.ctx = &data;
    stream.write = [](const clap_ostream_t* s, const void* buffer, uint64_t size) -> int64_t
    {
        auto& bytes = *static_cast<std::vector<uint8_t>*>(s->ctx);
        const auto* begin = static_cast<const uint8_t*>(buffer);
        bytes.insert(bytes.end(), begin, begin + size);
        // The whole buffer is always taken, so the plug-in never has to retry a partial write.
        return (int64_t) size;
    };
    if (!state->save(instance, &stream))
        data.clear();
    return data;
}

bool Instance::loadState(const std::vector<uint8_t>& data)
{
    const auto* state = extension<clap_plugin_state_t>(CLAP_EXT_STATE);
    if (state == nullptr)
        return false;
    struct Reader
    {
        const std::vector<uint8_t>& bytes;
        size_t position = 0;
    } reader{ data };
    clap_istream_t stream{};
    stream.ctx = &reader;
    // Returns how many bytes were copied, and 0 at the end, which is CLAP's end of stream. For
    // 2500 bytes and requests of 4096, the reads give 1000, 1000, 500 and 0, so the plug-in has to
    // loop to get everything.
    stream.read = [](const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t
    {
        auto& r = *static_cast<Reader*>(s->ctx);
        // A small chunk at a time, as a host streaming from disk would hand it over.
        const auto count = std::min<uint64_t>({ size, r.bytes.size() - r.position, 1000 });
        std::memcpy(buffer, r.bytes.data() + r.position, count);
        r.position += count;
        return (int64_t) count;
    };
    return state->load(instance, &stream);
}
} // namespace quelo::claphost
