/*
 * Exercises process-wide platform services: the alert queue and its one-line echo, folders taken
 * from the environment, whole-file replacement, the preference store, bundle resources and the
 * idle loop running on offered host timers. Alerts, the bundle contents folder and the idle loop's
 * timer offers are shared by the whole process, so tests drain the queue before counting, clear
 * the contents folder after use and withdraw every timer they offered. Each TemporaryHome points
 * the environment's folders at a fresh directory while it lives.
 */
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

#include "Platform/os/Alerts.h"
#include "Platform/os/WholeFiles.h"
#include "Platform/os/BundleResources.h"
#include "Platform/os/Folders.h"
#include "Platform/os/IdleRunLoop.h"
#include "Platform/os/PreferenceStore.h"
#include "Platform/os/TemporaryHome.h"
#include "tests/support/FileSizeLimit.h"

TEST(Alerts, QueuedInOrderAndTakenOnce)
{
    Alerts& alerts = Alerts::getInstance();
    // Drains alerts left by earlier tests, since the queue is a singleton.
    alerts.takeAll();
    Alerts::post("T1", "M1");
    // A null title is queued as the empty string.
    Alerts::post(nullptr, "M2");
    EXPECT_EQ(alerts.pendingCount(), 2u);
    auto taken = alerts.takeAll();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].title, "T1");
    EXPECT_EQ(taken[0].message, "M1");
    EXPECT_EQ(taken[1].title, "");
    EXPECT_TRUE(alerts.takeAll().empty());
}

TEST(Alerts, PresenterShowsEachQueuedAlertOnce)
{
    Alerts::getInstance().takeAll();
    Alerts::post("Scale", "cannot be read");
    Alerts::post("Preset", "saved");
    RecordingAlertPresenter presenter;
    showQueuedAlerts(presenter);
    ASSERT_EQ(presenter.shown.size(), 2u);
    EXPECT_EQ(presenter.shown[0].title, "Scale");
    EXPECT_EQ(presenter.shown[1].message, "saved");
    // The first call took every queued alert, so nothing is shown twice.
    showQueuedAlerts(presenter);
    EXPECT_EQ(presenter.shown.size(), 2u);
}

// Each alert reaches standard error as it is posted, from whatever thread,
// one line each.
TEST(Alerts, EachGoesToStandardErrorAsOneLine)
{
    struct Case {
        const char* title;
        const char* message;
        const char* line;
    };
    // Each carriage return and line feed becomes one space with nothing trimmed: "lines\nin
    // one\r\n" gives "lines in one" plus two trailing spaces.
    const Case cases[] = {
        {"Orvix Rareri", "Unknown creator 99999.", "Orvix Rareri: Unknown creator 99999.\n"},
        {nullptr, "No title", "No title\n"},
        {"Two", "lines\nin one\r\n", "Two: lines in one  \n"},
    };
    // An empty title drops the "title: " prefix.
    for (const Case& c : cases) EXPECT_EQ(alertLine(Alert{c.title ? c.title : "", c.message}), c.line);

    Alerts::getInstance().takeAll();
    testing::internal::CaptureStderr();
    // The worker is joined before the main post, so the captured order is fixed.
    std::thread([] { Alerts::post("Worker", "from another thread"); }).join();
    Alerts::post("Main", "first\nsecond");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Worker: from another thread\nMain: first second\n");
    // Echoing to standard error does not take an alert off the queue.
    EXPECT_EQ(Alerts::getInstance().takeAll().size(), 2u);  // still queued for an editor
}

TEST(Folders, FollowTheEnvironment)
{
    TemporaryHome home;
    EXPECT_EQ(userConfigFolder(), home.config());
    EXPECT_EQ(userSupportFolder(), home.userSupport());
    EXPECT_EQ(localSupportFolder(), home.localSupport());
    EXPECT_EQ(userPresetsFolder(), home.userSupport() + "/Orvix/Presets");
    // Documents is used only once it exists; until then the home folder stands in.
    EXPECT_EQ(documentsFolder(), home.home());
    std::filesystem::create_directories(home.home() + "/Documents");
    EXPECT_EQ(documentsFolder(), home.home() + "/Documents");

    // With these variables unset the defaults apply: ~/.local/share for the user and
    // /usr/local/share for the machine.
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_DATA_DIRS");
    EXPECT_EQ(userSupportFolder(), home.home() + "/.local/share");
    EXPECT_EQ(localSupportFolder(), "/usr/local/share");
}

TEST(Folders, MakeFoldersCreatesParents)
{
    TemporaryHome home;
    std::string deep = home.path() + "/a/b/c";
    EXPECT_TRUE(makeFolders(deep));
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    // An existing folder still counts as success.
    EXPECT_TRUE(makeFolders(deep));
    TemporaryHome::writeFile(home.path() + "/file", "x");
    // A regular file in the path makes creation fail.
    EXPECT_FALSE(makeFolders(home.path() + "/file/sub"));
}

TEST(WholeFiles, AFullDiskOrAMissingFolderLeavesTheOldFile)
{
    TemporaryHome home;
    const std::string path = home.path() + "/state";
    TemporaryHome::writeFile(path, "old");
    const std::string fresh = "the new state";
    ASSERT_TRUE(replaceFileWhole(path, fresh));
    EXPECT_EQ(TemporaryHome::readFile(path), fresh);
    {
        // While this limit holds the longer text cannot be written whole, so the replacement fails
        // and the earlier content must survive.
        FileSizeLimit full(4);
        const std::string longer = "a state that does not fit";
        EXPECT_FALSE(replaceFileWhole(path, longer));
    }
    EXPECT_EQ(TemporaryHome::readFile(path), fresh);
    // A missing parent folder is not created; the call fails.
    EXPECT_FALSE(replaceFileWhole(home.path() + "/missing/state", fresh));
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.path()), {}), 3);
}

TEST(PreferenceStore, KeysRoundTripAndKeepEachOther)
{
    TemporaryHome home;
    std::string value;
    // A store with no file yet reads as absent.
    EXPECT_FALSE(readPreference("org.test", "globals", value));
    std::string allBytes;
    // Every byte value but zero, to show the value survives the file's encoding.
    for (int c = 1; c < 256; ++c) allBytes += static_cast<char>(c);
    ASSERT_TRUE(writePreference("org.test", "globals", allBytes));
    ASSERT_TRUE(writePreference("org.test", "PresetFolder", "/x/y"));
    // A second write to the same key replaces its value and leaves the other key alone.
    ASSERT_TRUE(writePreference("org.test", "PresetFolder", "/z"));
    EXPECT_EQ(preferenceFilePath("org.test"), home.config() + "/Orvix/org.test.json");
    ASSERT_TRUE(readPreference("org.test", "globals", value));
    EXPECT_EQ(value, allBytes);
    ASSERT_TRUE(readPreference("org.test", "PresetFolder", value));
    EXPECT_EQ(value, "/z");
    // Keys match case-sensitively and each domain has its own file.
    EXPECT_FALSE(readPreference("org.test", "presetfolder", value));
    EXPECT_FALSE(readPreference("org.other", "PresetFolder", value));
}

TEST(PreferenceStore, UnreadableFileIsKeptAsideWithAnAlert)
{
    TemporaryHome home;
    Alerts::getInstance().takeAll();
    std::string path = preferenceFilePath("org.test");
    // Truncated JSON that cannot be parsed.
    TemporaryHome::writeFile(path, "{\"globals\": \"precious\"");
    std::string value;
    EXPECT_FALSE(readPreference("org.test", "globals", value));
    // The next write moves the unreadable file to ".unreadable", posts one alert and starts a
    // fresh store holding the new key.
    ASSERT_TRUE(writePreference("org.test", "MIDIMap", "m"));
    EXPECT_EQ(TemporaryHome::readFile(path + ".unreadable"), "{\"globals\": \"precious\"");
    EXPECT_EQ(Alerts::getInstance().takeAll().size(), 1u);
    ASSERT_TRUE(readPreference("org.test", "MIDIMap", value));
    EXPECT_EQ(value, "m");
}

TEST(BundleResources, ReadFromTheContentsFolder)
{
    TemporaryHome home;
    // Replaces the process-wide contents folder; lookups go to its Resources folder as
    // <name>.<type>.
    setBundleContentsFolder(home.path() + "/Orvix.vst3/Contents");
    TemporaryHome::writeFile(home.path() + "/Orvix.vst3/Contents/Resources/defaults.json", "{\"a\":1}");
    char* buffer = nullptr;
    long size = 0;
    ASSERT_TRUE(readBundleResource("defaults", "json", &buffer, &size));
    // Seven bytes of text; the buffer also ends with a NUL, which EXPECT_STREQ relies on, and the
    // caller frees it with std::free.
    EXPECT_EQ(size, 7);
    EXPECT_STREQ(buffer, "{\"a\":1}");
    std::free(buffer);
    buffer = nullptr;
    // A failed read leaves size 0 and the buffer null.
    EXPECT_FALSE(readBundleResource("missing", "json", &buffer, &size));
    EXPECT_EQ(size, 0);
    EXPECT_EQ(buffer, nullptr);
    setBundleContentsFolder("");
}

TEST(BundleResources, NamesAndTypesMatchWithoutRegardToCase)
{
    TemporaryHome home;
    const std::string resources = home.path() + "/Orvix.vst3/Contents/Resources/";
    setBundleContentsFolder(home.path() + "/Orvix.vst3/Contents");
    TemporaryHome::writeFile(resources + "OpenSans-Regular.TTF", "font");
    TemporaryHome::writeFile(resources + "ui.xml", "<a/>");
    TemporaryHome::writeFile(resources + "UI.XML", "<b/>");
    char* buffer = nullptr;
    long size = 0;
    // Name and type match without regard to case.
    ASSERT_TRUE(readBundleResource("opensans-regular", "ttf", &buffer, &size));
    EXPECT_STREQ(buffer, "font");
    std::free(buffer);
    ASSERT_TRUE(readBundleResource("ui", "xml", &buffer, &size));
    // Both "ui.xml" and "UI.XML" exist; the exactly spelled one wins.
    EXPECT_STREQ(buffer, "<a/>") << "an exact match comes first";
    std::free(buffer);
    // The number is zero-padded to five digits.
    EXPECT_EQ(bitmapResourceName(101), "bmp00101");
    EXPECT_EQ(bundleResourcePath(bitmapResourceName(910).c_str(), "png"), resources + "bmp00910.png");
    setBundleContentsFolder("");
}

TEST(BundleResources, DefaultIsTheModulesBundle)
{
    // The test executable stands in for the module: <contents>/<arch>/<module>.
    std::string contents = bundleContentsFolder();
    // Two parent_path steps drop the module file and its architecture folder.
    std::string self = std::filesystem::canonical("/proc/self/exe").string();
    EXPECT_EQ(std::filesystem::path(self).parent_path().parent_path().string(), contents);
}

TEST(IdleRunLoop, RunsOnTheOfferedHostTimer)
{
    // Fires only when the test calls fire, which answers whether the timer was running.
    ManualTimerSource host;
    IdleRunLoop::offerHostTimer(&host);
    int fired = 0;
    ASSERT_TRUE(IdleRunLoop::start([&] { ++fired; }));
    EXPECT_TRUE(host.isRunning());
    EXPECT_EQ(host.interval(), 10);
    host.fire();
    host.fire();
    EXPECT_EQ(fired, 2);
    IdleRunLoop::stop();
    EXPECT_FALSE(host.isRunning());
    // Once stopped the source no longer runs, so fire reports false and the idle is not called.
    EXPECT_FALSE(host.fire());
    EXPECT_EQ(fired, 2);
    IdleRunLoop::withdrawHostTimer(&host);
}

TEST(IdleRunLoop, APauseHoldsTheTimerAndResumesOnTheSourceOfferedMeanwhile)
{
    ManualTimerSource before, during;
    IdleRunLoop::offerHostTimer(&before);
    int fired = 0;
    ASSERT_TRUE(IdleRunLoop::start([&] { ++fired; }));
    {
        // Pauses nest; an offer made inside them takes effect only when the outermost pause ends.
        IdleRunLoop::Pause outer;
        EXPECT_FALSE(before.fire());
        {
            IdleRunLoop::Pause inner;
            IdleRunLoop::offerHostTimer(&during);
        }
        EXPECT_FALSE(during.isRunning());  // the outer pause still holds
    }
    EXPECT_FALSE(before.isRunning());
    // Only this fire counted: the fire on the paused source returned false.
    EXPECT_TRUE(during.fire());
    EXPECT_EQ(fired, 1);
    IdleRunLoop::stop();
    IdleRunLoop::withdrawHostTimer(&during);
    IdleRunLoop::withdrawHostTimer(&before);
}

TEST(IdleRunLoop, ARunningTimerMovesBetweenSources)
{
    ManualTimerSource first, second;
    IdleRunLoop::offerHostTimer(&first);
    int fired = 0;
    IdleRunLoop::start([&] { ++fired; });
    // A new offer takes over the running timer from the previous source.
    IdleRunLoop::offerHostTimer(&second);
    EXPECT_FALSE(first.isRunning());
    EXPECT_TRUE(second.fire());
    // The second view closes while the first stays: the timer goes back to
    // the first host's loop, not to a thread of our own.
    IdleRunLoop::withdrawHostTimer(&second);
    EXPECT_FALSE(second.isRunning());
    EXPECT_TRUE(first.fire());
    IdleRunLoop::offerHostTimer(&second);
    // Withdrawing a source that is not running the timer changes nothing.
    IdleRunLoop::withdrawHostTimer(&first);  // not the one in charge: no change
    EXPECT_TRUE(second.isRunning());
    EXPECT_EQ(fired, 2);  // each host fire ran the idle once
    IdleRunLoop::withdrawHostTimer(&second);
    EXPECT_FALSE(second.isRunning());
    // With no source left the loop falls back to its own thread's timer and keeps running.
    EXPECT_TRUE(IdleRunLoop::isRunning());  // on our own timer now, which may fire before the stop
    IdleRunLoop::stop();
    EXPECT_FALSE(IdleRunLoop::isRunning());
}

// An instance and then its view offer the host's timer: when the view goes,
// the instance's offer still stands.
TEST(IdleRunLoop, WithdrawingTheLatestOfferReturnsToTheOneBefore)
{
    ManualTimerSource instance, view;
    IdleRunLoop::offerHostTimer(&instance);
    // Offers stack; the latest one runs the timer.
    IdleRunLoop::offerHostTimer(&view);
    int fired = 0;
    IdleRunLoop::start([&] { ++fired; });
    EXPECT_TRUE(view.fire());
    IdleRunLoop::withdrawHostTimer(&view);
    // Withdrawing the view's offer hands the timer back to the instance's earlier one.
    EXPECT_TRUE(instance.fire());
    EXPECT_EQ(fired, 2);
    IdleRunLoop::withdrawHostTimer(&instance);
    IdleRunLoop::stop();
}
