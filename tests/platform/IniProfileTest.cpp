/*
 * Tests the INI reader and writer that behave like the Win32 profile string calls on POSIX files,
 * and the regular-file opening and mapping helpers beneath them. Reads trim names and values, fold
 * ASCII case only, use the first matching section, and cut the result to a buffer size. Writes
 * rewrite the file with CRLF line ends and keep the lines they do not touch. They refuse line
 * breaks and leave no temporary file. They also keep the file's mode and follow symbolic links to
 * the file they name. Because a parse may be kept between reads, the timing tests check that later
 * edits are still seen.
 */
#include "platform/IniProfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "support/TempDir.h"

using platform::FileRead;
using platform::GetPrivateProfileStringA;
using platform::MappedFile;
using platform::OpenRegularFile;
using platform::WritePrivateProfileStringA;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

namespace {

// "\xB0\x41" and "\xB0\x61" are two different double-byte characters whose
// trail bytes are the ASCII letters 'A' and 'a'.
const std::string kMixed =
    "top=before any section\n"
    "[Main]\r\n"
    "  Name =  Alpha Beta \t\r\n"
    "empty=\n"
    "bare\n"
    "; note=not a key\n"
    "eq=a=b\n"
    "[main]\n"
    "Name=second section\n"
    "Only=in second\n"
    "[ \xB0\x41 ]\n"
    "k=upper trail\n"
    "[\xB0\x61]\n"
    "k=lower trail\n";

// The file mixes LF and CRLF ends, a key before any section, a key without '=', a comment line,
// and two sections that differ only in ASCII case. It also has two sections whose double-byte
// names differ only in a trail byte that is an ASCII letter.
TEST(IniProfile, ReadsValuesTheWayTheSystemDoes) {
    TempDir dir;
    const std::string file = (dir / "a.ini").string();
    WriteFileBytes(file, kMixed);
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Main", "Name", "Alpha Beta"},       // names and values trimmed
        {"MAIN", "nAME", "Alpha Beta"},       // ASCII case ignored, first section wins
        {" Main\t", " name ", "Alpha Beta"},  // asked names trimmed too
        {"Main", "empty", ""},
        {"Main", "bare", ""},
        {"Main", "; note", "dflt"},  // comment lines are not keys
        {"Main", "eq", "a=b"},
        {"Main", "Only", "dflt"},  // only the first matching section is read
        {"Main", "top", "dflt"},
        {"Main", "missing", "dflt"},
        {"Other", "Name", "dflt"},
        {"\xB0\x41", "k", "upper trail"},  // trail bytes are not case-folded
        {"\xB0\x61", "k", "lower trail"},
    };
    // A size of 2048 is far above any value here, so no case is cut.
    for (const Case& c : cases)
        EXPECT_EQ(GetPrivateProfileStringA(c.section, c.key, "dflt", 2048, file), c.expected)
            << c.section << "/" << c.key;
}

TEST(IniProfile, MissingFileOrEmptyPathGivesTheDefaultCutToSize) {
    TempDir dir;
    // A missing file is not an error: the default comes back whole.
    EXPECT_EQ(GetPrivateProfileStringA("s", "k", "default", 2048, (dir / "none.ini").string()), "default");
    // The size includes room for a terminator: size 4 leaves 3 bytes, so "default" becomes "def"
    // and "abcdef" becomes "abc". An empty path reads like a missing file.
    EXPECT_EQ(GetPrivateProfileStringA("s", "k", "default", 4, ""), "def");
    WriteFileBytes(dir / "a.ini", "[s]\nk=abcdef\n");
    EXPECT_EQ(GetPrivateProfileStringA("s", "k", "", 4, (dir / "a.ini").string()), "abc");
    // Size 7 is just enough for all six bytes of "abcdef".
    EXPECT_EQ(GetPrivateProfileStringA("s", "k", "", 7, (dir / "a.ini").string()), "abcdef");
}

// The first write creates the file. Section "S" is found as the existing "[s]" by ASCII case
// folding, so k2 joins that section instead of starting a new one.
TEST(IniProfile, FirstWriteCreatesTheFileWithCrLf) {
    TempDir dir;
    const std::string file = (dir / "new.ini").string();
    ASSERT_TRUE(WritePrivateProfileStringA("s", "k", "v", file));
    ASSERT_TRUE(WritePrivateProfileStringA("t", "x", " padded ", file));
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k2", "w", file));
    EXPECT_EQ(ReadFileBytes(file), "[s]\r\nk=v\r\nk2=w\r\n[t]\r\nx= padded \r\n");
    // " padded " is stored with its spaces but reads back trimmed.
    EXPECT_EQ(GetPrivateProfileStringA("t", "x", "", 2048, file), "padded");
}

// Every kept line gets a CRLF end, the comment line included.
TEST(IniProfile, WritesKeepTheRestOfTheFile) {
    TempDir dir;
    const std::string file = (dir / "a.ini").string();
    WriteFileBytes(file, "; head\n[A]\nName=old\nkeep=1\n\n[B]\nz=2\n");

    // An existing key is found regardless of case, and its stored spelling "Name" is kept.
    ASSERT_TRUE(WritePrivateProfileStringA("a", "NAME", "new", file));  // keeps the stored spelling
    // A new key goes after the section's last key line, above the blank line that separates it
    // from [B].
    ASSERT_TRUE(WritePrivateProfileStringA("A", "added", "3", file));   // before the blank line
    EXPECT_EQ(ReadFileBytes(file), "; head\r\n[A]\r\nName=new\r\nkeep=1\r\nadded=3\r\n\r\n[B]\r\nz=2\r\n");

    // A nullopt value deletes one key; a nullopt key deletes the whole section with its lines,
    // here "[B]" matched by "b".
    ASSERT_TRUE(WritePrivateProfileStringA("A", "keep", std::nullopt, file));
    ASSERT_TRUE(WritePrivateProfileStringA("b", std::nullopt, std::nullopt, file));
    // The blank line that stood before [B] survives the section's removal.
    EXPECT_EQ(ReadFileBytes(file), "; head\r\n[A]\r\nName=new\r\nadded=3\r\n\r\n");
}

// Deleting by null key removes both "[a]" and "[A]" with their keys, although reads only ever see
// the first copy; the "" value does not stop the delete.
TEST(IniProfile, DeletingASectionRemovesEveryCopyOfIt) {
    TempDir dir;
    const std::string file = (dir / "a.ini").string();
    WriteFileBytes(file, "[a]\r\nk=1\r\n[b]\r\nk=2\r\n[A]\r\nk=3\r\n");
    ASSERT_TRUE(WritePrivateProfileStringA("a", std::nullopt, "", file));
    EXPECT_EQ(ReadFileBytes(file), "[b]\r\nk=2\r\n");
    EXPECT_EQ(GetPrivateProfileStringA("a", "k", "", 2048, file), "");
}

// Deletes on a missing file report success and do not create the file.
TEST(IniProfile, DeletingFromAMissingFileCreatesNothing) {
    TempDir dir;
    const std::string file = (dir / "none.ini").string();
    EXPECT_TRUE(WritePrivateProfileStringA("s", "k", std::nullopt, file));
    EXPECT_TRUE(WritePrivateProfileStringA("s", std::nullopt, std::nullopt, file));
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Each case would add a new line, such as "admin=1" or "[t]", if written raw. Every write fails
// and leaves the file byte for byte unchanged, even for a lone "\r".
TEST(IniProfile, LineBreaksInNamesOrValuesAreRefused) {
    TempDir dir;
    const std::string file = (dir / "a.ini").string();
    const std::string before = "[s]\r\nk=safe\r\n";
    WriteFileBytes(file, before);
    struct Case {
        std::string section, key, value;
    } cases[] = {
        {"s", "k", "x\r\nadmin=1"}, {"s", "k", "x\nadmin=1"}, {"s", "k", "x\r"},
        {"s", "k\n[t]", "v"},       {"s\r\n[t]", "k", "v"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(WritePrivateProfileStringA(c.section, c.key, c.value, file)) << c.value;
        EXPECT_EQ(ReadFileBytes(file), before);
    }
    // An empty path has no file to write, so the write fails.
    EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "v", ""));
}

// After three writes and a delete, the folder holds only a.ini, so each replace left no temporary
// behind.
TEST(IniProfile, WritesLeaveNoTemporaryFilesAndFailCleanlyInAMissingFolder) {
    TempDir dir;
    const std::string file = (dir / "a.ini").string();
    for (std::string key : {"k0", "k1", "k2"}) ASSERT_TRUE(WritePrivateProfileStringA("s", key, "v", file));
    ASSERT_TRUE(WritePrivateProfileStringA("s", "k0", std::nullopt, file));
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        ++entries;
        EXPECT_EQ(e.path().filename(), "a.ini");
    }
    EXPECT_EQ(entries, 1);

    // A write into folders that do not exist fails and creates none of them.
    EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "v", (dir / "no/such/a.ini").string()));
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

TEST(IniProfile, ReplacingKeepsTheFileMode) {
    TempDir dir;
    const auto file = dir / "a.ini";
    WriteFileBytes(file, "[s]\r\nk=1\r\n");
    std::filesystem::permissions(file, std::filesystem::perms(0600));
    ASSERT_TRUE(WritePrivateProfileStringA("s", "k", "2", file.string()));
    // The replacement keeps the 0600 mode the old file had.
    EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0600));
}

// A configuration file may be a link to a file kept elsewhere: a write goes to
// the file the link names, atomically in that file's folder, and the link stays.
TEST(IniProfile, WritesThroughASymbolicLinkReplaceTheFileItNames) {
    namespace fs = std::filesystem;
    // Absolute, relative (resolved from the link's folder), chained and dangling links each write
    // to the file they finally name. The dangling link's write creates real/new.ini.
    TempDir dir;
    fs::create_directory(dir / "cfg");
    fs::create_directory(dir / "real");
    const fs::path target = dir / "real" / "a.ini";
    WriteFileBytes(target, "[s]\r\nk=old\r\n");
    fs::permissions(target, fs::perms(0640));
    fs::create_symlink(target, dir / "cfg" / "absolute.ini");
    fs::create_symlink("../real/a.ini", dir / "cfg" / "relative.ini");  // from the link's folder
    fs::create_symlink("relative.ini", dir / "cfg" / "chain.ini");
    fs::create_symlink("../real/new.ini", dir / "cfg" / "dangling.ini");
    struct Case {
        const char* link;
        const char* value;
        fs::path named;  // the file the write must change
    } cases[] = {
        {"absolute.ini", "1", target},
        {"relative.ini", "2", target},
        {"chain.ini", "3", target},
        {"dangling.ini", "4", dir / "real" / "new.ini"},
    };
    for (const Case& c : cases) {
        const fs::path link = dir / "cfg" / c.link;
        ASSERT_TRUE(WritePrivateProfileStringA("s", "k", c.value, link.string())) << c.link;
        // The link itself is never replaced by a plain file.
        EXPECT_TRUE(fs::is_symlink(link)) << c.link;
        EXPECT_EQ(GetPrivateProfileStringA("s", "k", "", 2048, c.named.string()), c.value) << c.link;
        EXPECT_EQ(GetPrivateProfileStringA("s", "k", "", 2048, link.string()), c.value) << c.link;
    }
    // Three replacements through links still leave the target's 0640 mode in place.
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));

    // A loop of links writes nothing.
    fs::create_symlink("loop2.ini", dir / "cfg" / "loop1.ini");
    fs::create_symlink("loop1.ini", dir / "cfg" / "loop2.ini");
    // Two links naming each other cannot be resolved, so the write fails and the link is left as
    // it was.
    EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "5", (dir / "cfg" / "loop1.ini").string()));
    EXPECT_TRUE(fs::is_symlink(dir / "cfg" / "loop1.ini"));

    // Only the links and the two named files are left: no temporary beside either.
    std::vector<std::string> names;
    for (const char* folder : {"cfg", "real"})
        for (const auto& e : fs::directory_iterator(dir / folder))
            names.push_back(std::string(folder) + "/" + e.path().filename().string());
    std::sort(names.begin(), names.end());
    // Exactly these eight entries, so neither cfg nor real holds a leftover temporary.
    EXPECT_EQ(names, (std::vector<std::string>{"cfg/absolute.ini", "cfg/chain.ini", "cfg/dangling.ini",
                                               "cfg/loop1.ini", "cfg/loop2.ini", "cfg/relative.ini",
                                               "real/a.ini", "real/new.ini"}));
}

// Waits until a change to the file would get a later change time than the
// one it has now (the kernel stamps files from the coarse clock).
void WaitForNextTick(const std::filesystem::path& file) {
    // Reads the file's stamps once, then polls the coarse real-time clock.
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    while (true) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
        // When both stamps have zero nanoseconds, the stamps are treated as whole seconds. The
        // wait then runs until the clock is more than two seconds past the change time: for a
        // ctime of 100.0, until tv_sec reaches 103. Otherwise any instant after the ctime is
        // enough.
        const bool wholeSeconds = st.st_ctim.tv_nsec == 0 && st.st_mtim.tv_nsec == 0;
        if (wholeSeconds ? now.tv_sec > st.st_ctim.tv_sec + 2
                         : (now.tv_sec > st.st_ctim.tv_sec ||
                            (now.tv_sec == st.st_ctim.tv_sec && now.tv_nsec > st.st_ctim.tv_nsec)))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Rewrites the file in place (same inode), as an editor that truncates does.
void RewriteInPlace(const std::filesystem::path& file, const std::string& bytes) {
    // Without O_CREAT the file must already exist. O_TRUNC empties it, so the inode stays the
    // same.
    int fd = open(file.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
}

void SetModificationTime(const std::filesystem::path& file, const timespec& when) {
    // Sets access and modification times to the same instant; flags of 0 follow symbolic links.
    const timespec times[2] = {when, when};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

timespec ModificationTime(const std::filesystem::path& file) {
    struct stat st {};
    // st starts zeroed, so a failed stat yields a time of zero.
    stat(file.c_str(), &st);
    return st.st_mtim;
}

// With the old time put back, the same-length rewrites leave both the size and the modification
// time as they were. A read must still see the new value. The rename case also puts a different
// inode at the path.
TEST(IniProfile, EditsByAnotherProgramBetweenReadsAreSeen) {
    // Every edit keeps the value's length, so the file keeps its size, except
    // where the case says otherwise.
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> edit;
        const char* expected;
    } cases[] = {
        {"in place", [](const auto& f) { RewriteInPlace(f, "[s]\nk=new\n"); }, "new"},
        {"in place, old time put back",
         [](const auto& f) {
             // Taken before the rewrite so it can be written back afterwards.
             const timespec old = ModificationTime(f);
             RewriteInPlace(f, "[s]\nk=new\n");
             SetModificationTime(f, old);
         },
         "new"},
        {"replaced by rename, old time put back",
         [](const auto& f) {
             const timespec old = ModificationTime(f);
             const auto temp = f.parent_path() / "other";
             WriteFileBytes(temp, "[s]\nk=new\n");
             // The temporary gets the old time before the rename, so the file at the path keeps
             // its former size and mtime.
             SetModificationTime(temp, old);
             std::filesystem::rename(temp, f);
         },
         "new"},
        {"grown", [](const auto& f) { RewriteInPlace(f, "[s]\nk=longer\n"); }, "longer"},
        {"cut", [](const auto& f) { RewriteInPlace(f, "[s]\nk=\n"); }, ""},
        {"deleted", [](const auto& f) { std::filesystem::remove(f); }, "dflt"},
        {"now a folder",
         [](const auto& f) {
             std::filesystem::remove(f);
             // A folder at the path reads as a failure and gives the default.
             std::filesystem::create_directory(f);
         },
         "dflt"},
    };
    // Read straight after the write (within the timestamp's tick), and read
    // once the file's times lie in the past (when a kept parse is reused).
    for (bool settled : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (settled ? ", settled" : ", fresh"));
            TempDir dir;
            const auto file = dir / "a.ini";
            WriteFileBytes(file, "[s]\nk=old\n");
            // Fresh runs read within the same clock tick as the write. Settled runs first wait
            // until the file's times lie in the past.
            if (settled) WaitForNextTick(file);
            EXPECT_EQ(GetPrivateProfileStringA("s", "k", "dflt", 2048, file.string()), "old");
            // The repeated read can be served from a kept parse, which the edit must then
            // invalidate.
            EXPECT_EQ(GetPrivateProfileStringA("s", "k", "dflt", 2048, file.string()), "old");
            c.edit(file);
            EXPECT_EQ(GetPrivateProfileStringA("s", "k", "dflt", 2048, file.string()), c.expected);
        }
    }
}

// After waiting a tick, the first read may keep its parse. The write must make the next read see
// "2", and deleting the section must make the key fall back to "gone".
TEST(IniProfile, AWriteIsSeenByTheNextReadOfAKeptParse) {
    TempDir dir;
    const auto file = dir / "a.ini";
    WriteFileBytes(file, "[s]\nk=1\n");
    WaitForNextTick(file);
    EXPECT_EQ(GetPrivateProfileStringA("s", "k", "", 2048, file.string()), "1");
    ASSERT_TRUE(WritePrivateProfileStringA("s", "k", "2", file.string()));
    EXPECT_EQ(GetPrivateProfileStringA("s", "k", "", 2048, file.string()), "2");
    ASSERT_TRUE(WritePrivateProfileStringA("s", std::nullopt, std::nullopt, file.string()));
    EXPECT_EQ(GetPrivateProfileStringA("s", "k", "gone", 2048, file.string()), "gone");
}

TEST(IniProfile, AFileThatCannotBeReadGivesTheDefaultAndSaysWhy) {
    TempDir dir;
    std::filesystem::create_directory(dir / "folder.ini");
    // A FIFO with no writer would block an ordinary open for reading, so it tests that the read
    // returns at once.
    ASSERT_EQ(mkfifo((dir / "fifo.ini").c_str(), 0600), 0);
    struct Case {
        const char* name;
        const char* failure;
    } cases[] = {
        {"folder.ini", "Is a directory"},
        {"fifo.ini", "not a regular file"},  // not waited on
        {"missing.ini", ""},                 // missing is not a failure
    };
    for (const Case& c : cases) {
        std::string failure;
        // The optional last argument receives the reason a read failed; it stays empty when the
        // file is simply missing.
        EXPECT_EQ(GetPrivateProfileStringA("s", "k", "dflt", 2048, (dir / c.name).string(), &failure), "dflt");
        EXPECT_EQ(failure, c.failure) << c.name;
    }
    // A write does not replace a folder.
    EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "v", (dir / "folder.ini").string()));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.ini"));
}

// OpenRegularFile reports one of three outcomes and hands back a descriptor and size only on kOk.
// MappedFile::Map gives the same outcome and failure text for the same path.
TEST(IniProfile, OpeningAndMappingRefuseWhatIsNotARegularFile) {
    TempDir dir;
    std::filesystem::create_directory(dir / "folder");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    testing_support::WriteFileBytes(dir / "file", "bytes");
    testing_support::WriteFileBytes(dir / "empty", "");
    struct Case {
        const char* name;
        FileRead outcome;
        const char* failure;
        size_t size;
    } cases[] = {
        {"file", FileRead::kOk, "", 5},
        {"empty", FileRead::kOk, "", 0},
        {"folder", FileRead::kFailed, "Is a directory", 0},
        {"fifo", FileRead::kFailed, "not a regular file", 0},  // not waited on
        {"missing", FileRead::kMissing, "", 0},
    };
    for (const Case& c : cases) {
        const std::string path = (dir / c.name).string();
        std::string failure;
        int fd = -1;
        int64_t size = -1;
        EXPECT_EQ(OpenRegularFile(path, fd, size, &failure), c.outcome) << c.name;
        EXPECT_EQ(failure, c.failure) << c.name;
        EXPECT_EQ(fd >= 0, c.outcome == FileRead::kOk) << c.name;
        if (fd >= 0) {
            EXPECT_EQ(size, static_cast<int64_t>(c.size));
            // The returned descriptor is in blocking mode.
            EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "reads block as usual";
            close(fd);
        }
        MappedFile mapped;
        failure.clear();
        EXPECT_EQ(mapped.Map(path, &failure), c.outcome) << c.name;
        EXPECT_EQ(failure, c.failure) << c.name;
        // A failed, missing or empty file maps to an empty byte range.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapped.data()), mapped.size()),
                  c.size ? "bytes" : "") << c.name;
    }
}

}  // namespace
