#pragma once
// One JACK client library, loaded at run time: jackd2's libjack, or PipeWire's
// JACK library (PipeWire's server seen through the JACK API). midi-server
// links neither: a process linked to one libjack reaches only that library's
// server, and which server a desktop runs is known only when midi-server
// looks. Each library is loaded on its own (RTLD_LOCAL), so both can be in
// use in one process, one after the other, without their symbols mixing.
//
// The functions the bridge calls are members of the same names, taken from
// this library: `library.jack_client_open(...)`.

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <memory>
#include <string>

namespace vnl::midi {

// The JACK functions the bridge and its clients use.
#define VNL_JACK_FUNCTIONS(X)                                                                 \
    X(jack_get_version_string)                                                                \
    X(jack_set_error_function)                                                                \
    X(jack_set_info_function)                                                                 \
    X(jack_client_open)                                                                       \
    X(jack_client_close)                                                                      \
    X(jack_client_name_size)                                                                  \
    X(jack_port_name_size)                                                                    \
    X(jack_get_client_name)                                                                   \
    X(jack_set_process_callback)                                                              \
    X(jack_set_port_connect_callback)                                                         \
    X(jack_set_port_registration_callback)                                                    \
    X(jack_on_shutdown)                                                                       \
    X(jack_activate)                                                                          \
    X(jack_port_register)                                                                     \
    X(jack_port_name)                                                                         \
    X(jack_port_by_name)                                                                      \
    X(jack_port_get_connections)                                                              \
    X(jack_connect)                                                                           \
    X(jack_free)                                                                              \
    X(jack_port_get_buffer)                                                                   \
    X(jack_midi_clear_buffer)                                                                 \
    X(jack_midi_event_reserve)                                                                \
    X(jack_midi_get_event_count)                                                              \
    X(jack_midi_event_get)                                                                    \
    X(jack_ringbuffer_create)                                                                 \
    X(jack_ringbuffer_free)                                                                   \
    X(jack_ringbuffer_read)                                                                   \
    X(jack_ringbuffer_write)                                                                  \
    X(jack_ringbuffer_peek)                                                                   \
    X(jack_ringbuffer_read_advance)                                                           \
    X(jack_ringbuffer_read_space)                                                             \
    X(jack_ringbuffer_write_space)

class JackLibrary {
  public:
    enum class Server { Jackd, PipeWire };

    // The library `file` names (a name the loader searches for, or a path,
    // which may hold the loader's $LIB), or nullptr with `error` saying why.
    static std::unique_ptr<JackLibrary> load(const std::string& file, std::string& error);
    // Takes over a handle dlopen gave; load() is the way in.
    explicit JackLibrary(void* handle);
    ~JackLibrary();
    JackLibrary(const JackLibrary&) = delete;
    JackLibrary& operator=(const JackLibrary&) = delete;

    // The file the loader took.
    const std::string& path() const { return path_; }
    // As the library tells it ("1.9.21", "3.0.0.0 (using PipeWire 0.3.65)").
    const std::string& version() const { return version_; }
    // Whose server it reaches: PipeWire's library says so in its version.
    Server server() const { return server_; }
    // "jackd" or "PipeWire", for the log.
    const char* serverName() const;

#define VNL_JACK_MEMBER(name) decltype(&::name) name = nullptr;
    VNL_JACK_FUNCTIONS(VNL_JACK_MEMBER)
#undef VNL_JACK_MEMBER

  private:
    bool resolve(std::string& missing);

    void* handle_;
    std::string path_;
    std::string version_;
    Server server_ = Server::Jackd;
};

}  // namespace vnl::midi
