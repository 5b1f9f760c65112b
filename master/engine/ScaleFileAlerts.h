#pragma once
// The engine shows the model's file errors to the user as alerts.

#include <string>

#include "Platform/os/Alerts.h"
#include "master/model/Scale.h"

namespace rareri {

// Loads a scale or tuning file into the scale; an error is posted as an alert.
inline bool loadScaleWithAlert(Scale& scale, const std::string& path)
{
    ModelError error;
    if (scale.load(path, &error)) return true;
    if (!error.message.empty()) Alerts::post(error.title.c_str(), error.message.c_str());
    return false;
}

}  // namespace rareri
