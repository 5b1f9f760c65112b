#pragma once
// The module hooks the exported entry points call, supplied by the plug-in.

bool InitModule();
bool DeinitModule();
