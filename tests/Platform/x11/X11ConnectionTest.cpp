// Two modules in one process, each with X connections of its own, unloaded
// in either order: the module whose handlers are still the current ones
// puts the earlier ones back; one that another module chained on stays
// loaded, so the chain never calls into unloaded code. After both are gone
// an X error of the host's own connection still reaches the host's handler.

#include <dlfcn.h>

#include <string>

#include <gtest/gtest.h>
#include "support/SkipOutsideCI.h"

#include "Platform/x11/XvfbServer.h"

#include <X11/Xlib.h>

namespace {

int hostErrors = 0;
int hostHandler(Display*, XErrorEvent*)
{
    ++hostErrors;
    return 0;
}

struct Module {
    explicit Module(const char* path) : handle(dlopen(path, RTLD_NOW | RTLD_LOCAL))
    {
        if (!handle) return;
        open = reinterpret_cast<Display* (*)()>(dlsym(handle, "moduleOpen"));
        close = reinterpret_cast<void (*)(Display*)>(dlsym(handle, "moduleClose"));
        exit = reinterpret_cast<bool (*)()>(dlsym(handle, "moduleExit"));
    }
    void* handle;
    Display* (*open)() = nullptr;
    void (*close)(Display*) = nullptr;
    bool (*exit)() = nullptr;
};

bool stillLoaded(const char* path)
{
    void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

// A request that fails on the host's own connection.
void failARequest(Display* display)
{
    XMapWindow(display, 0x7fffff);
    XSync(display, False);
}

struct Order {
    const char* name;
    const char* first;
    const char* second;
    bool firstExitFirst;  // the module loaded first leaves first
};

}  // namespace

TEST(X11Connection, TwoModulesLeaveInEitherOrderAndTheHostsHandlerStillRuns)
{
    XvfbServer server;
    if (!server.running()) SKIP_OUTSIDE_CI("Xvfb is not installed");
    Display* host = XOpenDisplay(server.display().c_str());
    ASSERT_NE(host, nullptr);
    XSetErrorHandler(hostHandler);

    const Order orders[] = {{"the first loaded leaves first", MODULE_A, MODULE_B, true},
                            {"the last loaded leaves first", MODULE_C, MODULE_D, false}};
    for (const Order& order : orders) {
        SCOPED_TRACE(order.name);
        Module first(order.first), second(order.second);
        ASSERT_TRUE(first.handle && second.handle) << dlerror();
        Display* a = first.open();
        Display* b = second.open();
        ASSERT_TRUE(a && b);
        // A failed request on a module's own connection ends nothing and
        // is not the host's.
        const int hostErrorsBefore = hostErrors;
        failARequest(b);
        EXPECT_EQ(hostErrors, hostErrorsBefore);
        first.close(a);
        second.close(b);
        if (order.firstExitFirst) {
            // The second module's handlers chain to the first's: it stays.
            EXPECT_FALSE(first.exit());
            EXPECT_TRUE(second.exit());
            dlclose(first.handle);
            dlclose(second.handle);
            EXPECT_TRUE(stillLoaded(order.first));
            EXPECT_FALSE(stillLoaded(order.second));
        } else {
            EXPECT_TRUE(second.exit());
            EXPECT_TRUE(first.exit());
            dlclose(second.handle);
            dlclose(first.handle);
            EXPECT_FALSE(stillLoaded(order.first));
            EXPECT_FALSE(stillLoaded(order.second));
        }
        const int before = hostErrors;
        failARequest(host);
        EXPECT_EQ(hostErrors, before + 1);
    }
    XCloseDisplay(host);
}
