#include "Libraries/vst3wrap/X11PointerService.h"

#include <memory>

namespace {
int holders = 0;
std::unique_ptr<X11PointerService> service;
}  // namespace

void X11PointerService::hold()
{
    if (holders++ > 0) return;
    service = std::make_unique<X11PointerService>();
    setPointerService(service.get());
}

void X11PointerService::release()
{
    if (holders == 0 || --holders > 0) return;
    if (&pointerService() == service.get()) setPointerService(nullptr);
    service.reset();
}
