// The "Orvix Rareri" bundle through orvix-host, as a host loads it: the
// class is listed with the master's parameters, two instances run in one
// chain with the shared tuning library, and a saved state loads again.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const std::string hostPath = ORVIX_HOST_PATH;
const std::string bundle = ORVIX_RARERI_BUNDLE;
const std::string library = ORVIX_LIBRARY_PATH;

class RareriBundle : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvix-rareri-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    std::string path(const std::string& name) const { return dir + "/" + name; }
    static std::string q(const std::string& s) { return "'" + s + "'"; }

    // Runs orvix-host with a home folder of its own and the built library.
    int host(const std::string& args, std::string* output = nullptr)
    {
        const std::string out = path("stdout.txt");
        const std::string command = "HOME=" + q(dir) + " ORVIX_LIBRARY=" + q(library) + " " + q(hostPath) + " " + args +
                                    " > " + q(out) + " 2> " + q(path("stderr.txt"));
        const int status = std::system(command.c_str());
        if (output) *output = read(out);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static std::string read(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string dir;
};

TEST_F(RareriBundle, ListsTheMasterClass)
{
    std::string out;
    ASSERT_EQ(host("list " + q(bundle), &out), 0) << read(path("stderr.txt"));
    EXPECT_NE(out.find("name=\"Orvix Rareri\""), std::string::npos) << out;
    EXPECT_NE(out.find("factory vendor=\"Halvane\""), std::string::npos);
    EXPECT_NE(out.find("parameters 431"), std::string::npos);
    EXPECT_NE(out.find("title=\"Morph Scale\""), std::string::npos);
}

TEST_F(RareriBundle, TwoInstancesRunAndStateRoundTrips)
{
    ASSERT_EQ(host("run --seconds 0.1 --plugin " + q(bundle) + " --plugin " + q(bundle)), 0)
        << read(path("stderr.txt"));
    ASSERT_EQ(host("run --seconds 0.1 --plugin " + q(bundle) + " --set 2=0 --state-out " + q(path("a.state"))), 0)
        << read(path("stderr.txt"));
    ASSERT_EQ(host("run --seconds 0.1 --plugin " + q(bundle) + " --state-in " + q(path("a.state")) + " --state-out " +
                   q(path("b.state"))),
              0)
        << read(path("stderr.txt"));
    EXPECT_FALSE(read(path("b.state")).empty());
}

}  // namespace
