/*
 * Each constructor call gives a test its own folder and repoints four variables into it;
 * setVariable records each variable's earlier value in saved before overwriting it, and the
 * destructor restores or unsets those variables and then deletes the folder. Copying is deleted,
 * so the restore and the removal each run from exactly one destructor. The accessors only join
 * fixed subpaths onto root, and the two static helpers write or read a whole file in binary.
 */
#pragma once
// A throw-away home for one test: HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and
// XDG_DATA_DIRS point into a fresh temporary folder, and are restored (and
// the folder removed) at the end. Tests never touch the real home.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

class TemporaryHome {
public:
    TemporaryHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvix-test-XXXXXX").string();
        // mkdtemp fills in the six X characters of pattern's buffer in place, so pattern then
        // names the new folder; if it fails, root stays empty and the destructor deletes nothing.
        root = mkdtemp(pattern.data()) ? pattern : std::string();
        setVariable("HOME", root + "/home");
        setVariable("XDG_CONFIG_HOME", root + "/home/.config");
        setVariable("XDG_DATA_HOME", root + "/home/.local/share");
        // /usr/share stays after the test folder, so system data dirs are still searched.
        setVariable("XDG_DATA_DIRS", root + "/local/share:/usr/share");
        std::filesystem::create_directories(root + "/home");
        std::filesystem::create_directories(root + "/local/share");
    }
    ~TemporaryHome()
    {
        // value.second says whether the variable existed before; a variable that was unset is
        // unset again rather than left as an empty string.
        for (auto& [name, value] : saved) {
            if (value.second)
                setenv(name.c_str(), value.first.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        if (!root.empty()) std::filesystem::remove_all(root, ignored);
    }
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    std::string home() const { return root + "/home"; }
    std::string userSupport() const { return root + "/home/.local/share"; }
    std::string localSupport() const { return root + "/local/share"; }
    std::string config() const { return root + "/home/.config"; }
    std::string path() const { return root; }

    static void writeFile(const std::string& path, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string readFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    void setVariable(const char* name, const std::string& value)
    {
        const char* old = std::getenv(name);
        saved[name] = {old ? old : "", old != nullptr};
        setenv(name, value.c_str(), 1);
    }

    std::string root;
    // Variable name mapped to its earlier value and whether it was set at all.
    std::map<std::string, std::pair<std::string, bool>> saved;
};
