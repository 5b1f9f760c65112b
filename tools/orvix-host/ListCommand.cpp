/*
 * Prints a plug-in bundle's description for the list command, one line per item. listPlugin loads
 * the module and prints the factory and each class it can read. It counts the classes whose
 * category is "Audio Module Class", then creates a PluginInstance for each of them, or only for
 * the one asked for. Each instance goes to the helpers for buses, parameters, units and the
 * optional MIDI map. Class indexes count audio module classes only, as PluginInstance::create
 * does, not the factory's class positions. A class that cannot be instantiated sets the exit
 * status to 1, but the remaining classes are still listed.
 */
#include "tools/orvix-host/ListCommand.h"

#include <memory>
#include <set>

#include "Platform/vst3/Strings.h"
#include "tools/orvix-host/NumberText.h"
#include "tools/orvix-host/PluginInstance.h"

namespace host {

namespace {

// Converts a 16-bit VST string to a std::string by way of a fixed 512-byte buffer filled by
// toUtf8.
std::string utf8(const char16* text)
{
    char buf[512];
    toUtf8(text, buf, sizeof buf);
    return buf;
}

// Writes the 16-byte class id as 32 uppercase hex digits, byte 0 first: bytes 0x0A, 0xFF give
// "0AFF…". The 3-byte buffer holds two digits and the terminator.
std::string cidText(const TUID cid)
{
    std::string s;
    char buf[3];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(buf, sizeof buf, "%02X", unsigned(uint8(cid[i])));
        s += buf;
    }
    return s;
}

void listBuses(PluginInstance& p, FILE* out)
{
    // Visits audio buses before event buses and inputs before outputs, so the output order is
    // fixed. A bus whose info is refused is skipped silently, leaving a gap in the printed
    // indexes.
    for (MediaType type : {kAudio, kEvent})
        for (BusDirection dir : {kInput, kOutput})
            for (int32 i = 0; i < p.component->getBusCount(type, dir); ++i) {
                BusInfo b{};
                if (p.component->getBusInfo(type, dir, i, b) != kResultOk) continue;
                std::fprintf(out, "bus %s %s %d \"%s\" channels=%d type=%s flags=%u\n",
                             type == kAudio ? "audio" : "event", dir == kInput ? "in" : "out", i, utf8(b.name).c_str(),
                             b.channelCount, b.busType == kMain ? "main" : "aux", unsigned(b.flags));
            }
}

// The parameters the MIDI mapping assigns a controller of some channel to.
std::set<ParamID> midiStandIns(PluginInstance& p)
{
    // Asks bus 0 about every channel 0..15 and every controller number from 0 through
    // kCountCtrlNumber inclusive. Without a mapping interface the set stays empty and no parameter
    // is hidden.
    std::set<ParamID> ids;
    IMidiMapping* m = p.midiMapping();
    if (!m) return ids;
    for (int16 ch = 0; ch < 16; ++ch)
        for (int16 num = 0; num <= kCountCtrlNumber; ++num) {
            ParamID id = 0;
            if (m->getMidiControllerAssignment(0, ch, num, id) == kResultOk) ids.insert(id);
        }
    return ids;
}

void listParameters(PluginInstance& p, bool all, FILE* out)
{
    IEditController* c = p.controller;
    int32 count = c->getParameterCount();
    std::fprintf(out, "parameters %d\n", count);
    // With --all the set stays empty, so nothing is hidden. Otherwise the mapping is queried once,
    // before the loop, rather than once per parameter.
    const std::set<ParamID> standIns = all ? std::set<ParamID>() : midiStandIns(p);
    int32 hidden = 0;
    for (int32 i = 0; i < count; ++i) {
        ParameterInfo info{};
        // A refused index still prints a line, so the printed indexes stay continuous.
        if (c->getParameterInfo(i, info) != kResultOk) {
            std::fprintf(out, "param %d refused\n", i);
            continue;
        }
        if (standIns.count(info.id)) {
            ++hidden;
            continue;
        }
        std::fprintf(out,
                     "param %d id=0x%08X title=\"%s\" short=\"%s\" units=\"%s\" steps=%d default=%s unit=%d "
                     "flags=0x%X value=%s texts=",
                     i, unsigned(info.id), utf8(info.title).c_str(), utf8(info.shortTitle).c_str(),
                     utf8(info.units).c_str(), info.stepCount, fixedText(info.defaultNormalizedValue, 6).c_str(),
                     info.unitId, unsigned(info.flags), fixedText(c->getParamNormalized(info.id), 6).c_str());
        // Samples points+1 evenly spaced normalised values. A parameter with 1 to 16 steps gets
        // one text per step: stepCount 3 gives 0, 1/3, 2/3 and 1. A continuous parameter (0 steps)
        // or one with more than 16 steps gets 0, 0.5 and 1.
        int32 points = info.stepCount >= 1 && info.stepCount <= 16 ? info.stepCount : 2;
        for (int32 k = 0; k <= points; ++k) {
            String128 text{};
            // The return code is ignored, so a refused conversion prints the zero-filled buffer as
            // an empty text.
            c->getParamStringByValue(info.id, double(k) / points, text);
            std::fprintf(out, "%s\"%s\"", k ? "," : "", utf8(text).c_str());
        }
        std::fputc('\n', out);
    }
    if (hidden)
        std::fprintf(out, "midi-controller parameters %d (pitch bend, aftertouch, CC, program change; list --all shows them)\n",
                     hidden);
}

void listUnits(PluginInstance& p, FILE* out)
{
    // Prints nothing when the controller offers no unit info. Units come first, then each program
    // list followed by its program names; a program whose name is refused is left out.
    IUnitInfo* u = p.unitInfo();
    if (!u) return;
    for (int32 i = 0; i < u->getUnitCount(); ++i) {
        UnitInfo info{};
        if (u->getUnitInfo(i, info) == kResultOk)
            std::fprintf(out, "unit %d id=%d parent=%d name=\"%s\" programlist=%d\n", i, info.id, info.parentUnitId,
                         utf8(info.name).c_str(), info.programListId);
    }
    for (int32 i = 0; i < u->getProgramListCount(); ++i) {
        ProgramListInfo list{};
        if (u->getProgramListInfo(i, list) != kResultOk) continue;
        std::fprintf(out, "programlist %d id=%d name=\"%s\" count=%d\n", i, list.id, utf8(list.name).c_str(),
                     list.programCount);
        for (int32 k = 0; k < list.programCount; ++k) {
            String128 name{};
            if (u->getProgramName(list.id, k, name) == kResultOk)
                std::fprintf(out, "program %d %d \"%s\"\n", list.id, k, utf8(name).c_str());
        }
    }
}

void listMidiMap(PluginInstance& p, FILE* out)
{
    // Walks the same channels and controller numbers as midiStandIns but prints each assignment. A
    // parameter mapped from several controllers therefore appears once per assignment.
    IMidiMapping* m = p.midiMapping();
    if (!m) return;
    for (int16 ch = 0; ch < 16; ++ch)
        for (int16 num = 0; num <= kCountCtrlNumber; ++num) {
            ParamID id = 0;
            if (m->getMidiControllerAssignment(0, ch, num, id) == kResultOk)
                std::fprintf(out, "midimap ch=%d num=%d id=0x%08X\n", ch, num, unsigned(id));
        }
}

}  // namespace

int listPlugin(const ListOptions& options, FILE* out)
{
    std::string error;
    // The module stays loaded for the whole listing; each instance is destroyed at the end of its
    // loop turn, before the next one is created.
    std::unique_ptr<PluginModule> module(PluginModule::load(options.bundle, error));
    if (!module) {
        std::fprintf(stderr, "orvix-host: %s\n", error.c_str());
        return 1;
    }
    IPluginFactory* f = module->factory();
    PFactoryInfo fi{};
    // The factory info is optional; when it is refused, its line is simply omitted.
    if (f->getFactoryInfo(&fi) == kResultOk)
        std::fprintf(out, "factory vendor=\"%s\" url=\"%s\" email=\"%s\" flags=%d\n", fi.vendor, fi.url, fi.email,
                     fi.flags);
    // factory2 hands back a reference that this function releases after the class loop; the base
    // factory is not released here.
    IPluginFactory2* f2 = module->factory2();
    int audioClasses = 0;
    for (int32 i = 0; i < f->countClasses(); ++i) {
        PClassInfo ci{};
        if (f->getClassInfo(i, &ci) != kResultOk) continue;
        std::fprintf(out, "class %d cid=%s category=\"%s\" name=\"%s\" cardinality=%d\n", i, cidText(ci.cid).c_str(),
                     ci.category, ci.name, ci.cardinality);
        PClassInfo2 c2{};
        if (f2 && f2->getClassInfo2(i, &c2) == kResultOk)
            std::fprintf(out, "class2 %d sub=\"%s\" vendor=\"%s\" version=\"%s\" sdk=\"%s\" flags=%u\n", i,
                         c2.subCategories, c2.vendor, c2.version, c2.sdkVersion, c2.classFlags);
        // The category must match exactly. This count bounds classIndex and uses the same
        // numbering PluginInstance::create uses.
        if (std::string(ci.category) == "Audio Module Class") ++audioClasses;
    }
    if (f2) f2->release();
    // Also runs when classIndex is -1, but -1 >= audioClasses is never true. A bundle with no
    // audio module class therefore prints only its factory and class lines and returns 0.
    if (options.classIndex >= audioClasses) {
        std::fprintf(stderr, "orvix-host: %s has no audio module class %d (it has %d)\n", options.bundle.c_str(),
                     options.classIndex, audioClasses);
        return 1;
    }
    int status = 0;
    for (int k = 0; k < audioClasses; ++k) {
        if (options.classIndex >= 0 && k != options.classIndex) continue;
        auto p = PluginInstance::create(*module, k, error);
        if (!p) {
            std::fprintf(stderr, "orvix-host: %s\n", error.c_str());
            status = 1;
            continue;
        }
        std::fprintf(out, "instance %d \"%s\"\n", k, p->classInfo.name);
        listBuses(*p, out);
        // Buses come from the component alone. Everything else needs an edit controller, which
        // create leaves null when neither the component nor the factory supplies one.
        if (p->controller) {
            listParameters(*p, options.allParameters, out);
            listUnits(*p, out);
            if (options.midiMap) listMidiMap(*p, out);
        }
    }
    return status;
}

}  // namespace host
