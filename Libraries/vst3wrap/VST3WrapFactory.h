#pragma once
// The module's plug-in factory: one audio module class whose instances are
// VST3Wrap adapters, and the module hooks.

#include <cstdint>

#include "Platform/vst3/Factory.h"

// Set by InitModule; edit-controller step counts depend on it.
extern bool moduleEntered;

// The module's one factory, built on first use and shared until the host
// releases its last reference. The caller owns one reference.
vst3::IPluginFactory* createPluginFactory(const char* name, const char* subCategories, const char* version,
                                          int32_t uniqueId);

// "565345", the unique id as eight hex digits and the first nine name bytes
// as two hex digits each (00 past the end), read as 16 bytes.
void makeClassId(int32_t uniqueId, const char* name, vst3::TUID classId);

// The create function of the class.
vst3::FUnknown* createVST3WrapInstance(void* context);
