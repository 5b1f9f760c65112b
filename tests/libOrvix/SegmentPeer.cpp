// A process of its own on the shared tuning library, for tests that need a
// second process: `segment-peer LIBRARY COMMAND`, on the segment named by
// ORVIX_SEGMENT.
//   publish leave|die  registers as master, publishes 19-EDO, then
//                      deregisters and exits, or is killed as master
//   read               prints what a client reads, on one line
//   clients            registers a MIDI and an Orvix client, prints "ready"
//                      and runs until its standard input ends

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void* library = nullptr;

template <class Function>
Function function(const char* name)
{
    auto found = reinterpret_cast<Function>(dlsym(library, name));
    if (!found) {
        std::fprintf(stderr, "segment-peer: the library has no %s\n", name);
        std::_Exit(2);
    }
    return found;
}

int publish(bool leave)
{
    double edo19[128];
    for (int key = 0; key < 128; ++key) edo19[key] = 440.0 * std::pow(2.0, (key - 69) / 19.0);
    function<void (*)(void*)>("Orvix_RegisterMaster")(nullptr);
    function<void (*)(const double*)>("Orvix_SetNoteTunings")(edo19);
    function<void (*)(const char*)>("Orvix_SetScaleName")("19-EDO");
    function<void (*)(double)>("Orvix_SetPeriodRatio")(3.0);
    function<void (*)(signed char)>("Orvix_SetMapSize")(19);
    function<void (*)(signed char)>("Orvix_SetMapStartKey")(50);
    function<void (*)(signed char)>("Orvix_SetRefKey")(62);
    if (!leave) raise(SIGKILL);
    function<void (*)()>("Orvix_DeregisterMaster")();
    return 0;
}

int read()
{
    const bool master = function<bool (*)(const void*)>("Orvix_HasMaster")(nullptr);
    const double* table = function<const double* (*)()>("Orvix_GetTuningTable")();
    std::printf("%d %.9g %s %.9g %d %d %d\n", master ? 1 : 0, table[70],
                function<const char* (*)()>("Orvix_GetScaleName")(), function<double (*)()>("Orvix_GetPeriodRatio")(),
                function<int (*)()>("Orvix_GetMapSize")(), function<int (*)()>("Orvix_GetMapStartKey")(),
                function<int (*)()>("Orvix_GetRefKey")());
    return 0;
}

int clients()
{
    static int midiClient, orvixClient;
    function<void (*)(void*)>("Orvix_RegisterMidiClient")(&midiClient);
    function<void (*)(void*)>("Orvix_RegisterOrvixClient")(&orvixClient);
    std::puts("ready");
    std::fflush(stdout);
    char buffer[64];
    while (::read(0, buffer, sizeof buffer) > 0) {}
    return 0;  // ends without deregistering, as a host that exits may
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || !(library = dlopen(argv[1], RTLD_NOW))) {
        std::fprintf(stderr, "usage: segment-peer LIBRARY publish leave|die | read | clients\n");
        return 2;
    }
    if (std::strcmp(argv[2], "publish") == 0 && argc == 4) return publish(std::strcmp(argv[3], "leave") == 0);
    if (std::strcmp(argv[2], "read") == 0) return read();
    if (std::strcmp(argv[2], "clients") == 0) return clients();
    return 2;
}
