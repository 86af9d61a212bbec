/*
 * Loads a JACK client library with dlopen and resolves every function in VNL_JACK_FUNCTIONS into
 * the members of the same names. It records the file the loader took and the library's version
 * string, and marks the library as PipeWire's when that string contains kPipeWireMark.
 */
#include "platform/midi/server/JackLibrary.h"

#include <dlfcn.h>
#include <link.h>

namespace vnl::midi {
namespace {

// PipeWire's JACK library names PipeWire in its version; jackd2's never does.
constexpr char kPipeWireMark[] = "PipeWire";

std::string loadedPath(void* handle, const std::string& fallback) {
    link_map* map = nullptr;
    // The loader's link map holds the path it actually took, such as a full path for a bare
    // soname; without one, the requested name stands.
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name || !*map->l_name)
        return fallback;
    return map->l_name;
}

}  // namespace

JackLibrary::JackLibrary(void* handle) : handle_(handle) {}

JackLibrary::~JackLibrary() {
    // With RTLD_NODELETE this only drops the reference; the library stays mapped.
    dlclose(handle_);
}

std::unique_ptr<JackLibrary> JackLibrary::load(const std::string& file, std::string& error) {
    // Never unloaded: jackd2's libjack keeps state of its own for the whole
    // process, which its unloading would leave behind.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* why = dlerror();
        // dlerror() may return nothing, in which case the message names the file.
        error = why ? why : file + ": cannot be loaded";
        return nullptr;
    }
    auto library = std::make_unique<JackLibrary>(handle);
    library->path_ = loadedPath(handle, file);
    std::string missing;
    // resolve() reports the first listed function that is missing, and the error names it together
    // with the path.
    if (!library->resolve(missing)) {
        error = library->path_ + " lacks " + missing;
        return nullptr;
    }
    const char* version = library->jack_get_version_string();
    library->version_ = version ? version : "";
    // An empty or NULL version string leaves the server as jackd.
    if (library->version_.find(kPipeWireMark) != std::string::npos)
        library->server_ = Server::PipeWire;
    return library;
}

bool JackLibrary::resolve(std::string& missing) {
#define VNL_JACK_RESOLVE(name)                                              \
    name = reinterpret_cast<decltype(&::name)>(dlsym(handle_, #name));     \
    if (!name) {                                                            \
        missing = #name;                                                    \
        return false;                                                       \
    }
    VNL_JACK_FUNCTIONS(VNL_JACK_RESOLVE)
#undef VNL_JACK_RESOLVE
    return true;
}

const char* JackLibrary::serverName() const {
    return server_ == Server::PipeWire ? "PipeWire" : "jackd";
}

}  // namespace vnl::midi
