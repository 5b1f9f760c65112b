/*
 * Tests how GLSurfaces::create uses an installed factory: a refused multisampled request is
 * retried once without samples, and a request the factory refuses is not retried. The stub
 * factories record each request they get, and FactoryGuard installs null when the test's scope
 * ends, even after a failed ASSERT, so no stub holding references to the test's locals stays
 * installed.
 */
#include <gtest/gtest.h>
#include <vector>

#include "Platform/gl/GLSurface.h"

namespace {

class NullSurface : public GLSurface {
public:
    explicit NullSurface(int samples) : samples(samples) {}
    bool makeCurrent() override { return true; }
    void doneCurrent() override {}
    void present() override {}
    bool setGeometry(int, int, int, int) override { return true; }
    int pixelWidth() const override { return 1; }
    int pixelHeight() const override { return 1; }
    // Tells the test which of the requests produced the surface.
    bool multisampled() const override { return samples > 0; }
    int samples;
};

struct FactoryGuard {
    ~FactoryGuard() { GLSurfaces::installFactory(nullptr); }
};

}  // namespace

// A multisampled format that cannot be made is asked for once more without
// multisampling; a factory that refuses every format gives no surface.
TEST(GLSurfaceFactory, MultisampleRefusalRetriesWithoutSamples)
{
    FactoryGuard guard;
    std::vector<int> asked;
    GLSurfaces::installFactory([&](const GLSurfaceRequest& r) -> std::unique_ptr<GLSurface> {
        asked.push_back(r.samples);
        // Refuses every multisampled format, so only the retry can succeed.
        if (r.samples > 0) return nullptr;
        return std::make_unique<NullSurface>(r.samples);
    });
    GLSurfaceRequest request;
    request.samples = 4;
    auto surface = GLSurfaces::create(request);
    ASSERT_TRUE(surface);
    EXPECT_FALSE(surface->multisampled());
    EXPECT_EQ(asked, (std::vector<int>{4, 0}));
}

TEST(GLSurfaceFactory, RefusedFormatGivesNoSurface)
{
    FactoryGuard guard;
    int asked = 0;
    GLSurfaces::installFactory([&](const GLSurfaceRequest&) -> std::unique_ptr<GLSurface> {
        ++asked;
        return nullptr;
    });
    EXPECT_FALSE(GLSurfaces::create(GLSurfaceRequest{}));
    // One call only: this request is not asked for again.
    EXPECT_EQ(asked, 1);
}
