// The scripted hall server's goods (trades, syntheses, lists), reply fields
// taken from the request, and the built-in demo script walked as the hall
// walks it. Replies are decoded with the hall's own receive schemas.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "HallServerClient.h"
#include "hallserver/GoodsBook.h"
#include "net/NW_Mod_RecMsg.h"
#include "platform/CodePage.h"

namespace {

using namespace hallserver_test;

// The fields of a server frame as the hall's dispatcher decodes them (a
// schema given here stands in for one the hall registers at start).
std::vector<std::string> Decoded(const Bytes& frame, const std::string& schema = "") {
    MsgInfo info = MsgKey(frame[10], frame[8], frame[13]);
    const Bytes body(frame.begin() + 16, frame.end());
    std::vector<std::string> fields;
    const bool ok = schema.empty() ? GetRecvCmdString(info, body, fields) : DecodeMsg(schema, info, body, fields);
    EXPECT_TRUE(ok) << schema;
    for (std::string& f : fields) f = platform::GbkToUtf8(f);
    return fields;
}

std::string Key(const Bytes& frame) {
    return std::to_string(frame[10]) + "/" + std::to_string(frame[8]) + "/" + std::to_string(frame[13]);
}

void Put(Bytes& b, uint64_t v, int width) {
    for (int i = 0; i < width; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

Bytes TradeBody(int kind, int32_t id, int32_t quantity) {
    Bytes b;
    Put(b, static_cast<uint64_t>(kind), 1);
    Put(b, static_cast<uint32_t>(id), 4);
    Put(b, static_cast<uint32_t>(quantity), 4);
    return b;
}

Bytes SynthesisBody(int32_t recipe, int32_t times) {
    Bytes b;
    Put(b, static_cast<uint32_t>(recipe), 4);
    Put(b, static_cast<uint32_t>(times), 4);
    return b;
}

// A registration request: kind, account, nickname, digest, gender, hall id.
Bytes RegistBody(int kind, const std::string& account, const std::string& nickname) {
    Bytes b{static_cast<uint8_t>(kind)};
    for (const std::string& utf8 : {account, nickname}) {
        const std::string gbk = platform::Utf8ToGbk(utf8);
        Bytes field(16, 0);
        std::copy(gbk.begin(), gbk.end(), field.begin());
        b.insert(b.end(), field.begin(), field.end());
    }
    b.resize(b.size() + 32, 'a');
    b.push_back(1);
    Put(b, 3, 4);
    return b;
}

TEST(GoodsBook, TradesAndSynthesesChangeGoldAndHoldings) {
    hallserver::GoodsBook book;
    book.gold = 1000;
    book.shop = {{101, 100}, {102, 800}};
    book.reclaim = {{101, 50}};
    book.Add(101, 12);
    book.recipes.push_back({1, 101, 5, 102, 1});
    const struct Step {
        const char* what;
        bool trade;
        Bytes body;
        std::vector<std::string> reply;
        int64_t gold, held101, held102;
    } steps[] = {
        {"buy", true, TradeBody(1, 101, 3), {"1", "101", "3", "0"}, 700, 15, 0},
        {"buy beyond the gold", true, TradeBody(1, 102, 1), {"1", "102", "1", "1"}, 700, 15, 0},
        {"buy what the shop lacks", true, TradeBody(1, 999, 1), {"1", "999", "1", "2"}, 700, 15, 0},
        {"buy none", true, TradeBody(1, 101, 0), {"1", "101", "0", "2"}, 700, 15, 0},
        {"sell more than held", true, TradeBody(2, 101, 16), {"2", "101", "16", "1"}, 700, 15, 0},
        {"sell", true, TradeBody(2, 101, 5), {"2", "101", "5", "0"}, 950, 10, 0},
        {"sell what is not bought back", true, TradeBody(2, 102, 1), {"2", "102", "1", "1"}, 950, 10, 0},
        {"synthesize", false, SynthesisBody(1, 1), {"0", "102", "1"}, 950, 5, 1},
        {"synthesize short of material", false, SynthesisBody(1, 2), {"7", "0", "0"}, 950, 5, 1},
        {"unknown recipe", false, SynthesisBody(9, 1), {"2", "0", "0"}, 950, 5, 1},
    };
    for (const Step& s : steps) {
        const Bytes reply = s.trade ? book.Trade(s.body) : book.Synthesize(s.body);
        EXPECT_EQ(Key(reply), s.trade ? "19/10/5" : "19/10/15") << s.what;
        EXPECT_EQ(Decoded(reply), s.reply) << s.what;
        EXPECT_EQ(book.gold, s.gold) << s.what;
        EXPECT_EQ(book.Held(101), s.held101) << s.what;
        EXPECT_EQ(book.Held(102), s.held102) << s.what;
    }
}

TEST(GoodsBook, ListsDecodeAsTheHallReadsThem) {
    hallserver::GoodsBook book;
    book.shop = {{101, 100}, {102, 800}};
    book.reclaim = {{105, 2500}};
    book.Add(101, 2000000);
    book.Add(102, 3);
    book.Add(102, -3);  // sold out: not listed
    book.Add(103, 1);
    EXPECT_EQ(Decoded(book.PriceListFrame(1)), (std::vector<std::string>{"1", "2", "101", "100", "102", "800"}));
    EXPECT_EQ(Decoded(book.PriceListFrame(2)), (std::vector<std::string>{"2", "1", "105", "2500"}));
    EXPECT_EQ(Decoded(book.WarehouseFrame()), (std::vector<std::string>{"2", "101", "2000000", "103", "1"}));

    // The count is one byte: a longer holding is cut at 255 entries.
    for (int32_t id = 1000; id < 1300; ++id) book.Add(id, 1);
    const std::vector<std::string> fields = Decoded(book.WarehouseFrame());
    ASSERT_EQ(fields.size(), 1u + 2 * 255);
    EXPECT_EQ(fields[0], "255");
    EXPECT_EQ(fields.back(), "1");
}

TEST(HallServerFields, RepliesCarryRequestFieldsAndGold) {
    // Request fields by the where schema: 0 kind (number), 1 account (text),
    // 2 nickname (text); echoed into number and text fields of the reply.
    auto server = Start(
        "gold 4321\n"
        "on 19/10/14 where \"70;1;1;2;16;2;16;2;32;1;1;1;4;\"\n"
        "  reply 19/10/23 \"34;1;1;2;16;1;8;2;4;1;4;\" $0 $1 $gold $0 $2\n");
    Client c(server->Port());
    c.Send(Frame(14, RegistBody(3, "player1", "77")));
    const std::vector<Bytes> frames = c.FramesUntilQuiet(5000, 1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Decoded(frames[0], "1;1;2;16;1;8;2;4;1;4;"),
              (std::vector<std::string>{"3", "player1", "4321", "3", "77"}));
}

TEST(HallServerFields, RepeatNumbersItsRepliesAndMarkTimesTheirEnd) {
    auto server = Start(
        "on 19/10/30\n"
        "  reply 19/10/5 \"10;1;1;1;4;1;4;1;1;\" 1 $n 2147483647 0\n"
        "  repeat 3000\n"
        "  mark burst\n"
        "  reply 19/10/30 \"1;1;1;\" 0\n");
    Client c(server->Port());
    const int64_t before = hallserver::HallServer::NowMs();
    c.Send(Frame(30, Bytes{0}));
    const std::vector<Bytes> frames = c.FramesUntilQuiet(5000, 3001);
    ASSERT_EQ(frames.size(), 3001u);
    for (int n = 1; n <= 3000; ++n)
        ASSERT_EQ(Decoded(frames[static_cast<size_t>(n - 1)], "1;1;1;4;1;4;1;1;"),
                  (std::vector<std::string>{"1", std::to_string(n), "2147483647", "0"}));
    EXPECT_EQ(frames[3000][13], 30);
    const auto marks = server->Marks();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].first, "burst");
    EXPECT_GE(marks[0].second, before);
    EXPECT_LE(marks[0].second, hallserver::HallServer::NowMs());
    for (const char* bad : {"on 19/10/30\n  repeat 2\n", "on 19/10/30\n  pause 1\n  repeat 2\n",
                            "on 19/10/30\n  raw 00\n  repeat 0\n", "on 19/10/30\n  mark\n"}) {
        hallserver::Script script;
        std::string error;
        EXPECT_FALSE(hallserver::Script::Parse(bad, script, &error)) << bad;
    }
}

// The road of the demo: login, shop, warehouse, synthesis, lottery prize,
// room entry, a game's relay, registration, keep-alive and a re-login.
TEST(DemoScript, CarriesAPlayerThroughTheHall) {
    auto server = Start(hallserver::Script::DefaultText());
    auto c = std::make_unique<Client>(server->Port());
    ASSERT_TRUE(c->Connected());
    // A request and the frames that answer it (waiting for `want` of them).
    auto exchange = [&](const Bytes& request, size_t want = 1) {
        c->Send(request);
        std::vector<std::string> keys;
        std::vector<Bytes> frames = c->FramesUntilQuiet(want > 0 ? 5000 : 300, want);
        for (const Bytes& f : frames) keys.push_back(Key(f));
        return std::make_pair(keys, frames);
    };

    auto [keys, frames] = exchange(Frame(1, LoginBody("player1")), 7);
    ASSERT_EQ(keys, (std::vector<std::string>{"19/10/1", "19/10/3", "19/10/10", "19/10/9", "19/10/6", "19/10/6",
                                              "19/10/7"}));
    EXPECT_EQ(Decoded(frames[1])[3], "100000");
    EXPECT_EQ(Decoded(frames[4])[1], "18");  // shop goods
    EXPECT_EQ(Decoded(frames[5])[1], "8");   // goods bought back
    const std::vector<std::string> held = Decoded(frames[6]);
    EXPECT_EQ(std::vector<std::string>(held.begin(), held.begin() + 5),
              (std::vector<std::string>{"6", "104", "3", "111", "1200000"}));

    // A buy: the trade result, then the gold left.
    std::tie(keys, frames) = exchange(Frame(5, TradeBody(1, 102, 2)), 2);
    ASSERT_EQ(keys, (std::vector<std::string>{"19/10/5", "19/10/13"}));
    EXPECT_EQ(Decoded(frames[0]), (std::vector<std::string>{"1", "102", "2", "0"}));
    EXPECT_EQ(Decoded(frames[1]), (std::vector<std::string>{"1", "91000"}));
    // The warehouse now lists it; five fragments 113 make one more gem 118.
    std::tie(keys, frames) = exchange(Frame(7, Bytes{0x11, 0x27, 0, 0}));
    ASSERT_EQ(keys, std::vector<std::string>{"19/10/7"});
    EXPECT_EQ(Decoded(frames[0])[0], "7");
    std::tie(keys, frames) = exchange(Frame(15, SynthesisBody(1, 1)), 2);
    ASSERT_EQ(keys, (std::vector<std::string>{"19/10/15", "19/10/7"}));
    EXPECT_EQ(Decoded(frames[0])[0], "0");
    const std::vector<std::string> after = Decoded(frames[1]);
    ASSERT_EQ(after.size(), 15u);
    EXPECT_EQ(std::vector<std::string>(after.begin() + 5, after.begin() + 7), (std::vector<std::string>{"113", "2"}));
    EXPECT_EQ(std::vector<std::string>(after.begin() + 9, after.begin() + 11), (std::vector<std::string>{"118", "2"}));
    EXPECT_EQ(std::vector<std::string>(after.end() - 2, after.end()), (std::vector<std::string>{"102", "2"}));

    // The lottery: the draw wins 105, taking it puts it in the warehouse.
    EXPECT_EQ(exchange(Frame(11, Bytes{0x11, 0x27, 0, 0})).first, std::vector<std::string>{"19/10/11"});
    std::tie(keys, frames) = exchange(Frame(12, Bytes{0x11, 0x27, 0, 0}), 2);
    ASSERT_EQ(keys, (std::vector<std::string>{"19/10/12", "19/10/7"}));
    EXPECT_EQ(Decoded(frames[1])[0], "8");

    // A room entry is admitted to the room asked for.
    std::tie(keys, frames) = exchange(Frame(4, Bytes{88, 0, 0, 0}));  // the demo game's room
    ASSERT_EQ(keys, std::vector<std::string>{"19/10/4"});
    EXPECT_EQ(Decoded(frames[0]), (std::vector<std::string>{"88", "127.0.0.1", "7000"}));
    EXPECT_EQ(frames[0][16 + 22], 0);  // no unfinished game

    // A game's relayed message and its gold question.
    EXPECT_EQ(exchange(Frame(3, Bytes{1}, 25, 2)).first, std::vector<std::string>{"25/2/4"});
    std::tie(keys, frames) = exchange(Frame(9, Bytes{1}, 25, 9));
    ASSERT_EQ(keys, std::vector<std::string>{"19/10/13"});
    EXPECT_EQ(Decoded(frames[0]), (std::vector<std::string>{"1", "91000"}));

    // Registration: availability questions and submits.
    const struct {
        int kind;
        const char* account;
        const char* nickname;
        std::vector<std::string> reply;
    } regist[] = {
        {2, "admin123", "", {"2", "1", "0"}},
        {2, "newplayer", "", {"2", "0", "1024"}},
        {3, "", "管理员", {"3", "1", "0"}},
        {3, "", "新玩家", {"3", "0", "1024"}},
        {1, "admin123", "新玩家", {"1", "1", "0"}},
        {1, "newplayer", "新玩家", {"1", "0", "1024"}},
    };
    for (const auto& r : regist) {
        std::tie(keys, frames) = exchange(Frame(14, RegistBody(r.kind, r.account, r.nickname)));
        ASSERT_EQ(keys, std::vector<std::string>{"19/10/14"}) << r.account << r.nickname;
        EXPECT_EQ(Decoded(frames[0]), r.reply) << r.account << r.nickname;
    }

    // The hall's keep-alive and login report go unanswered.
    EXPECT_TRUE(exchange(Frame(30, Bytes{0}), 0).first.empty());
    EXPECT_TRUE(exchange(Frame(33, Bytes(40, 0)), 0).first.empty());

    // A new connection after a drop: the plain re-login is answered, the
    // goods bought before are still held.
    Client again(server->Port());
    c.reset();
    ASSERT_TRUE(again.Connected());
    again.Send(Frame(1, LoginBody("player1")));
    const std::vector<Bytes> relogin = again.FramesUntilQuiet(5000, 7);
    ASSERT_EQ(relogin.size(), 7u);
    EXPECT_EQ(Decoded(relogin[0])[0], "0");
    EXPECT_EQ(Decoded(relogin[1])[3], "91000");
    EXPECT_EQ(Decoded(relogin[6])[0], "8");
}

}  // namespace
