// The cross-promotion pages: the built-in list in a new order on each visit,
// the downloaded list when it holds four records, and the icons' touches.
#include <set>

#include "MenuFixture.h"
#include "engine/platform/FileUtils.h"
#include "menus/MoreLayer.h"

using engine::Vec2;

namespace {

// Opens the pages on either of their two lists and checks what the icons show and what a touch on
// them sends. storeDownloadedList has to run before open(), since the page shows its choice of
// list as soon as it is built; without four records it falls back to the built-in one. packageOf
// counts from 1 and getIcon from 0.
class MoreLayerTest : public MenuTest {
protected:
    MoreLayer* open() {
        rt.run(MoreLayer::scene().get());
        MoreLayer* m = screen<MoreLayer>();
        EXPECT_NE(m, nullptr);
        return m;
    }
    Vec2 centre(engine::Node* node) {
        // Half the node's own size, turned into screen coordinates, so a touch there hits the
        // middle whatever the node's anchor or scale.
        const engine::Size s = node->getContentSize();
        return node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
    }
    // Four records for the download client, the second with a 60-byte package.
    void storeDownloadedList(int records) {
        // Writes what the download client is to find: the icons, the list and today's date. They
        // have to be on disk before the connection is made, and the count is read only after the
        // wait.
        const std::string dir = engine::FileUtils::getInstance()->getWritablePath();
        std::vector<uint8_t> png;
        ASSERT_TRUE(engine::readWholeFile(
            engine::FileUtils::getInstance()->fullPathForFilename("more/google/pipeflow.png"), png));
        std::string list = "v1234567\n";
        for (int i = 1; i <= records; ++i) {
            const std::string name = "ic" + std::to_string(i) + ".png";
            ASSERT_TRUE(engine::writeFileAtomic(dir + name, std::string(png.begin(), png.end())));
            list += name + "," + package(i) + ",\n";
        }
        char today[8];
        std::snprintf(today, sizeof today, "%02d%02d", engine::clock().today().month,
                      engine::clock().today().day);
        ASSERT_TRUE(engine::writeFileAtomic(dir + "info_gooen.dat", list));
        ASSERT_TRUE(engine::writeFileAtomic(dir + "contime.dat", today));
        More_SetDLServer("127.0.0.1", 9);
        More_ConnectDLSvr("com.vantrel.tunnelry", 4, 1, 0);
        More_WaitDLSvr();
        ASSERT_EQ(More_GetDLInfoCount(), records);
    }
    static std::string package(int i) {
        if (i == 2) return "com.example." + std::string(48, 'x');  // 60 bytes
        return "com.example.app" + std::to_string(i);
    }
};

TEST_F(MoreLayerTest, BuiltInListShowsFourOfFiveInANewOrderEachVisit) {
    const std::set<std::string> five = {"com.vantrel.blockgarden", "com.vantrel.starhopper",
                                        "com.vantrel.wordorchard", "com.vantrel.pipeflow",
                                        "com.vantrel.colordrop"};
    std::set<std::string> orders;
    for (int visit = 0; visit < 6; ++visit) {
        // Visits get different seconds, from which a new order can be drawn. Two of them may still
        // agree, so the test asks only for more than one order in six.
        rt.clock().setSeconds(1767268800 + visit);
        MoreLayer* m = open();
        EXPECT_FALSE(m->isUsingDownloadedList());
        std::set<std::string> shown;
        std::string order;
        for (int i = 1; i <= 4; ++i) {
            const std::string p = m->packageOf(i);
            EXPECT_EQ(five.count(p), 1u) << p;
            shown.insert(p);
            order += p + " ";
            EXPECT_EQ(testing_support::imageNameOf(m->getIcon(i - 1)),
                      "more/google/" + p.substr(12) + ".png");
            // The icons stand 160 apart from the top down: y is 650, 490, 330 and 170.
            EXPECT_EQ(m->getIcon(i - 1)->getPosition(), Vec2(240, 400 + 250 - 160 * (i - 1)));
        }
        // A set drops repeats, so a size of 4 means that no game is shown twice.
        EXPECT_EQ(shown.size(), 4u);
        orders.insert(order);
    }
    EXPECT_GT(orders.size(), 1u) << "the same order on every visit";
}

TEST_F(MoreLayerTest, TouchingAnIconOpensItsStorePageOnlyWhenReleasedOnIt) {
    MoreLayer* m = open();
    EXPECT_EQ(host.codes(), std::vector<int>{67});
    host.clear();
    engine::Sprite* icon = m->getIcon(1);
    const Vec2 c = centre(icon);
    rt.touchDown(c.x, c.y);
    EXPECT_FLOAT_EQ(icon->getScale(), 1.1f);
    rt.touchMove(c.x, 20);
    EXPECT_FLOAT_EQ(icon->getScale(), 1.0f);
    rt.touchMove(c.x, c.y);
    EXPECT_FLOAT_EQ(icon->getScale(), 1.1f);
    // The finger was last seen over the icon, so the point of release has to decide here and not
    // the last move.
    rt.touchUp(c.x, 20);  // released outside: nothing
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(m->getIcon(i)->getScale(), 1.0f);
    EXPECT_TRUE(host.messages.empty());

    rt.tap(c.x, c.y);
    ASSERT_EQ(host.codes(), std::vector<int>{62});
    // Icon 1, counted from 0, belongs to package 2, counted from 1.
    EXPECT_EQ(host.messages[0].text, m->packageOf(2));
    EXPECT_FLOAT_EQ(icon->getScale(), 1.0f);

    host.clear();
    tapNode(button("more/button_more_v00.png"));
    EXPECT_EQ(host.codes(), std::vector<int>{61});
    rt.pressBack();
    rt.step();
    EXPECT_NE(screen<Mainmenu>(), nullptr);
}

TEST_F(MoreLayerTest, FourDownloadedRecordsAreShownAndLongPackagesCut) {
    storeDownloadedList(4);
    MoreLayer* m = open();
    ASSERT_TRUE(m->isUsingDownloadedList());
    const std::string dir = engine::FileUtils::getInstance()->getWritablePath();
    std::set<std::string> icons;
    for (int i = 0; i < 4; ++i) {
        icons.insert(testing_support::imageNameOf(m->getIcon(i)));
        // The downloaded list is spaced differently from the built-in one: y is 620, 470, 320 and
        // 170.
        EXPECT_EQ(m->getIcon(i)->getPosition(), Vec2(240, 400 + 220 - 150 * i));
    }
    EXPECT_EQ(icons,
              (std::set<std::string>{dir + "ic1.png", dir + "ic2.png", dir + "ic3.png", dir + "ic4.png"}));
    int longOnes = 0;
    for (int i = 1; i <= 4; ++i) {
        host.clear();
        tapNode(m->getIcon(i - 1));
        ASSERT_EQ(host.codes(), std::vector<int>{62});
        const std::string sent = host.messages[0].text;
        EXPECT_LE(sent.size(), 47u);
        // The short packages go on with an a after the same prefix, so only the long one matches,
        // whichever icon it landed on. Of its 60 bytes 47 are sent: the 12 of the prefix and 35 of
        // the 48 x's.
        if (sent.rfind("com.example.x", 0) == 0) {
            EXPECT_EQ(sent, package(2).substr(0, 47));
            ++longOnes;
        }
    }

    EXPECT_EQ(longOnes, 1);

    // Three records: the built-in list.
    More_CloseDLSvr();
    // The list is written anew with three records, one short of what the page needs, and the
    // closed client connects again.
    storeDownloadedList(3);
    EXPECT_FALSE(open()->isUsingDownloadedList());
}

}  // namespace
