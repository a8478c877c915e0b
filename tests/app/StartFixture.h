// A program folder for the start procedure, with fake platform services (the
// reset before each test puts the real ones and the main window back).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/Mod_GameStart.h"
#include "app/frmMain.h"
#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "hall/rooms/SubWndProc.h"
#include "platform/CaptionRegistry.h"
#include "platform/DocumentsFolder.h"
#include "platform/MessageBox.h"
#include "platform/MessagePump.h"
#include "platform/ProcessService.h"
#include "platform/WindowMessageBus.h"
#include "support/TempDir.h"

class StartFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::MessageBox::Install(box);
        platform::ProcessService::Install(processes);
        platform::CaptionRegistry::Install(captions);
        platform::WindowMessageBus::Install(bus);
        platform::DocumentsFolder::Install(documents);
        platform::MessagePump::Install(pump);
        strAppPath = folder.str();
        strExeName = "hall";
        strCommand = "1.0.0";
        InstallMainFormEvents();
    }
    void Write(const std::string& name, const std::string& bytes) {
        testing_support::WriteFileBytes(folder / name, bytes);
    }
    // launch.exe and ver.ini for version 1.0.0.
    void PrepareFolder() {
        Write("launch.exe", "");
        Write("ver.ini", "[ver]\r\nver=1.0.0\r\n");
    }

    // Handles the pump's messages until done; false when it is not done within 60 s.
    template <typename Pred>
    bool Run(Pred done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            pump->WaitMsg(5);
            pump->DoEvents();
        }
        return true;
    }

    testing_support::TempDir folder;
    testing_support::TempDir home;
    std::shared_ptr<platform::FakeMessageBox> box = std::make_shared<platform::FakeMessageBox>();
    std::shared_ptr<platform::FakeProcessService> processes = std::make_shared<platform::FakeProcessService>();
    std::shared_ptr<platform::FakeCaptionRegistry> captions = std::make_shared<platform::FakeCaptionRegistry>();
    std::shared_ptr<platform::FakeWindowMessageBus> bus = std::make_shared<platform::FakeWindowMessageBus>();
    std::shared_ptr<platform::FakeDocumentsFolder> documents =
        std::make_shared<platform::FakeDocumentsFolder>(home.str() + "/Documents");
    std::shared_ptr<platform::QueuePump> pump = std::make_shared<platform::QueuePump>();
};
