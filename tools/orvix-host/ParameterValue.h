#pragma once
// The value a --set option gives, read against the plug-in's parameter: a
// normalised number (0 to 1), "plain:NUMBER" in the parameter's own units,
// or the text of one of its choices ("Poly", "On").

#include <string>

#include "Platform/vst3/Controller.h"

namespace host {

// False with a one-line message when the plug-in has no such parameter or
// the value does not fit it.
bool resolveParameterValue(vst3::IEditController& controller, vst3::ParamID id, const std::string& text,
                           double& normalised, std::string& error);

}  // namespace host
