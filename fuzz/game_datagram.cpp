// Arbitrary datagrams from arbitrary sources through the game link's socket
// and its receiver, over a fake network and a fake hall-server socket.
//
// Input: byte 0 picks the source (bit 0: a loopback or another host) and
// whether each datagram gets a valid fixed header (bit 1: the bytes 15, 255
// and its true length, so the fuzzer reaches the commands quickly); then
// datagrams, each a two-byte length followed by that many bytes. No exception
// may leave the receiver, and no datagram the hall sends may exceed its
// 16-bit length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/Mod_Game.h"
#include "base/ProgramState.h"
#include "hall/login/UserInfo.h"
#include "hall/rooms/Mod_RoomData.h"
#include "hall/rooms/Mod_SingleGame.h"
#include "net/Mod_MsgFunc.h"
#include "net/NW_clsNetWork.h"
#include "platform/MessagePump.h"
#include "platform/ProcessService.h"
#include "platform/TcpSocket.h"
#include "platform/UdpSocket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    ResetProgramState();
    bTrapError = true;
    strAppPath = "/dev/null";  // log lines go nowhere
    initMSG();
    auto net = std::make_shared<platform::FakeUdpNetwork>();
    platform::ScopedService<platform::UdpNetwork> scopedNet(net);
    auto procs = std::make_shared<platform::FakeProcessService>();
    procs->Running = {"game.exe"};
    platform::ScopedService<platform::ProcessService> scopedProcs(procs);
    auto tcp = std::make_shared<platform::FakeTcpSocket>();
    objNetWork.SetSocketControl(tcp);
    objNetWork.ConnectEx("127.0.0.1", 9527, 0);
    myinfo.GameExe = "game.exe";
    roominfo.resize(2);
    roominfo[1].Roomid = 1;
    if (!WinsockGoldS.Bind(0)) std::abort();
    ConnectGameLinkEvents();

    const std::string host = (data[0] & 1) ? "127.0.0.1" : "10.1.2.3";
    const bool fixHeader = (data[0] & 2) != 0;
    size_t at = 1;
    while (at + 2 <= size) {
        const size_t n = std::min<size_t>(size - at - 2, data[at] * 256u + data[at + 1]);
        std::vector<uint8_t> d(data + at + 2, data + at + 2 + n);
        at += 2 + n;
        if (fixHeader && d.size() >= 10) {
            d[4] = 15;
            d[5] = 255;
            d[6] = static_cast<uint8_t>(d.size() >> 8);
            d[7] = static_cast<uint8_t>(d.size());
        }
        net->Deliver(WinsockGoldS.LocalPort(), d, host, 7000 + static_cast<int32_t>(n % 3));
    }
    platform::MessagePump::Current().DoEvents();
    for (const auto& s : net->sent)
        if (s.bytes.size() > 65535 || s.host != "127.0.0.1") std::abort();
    WinsockGoldS.Close();
    objNetWork.SetSocketControl(nullptr);
    return 0;
}
