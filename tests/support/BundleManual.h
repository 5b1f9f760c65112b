#pragma once
// The manual a bundle carries in Contents/Resources: that a page opened for
// it is the bundle's own file, names the heading and shows the picture the
// bundle carries beside it. Answers the page's text for further checks.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline std::string checkBundleManual(const std::string& page, const std::string& bundle, const std::string& file,
                                     const std::string& heading, const std::string& picture)
{
    const std::string resources = bundle + "/Contents/Resources/";
    EXPECT_EQ(page, resources + file);
    std::ifstream in(page);
    const std::string html{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(html.find(heading), std::string::npos) << heading;
    EXPECT_NE(html.find("<img src=\"" + picture + "\""), std::string::npos) << picture;
    EXPECT_TRUE(std::filesystem::is_regular_file(resources + picture)) << picture;
    return html;
}
