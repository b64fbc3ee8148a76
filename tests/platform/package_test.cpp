// Content read from a zip package (an APK's "assets/" folder) through FileUtils:
// stored and deflated entries, the full-path form, search order beside folders,
// and damaged packages (truncated, central directory broken, entry data broken),
// each giving one log line and the ordinary "not found" answers.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/ZipPackage.h"
#include "tests/support/TempDir.h"

namespace {

using engine::FileUtils;
using engine::ZipPackage;

// Collects log lines for as long as it lives. The sink holds a pointer to this object, so it must
// not be copied or moved while in use. The destructor removes the sink altogether and does not
// restore an earlier one, so two captures must not overlap.
struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        engine::setLogSink([this](const std::string& l) { lines.push_back(l); });
    }
    ~LogCapture() { engine::setLogSink(nullptr); }
    // Counts lines that contain the text, not occurrences: a line with the text in it twice adds
    // one.
    size_t count(const std::string& text) const {
        size_t n = 0;
        for (const auto& l : lines) n += l.find(text) != std::string::npos;
        return n;
    }
};

// One entry for makeZip. A name ending in '/' makes a folder entry, for which data and deflate are
// ignored. The name must not be empty, since its last character is read.
struct Member {
    std::string name;
    std::string data;
    bool deflate;
};

// A zip written by libzip's own writer (the format aapt and zip write).
std::string makeZip(const std::string& path, const std::vector<Member>& members) {
    // Returns an empty string on success and otherwise the name of the step that failed, so that
    // the caller's assertion prints it.
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) return "zip_open failed";
    for (const Member& m : members) {
        if (m.name.back() == '/') {
            zip_dir_add(z, m.name.c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        // The final 0 leaves the bytes with the caller, and libzip reads them only when the
        // archive is closed. The members must therefore stay alive and unchanged until zip_close
        // below.
        zip_source_t* src = zip_source_buffer(z, m.data.data(), m.data.size(), 0);
        zip_int64_t i = zip_file_add(z, m.name.c_str(), src, ZIP_FL_ENC_UTF_8);
        if (i < 0) return "zip_file_add failed";
        zip_set_file_compression(z, static_cast<zip_uint64_t>(i), m.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                 0);
    }
    // The archive is written here. The calls before it only queue the entries, so a write error
    // first appears at this point.
    if (zip_close(z) != 0) return "zip_close failed";
    return "";
}

std::string readAll(const std::string& path) {
    std::vector<uint8_t> d;
    (void)engine::readWholeFile(path, d);
    return std::string(d.begin(), d.end());
}

// Returns void because ASSERT_TRUE needs that. A failure ends this helper and marks the test, but
// the caller goes on.
void writeAll(const std::string& path, const std::string& data) {
    ASSERT_TRUE(engine::writeFileAtomic(path, data));
}

std::string asText(const std::vector<uint8_t>& d) {
    return std::string(d.begin(), d.end());
}

// A picture-like entry: bytes that do not compress.
std::string noise(size_t n, uint32_t seed) {
    std::string s(n, '\0');
    for (char& c : s) {
        // A linear congruential step on unsigned values, which wraps modulo 2^32. The top byte is
        // taken because the low bits repeat after short periods. Seed 1 becomes 0x41C67EA6, so the
        // first byte is 0x41. The same seed gives the same bytes on each run.
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 24);
    }
    return s;
}

// Builds a fresh package for each test and empties the shared search paths, so that a name can be
// found only where the test itself has added a place to look.
class PackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = files()->getSearchPaths();
        files()->setSearchPaths({});
        pkg_ = tmp_.file("content.apk");
        // Tests refer to these by position: 2 is the stored picture, 3 the deflated level, 4 the
        // small text. New entries belong at the end, and the entry count in the thread test has to
        // follow.
        members_ = {
            {"AndroidManifest.xml", "<manifest/>", true},
            {"assets/ingame/", "", false},
            {"assets/ingame/wall.png", noise(5000, 1), false},
            {"assets/leveldata/level001.dat", std::string(3000, 'x') + "end", true},
            {"assets/en.txt", "key\tvalue\n", true},
            {"assets/empty.txt", "", false},
            {"secret.txt", "outside the assets folder", false},
        };
        ASSERT_EQ(makeZip(pkg_, members_), "");
    }
    void TearDown() override { files()->setSearchPaths(saved_); }
    static FileUtils* files() { return FileUtils::getInstance(); }

    testing_support::TempDir tmp_;
    std::string pkg_;
    std::vector<Member> members_;
    std::vector<std::string> saved_;
};

TEST_F(PackageTest, StoredAndDeflatedEntriesReadWholeThroughTheSearchPath) {
    LogCapture log;
    ASSERT_TRUE(files()->addSearchPackage(pkg_, "assets/"));
    // A package is listed among the search paths as its own path, then "!/", then the folder
    // inside it. Full paths of its entries begin the same way.
    EXPECT_EQ(files()->getSearchPaths(), std::vector<std::string>{pkg_ + "!/assets/"});
    struct Case {
        const char* name;
        std::string expected;
    } cases[] = {
        {"ingame/wall.png", members_[2].data},         // stored
        {"leveldata/level001.dat", members_[3].data},  // deflated
        {"en.txt", members_[4].data},                  // deflated, small
        {"empty.txt", ""},                             // zero bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string full = files()->fullPathForFilename(c.name);
        EXPECT_EQ(full, pkg_ + "!/assets/" + c.name);
        EXPECT_TRUE(files()->isFileExist(c.name));
        EXPECT_TRUE(files()->isFileExist(full));
        // Starts with old content, so a read that appends instead of replacing would be caught,
        // also for the entry of zero bytes.
        std::vector<uint8_t> data = {1, 2, 3};
        ASSERT_TRUE(files()->getDataFromFile(c.name, data));
        EXPECT_EQ(asText(data), c.expected);
        ASSERT_TRUE(files()->getDataFromFile(full, data));  // the full path reads the same
        EXPECT_EQ(asText(data), c.expected);
    }
    EXPECT_EQ(files()->getStringFromFile("en.txt"), "key\tvalue\n");
    // Only failure lines are ruled out here. Other lines may be logged when the package is added.
    EXPECT_EQ(log.count("package: cannot"), 0u);
}

TEST_F(PackageTest, WhatIsNotAFileOfTheFolderIsNotFoundAndSaysNothing) {
    ASSERT_TRUE(files()->addSearchPackage(pkg_, "assets/"));
    // Installed after the package has been added, so the check for an empty log covers the lookups
    // alone.
    LogCapture log;
    const char* names[] = {
        "ingame/missing.png",       // no such entry
        "ingame",                   // a folder entry
        "ingame/",                  //
        "../secret.txt",            // outside the folder, though in the package
        "ingame/../../secret.txt",  //
        "Ingame/wall.png",          // names are exact
        "",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(files()->fullPathForFilename(name), "");
        EXPECT_FALSE(files()->isFileExist(name));
        std::vector<uint8_t> data = {1};
        EXPECT_FALSE(files()->getDataFromFile(name, data));
        // A failed read must also clear the buffer, so a caller that misses the result does not go
        // on with the old bytes.
        EXPECT_TRUE(data.empty());
    }
    // Full paths naming something outside the folder or not in the package.
    EXPECT_FALSE(files()->isFileExist(pkg_ + "!/assets/../secret.txt"));
    EXPECT_FALSE(files()->isFileExist(pkg_ + "!/assets/nothing.png"));
    EXPECT_FALSE(files()->isFileExist(tmp_.file("other.apk!/assets/en.txt")));  // a package never opened
    // The streamed part is evaluated only if the check fails, and then there is a first line. On
    // success front is not called on the empty vector.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST_F(PackageTest, FoldersAndPackagesAreSearchedInTheirOrder) {
    ASSERT_TRUE(engine::makeDirectories(tmp_.file("over/ingame")));
    writeAll(tmp_.file("over/ingame/wall.png"), "from the folder");
    // The folder and the package both hold ingame/wall.png. The place added first wins, and a name
    // missing there is looked up in the next one.
    files()->addSearchPath(tmp_.file("over"));
    ASSERT_TRUE(files()->addSearchPackage(pkg_, "assets/"));
    EXPECT_EQ(files()->getStringFromFile("ingame/wall.png"), "from the folder");
    EXPECT_EQ(files()->getStringFromFile("en.txt"), "key\tvalue\n");  // only in the package

    // The same two places in the opposite order: now the package's picture must win over the one
    // in the folder.
    files()->setSearchPaths({});
    ASSERT_TRUE(files()->addSearchPackage(pkg_, "assets"));  // opened once, folder given without '/'
    files()->addSearchPath(tmp_.file("over"));
    EXPECT_EQ(files()->getStringFromFile("ingame/wall.png"), members_[2].data);
}

TEST_F(PackageTest, DamagedPackagesGiveOneLineAndNothingIsFound) {
    const std::string whole = readAll(pkg_);
    // The picture alone takes up 5000 bytes, being stored, so a smaller size means the package was
    // not read whole.
    ASSERT_GT(whole.size(), 5000u);
    // The end of central directory record and the central directory itself.
    const size_t eocd = whole.rfind(std::string("PK\x05\x06", 4));
    // The first directory record lies behind the data of the entries, so this offset also marks
    // where the directory begins.
    const size_t cd = whole.find(std::string("PK\x01\x02", 4));
    ASSERT_NE(eocd, std::string::npos);
    ASSERT_NE(cd, std::string::npos);

    struct Case {
        const char* name;
        std::string bytes;
    };
    std::vector<Case> cases;
    // No bytes means that no file is written at all, so the path really does not exist.
    cases.push_back({"missing", ""});
    // The space only tells this case from the missing one. The name decides what is written.
    cases.push_back({"empty", " "});  // replaced by an empty file below
    cases.push_back({"truncated in the middle", whole.substr(0, whole.size() / 2)});
    // Without an archive comment, the end record is the last 22 bytes of the file. One byte less
    // leaves it incomplete.
    cases.push_back({"truncated by one byte", whole.substr(0, whole.size() - 1)});
    cases.push_back({"truncated inside the directory", whole.substr(0, cd + 10)});
    std::string broken = whole;
    std::memcpy(&broken[cd], "XXXX", 4);  // first directory entry's signature
    cases.push_back({"directory signature broken", broken});
    broken = whole;
    // Bytes 16 to 19 of the end record hold the offset of the directory. Changing the lowest one
    // makes it point beside the first record.
    broken[eocd + 16] = static_cast<char>(broken[eocd + 16] + 7);  // directory offset
    cases.push_back({"directory offset wrong", broken});
    broken = whole;
    // Bytes 10 and 11 hold the total number of entries. The package has 7, folder included, so it
    // now claims 47.
    broken[eocd + 10] = static_cast<char>(broken[eocd + 10] + 40);  // entry count
    cases.push_back({"entry count wrong", broken});
    cases.push_back({"not a zip", std::string(4096, 'z')});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's position in the vector makes the file name, bad-0.apk, bad-1.apk and so on,
        // so no case meets a file left by another.
        const std::string path = tmp_.file(std::string("bad-") + std::to_string(&c - cases.data()) + ".apk");
        if (std::string(c.name) == "empty")
            writeAll(path, "");
        else if (!c.bytes.empty())
            writeAll(path, c.bytes);
        files()->setSearchPaths({});
        LogCapture log;
        EXPECT_FALSE(files()->addSearchPackage(path, "assets/"));
        EXPECT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.count("package: cannot open " + path), 1u) << (log.lines.empty() ? "" : log.lines[0]);
        // A package that cannot be opened must leave no entry in the search paths, and later
        // lookups simply find nothing.
        EXPECT_TRUE(files()->getSearchPaths().empty());
        EXPECT_FALSE(files()->isFileExist("en.txt"));
        EXPECT_EQ(files()->getStringFromFile("ingame/wall.png"), "");
    }
}

TEST_F(PackageTest, DamagedEntryDataFailsThatEntryWithOneLine) {
    std::string bytes = readAll(pkg_);
    // The stored picture's bytes are in the archive as they are: flip one.
    const std::string& wall = members_[2].data;
    // Stored data lies in the archive unchanged, so 64 bytes from the middle of the picture locate
    // it. The byte changed below is number 110 of the picture.
    const size_t at = bytes.find(wall.substr(100, 64));
    ASSERT_NE(at, std::string::npos);
    bytes[at + 10] = static_cast<char>(bytes[at + 10] ^ 0x55);
    const std::string damaged = tmp_.file("damaged.apk");
    writeAll(damaged, bytes);
    // Adding succeeds although the data is bad: the damage appears only when this entry is read.
    ASSERT_TRUE(files()->addSearchPackage(damaged, "assets/"));

    LogCapture log;
    std::vector<uint8_t> data;
    EXPECT_TRUE(files()->isFileExist("ingame/wall.png"));  // listed in the directory
    EXPECT_FALSE(files()->getDataFromFile("ingame/wall.png", data));
    EXPECT_TRUE(data.empty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("package: cannot read assets/ingame/wall.png from " + damaged),
              std::string::npos)
        << log.lines[0];
    EXPECT_NE(log.lines[0].find("CRC"), std::string::npos) << log.lines[0];
    // The other entries are still read.
    EXPECT_EQ(files()->getStringFromFile("leveldata/level001.dat"), members_[3].data);
}

TEST_F(PackageTest, DirectoryClaimingMoreThanTheArchiveHoldsIsRefusedBeforeReading) {
    std::string bytes = readAll(pkg_);
    const size_t cd = bytes.find(std::string("PK\x01\x02", 4));
    ASSERT_NE(cd, std::string::npos);
    // Walk the directory to the level file's record and declare 4 GB for it.
    size_t at = cd;
    // A directory record is 46 fixed bytes followed by the name, an extra field and a comment,
    // whose lengths stand at offsets 28, 30 and 32. Their sum leads to the next record. The
    // assertion stops the walk if it runs off the end.
    for (;;) {
        ASSERT_LT(at + 46, bytes.size());
        uint16_t nameLen, extraLen, commentLen;
        std::memcpy(&nameLen, &bytes[at + 28], 2);
        std::memcpy(&extraLen, &bytes[at + 30], 2);
        std::memcpy(&commentLen, &bytes[at + 32], 2);
        // Compares over the record's own name length, so a name that merely begins the same way
        // does not match.
        if (bytes.compare(at + 46, nameLen, "assets/leveldata/level001.dat") == 0) break;
        at += 46 + nameLen + extraLen + commentLen;
    }
    // Beyond what deflate can expand the entry's few bytes to, and beyond the largest entry read.
    struct Case {
        // 50u << 20 is 52428800 bytes and 0xF0000000 is 4026531840. The two sizes are turned down
        // for different reasons, and the log line must tell which.
        uint32_t size;
        const char* why;
    } cases[] = {{50u << 20, "sizes in the central directory are damaged"}, {0xF0000000u, "too large"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Both rounds write to the same four bytes, so the second size replaces the first and the
        // rest of the package stays as it was built.
        std::memcpy(&bytes[at + 24], &c.size, 4);  // uncompressed size
        const std::string path = tmp_.file("huge" + std::to_string(c.size) + ".apk");
        writeAll(path, bytes);
        files()->setSearchPaths({});
        // The package still opens with the false size in its directory. Only reading the entry
        // fails.
        ASSERT_TRUE(files()->addSearchPackage(path, "assets/"));
        LogCapture log;
        std::vector<uint8_t> data;
        EXPECT_FALSE(files()->getDataFromFile("leveldata/level001.dat", data));
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("package: cannot read assets/leveldata/level001.dat from " + path + ": " +
                                    c.why),
                  std::string::npos)
            << log.lines[0];
        EXPECT_EQ(files()->getStringFromFile("en.txt"), "key\tvalue\n");
    }
}

// Copies the bytes instead of casting the pointer, since zip fields need not be aligned. At least
// 4 bytes must follow the offset.
uint32_t get32(const std::string& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
}
// Takes a 32-bit value like put32, so a table row can go to either, and keeps its low 16 bits.
// Both overwrite in place, so the package keeps its length and other offsets stay valid.
void put16(std::string& b, size_t at, uint32_t v) {
    const uint16_t w = static_cast<uint16_t>(v);
    std::memcpy(&b[at], &w, 2);
}
void put32(std::string& b, size_t at, uint32_t v) {
    std::memcpy(&b[at], &v, 4);
}

// A stored entry is copied out of the package at the data offset its local
// header gives: a local header that disagrees with the central directory, or
// that puts the data beyond the package's last byte, fails that entry alone.
TEST_F(PackageTest, StoredEntryWhoseLocalHeaderIsWrongFailsThatEntryWithOneLine) {
    const std::string whole = readAll(pkg_);
    const std::string name = "assets/ingame/wall.png";
    // The name's first appearance is in the entry's local header, before its data.
    ASSERT_GT(whole.find(name), 30u);
    // A local header has 30 fixed bytes before the name, so stepping back 30 from the name gives
    // its start. The signature check below confirms it.
    const size_t local = whole.find(name) - 30;
    ASSERT_EQ(whole.compare(local, 4, std::string("PK\x03\x04", 4)), 0);
    const size_t cd = whole.find(std::string("PK\x01\x02", 4));
    // Finds the picture's record in the central directory, stepping from record to record by their
    // stored lengths.
    size_t record = cd;
    while (whole.compare(record + 46, name.size(), name) != 0) {
        uint16_t n, x, c;
        std::memcpy(&n, &whole[record + 28], 2);
        std::memcpy(&x, &whole[record + 30], 2);
        std::memcpy(&c, &whole[record + 32], 2);
        record += 46 + n + x + c;
        ASSERT_LT(record + 46, whole.size());
    }
    // Offset 42 of a directory record holds the position of the local header. Equality proves that
    // both places describe the same entry before either is changed.
    ASSERT_EQ(get32(whole, record + 42), local);
    const uint32_t size = 5000;
    ASSERT_EQ(get32(whole, local + 22), size);
    // The extra field length that makes the data end exactly at the package's last byte.
    const uint32_t extraToEnd = static_cast<uint32_t>(whole.size() - size - local - 30 - name.size());
    // The extra length field has two bytes, so a larger value could not be written to it.
    ASSERT_LT(extraToEnd, 0x10000u);

    const char* const disagrees = "local header disagrees with the central directory";
    // Each row changes one field of an otherwise whole package. Rows come in pairs around a limit:
    // data ending on the last byte passes the range check and fails on its CRC, one byte further
    // is refused for its range. Likewise a header at size - 30 still fits and is compared, while
    // at size - 29 it no longer does.
    struct Case {
        const char* name;
        size_t at;  // where in the package
        int bytes;  // 2 or 4
        uint32_t value;
        const char* why;  // nullptr: read as it should be
    } cases[] = {
        {"as written", local + 22, 4, size, nullptr},
        {"signature", local, 4, 0x04034b51u, disagrees},
        {"encrypted", local + 6, 2, 1, disagrees},
        {"method deflated", local + 8, 2, 8, disagrees},
        {"CRC", local + 14, 4, get32(whole, local + 14) ^ 1u, disagrees},
        {"compressed size", local + 18, 4, size - 1, disagrees},
        {"uncompressed size", local + 22, 4, size + 1, disagrees},
        {"name length", local + 26, 2, static_cast<uint32_t>(name.size() - 1), disagrees},
        {"name", local + 30 + 14, 2, 0x4747, disagrees},  // "ingame" -> "inGGme"
        {"data ends on the last byte", local + 28, 2, extraToEnd, "CRC error"},
        {"data ends one byte past the end", local + 28, 2, extraToEnd + 1,
         "data past the end of the package"},
        {"header ends on the last byte", record + 42, 4, static_cast<uint32_t>(whole.size() - 30), disagrees},
        {"header ends one byte past the end", record + 42, 4, static_cast<uint32_t>(whole.size() - 29),
         "local header past the end of the package"},
        {"header starts past the end", record + 42, 4, static_cast<uint32_t>(whole.size() + 1),
         "local header past the end of the package"},
        {"header offset at the limit", record + 42, 4, 0xFFFFFFFEu,
         "local header past the end of the package"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = whole;
        // The row's width selects the writer, since neighbouring fields must keep their values.
        c.bytes == 2 ? put16(bytes, c.at, c.value) : put32(bytes, c.at, c.value);
        const std::string path = tmp_.file("local" + std::to_string(&c - cases) + ".apk");
        writeAll(path, bytes);
        files()->setSearchPaths({});
        ASSERT_TRUE(files()->addSearchPackage(path, "assets/"));
        LogCapture log;
        // Reading twice shows that the outcome does not change. A bad entry fails again and adds
        // one more line, while the unchanged one reads whole both times.
        for (int attempt = 0; attempt < 2; ++attempt) {  // a failure is not remembered as checked
            std::vector<uint8_t> data = {1};
            if (!c.why) {
                ASSERT_TRUE(files()->getDataFromFile("ingame/wall.png", data));
                EXPECT_EQ(asText(data), members_[2].data);
                continue;
            }
            EXPECT_FALSE(files()->getDataFromFile("ingame/wall.png", data));
            EXPECT_TRUE(data.empty());
            ASSERT_EQ(log.lines.size(), attempt + 1u);
            EXPECT_NE(
                log.lines[attempt].find("package: cannot read " + name + " from " + path + ": " + c.why),
                std::string::npos)
                << log.lines[attempt];
        }
        if (!c.why) {
            EXPECT_TRUE(log.lines.empty());
        }
        // The deflated and the empty entry have untouched headers and must still give their
        // contents, here nothing for the empty one.
        EXPECT_EQ(files()->getStringFromFile("leveldata/level001.dat"), members_[3].data);
        EXPECT_EQ(files()->getStringFromFile("empty.txt"), "");
    }
}

// A local header may leave the CRC and sizes to a data descriptor after the
// data (bit 3 of its flags): zero there, or the directory's values, both read.
TEST_F(PackageTest, StoredEntryWithADataDescriptorReads) {
    const std::string whole = readAll(pkg_);
    const std::string name = "assets/ingame/wall.png";
    size_t local = whole.find(name);
    ASSERT_NE(local, std::string::npos);
    local -= 30;
    ASSERT_EQ(whole.compare(local, 4, std::string("PK\x03\x04", 4)), 0);
    // First the header keeps its CRC and sizes, then they are zeroed. The flag is set in both
    // rounds.
    for (bool zeroed : {false, true}) {
        SCOPED_TRACE(zeroed ? "zeroed" : "kept");
        std::string bytes = whole;
        uint16_t flags;
        std::memcpy(&flags, &bytes[local + 6], 2);
        // Sets bit 3 and keeps the other flags. Only the header is changed and no descriptor is
        // added behind the data, so the expected values have to come from the central directory.
        put16(bytes, local + 6, flags | 8u);
        if (zeroed)
            for (size_t at : {local + 14, local + 18, local + 22}) put32(bytes, at, 0);
        const std::string path = tmp_.file(zeroed ? "dd0.apk" : "dd1.apk");
        writeAll(path, bytes);
        files()->setSearchPaths({});
        ASSERT_TRUE(files()->addSearchPackage(path, "assets/"));
        LogCapture log;
        EXPECT_EQ(files()->getStringFromFile("ingame/wall.png"), members_[2].data);
        // The second read must work like the first, without a line in the log.
        EXPECT_EQ(files()->getStringFromFile("ingame/wall.png"), members_[2].data);
        EXPECT_TRUE(log.lines.empty());
    }
    // Zero sizes without the flag are a disagreement.
    std::string bytes = whole;
    // Starts again from the unchanged package, whose header lacks the flag. A size of 0 then
    // contradicts the directory's 5000.
    put32(bytes, local + 22, 0);
    const std::string path = tmp_.file("dd2.apk");
    writeAll(path, bytes);
    files()->setSearchPaths({});
    ASSERT_TRUE(files()->addSearchPackage(path, "assets/"));
    LogCapture log;
    EXPECT_EQ(files()->getStringFromFile("ingame/wall.png"), "");
    EXPECT_EQ(log.count("local header disagrees with the central directory"), 1u);
}

TEST_F(PackageTest, ReadsFromSeveralThreadsAtOnceGetWholeEntries) {
    // Opened directly, without FileUtils, so names below are full entry names with their "assets/"
    // part. The threads share this one object, which lives until they are joined.
    std::unique_ptr<ZipPackage> package = ZipPackage::open(pkg_);
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(package->entryCount(), 6u);  // the folder entry is not a file
    std::vector<std::thread> threads;
    // One counter for each thread, so the threads do not write to the same element and need no
    // lock for counting.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            std::vector<uint8_t> data;
            for (int i = 0; i < 200; ++i) {
                // Even sums take the stored picture, odd ones the deflated level. Threads 0 and 1
                // therefore start on different entries, and each thread switches on each round,
                // reusing its buffer for 5000 and then 3003 bytes.
                const Member& m = members_[(i + t) % 2 == 0 ? 2 : 3];
                if (!package->read(m.name, data) || asText(data) != m.data) ++wrong[t];
            }
        });
    }
    // The counters may be read only after the joins, when the threads have finished writing to
    // them.
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
