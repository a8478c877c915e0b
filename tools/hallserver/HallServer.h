// A scripted hall server on loopback, the test double of the real one.
//
// It speaks the frame header and the schema codec of src/net/: requests are
// taken out of the stream by their headers and matched by key (game type,
// big command, small command) against the rules of a script; each rule
// writes reply frames, raw bytes, splits its output, waits, or closes the
// connection. The script format is documented in README.md beside this file.
//
// Replies are encoded when the script is parsed, on the caller's thread; the
// server thread only moves bytes, so it never touches the codec's tables.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "hallserver/GoodsBook.h"

namespace hallserver {

// ---- Script ---------------------------------------------------------------------

// One fixed-width field of a body laid out by a schema: a number (type 1,
// little-endian) or a text (type 2, up to its first zero byte).
struct FieldSlot {
    size_t offset = 0, width = 0;
    bool text = false;
};

// A reply field filled when the rule runs: from a field of the request
// ($N) or from the player's gold ($gold).
struct Patch {
    static constexpr int kGold = -1;
    static constexpr int kRepetition = -2;
    FieldSlot at;      // offset counted from the start of the frame
    int source = 0;    // request field index, kGold or kRepetition ($n)
};

struct Action {
    enum Kind {
        Bytes, Send, Await, Pause, Close, Drop, Refuse, Mark,
        Warehouse, ShopList, ReclaimList, Trade, Synthesize, Give
    } kind = Bytes;
    std::vector<uint8_t> bytes;  // Bytes: appended to the rule's pending output
    std::vector<Patch> patches;  // Bytes: fields filled when the rule runs
    int number = -1;             // Send: byte count (-1 = all); Pause, Refuse: milliseconds; Give: goods id
    int64_t count = 0;           // Give: how many
    int times = 1;               // Bytes: how often the output is written (repeat)
    std::string name;            // Mark: the name logged
};

struct Request;

// One field of a request body that a rule asks for (its "where" clause).
struct FieldTest {
    size_t offset = 0, width = 0;
    bool text = false;
    uint64_t number = 0;        // a number field's value
    std::vector<uint8_t> bytes;  // a text field's code-page bytes
};

struct Rule {
    bool onConnect = false;
    int key[3] = {-1, -1, -1};  // -1 matches any value
    int nth = 0;                // above 0: only the nth request with this rule's key
    // A text field the request's body must hold: textWidth bytes at textOffset,
    // read up to the first zero byte (code page 936, as on the wire).
    int textOffset = -1;
    int textWidth = 0;
    std::vector<uint8_t> text;
    std::vector<FieldTest> where;  // "where" tests on the body
    std::vector<FieldSlot> layout;  // the body's fields by the "where" schema, for $N
    std::vector<Action> actions;
    int line = 0;

    bool Matches(int gameType, int big, int small) const;
    // The key and the conditions; count is how many requests with this key
    // the server has taken so far, this one included.
    bool Matches(const Request& req, int count) const;
};

struct Script {
    std::vector<Rule> rules;
    GoodsBook goods;  // the declarations before the first rule

    // Parses a script; on failure returns false and names the line in *error.
    static bool Parse(std::string_view text, Script& out, std::string* error);
    static bool Load(const std::string& path, Script& out, std::string* error);
    // The script used when none is given: the demo hall (scripts/demo.txt).
    static const char* DefaultText();
};

// Encodes fields (texts joined by the character 0) by a send schema
// ("37;1;1;1;4;2;32;") into a whole frame with the given key. False when the
// fields do not fit the schema or the frame would exceed 8,192 bytes.
bool EncodeReply(int gameType, int big, int small, std::string_view schema, std::string_view fields,
                 std::vector<uint8_t>& frame, int sequence = 0);

// ---- Server ---------------------------------------------------------------------

// One request frame as the server took it out of the stream.
struct Request {
    int gameType = 0;
    int big = 0;
    int small = 0;
    int sequence = 0;
    int64_t atMs = 0;            // when the server took it (ms of the server's monotonic clock)
    std::vector<uint8_t> frame;  // header and body
    std::vector<uint8_t> Body() const { return {frame.begin() + 16, frame.end()}; }
};

class HallServer {
public:
    explicit HallServer(Script script);
    ~HallServer();
    HallServer(const HallServer&) = delete;
    HallServer& operator=(const HallServer&) = delete;

    // Parses the script, listens on a free port and serves on a thread of its
    // own; nullptr (with the reason in *error) when either step fails.
    static std::unique_ptr<HallServer> StartScript(std::string_view text, std::string* error);

    // Listens on 127.0.0.1:port (0 = a free port). Returns the port, or -1.
    int Listen(int port = 0);
    int Port() const { return port_; }
    // Serves on a thread of its own until Stop.
    void Start();
    // Serves on the calling thread until Stop (from another thread or a signal);
    // returns at once when Listen has not succeeded.
    void Run();
    void Stop();

    // Every request received so far, in order (thread-safe).
    std::vector<Request> Requests() const;
    // The marks the rules reached, with the time their output was written.
    std::vector<std::pair<std::string, int64_t>> Marks() const;
    // The server's monotonic clock in ms, as Request::atMs and the marks use it.
    static int64_t NowMs();
    // Waits until at least n requests have arrived; false after timeoutMs.
    bool WaitForRequests(size_t n, int timeoutMs) const;
    // Connections accepted so far.
    int Connections() const { return connections_.load(); }
    // Waits until the current connection has been closed by either side.
    bool WaitForDisconnect(int timeoutMs) const;

private:
    enum class Next { Frame, Idle, Closed };

    void ServeConnection();
    Next NextRequest(Request& req, int timeoutMs);
    void RunRule(const Rule& rule, const Request* req);
    bool WriteAll(const uint8_t* data, size_t size);
    void CloseClient();
    // Closes the connection and, for ms milliseconds, the listening socket, so
    // connections are refused; then listens on the same port again.
    void RefuseFor(int ms);

    Script script_;
    GoodsBook goods_;  // changed by the rules' goods actions, on the server thread only
    std::vector<int> keyCounts_ = std::vector<int>(256 * 256 * 256, 0);
    int listenFd_ = -1;
    int clientFd_ = -1;
    int port_ = -1;
    std::vector<uint8_t> inbox_;
    std::deque<Request> held_;  // taken in during a pause, matched once the rule ends
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Request> requests_;
    std::vector<std::pair<std::string, int64_t>> marks_;
    bool connected_ = false;
};

}  // namespace hallserver
