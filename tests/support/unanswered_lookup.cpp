// Linked into a test program, this takes the place of the system's name lookup: a name under
// "unanswered.test" gets no answer for six seconds, as behind a name server that never answers (the
// system's resolver then waits seconds per server it knows); other names go to the system's lookup.
// <netdb.h> is left out: its own declaration of this function is noexcept, and would clash with this one.

#include <dlfcn.h>

#include <chrono>
#include <string_view>
#include <thread>

struct addrinfo;

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result) {
    using Lookup = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const auto system_lookup = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    if (node != nullptr && std::string_view(node).ends_with(".unanswered.test")) {
        std::this_thread::sleep_for(std::chrono::seconds(6));
    }
    return system_lookup(node, service, hints, result);
}
