/*
 * Keeps the installed pointer service in a file-local pointer, and hands out a local service that
 * reports (0, 0) and ignores every call until one is installed.
 */
#include "Libraries/UI/Editor/PointerService.h"

namespace {

class NoPointer : public PointerService {
public:
    void getPosition(double& x, double& y) override { x = y = 0; }
    void warpTo(double, double) override {}
    void showCursor(bool) override {}
};

// Returned whenever no service is installed, so callers never need a null check.
NoPointer noPointer;
PointerService* installed = nullptr;

}  // namespace

void setPointerService(PointerService* service) { installed = service; }

PointerService& pointerService() { return installed ? *installed : noPointer; }
