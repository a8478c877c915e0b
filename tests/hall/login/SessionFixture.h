// A hall session on a fake socket and a fake clock, with the toolkit's
// off-screen device: the hall window, its message box and the lottery window
// as bare window-table entries, the network object on a fake TCP
// control, and helpers to read the frames sent.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/GameGlobals.h"
#include "hall/windows/Mod_Form.h"
#include "net/Mod_MsgFunc.h"
#include "net/NW_clsNetWork.h"
#include "platform/Clock.h"
#include "platform/TcpSocket.h"
#include "ui/core/ToolkitFixture.h"

class SessionFixture : public ToolkitFixture {
protected:
    void SetUp() override {
        ToolkitFixture::SetUp();
        initMSG();
        objNetWork.SetSocketControl(socket);
        FormTable.resize(4);
        FormCount = 3;
        FormIndexHall = 1;
        FormIndexMsg = 2;
        FormIndexPrize = 3;
        FormTable[1].Form->Visible(true);
    }

    UI_clsForm& Box() { return *FormTable[2].Form; }

    // Connects the network object to the fake control.
    void Connect() { objNetWork.ConnectEx("127.0.0.1", 9527, 0); }

    // The key and body of each frame sent, as "g/b/s" and bytes.
    struct Sent {
        std::string key;
        std::vector<uint8_t> body;
    };
    std::vector<Sent> SentFrames() const {
        std::vector<Sent> out;
        for (const auto& f : socket->sent) {
            if (f.size() < 16) continue;
            // Header: byte 10 game type, byte 8 big command, byte 13 small command.
            out.push_back({std::to_string(f[10]) + "/" + std::to_string(f[8]) + "/" + std::to_string(f[13]),
                           std::vector<uint8_t>(f.begin() + 16, f.end())});
        }
        return out;
    }

    std::shared_ptr<platform::FakeClock> clock = std::make_shared<platform::FakeClock>(50000);
    platform::ScopedClock scopedClock{clock};
    std::shared_ptr<platform::FakeTcpSocket> socket = std::make_shared<platform::FakeTcpSocket>();
};
