// The cross-promotion download client against a real download server on
// 127.0.0.1: the daily refresh rule, the list file, the icons, and servers
// that misbehave in every way the protocol allows.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "online/DownloadClient.h"
#include "tests/support/Descriptors.h"
#include "tests/support/FreshGame.h"
#include "tests/support/TempDir.h"
#include "tools/dlserver/DownloadServer.h"

namespace {

using dlserver::DownloadServer;
using dlserver::Reply;
using testing_support::TempDir;

// Each test gives the client a temporary writable folder, a clock it can move and a server that
// serves a second folder, then checks three things: the requests the server saw, the files left on
// disk and the records the client hands out. launch() starts a refresh and waits for its end, so
// those checks run when the client is idle; tests of concurrent use call More_ConnectDLSvr
// themselves. A day that is not new makes no connection while the stored list loads, and a new day
// makes one only sometimes, so tests that need one advance the clock until it happens. The last
// test checks the server's folder handler on its own.
const char kGame[] = "com.vantrel.tunnelry";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool exists(const std::string& path) {
    // Tells whether the file can be opened for reading, not merely whether a name is there.
    return std::ifstream(path).good();
}

void writeFile(const std::string& path, const std::string& data) {
    // The path must contain a slash, since everything before the last one is created as folders. A
    // failed assertion leaves only this helper, and the calling test runs on.
    ASSERT_TRUE(engine::makeDirectories(path.substr(0, path.rfind('/'))));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), std::streamsize(data.size()));
}

// A folder that cannot be opened gives an empty set, the same as an empty one.
std::set<std::string> listDir(const std::string& dir) {
    std::set<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") names.insert(n);
        }
        closedir(d);
    }
    return names;
}

// Local noon of a calendar day, in seconds.
std::time_t localNoon(int year, int month, int day) {
    // struct tm counts years from 1900 and months from 0, so December 2026 is 126 and 11. A
    // negative tm_isdst lets mktime work out whether summer time applies. Starting at noon keeps
    // later steps of 24 hours on the next calendar day even when the clocks change by an hour.
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

std::string mmdd(std::time_t t) {
    const engine::LocalDate d = engine::localDate(t);
    char buf[8];
    // Month and day with leading zeros, the form of contime.dat: 22 December gives "1222".
    std::snprintf(buf, sizeof buf, "%.2d%.2d", d.month, d.day);
    return buf;
}

// The first line carries the version, and each later one an icon path and a package, both closed
// by a comma. One row is the game's own package, which the client leaves out, and charlie's icon
// lies outside the icons folder to show that paths are followed as written.
const std::string kListV1 =
    "20261201 promoted apps\n"
    "icons/a.png,com.maker.alpha,\n"
    "icons/b.png,com.maker.bravo,\n"
    "icons/own.png,com.vantrel.tunnelry,\n"
    "c.png,com.maker.charlie,\n"
    "icons/d.png,com.maker.delta,\n";

class DownloadClientTest : public ::testing::Test {
protected:
    // Every test starts on 22 December with a full server folder and an empty local one. The
    // server must be running before its port is read, because port 0 lets the system choose one.
    void SetUp() override {
        engine::FileUtils::getInstance()->setWritablePath(local_.path());
        engine::setClock(&clock_);
        setDay(2026, 12, 22);
        writeServerFile("board/info_gookr.dat", kListV1);
        writeServerFile("board/icons/a.png", "icon A");
        writeServerFile("board/icons/b.png", "icon B");
        writeServerFile("board/c.png", "icon C");
        writeServerFile("board/icons/d.png", "icon D");
        writeServerFile("board/icons/own.png", "own icon");
        ASSERT_TRUE(server_.start(0));
        More_SetDLServer("127.0.0.1", server_.port());
        // Well below the 3000 of the replies that stall, so those reach the time-out while
        // ordinary local answers do not.
        More_SetDLTimeout(500);
    }

    void TearDown() override {
        testing_support::FreshGame::reset();
        server_.stop();
        // The engine was given a pointer to `clock_`, which dies with the fixture, so it is taken
        // back here.
        engine::setClock(nullptr);
    }

    void setDay(int y, int m, int d) { clock_.setSeconds(localNoon(y, m, d)); }
    void writeServerFile(const std::string& rel, const std::string& data) {
        writeFile(remote_.file(rel), data);
    }
    std::string local(const std::string& name) const { return local_.file(name); }

    // One launch: the call the launch sequence makes, then wait for its refresh.
    void launch(const char* game = kGame, int type = 4) {
        // With these last two arguments and type 4 the client asks for /board/info_gookr.dat, the
        // list that SetUp puts on the server.
        More_ConnectDLSvr(game, type, 1, 1);
        More_WaitDLSvr();
        EXPECT_FALSE(More_IsRefreshing());
    }

    // Launches on consecutive days until one connects; returns false if none did.
    bool launchOnNewDaysUntilConnected(int maxDays = 60) {
        for (int i = 0; i < maxDays; ++i) {
            // At about three connections in ten new days, 60 days without one have a chance of
            // 0.7^60, below one in a billion. The loop stops at the first connection, so callers
            // can count on exactly one having been made since they cleared the log.
            clock_.advanceSeconds(24 * 3600);
            const int before = server_.connections();
            launch();
            if (server_.connections() > before) return true;
        }
        return false;
    }

    std::vector<_DLInfo> records() {
        std::vector<_DLInfo> out(8);
        // Eight slots are more than any list here fills. A negative count is raised to 0 before it
        // becomes a size.
        const int n = More_GetDLInfo(out.data(), int(out.size()));
        out.resize(size_t(std::max(n, 0)));
        return out;
    }

    std::set<std::string> packages() {
        // A set drops order and duplicates; tests that care about the number of records ask
        // More_GetDLInfoCount.
        std::set<std::string> s;
        for (const _DLInfo& r : records()) s.insert(r.szData);
        return s;
    }

    // No temporary or partial file is left in the writable directory.
    void expectNoPartialFiles() {
        // Matches parts of names, so no file that a test expects to keep may contain "_1" or
        // ".tmp".
        for (const std::string& n : listDir(local_.path())) {
            EXPECT_EQ(n.find("_1"), std::string::npos) << n;
            EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;
            EXPECT_NE(n, "info_tmp.dat");
        }
    }

    // `remote_` has to be declared before `server_`, whose initialiser uses its path. Members are
    // destroyed in reverse, so the folder also outlives the server.
    TempDir local_, remote_;
    engine::FixedClock clock_;
    DownloadServer server_{dlserver::folderHandler(remote_.path())};
};

// What kListV1 yields once the game's own row is left out: five rows, four packages.
const std::set<std::string> kFourPackages = {"com.maker.alpha", "com.maker.bravo", "com.maker.charlie",
                                             "com.maker.delta"};

TEST_F(DownloadClientTest, FirstLaunchFetchesListIconsAndDate) {
    launch();
    EXPECT_EQ(server_.connections(), 1);
    // The list comes first and then the icons in the order of its rows, all over one connection.
    // The game's own icon is not asked for.
    EXPECT_EQ(server_.requests(),
              (std::vector<std::string>{"/board/info_gookr.dat", "/board/icons/a.png", "/board/icons/b.png",
                                        "/board/c.png", "/board/icons/d.png"}));
    EXPECT_EQ(readFile(local("info_gookr.dat")), kListV1);
    // Icons are stored under their bare file name, without the folder of the request path.
    EXPECT_EQ(readFile(local("a.png")), "icon A");
    EXPECT_EQ(readFile(local("c.png")), "icon C");
    EXPECT_FALSE(exists(local("own.png")));
    EXPECT_EQ(readFile(local("contime.dat")), "1222");
    expectNoPartialFiles();

    EXPECT_EQ(More_GetDLInfoCount(), 4);
    EXPECT_EQ(packages(), kFourPackages);
    for (const _DLInfo& r : records()) {
        const std::string pkg = r.szData;
        // "com.maker." is ten characters long, so index 10 is the first letter of the maker's app:
        // 'b' for bravo, whose icon is b.png.
        const std::string expectedIcon = std::string(1, pkg[10]) + ".png";  // com.maker.<x>...
        EXPECT_EQ(std::string(r.szFileName), expectedIcon);
    }
    _DLInfo two[2];
    // A buffer smaller than the list gets as many records as it holds, and a size of 0 gives none.
    EXPECT_EQ(More_GetDLInfo(two, 2), 2);
    EXPECT_EQ(More_GetDLInfo(two, 0), 0);
}

TEST_F(DownloadClientTest, SameDayLaunchUsesTheStoredListWithoutConnecting) {
    launch();
    server_.clearLog();
    // Closing drops the records from memory, so the next launch can only get them from the stored
    // files.
    More_CloseDLSvr();
    EXPECT_EQ(More_GetDLInfoCount(), 0);

    launch();
    EXPECT_EQ(server_.connections(), 0);
    EXPECT_EQ(packages(), kFourPackages);
}

TEST_F(DownloadClientTest, NewDayConnectsAboutThreeTimesInTen) {
    launch();
    server_.clearLog();
    int connected = 0;
    const int days = 40;
    for (int i = 0; i < days; ++i) {
        // The extra 37 seconds add up to 1480 over 40 days, under 25 minutes, so each step still
        // lands near noon of the next day.
        clock_.advanceSeconds(24 * 3600 + 37);
        const int before = server_.connections();
        launch();
        connected += server_.connections() - before;
        // Either way the day is recorded and the stored list stays in use.
        EXPECT_EQ(readFile(local("contime.dat")), mmdd(clock_.nowSeconds()));
        EXPECT_EQ(packages(), kFourPackages);
    }
    // Three in ten of 40 days is 12 on average with a spread of about 2.9. The bounds leave 8
    // below and 12 above, so chance alone rarely breaks them.
    EXPECT_GE(connected, 4);
    EXPECT_LE(connected, 24);
    // The list's version never changed: only the list itself was asked for.
    for (const std::string& r : server_.requests()) EXPECT_EQ(r, "/board/info_gookr.dat");
}

TEST_F(DownloadClientTest, UnchangedVersionDownloadsNothingButTheList) {
    launch();
    writeServerFile("board/icons/a.png", "a newer icon A");
    // The icon and the rows change but the first line does not, so the client must see no news. A
    // real change on the server needs a new first line.
    writeServerFile("board/info_gookr.dat", kListV1 + "icons/e.png,com.maker.echo,\n");  // same version
    ASSERT_TRUE(launchOnNewDaysUntilConnected());
    // Icons are asked for after the list, so a list as the last request means that no icon
    // followed it.
    EXPECT_EQ(server_.requests().back(), "/board/info_gookr.dat");
    EXPECT_EQ(readFile(local("info_gookr.dat")), kListV1);
    EXPECT_EQ(readFile(local("a.png")), "icon A");
    EXPECT_EQ(readFile(local("contime.dat")), mmdd(clock_.nowSeconds()));
    EXPECT_EQ(packages(), kFourPackages);
    expectNoPartialFiles();
}

TEST_F(DownloadClientTest, NewVersionReplacesTheListAndFetchesOnlyNewIcons) {
    launch();
    // Alpha's icon is already stored and echo's is not, so just one icon should be requested.
    // Bravo, charlie and delta are missing from this version and must disappear from the records.
    const std::string v2 = "20261230\nicons/a.png,com.maker.alpha,\nicons/e.png,com.maker.echo,\n";
    writeServerFile("board/info_gookr.dat", v2);
    writeServerFile("board/icons/e.png", "icon E");
    server_.clearLog();
    ASSERT_TRUE(launchOnNewDaysUntilConnected());
    EXPECT_EQ(server_.requests(), (std::vector<std::string>{"/board/info_gookr.dat", "/board/icons/e.png"}));
    EXPECT_EQ(readFile(local("info_gookr.dat")), v2);
    EXPECT_EQ(packages(), (std::set<std::string>{"com.maker.alpha", "com.maker.echo"}));
    expectNoPartialFiles();
}

TEST_F(DownloadClientTest, MissingIconForcesADownloadOfTheUnchangedList) {
    launch();
    std::remove(local("b.png").c_str());
    server_.clearLog();
    launch();  // same day: only the missing icon makes it connect
    // The version is the same as the stored one, yet the list is taken again because without the
    // icon the stored copy does not load. The three icons still present are not fetched again.
    EXPECT_EQ(server_.requests(), (std::vector<std::string>{"/board/info_gookr.dat", "/board/icons/b.png"}));
    EXPECT_EQ(readFile(local("b.png")), "icon B");
    EXPECT_EQ(packages(), kFourPackages);
}

TEST_F(DownloadClientTest, UnreachableServerChangesNothing) {
    server_.stop();
    launch();
    EXPECT_EQ(More_GetDLInfoCount(), 0);
    // Not even the date is written, so the failed day does not count as done.
    EXPECT_EQ(listDir(local_.path()), std::set<std::string>{});
}

TEST_F(DownloadClientTest, UnknownChannelHasNoListAndNeverConnects) {
    // Just outside the known channels 1 to 6 on both sides, and a negative value.
    for (int type : {0, 7, -1}) {
        launch(kGame, type);
        EXPECT_EQ(More_GetDLInfoCount(), 0);
    }
    EXPECT_EQ(server_.connections(), 0);
    EXPECT_EQ(listDir(local_.path()), std::set<std::string>{});
}

TEST_F(DownloadClientTest, ListFileNamesByChannelAndRegion) {
    // For channel 4 and for channel 6 the region picks the language part of the name; channels 1
    // to 3 are asked with region 0 and have one name each.
    const struct {
        int type, region;
        const char* request;
    } cases[] = {
        {1, 0, "/board/info_skdl.dat"},  {2, 0, "/board/info_kt.dat"},    {3, 0, "/board/info_lg.dat"},
        {4, 1, "/board/info_gookr.dat"}, {4, 2, "/board/info_gooen.dat"}, {5, 1, "/board/info_ss.dat"},
        {6, 1, "/board/info_ioskr.dat"}, {6, 2, "/board/info_iosjp.dat"}, {6, 0, "/board/info_iosen.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        server_.clearLog();
        // Called directly because launch() fixes the region. Each row's list is not stored yet
        // when its turn comes, so the client connects although the day stays the same.
        More_ConnectDLSvr(kGame, c.type, 1, c.region);
        More_WaitDLSvr();
        ASSERT_FALSE(server_.requests().empty());
        EXPECT_EQ(server_.requests()[0], c.request);
    }
    server_.clearLog();
    // The gookr list was stored by an earlier row and is dated today, which would keep the client
    // from connecting. Without the date file it asks the server again.
    std::remove(local("contime.dat").c_str());
    More_ConnectDLSvr(kGame, 4, 2, 1);  // any other category: the other folder
    More_WaitDLSvr();
    ASSERT_FALSE(server_.requests().empty());
    EXPECT_EQ(server_.requests()[0], "/gamble/info_gookr.dat");
}

TEST_F(DownloadClientTest, StoredListFormat) {
    // The long-line rows work out as follows: "x.png," is 6 characters, so 119 letters and a comma
    // make 126, and the line end fits as the 127th. With 120 letters the line end is left over as
    // a piece of its own and ends the list. With 121 the comma itself falls into the next piece,
    // and the whole list is refused.
    const struct {
        const char* name;
        int type;
        const char* game;
        std::string list;
        std::set<std::string> packages;  // empty: the stored list does not load
    } cases[] = {
        {"two fields", 4, kGame, "v1234567\nx.png,p.one,\ny.png,p.two,\n", {"p.one", "p.two"}},
        {"CRLF line ends", 4, kGame, "v1234567\r\nx.png,p.one,\r\ny.png,p.two,\r\n", {"p.one", "p.two"}},
        {"short line ends the list", 4, kGame, "v1234567\nx.png,p.one,\nab\ny.png,p.two,\n", {"p.one"}},
        {"own package skipped", 4, kGame, "v1234567\nx.png,com.vantrel.tunnelry,\ny.png,p.two,\n", {"p.two"}},
        {"empty own package skips nothing",
         4,
         "",
         "v1234567\nx.png,p.one,\ny.png,p.two,\n",
         {"p.one", "p.two"}},
        {"channel 1 joins four fields", 1, kGame, "v1234567\nx.png,p.one,f3,f4,f5,\n", {"p.one,f3,f4,f5"}},
        {"field without comma", 4, kGame, "v1234567\nx.png,p.one,\ny.png,p.two\n", {}},
        {"empty field", 4, kGame, "v1234567\nx.png,,\n", {}},
        {"channel 1 with two fields", 1, kGame, "v1234567\nx.png,p.one,\n", {}},
        {"icon missing", 4, kGame, "v1234567\nx.png,p.one,\nz.png,p.two,\n", {}},
        {"empty icon name", 4, kGame, "v1234567\nicons/,p.one,\n", {}},
        {"icon name of 15 bytes", 4, kGame, "v1234567\nicons/abcdefghijk.png,p.one,\n", {"p.one"}},
        {"icon name of 16 bytes", 4, kGame, "v1234567\nabcdefghijkl.png,p.one,\n", {}},
        // Lines are read in pieces of at most 127 characters, the line end included.
        {"line of 126 characters and its end",
         4,
         kGame,
         "v1234567\nx.png," + std::string(119, 'p') + ",\ny.png,p.two,\n",
         {std::string(119, 'p'), "p.two"}},
        {"line of 127 characters: its end is a short line that ends the list",
         4,
         kGame,
         "v1234567\nx.png," + std::string(120, 'p') + ",\ny.png,p.two,\n",
         {std::string(120, 'p')}},
        {"line of 128 characters: the first piece lacks its comma",
         4,
         kGame,
         "v1234567\nx.png," + std::string(121, 'p') + ",\ny.png,p.two,\n",
         {}},
        {"icon name ..", 4, kGame, "v1234567\nicons/..,p.one,\n", {}},
        {"icon name with a control byte", 4, kGame, "v1234567\nx\x01.png,p.one,\n", {}},
        {"icon name with a backslash", 4, kGame, "v1234567\n..\\x.png,p.one,\n", {}},
        {"header only", 4, kGame, "v1234567\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        engine::FileUtils::getInstance()->setWritablePath(dir.path());
        const char* listName = c.type == 1 ? "info_skdl.dat" : "info_gookr.dat";
        writeFile(dir.file(listName), c.list);
        // The icons that the valid rows need are all present, so a refusal comes from the row's
        // format. The case for a missing icon names z.png, which is not written.
        writeFile(dir.file("x.png"), "x");
        writeFile(dir.file("y.png"), "y");
        writeFile(dir.file("x\x01.png"), "x");
        writeFile(dir.file("abcdefghijk.png"), "x");
        // Dated today, so a list that loads gives the client no reason to connect.
        writeFile(dir.file("contime.dat"), "1222");
        // Announces an empty answer, so a client that does connect gets nothing to replace the
        // stored list with.
        server_.setHandler([](const std::string&) { return Reply{"", 0, true, false, 0}; });
        server_.clearLog();
        launch(c.game, c.type);
        EXPECT_EQ(packages(), c.packages);
        // A stored list that does not load makes it try the server at once.
        EXPECT_EQ(server_.connections(), c.packages.empty() ? 1 : 0);
        EXPECT_EQ(readFile(dir.file(listName)), c.list);
        More_CloseDLSvr();
    }
}

// Sets the announced length apart from the body so that the two can disagree. Fields not set here
// keep the defaults of Reply.
Reply announceAndSend(int64_t announced, const std::string& body, bool close) {
    Reply r;
    r.announced = announced;
    r.body = body;
    r.closeAfter = close;
    return r;
}

// Every way a server can misbehave, answering the list request or an icon.
struct HostileCase {
    const char* name;
    const char* target;  // request path answered badly ("" = the list)
    Reply reply;
};

// Keeps alpha, whose icon is already stored, and adds foxtrot, whose icon is not. A refresh to
// this version therefore makes two requests, and a case can spoil either one.
const std::string kListV2 = "20261231\nicons/a.png,com.maker.alpha,\nicons/f.png,com.maker.foxtrot,\n";

// `list` followed by an empty line (which ends the list) and filler up to `size` bytes.
std::string paddedTo(const std::string& list, size_t size) {
    std::string out = list + "\n";
    // The filler comes after the empty line and is not read as rows. `size` must be larger than
    // the list, because resize would cut a longer one short.
    out.resize(size, 'z');
    return out;
}

// 0x80000000 turns negative when read as a signed 32-bit number. The two oversized bodies are
// 1048577 and 524289 bytes, one more than the caps. The body with a NUL gives its length
// explicitly, since a string built from the bare literal would end at that byte.
const HostileCase kHostile[] = {
    {"list: announces 100, closes after 60", "", announceAndSend(100, std::string(60, 'x'), true)},
    {"list: announces 0", "", announceAndSend(0, "", false)},
    {"list: announces a negative length", "", announceAndSend(-5, "abcde", false)},
    {"list: announces 0x80000000", "", announceAndSend(int64_t(0x80000000u), "abc", false)},
    {"list: sends more than announced", "", announceAndSend(10, kListV2, false)},
    {"list: closes without answering", "", Reply{"", -1, false, true, 0}},
    {"list: half a length then close", "", Reply{std::string("\0\0", 2), -1, false, true, 0}},
    {"list: stalls past the time-out", "", Reply{kListV2, -1, true, false, 3000}},
    {"icon: announces 100, closes after 60", "/board/icons/f.png",
     announceAndSend(100, std::string(60, 'x'), true)},
    {"icon: announces 0", "/board/icons/f.png", announceAndSend(0, "", false)},
    {"icon: sends more than announced", "/board/icons/f.png", announceAndSend(4, "icon F and more", false)},
    {"icon: stalls past the time-out", "/board/icons/f.png", Reply{"icon F", -1, true, false, 3000}},
    // Over the size caps: refused on the length, whatever follows.
    {"list: one byte over 1 MiB", "", Reply{paddedTo(kListV2, (1 << 20) + 1), -1, true, false, 0}},
    {"icon: one byte over 512 KiB", "/board/icons/f.png",
     Reply{std::string((512 << 10) + 1, 'i'), -1, true, false, 0}},
    // A list that parses to no record never replaces one.
    {"list: second line cut short by a NUL byte", "",
     Reply{std::string("20261231\n\0icons/a.png,com.maker.alpha,\n", 40), -1, false, false, 0}},
    {"list: header only", "", Reply{"20261231\n", -1, false, false, 0}},
};

TEST_F(DownloadClientTest, HostileServerPublishesAndReplacesNothing) {
    for (const HostileCase& c : kHostile) {
        SCOPED_TRACE(c.name);
        // A fresh folder, the good handler and the first date again for each case, because the
        // case before it moved the clock and left its bad handler in place.
        TempDir dir;
        engine::FileUtils::getInstance()->setWritablePath(dir.path());
        server_.setHandler(dlserver::folderHandler(remote_.path()));
        setDay(2026, 12, 22);
        launch();
        // Without a good list in use first, the checks below that the old one survives would prove
        // nothing.
        ASSERT_EQ(packages(), kFourPackages);
        const std::set<std::string> filesBefore = listDir(dir.path());

        // A new version with a new icon, served badly.
        writeServerFile("board/info_gookr.dat", kListV2);
        writeServerFile("board/icons/f.png", "icon F");
        const std::string target = *c.target ? c.target : "/board/info_gookr.dat";
        const Reply bad = c.reply;
        auto good = dlserver::folderHandler(remote_.path());
        // Everything is captured by value, since the handler stays installed after this round's
        // locals are gone. Only the target is answered badly, so an icon case still gets a correct
        // new list first.
        server_.setHandler([=](const std::string& path) { return path == target ? bad : good(path); });
        server_.clearLog();
        ASSERT_TRUE(launchOnNewDaysUntilConnected());
        // One connection in all: the client does not retry within the same launch.
        EXPECT_EQ(server_.connections(), 1);

        EXPECT_EQ(packages(), kFourPackages);  // the old list stays in use
        EXPECT_EQ(readFile(dir.file("info_gookr.dat")), kListV1);
        EXPECT_EQ(readFile(dir.file("a.png")), "icon A");
        // Also covers a.png and the other icons, and shows that f.png is not kept when the refresh
        // fails.
        EXPECT_EQ(listDir(dir.path()), filesBefore);  // nothing new, nothing partial
        // The date stays unconfirmed, so the next launch tries again.
        EXPECT_NE(readFile(dir.file("contime.dat")), mmdd(clock_.nowSeconds()));

        More_CloseDLSvr();
        // The next case starts from the first list. The leftover f.png on the server does not
        // matter, as that list does not name it.
        writeServerFile("board/info_gookr.dat", kListV1);
    }
}

// Answers exactly at the caps (1 MiB for the list, 512 KiB for an icon) are taken.
TEST_F(DownloadClientTest, AnswersAtTheSizeCapsAreTaken) {
    // 1.5 MiB through a sanitised client and server: give a loaded machine time.
    More_SetDLTimeout(5000);
    launch();
    ASSERT_EQ(packages(), kFourPackages);
    // Exactly 1048576 bytes, the largest list that is taken; with the same body one byte longer it
    // is refused in kHostile.
    writeServerFile("board/info_gookr.dat", paddedTo(kListV2, 1 << 20));
    const std::string bigIcon((512 << 10), 'i');
    writeServerFile("board/icons/f.png", bigIcon);
    ASSERT_TRUE(launchOnNewDaysUntilConnected());
    // The filler that pads the list to its cap adds no records.
    EXPECT_EQ(packages(), (std::set<std::string>{"com.maker.alpha", "com.maker.foxtrot"}));
    EXPECT_EQ(readFile(local("f.png")), bigIcon);
    EXPECT_EQ(readFile(local("info_gookr.dat")).size(), size_t(1 << 20));
}

TEST_F(DownloadClientTest, HostileIconNamesInADownloadedListAreRefused) {
    // Besides path tricks and control bytes, the table holds a name of 16 bytes and names that
    // would overwrite files the game itself keeps in the same folder.
    const char* names[] = {"icons/..", "icons/.", "icons/", "icons/\x01.png", "icons/name\x7f\x1f.png",
                           "icons/abcdefghijkl.png", "..\\..\\x.png",
                           // the game's own files in the writable directory
                           "icons/leveldata.dat", "devadozRec.dat", "contime.dat", "UserDefault.kv",
                           "a.png.tmp.1.2"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        TempDir dir;
        engine::FileUtils::getInstance()->setWritablePath(dir.path());
        // A good row stands before the bad one, so the test also shows that one bad name refuses
        // the whole list and not just its own row.
        writeServerFile("board/info_gookr.dat", std::string("20261222\nicons/a.png,com.maker.alpha,\n") +
                                                    name + ",com.maker.evil,\n");
        server_.clearLog();
        launch();
        // Not even the good row's icon is requested, so the names are checked before the first
        // icon is fetched.
        EXPECT_EQ(server_.requests(),
                  std::vector<std::string>{"/board/info_gookr.dat"});  // no icon is fetched
        EXPECT_EQ(More_GetDLInfoCount(), 0);
        EXPECT_EQ(listDir(dir.path()), std::set<std::string>{});
        // This folder is not the writable one during the loop and has to stay empty.
        EXPECT_EQ(listDir(local_.path()), std::set<std::string>{});
        More_CloseDLSvr();
    }
    // The longest name (15 bytes) and the longest request path (59 bytes, the
    // category folder included) are fetched; one byte more ends the refresh
    // the same way.
    const struct {
        std::string iconPath;
        bool taken;
    } sizes[] = {
        {"icons/abcdefghijk.png", true},
        {"icons/abcdefghijkl.png", false},
        {std::string(59 - 7 - 6, 'd') + "/a.png", true},
        {std::string(60 - 7 - 6, 'd') + "/a.png", false},
    };
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.iconPath);
        TempDir dir;
        engine::FileUtils::getInstance()->setWritablePath(dir.path());
        writeServerFile("board/" + c.iconPath, "icon");
        writeServerFile("board/info_gookr.dat", "20261222\n" + c.iconPath + ",com.maker.alpha,\n");
        server_.clearLog();
        launch();
        // The part after the last slash is the name the icon is stored under.
        const std::string name = c.iconPath.substr(c.iconPath.rfind('/') + 1);
        if (c.taken) {
            EXPECT_EQ(server_.requests(),
                      (std::vector<std::string>{"/board/info_gookr.dat", "/board/" + c.iconPath}));
            EXPECT_EQ(packages(), std::set<std::string>{"com.maker.alpha"});
            EXPECT_EQ(readFile(dir.file(name)), "icon");
        } else {
            EXPECT_EQ(server_.requests(), std::vector<std::string>{"/board/info_gookr.dat"});
            EXPECT_EQ(More_GetDLInfoCount(), 0);
            EXPECT_EQ(listDir(dir.path()), std::set<std::string>{});
        }
        More_CloseDLSvr();
    }
}

TEST_F(DownloadClientTest, ReadersSeeWholeListsWhileTheRefreshRuns) {
    // Slow icons keep the refresh busy while this thread reads.
    auto good = dlserver::folderHandler(remote_.path());
    server_.setHandler([=](const std::string& path) {
        Reply r = good(path);
        // The list itself is answered at once; only the four icons are slow, which gives the loop
        // below about 80 ms to read in.
        if (path != "/board/info_gookr.dat") r.stallMs = 20;
        return r;
    });
    More_ConnectDLSvr(kGame, 4, 1, 1);
    int reads = 0;
    do {
        const int count = More_GetDLInfoCount();
        // A reader sees no list or the whole one, because records appear only when the refresh has
        // everything.
        EXPECT_TRUE(count == 0 || count == 4) << count;
        _DLInfo out[4];
        // Cleared first so that a record counted but not filled in would read as an empty string
        // and fail the checks.
        std::memset(out, 0, sizeof out);
        // Count and records come from two separate calls, so the list may appear between them.
        // They are checked one by one and not against each other.
        const int n = More_GetDLInfo(out, 4);
        EXPECT_TRUE(n == 0 || n == 4) << n;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(std::string(out[i].szData).rfind("com.maker.", 0), 0u);
            // A published record must have its icon on disk already, even while the refresh is
            // still running.
            EXPECT_TRUE(exists(local(out[i].szFileName)));
        }
        ++reads;
    } while (More_IsRefreshing());
    More_WaitDLSvr();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(packages(), kFourPackages);
}

TEST_F(DownloadClientTest, CloseStopsAStalledRefresh) {
    // As long as the server's stall, so that the close below ends the wait and not the time-out.
    More_SetDLTimeout(20000);
    server_.setHandler([](const std::string&) { return Reply{"late", -1, true, false, 20000}; });
    More_ConnectDLSvr(kGame, 4, 1, 1);
    // Wait until the request is at the server, then close while it stalls.
    while (server_.requests().empty() && More_IsRefreshing()) std::this_thread::yield();
    // The loop above also ends when the refresh stops early, and then there would be no stalled
    // request to close.
    ASSERT_FALSE(server_.requests().empty());
    More_CloseDLSvr();
    // Closing does not return until the refresh has ended, and the unfinished download leaves
    // neither records nor files.
    EXPECT_FALSE(More_IsRefreshing());
    EXPECT_EQ(More_GetDLInfoCount(), 0);
    EXPECT_EQ(listDir(local_.path()), std::set<std::string>{});
}

// Every way a refresh ends, and a close while it stalls, closes the client's
// own socket once: a pipe churn on another thread keeps every end it opened,
// and no descriptor stays open. Built with ThreadSanitizer by scripts/tsan.sh
// as well, where the close and the stop's shutdown of the same socket meet.
TEST_F(DownloadClientTest, EveryEndOfARefreshClosesOnlyItsOwnSocket) {
    More_SetDLTimeout(5000);
    // Taken while the server is already listening but before the churn opens its pipes, so what is
    // left over at the end belongs to the refreshes.
    const std::set<int> before = testing_support::openDescriptors();
    testing_support::DescriptorChurn churn;
    auto good = dlserver::folderHandler(remote_.path());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // A whole refresh, then one the server cuts short at its first answer.
        TempDir dir;
        engine::FileUtils::getInstance()->setWritablePath(dir.path());
        // Needed from the second round on, as the round before it ended with the stalling handler.
        server_.setHandler(good);
        launch();
        EXPECT_EQ(packages(), kFourPackages);
        More_CloseDLSvr();
        server_.setHandler([](const std::string&) { return Reply{"", -1, true, false, 0}; });
        clock_.advanceSeconds(24 * 3600);
        // An empty folder has no stored list, so this launch connects for certain and not just on
        // some days.
        TempDir empty;
        engine::FileUtils::getInstance()->setWritablePath(empty.path());
        launch();
        More_CloseDLSvr();
        // A close while the server stalls its answer.
        server_.setHandler([](const std::string&) { return Reply{"late", -1, true, false, 20000}; });
        server_.clearLog();
        TempDir stalled;
        engine::FileUtils::getInstance()->setWritablePath(stalled.path());
        More_ConnectDLSvr(kGame, 4, 1, 1);
        while (server_.requests().empty() && More_IsRefreshing()) std::this_thread::yield();
        More_CloseDLSvr();
        EXPECT_FALSE(More_IsRefreshing());
    }
    // The churn must have closed its own pipes before the descriptors are compared.
    churn.stop();
    // With no round completed, a loss count of 0 would prove nothing.
    EXPECT_GT(churn.rounds(), 0);
    EXPECT_EQ(churn.lost(), 0) << "a descriptor of another thread was closed";
    // The stand-in closes its side of the last connection on its own thread.
    for (int i = 0; i < 200 && testing_support::openDescriptors() != before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(testing_support::openDescriptors(), before);
}

TEST_F(DownloadClientTest, SecondConnectWhileRefreshingStartsNoSecondThread) {
    auto good = dlserver::folderHandler(remote_.path());
    server_.setHandler([=](const std::string& path) {
        Reply r = good(path);
        // Every answer is delayed, the list too, so the first refresh is still running when the
        // second call arrives.
        r.stallMs = 100;
        return r;
    });
    More_ConnectDLSvr(kGame, 4, 1, 1);
    More_ConnectDLSvr(kGame, 4, 1, 1);
    More_WaitDLSvr();
    // The second call neither starts another refresh nor queues one for later.
    EXPECT_EQ(server_.connections(), 1);
    EXPECT_EQ(packages(), kFourPackages);
}

}  // namespace

namespace {

TEST(DownloadServerStandIn, ServesOnlyFilesInsideItsFolder) {
    TempDir root;
    writeFile(root.file("board/info_gookr.dat"), "list");
    // Lies inside the served folder but beside `board`, so the paths with ".." below would lead to
    // a real file. They are refused for their form and not because the file is missing.
    writeFile(root.file("secret.txt"), "secret");
    const dlserver::Handler serve = dlserver::folderHandler(root.path());
    const struct {
        const char* path;
        const char* body;  // nullptr: refused with a zero length
    } cases[] = {
        {"/board/info_gookr.dat", "list"},
        {"/board/../secret.txt", nullptr},
        {"/board/./info_gookr.dat", nullptr},
        {"//board/info_gookr.dat", nullptr},
        {"board/info_gookr.dat", nullptr},
        {"/board/missing.png", nullptr},
        {"/board/", nullptr},
        {"/board\\..\\secret.txt", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Calls the handler directly, with no socket or client in between.
        const Reply r = serve(c.path);
        if (c.body) {
            EXPECT_EQ(r.body, c.body);
            // A served file keeps -1, the value the handler leaves when it sets no length of its
            // own; 0 is how it refuses, which the client treats as a failed download.
            EXPECT_EQ(r.announced, -1);
        } else {
            EXPECT_EQ(r.announced, 0);
            EXPECT_EQ(r.body, "");
        }
    }
}

}  // namespace
