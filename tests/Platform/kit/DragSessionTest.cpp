#include "KitFixtures.h"

#include "Platform/kit/CDropSource.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/DragSession.h"
#include "Platform/kit/HeadlessFrameBackend.h"
#include "Platform/kit/PasteboardDragContainer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

PasteboardItem file(const std::string& path)
{
    PasteboardItem item;
    item.filePath = path;
    return item;
}

TEST(PasteboardDragContainer, FilesAreValidByExactExtensionOrAStarFilter)
{
    struct Case {
        const char* path;
        std::vector<std::string> filters;
        bool valid;
    };
    for (const Case& c : {Case{"/s/scale.tun", {"tun", "scl"}, true}, Case{"/s/scale.TUN", {"tun", "scl"}, false},
                          Case{"/s/scale.TUN", {"*"}, true}, Case{"/s/README", {"*"}, false},
                          Case{"/s.d/README", {"d"}, false}, Case{"/s/scale.tun", {}, false}}) {
        Pasteboard pasteboard{{file(c.path)}};
        PasteboardDragContainer container(pasteboard, {kDragFile}, c.filters);
        EXPECT_EQ(container.getCount(), c.valid ? 1 : 0) << c.path;
    }
}

TEST(PasteboardDragContainer, IterationHandsOutTheValidItemsThenTheEnd)
{
    Pasteboard pasteboard{{file("/a.mid"), file("/b.txt"), file("/c.mid")}};
    PasteboardItem text;
    text.text = "hello";
    PasteboardItem secret;
    secret.privateData = std::vector<uint8_t>{1, 2, 3};
    pasteboard.items.push_back(text);
    pasteboard.items.push_back(secret);
    PasteboardDragContainer container(pasteboard, {kDragText, kDragFile, kDragPrivate}, {"mid"});
    EXPECT_EQ(container.getCount(), 4);
    int32_t size = 0, kind = 0;
    std::vector<std::pair<int32_t, std::string>> got;
    for (void* data = container.first(size, kind); data; data = container.next(size, kind))
        got.emplace_back(kind, std::string(static_cast<char*>(data), size_t(size)));
    EXPECT_EQ(kind, CDragContainer::kError);
    EXPECT_EQ(got, (std::vector<std::pair<int32_t, std::string>>{
                       {0, "/a.mid"}, {0, "/c.mid"}, {2, "hello"}, {3, std::string("\1\2\3", 3)}}));
    EXPECT_EQ(container.getType(4), CDragContainer::kError);
}

// A drop target with a fixed answer.
class Target : public CView {
public:
    Target(const CRect& r, int32_t answer) : CView(r), answer(answer) {}
    int32_t onDragEnter(CDragContainer*, const CPoint&) override { return answer; }
    int32_t onDragMove(CDragContainer*, const CPoint&) override { return answer; }
    bool onDrop(CDragContainer* drag, const CPoint&) override
    {
        int32_t size = 0, kind = 0;
        void* data = drag->first(size, kind);
        dropped = data ? std::string(static_cast<char*>(data), size_t(size)) : "";
        return true;
    }
    int32_t answer;
    std::string dropped;
};

struct SessionFixture : ::testing::Test {
    LoggingEditor editor;
    CFrame* frame = new CFrame({0, 0, 300, 100}, nullptr, &editor);
    Target* copy = new Target({0, 0, 100, 100}, kDropCopy);
    Target* refuse = new Target({100, 0, 200, 100}, kDropRefused);
    Target* notHere = new Target({200, 0, 300, 100}, kDropNotHere);
    std::filesystem::path temp = std::filesystem::temp_directory_path() / "orvix-kit-drag";

    SessionFixture()
    {
        frame->addView(copy);
        frame->addView(refuse);
        frame->addView(notHere);
        std::filesystem::create_directories(temp);
        setenv("TMPDIR", temp.c_str(), 1);
    }
    ~SessionFixture() override
    {
        DragSession::dragEnded(frame, 0);
        frame->forget();
        unsetenv("TMPDIR");
        std::filesystem::remove_all(temp);
    }
    HeadlessFrameBackend* backend() { return static_cast<HeadlessFrameBackend*>(frame->getBackend()); }
    CCursorType cursor() { return backend()->cursor; }
};

TEST_F(SessionFixture, CursorAndOperationFollowTheViewsAnswer)
{
    Pasteboard pasteboard;
    PasteboardItem text;
    text.text = "x";
    pasteboard.items.push_back(text);
    EXPECT_EQ(DragSession::dragEntered(frame, pasteboard, {50, 50}), kDragOperationCopy);
    EXPECT_EQ(cursor(), kCursorCopy);
    EXPECT_EQ(DragSession::dragUpdated(frame, pasteboard, {150, 50}), kDragOperationNone);
    EXPECT_EQ(cursor(), kCursorNotAllowed);
    EXPECT_EQ(DragSession::dragUpdated(frame, pasteboard, {250, 50}), kDragOperationNone);
    EXPECT_EQ(cursor(), kCursorNotAllowed);
    EXPECT_EQ(DragSession::dragUpdated(frame, pasteboard, {50, 50}), kDragOperationCopy);
    EXPECT_TRUE(DragSession::performDrop(frame, pasteboard, {50, 50}));
    EXPECT_EQ(copy->dropped, "x");
    EXPECT_EQ(cursor(), kCursorDefault);
    EXPECT_EQ(DragSession::currentDropContainer(), nullptr);
}

TEST_F(SessionFixture, ADropWithoutValidItemsIsRefused)
{
    frame->addDropFileExtension("tun");
    Pasteboard pasteboard{{file("/x/song.mid")}};
    EXPECT_EQ(DragSession::dragEntered(frame, pasteboard, {50, 50}), kDragOperationNone);
    EXPECT_EQ(cursor(), kCursorNotAllowed);
    DragSession::dragExited(frame, pasteboard, {50, 50});
}

TEST_F(SessionFixture, PrivateDataStaysInsideTheEditorAndFilesGoOutside)
{
    auto* source = new CDropSource;
    source->add("\x01\x02", 2, CDropSource::kPrivate);
    source->add("MThd", 4, CDropSource::kRawData, "out.mid");
    ASSERT_EQ(frame->doDrag(source, {}, nullptr), -1);
    source->forget();
    Pasteboard& pasteboard = backend()->pasteboard;
    ASSERT_EQ(pasteboard.items.size(), 1u);
    EXPECT_TRUE(pasteboard.items[0].privateData.has_value());

    DragSession::dragEntered(frame, pasteboard, {50, 50});
    DragSession::dragExited(frame, pasteboard, {500, 50});
    ASSERT_EQ(pasteboard.items.size(), 1u);
    ASSERT_TRUE(pasteboard.items[0].filePath.has_value());
    std::filesystem::path written = *pasteboard.items[0].filePath;
    EXPECT_EQ(written.filename(), "out.mid");
    EXPECT_EQ(written.parent_path().parent_path(), temp);
    EXPECT_EQ(written.parent_path().filename().string().rfind("com.KyrrAudio.filedrop.", 0), 0u);
    std::ifstream in(written);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "MThd");

    DragSession::dragEntered(frame, pasteboard, {50, 50});
    ASSERT_EQ(pasteboard.items.size(), 1u);
    EXPECT_TRUE(pasteboard.items[0].privateData.has_value());
    EXPECT_FALSE(pasteboard.items[0].filePath.has_value());
    DragSession::performDrop(frame, pasteboard, {50, 50});
    EXPECT_EQ(copy->dropped, "\x01\x02");

    DragSession::dragEnded(frame, 1);
    EXPECT_EQ(frame->getDragResult(), 1);
    EXPECT_EQ(DragSession::currentDragSource(), nullptr);
}

TEST_F(SessionFixture, TextOnlyDragsPutEveryEntryOnThePasteboardAtOnce)
{
    auto* source = new CDropSource;
    source->add("one", 3, CDropSource::kText);
    source->add("two", 3, CDropSource::kText);
    frame->doDrag(source, {}, nullptr);
    source->forget();
    EXPECT_EQ(backend()->pasteboard.items.size(), 2u);
}

TEST_F(SessionFixture, RawDataNamesThatWouldLeaveTheFolderAreNotWritten)
{
    CDropSource source;
    for (const char* name : {"../escape.mid", "a/b.mid", "..", ""}) source.add("x", 1, CDropSource::kRawData, name);
    source.add("x", 1, CDropSource::kRawData);
    Pasteboard pasteboard;
    EXPECT_EQ(DragSession::writeEntries(source, DragSession::Entries::kAll, pasteboard), 0u);
    EXPECT_FALSE(std::filesystem::exists(temp.parent_path() / "escape.mid"));
}

TEST(CopyTemporaryDirectory, EndsWithASlashAndFitsTheBuffer)
{
    char buffer[16];
    setenv("TMPDIR", "/var/tmp", 1);
    copyTemporaryDirectory(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "/var/tmp/");
    copyTemporaryDirectory(buffer, 9);
    EXPECT_STREQ(buffer, "/var/tm/");
    unsetenv("TMPDIR");
    copyTemporaryDirectory(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "/tmp/");
    copyTemporaryDirectory(nullptr, 4);
    buffer[0] = 'q';
    copyTemporaryDirectory(buffer, 0);
    EXPECT_EQ(buffer[0], 'q');
}

}  // namespace
