#pragma once
// The product's manual: the user guide page the build puts in each bundle's
// resources, opened in the desktop's viewer beside the host (which goes on
// drawing and taking input). UI thread.

#include <string>

// The bundle resource named after the product, every character but letters
// and digits made '_' ("Orvix_Rareri_Manual.html" for "Orvix Rareri"); empty
// outside a bundle.
std::string manualPath(const std::string& productName);

// Opens the manual, or says in an alert titled with the product's name why
// it cannot: "The manual is not part of this installation.", or that it
// could not be opened (the opener could not start, is not installed or
// failed) with the manual's path to open by hand. Those of the opener come
// from another thread, once it has ended.
void openProductManual(const std::string& productName);
