#pragma once
// An error the model reports to its caller: the model never shows anything
// itself, the engine decides whether and how the user sees it.

#include <string>

namespace rareri {

struct ModelError {
    std::string title;    // the heading the message belongs under
    std::string message;  // what went wrong, for the user
};

}  // namespace rareri
