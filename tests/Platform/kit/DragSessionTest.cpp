/*
 * Tests drag and drop on a headless frame. They check how PasteboardDragContainer filters and
 * iterates items. They check how DragSession turns a view's drop answer into a cursor and an
 * operation, and how a drag source's entries become pasteboard items: private data while the drag
 * stays over the editor, a file once it leaves. They also check where raw-data entries are written
 * as files and under what names. SessionFixture places three Target views side by side and points
 * TMPDIR at a scratch folder that is removed after each test.
 */
#include "KitFixtures.h"

#include "Platform/kit/CDropSource.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/DragSession.h"
#include "Platform/kit/HeadlessFrameBackend.h"
#include "Platform/kit/PasteboardDragContainer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// A pasteboard item that holds only a file path.
PasteboardItem file(const std::string& path)
{
    PasteboardItem item;
    item.filePath = path;
    return item;
}

TEST(PasteboardDragContainer, FileFiltersDecideWhichItemsAreValid)
{
    const std::vector<std::string> tunAndScl{"tun", "scl"}, star{"*"}, none{};
    struct Case {
        const char* name;
        // Refers to one of the vectors above, which outlive the loop.
        const std::vector<std::string>& filters;
        bool valid;
    };
    // Extensions match case-sensitively: "scale.TUN" fails against {"tun","scl"}; "*" accepts any
    // name with an extension, a name without one never matches, and an empty list accepts nothing.
    for (const Case& c :
         {Case{"scale.tun", tunAndScl, true}, Case{"scale.TUN", tunAndScl, false}, Case{"noext", tunAndScl, false},
          Case{"a.scl", tunAndScl, true}, Case{"scale.tun", star, true}, Case{"scale.TUN", star, true},
          Case{"noext", star, false}, Case{"a.scl", star, true}, Case{"scale.tun", none, false},
          Case{"scale.TUN", none, false}, Case{"noext", none, false}, Case{"a.scl", none, false}}) {
        // The dot in the folder "/s.d/" is not taken as an extension, so "noext" still has none.
        Pasteboard pasteboard{{file(std::string("/s.d/") + c.name)}};
        // Only file items are accepted here.
        PasteboardDragContainer container(pasteboard, {kDragFile}, c.filters);
        EXPECT_EQ(container.getCount(), c.valid ? 1 : 0) << c.name << " with " << c.filters.size() << " filters";
    }

    // The middle of three files is filtered out.
    Pasteboard three{{file("/s/one.tun"), file("/s/two.mid"), file("/s/three.scl")}};
    PasteboardDragContainer container(three, {kDragFile}, tunAndScl);
    EXPECT_EQ(container.getCount(), 2);
    int32_t size = 0, kind = 0;
    // first and next hand out data, size and kind for valid items only, so two.mid never appears.
    void* data = container.first(size, kind);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(kind, CDragContainer::kFile);
    EXPECT_EQ(std::string(static_cast<char*>(data), size_t(size)), "/s/one.tun");
    data = container.next(size, kind);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(kind, CDragContainer::kFile);
    EXPECT_EQ(std::string(static_cast<char*>(data), size_t(size)), "/s/three.scl");
    // Past the end, next returns null and sets the kind to kError.
    EXPECT_EQ(container.next(size, kind), nullptr);
    EXPECT_EQ(kind, CDragContainer::kError);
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
    // Text, files and private data are all accepted, but b.txt fails the "mid" filter, which
    // leaves 4 items.
    PasteboardDragContainer container(pasteboard, {kDragText, kDragFile, kDragPrivate}, {"mid"});
    EXPECT_EQ(container.getCount(), 4);
    int32_t size = 0, kind = 0;
    std::vector<std::pair<int32_t, std::string>> got;
    for (void* data = container.first(size, kind); data; data = container.next(size, kind))
        got.emplace_back(kind, std::string(static_cast<char*>(data), size_t(size)));
    EXPECT_EQ(kind, CDragContainer::kError);
    // Items keep their pasteboard order; the kinds come as the integers 0 for a file, 2 for text
    // and 3 for private data.
    EXPECT_EQ(got, (std::vector<std::pair<int32_t, std::string>>{
                       {0, "/a.mid"}, {0, "/c.mid"}, {2, "hello"}, {3, std::string("\1\2\3", 3)}}));
    // Index 4 is one past the last valid item, and its type is kError.
    EXPECT_EQ(container.getType(4), CDragContainer::kError);
}

// A drop target with a fixed answer.
class Target : public CView {
public:
    // The same answer is given on enter and on move.
    Target(const CRect& r, int32_t answer) : CView(r), answer(answer) {}
    int32_t onDragEnter(CDragContainer*, const CPoint&) override { return answer; }
    int32_t onDragMove(CDragContainer*, const CPoint&) override { return answer; }
    // Keeps the first item's bytes, or an empty string when there is none, and the modifiers held
    // at the drop.
    bool onDrop(CDragContainer* drag, const CPoint&) override
    {
        int32_t size = 0, kind = 0;
        void* data = drag->first(size, kind);
        dropped = data ? std::string(static_cast<char*>(data), size_t(size)) : "";
        droppedWith = drag->getModifiers();
        return true;
    }
    int32_t answer;
    std::string dropped;
    // Stays -1 until a drop happens.
    int32_t droppedWith = -1;
};

// path is name in a new folder <temp>/com.KyrrAudio.filedrop.XXXXXX of
// mode 0700, and holds exactly bytes.
void expectDropFile(const std::string& path, const std::string& name, const std::string& bytes)
{
    namespace fs = std::filesystem;
    fs::path written = path;
    EXPECT_EQ(written.filename(), name);
    std::string folder = written.parent_path().filename().string();
    // Same length as the template and the same prefix, so the six X's have become a suffix of six
    // characters.
    EXPECT_EQ(folder.size(), std::string("com.KyrrAudio.filedrop.XXXXXX").size()) << folder;
    EXPECT_EQ(folder.rfind("com.KyrrAudio.filedrop.", 0), 0u) << folder;
    // The drop folder must sit directly in TMPDIR, which must be set when this runs.
    EXPECT_EQ(written.parent_path().parent_path(), fs::path(std::getenv("TMPDIR")));
    // Folder mode 0700 and file mode 0600; symlink_status reads the entry itself, so a link
    // standing in for the file would not pass on its target's mode.
    EXPECT_EQ(fs::status(written.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::symlink_status(written).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    std::ifstream in(written, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, bytes);
}

struct SessionFixture : ::testing::Test {
    LoggingEditor editor;
    // Three 100 px columns: x 0–99 answers copy, x 100–199 refuses, and x 200–299 answers -1.
    CFrame* frame = new CFrame({0, 0, 300, 100}, nullptr, &editor);
    Target* copy = new Target({0, 0, 100, 100}, kDropCopy);
    Target* refuse = new Target({100, 0, 200, 100}, kDropRefused);
    Target* generic = new Target({200, 0, 300, 100}, -1);
    // Drop folders land here, because TMPDIR points at it for the length of each test.
    std::filesystem::path temp = std::filesystem::temp_directory_path() / "orvix-kit-drag";

    SessionFixture()
    {
        frame->addView(copy);
        frame->addView(refuse);
        frame->addView(generic);
        std::filesystem::create_directories(temp);
        setenv("TMPDIR", temp.c_str(), 1);
    }
    ~SessionFixture() override
    {
        // Ends any drag a test left open before the frame is forgotten.
        DragSession::dragEnded(frame, 0);
        frame->forget();
        unsetenv("TMPDIR");
        std::filesystem::remove_all(temp);
    }
    // The frame is made without a platform window and is expected to have a headless backend,
    // which records the cursor and the pasteboard.
    HeadlessFrameBackend* backend() { return static_cast<HeadlessFrameBackend*>(frame->getBackend()); }
    CCursorType cursor() { return backend()->cursor; }
};

TEST_F(SessionFixture, CursorAndOperationFollowTheViewsAnswer)
{
    struct Case {
        int32_t answer;
        CCursorType cursor;
        int32_t operation;
    };
    Pasteboard pasteboard;
    PasteboardItem text;
    text.text = "x";
    pasteboard.items.push_back(text);
    // Refused gives a not-allowed cursor and no operation, move gives move, and copy gives a copy
    // cursor; any other answer, including 3, 99 and -1, gives generic with the default cursor.
    for (const Case& c :
         {Case{kDropRefused, kCursorNotAllowed, kDragOperationNone},
          Case{kDropMove, kCursorDefault, kDragOperationMove}, Case{kDropCopy, kCursorCopy, kDragOperationCopy},
          Case{3, kCursorDefault, kDragOperationGeneric}, Case{99, kCursorDefault, kDragOperationGeneric},
          Case{-1, kCursorDefault, kDragOperationGeneric}}) {
        copy->answer = c.answer;
        EXPECT_EQ(DragSession::dragEntered(frame, pasteboard, {50, 50}), c.operation) << c.answer;
        EXPECT_EQ(cursor(), c.cursor) << c.answer;
        EXPECT_EQ(DragSession::dragUpdated(frame, pasteboard, {60, 50}), c.operation) << c.answer;
        EXPECT_EQ(cursor(), c.cursor) << c.answer;
        // Exiting at x 500, outside the frame, ends the hover before the next case.
        DragSession::dragExited(frame, pasteboard, {500, 50});
    }
    copy->answer = kDropCopy;
    DragSession::dragEntered(frame, pasteboard, {50, 50});
    // Within one session the answer comes from whichever view is under the point.
    EXPECT_EQ(DragSession::dragUpdated(frame, pasteboard, {150, 50}), kDragOperationNone);
    EXPECT_EQ(cursor(), kCursorNotAllowed);
    EXPECT_EQ(DragSession::dragUpdated(frame, pasteboard, {250, 50}), kDragOperationGeneric);  // -1: generic
    EXPECT_EQ(cursor(), kCursorDefault);
    EXPECT_EQ(DragSession::dragUpdated(frame, pasteboard, {50, 50}), kDragOperationCopy);
    // The modifiers passed to performDrop reach the target through getModifiers.
    EXPECT_TRUE(DragSession::performDrop(frame, pasteboard, {50, 50}, kAlt | kShift));
    EXPECT_EQ(copy->dropped, "x");
    EXPECT_EQ(copy->droppedWith, kAlt | kShift) << "the keys held at the drop reach the view";
    EXPECT_EQ(cursor(), kCursorDefault);
    // After a drop, no container remains and the cursor is the default again.
    EXPECT_EQ(DragSession::currentDropContainer(), nullptr);
}

TEST_F(SessionFixture, ADropWithoutValidItemsIsRefused)
{
    // The frame accepts only .tun files, so a lone .mid item leaves nothing valid.
    frame->addDropFileExtension("tun");
    Pasteboard pasteboard{{file("/x/song.mid")}};
    EXPECT_EQ(DragSession::dragEntered(frame, pasteboard, {50, 50}), kDragOperationNone);
    EXPECT_EQ(cursor(), kCursorNotAllowed);
    DragSession::dragExited(frame, pasteboard, {50, 50});
}

TEST_F(SessionFixture, PrivateDataStaysInsideTheEditorAndFilesGoOutside)
{
    // Ten bytes, including zero bytes and 0xff, so the written file has to match byte for byte.
    const std::string midi("MThd\0\0\0\6\xff\n", 10);
    auto* source = new CDropSource;
    source->add("\x01\x02", 2, CDropSource::kPrivate);
    source->add(midi.data(), int32_t(midi.size()), CDropSource::kRawData, "out.mid");
    // Only the private entry is placed on the pasteboard at first; the raw-data entry is not
    // offered as a file yet.
    ASSERT_EQ(frame->doDrag(source, {}, nullptr), -1);
    source->forget();
    Pasteboard& pasteboard = backend()->pasteboard;
    ASSERT_EQ(pasteboard.items.size(), 1u);
    EXPECT_TRUE(pasteboard.items[0].privateData.has_value());
    EXPECT_FALSE(pasteboard.items[0].filePath.has_value());

    // Leaving the editor at x 500 swaps the private item for a file written from the raw-data
    // entry.
    DragSession::dragEntered(frame, pasteboard, {50, 50});
    DragSession::dragExited(frame, pasteboard, {500, 50});
    ASSERT_EQ(pasteboard.items.size(), 1u);
    EXPECT_FALSE(pasteboard.items[0].privateData.has_value());
    ASSERT_TRUE(pasteboard.items[0].filePath.has_value());
    expectDropFile(*pasteboard.items[0].filePath, "out.mid", midi);

    // Coming back in swaps back to the private data, which the drop then delivers.
    DragSession::dragEntered(frame, pasteboard, {50, 50});
    ASSERT_EQ(pasteboard.items.size(), 1u);
    EXPECT_TRUE(pasteboard.items[0].privateData.has_value());
    EXPECT_FALSE(pasteboard.items[0].filePath.has_value());
    DragSession::performDrop(frame, pasteboard, {50, 50});
    EXPECT_EQ(copy->dropped, "\x01\x02");

    // The result given to dragEnded reaches the frame, and the source is cleared.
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
    // With text entries only, both go onto the pasteboard at once.
    EXPECT_EQ(backend()->pasteboard.items.size(), 2u);
}

TEST_F(SessionFixture, RawDataFilesStayInTheirFolderUnderTheLastNameComponent)
{
    CDropSource source;
    // Each name is reduced to its last component; "..", ".", "", "dir/..", "ends/" and the
    // nameless entry yield no file, so only 2 of the 8 entries are written.
    for (const char* name : {"../escape.mid", "a/b.mid", "..", ".", "", "dir/..", "ends/"})
        source.add("x", 1, CDropSource::kRawData, name);
    source.add("x", 1, CDropSource::kRawData);
    Pasteboard pasteboard;
    ASSERT_EQ(DragSession::writeEntries(source, DragSession::Entries::kAll, pasteboard), 2u);
    expectDropFile(*pasteboard.items[0].filePath, "escape.mid", "x");
    expectDropFile(*pasteboard.items[1].filePath, "b.mid", "x");
    // "../escape.mid" did not climb out of the drop folder into the scratch folder.
    EXPECT_FALSE(std::filesystem::exists(temp.parent_path() / "escape.mid"));
}

TEST_F(SessionFixture, RepeatedNamesAreNumberedInsideTheDropFolder)
{
    CDropSource source;
    const char* const names[] = {"same.scl", "same.scl", "same.kbm", "same.scl", ".hidden", ".hidden", "plain", "plain"};
    // Each entry holds its own name as content, so each file's bytes show which entry it came
    // from.
    for (const char* name : names) source.add(name, int32_t(std::strlen(name)), CDropSource::kRawData, name);
    Pasteboard pasteboard;
    ASSERT_EQ(DragSession::writeEntries(source, DragSession::Entries::kAll, pasteboard), std::size(names));
    // Repeats are numbered from 2, before the extension, and the count runs per name, so the third
    // same.scl becomes "same 3.scl"; a leading dot is not an extension, so ".hidden" becomes
    // ".hidden 2".
    const char* const offered[] = {"same.scl", "same 2.scl", "same.kbm", "same 3.scl",
                                   ".hidden",  ".hidden 2",  "plain",    "plain 2"};
    for (size_t i = 0; i < std::size(names); ++i) expectDropFile(*pasteboard.items[i].filePath, offered[i], names[i]);
}

TEST_F(SessionFixture, ALinkInTheDropFolderIsNeitherFollowedNorReplaced)
{
    CDropSource source;
    source.add("first", 5, CDropSource::kRawData, "first.mid");
    Pasteboard first;
    ASSERT_EQ(DragSession::writeEntries(source, DragSession::Entries::kAll, first), 1u);
    std::filesystem::path folder = std::filesystem::path(*first.items[0].filePath).parent_path();
    // link.mid already exists there as a link: the entry of that name gets
    // a name of its own.
    std::filesystem::path target = temp / "target";
    // The link points at a path that does not exist, so writing through it would create that path.
    std::filesystem::create_symlink(target, folder / "link.mid");
    Pasteboard second;
    CDropSource linkOnly;
    linkOnly.add("fourth", 6, CDropSource::kRawData, "link.mid");
    ASSERT_EQ(DragSession::writeEntries(linkOnly, DragSession::Entries::kAll, second), 1u);
    expectDropFile(*second.items[0].filePath, "link 2.mid", "fourth");
    // Nothing was written through the link, and the link itself was left in place.
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.mid"));
}

TEST(CopyTemporaryDirectory, EndsWithASlashOrReportsThatItDoesNotFit)
{
    char buffer[16];
    setenv("TMPDIR", "/var/tmp", 1);
    // "/var/tmp/" needs 10 bytes with its terminator, so a size of 10 fits, and a size of 9 fails
    // and leaves an empty string.
    EXPECT_TRUE(copyTemporaryDirectory(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "/var/tmp/");
    EXPECT_TRUE(copyTemporaryDirectory(buffer, 10));
    EXPECT_STREQ(buffer, "/var/tmp/");
    EXPECT_FALSE(copyTemporaryDirectory(buffer, 9));
    EXPECT_STREQ(buffer, "");
    // A trailing slash that is already there is not doubled.
    setenv("TMPDIR", "/var/tmp/", 1);
    EXPECT_TRUE(copyTemporaryDirectory(buffer, 10));
    EXPECT_STREQ(buffer, "/var/tmp/");
    unsetenv("TMPDIR");
    // With TMPDIR unset the result is "/tmp/", which needs 6 bytes, so a size of 5 fails.
    EXPECT_TRUE(copyTemporaryDirectory(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "/tmp/");
    EXPECT_FALSE(copyTemporaryDirectory(buffer, 5));
    // A null buffer or a size of 0 fails, and with a size of 0 the buffer is left untouched.
    EXPECT_FALSE(copyTemporaryDirectory(nullptr, 4));
    buffer[0] = 'q';
    EXPECT_FALSE(copyTemporaryDirectory(buffer, 0));
    EXPECT_EQ(buffer[0], 'q');
}

TEST_F(SessionFixture, NoFileIsOfferedWhenTheTemporaryPathDoesNotFit)
{
    // A folder name of 1100 characters makes the drop path too long, so no entry is written.
    std::string deep = temp.string() + "/" + std::string(1100, 'd');
    setenv("TMPDIR", deep.c_str(), 1);
    CDropSource source;
    source.add("x", 1, CDropSource::kRawData, "out.mid");
    Pasteboard pasteboard;
    EXPECT_EQ(DragSession::writeEntries(source, DragSession::Entries::kAll, pasteboard), 0u);
}

}  // namespace
