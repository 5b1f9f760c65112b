/*
 * Builds the manual's bundle path from a sanitised product name and asks the desktop opener to
 * show it. Every failure ends in an alert titled with the product name, and the opener's own
 * failures arrive later through its callback.
 */
#include "Libraries/UI/Statics/ProductManual.h"

#include "Platform/os/Alerts.h"
#include "Platform/os/BundleResources.h"
#include "Platform/os/DocumentOpener.h"

#include <cctype>
#include <filesystem>

std::string manualPath(const std::string& productName)
{
    std::string name = productName;
    // The cast to unsigned char keeps std::isalnum defined for bytes above 127, so each byte of a
    // multibyte character also becomes '_'.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return bundleResourcePath((name + "_Manual").c_str(), "html");
}

void openProductManual(const std::string& productName)
{
    const std::string path = manualPath(productName);
    std::error_code error;
    // Passing error keeps is_regular_file from throwing: a missing path, a directory or a failed
    // check all count as absent.
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) {
        Alerts::post(productName.c_str(), "The manual is not part of this installation.");
        return;
    }
    // The queue is made before the opener can report to it (and so goes
    // after the opener's waiting at exit).
    Alerts::getInstance();
    // Captures copies of the name and path, so the callback can still use them after this function
    // has returned.
    auto cannotOpen = [productName, path](const char* why) {
        const std::string text = why + std::string(" Open it in a web browser: ") + path;
        Alerts::post(productName.c_str(), text.c_str());
    };
    const bool started = openDocumentBeside(path, [cannotOpen](OpenerFailure failure) {
        cannotOpen(failure == OpenerFailure::kMissing
                       ? "The manual could not be opened: xdg-open, which opens documents, is not installed."
                       : "The manual could not be opened: xdg-open could not open it.");
    });
    if (!started) cannotOpen("The manual could not be opened.");
}
