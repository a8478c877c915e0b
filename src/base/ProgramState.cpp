/*
 * Restores program-wide state so that tests run in one process do not see each other's leftovers.
 * Upper layers register reset functions per StateLayer through RegisterStateReset.
 * ResetProgramState runs those from the highest layer down, then clears this layer's globals, ends
 * the engine and uninstalls the platform overrides.
 */
#include "base/ProgramState.h"

#include <map>
#include <vector>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/clsIniFile.h"
#include "base/clsOperXML.h"
#include "base/mod_RAzozodOz.h"
#include "engine/ImageFile.h"
#include "engine/RAzozodOz.h"
#include "platform/CaptionRegistry.h"
#include "platform/Clock.h"
#include "platform/DocumentsFolder.h"
#include "platform/MachineIdentity.h"
#include "platform/MessageBox.h"
#include "platform/MessagePump.h"
#include "platform/ProcessService.h"
#include "platform/TerminationRequest.h"
#include "platform/WindowMessageBus.h"
#include "platform/WindowSystem.h"

namespace {

// A function-local static is built on its first call, so registrations made from other files'
// namespace-scope initializers find it ready whatever order those files start in; the map keeps
// layers ordered by their enum value.
std::map<StateLayer, std::vector<void (*)()>>& Resets() {
    static std::map<StateLayer, std::vector<void (*)()>> resets;
    return resets;
}

void ResetBase() {
    ResetGameGlobals();
    bTrapError = false;
    bTraceOn = false;
    ResetErrorLog();
    strLogDir.clear();
    strAppPath.clear();
    // Each instance is destroyed and built again in place, dropping whatever path or document it
    // held.
    RemakeInPlace(objIni);
    RemakeInPlace(objVerIni);
    RemakeInPlace(objXML);
    objLayoutRoot = XmlNode();
    objEngineDevice.reset();
    objEngineD3DX.reset();
    objDefaultTexture.reset();
    bEngineInitialised = false;
}

void ResetEngine() {
    JE_EndEngine();
    engine::ClearCallLog();
    engine::InstallGlyphBackend(nullptr);
    engine::SetImageRefusalReport(nullptr);
}

void ResetPlatform() {
    platform::Clock::Install(nullptr);
    platform::Random::Install(nullptr);
    platform::MessageBox::Install(nullptr);
    platform::MessagePump::Install(nullptr);
    platform::ClearTerminationRequest();
    platform::ProcessService::Install(nullptr);
    platform::CaptionRegistry::Install(nullptr);
    platform::WindowMessageBus::Install(nullptr);
    platform::DocumentsFolder::Install(nullptr);
    platform::MachineIdentity::Install(nullptr);
    platform::WindowSystem::Get().SetScreenSizeForTests(0, 0);
    platform::WindowSystem::Get().SetWorkAreaForTests({});
    platform::WindowSystem::Get().CaptionPointer = nullptr;
    platform::WindowSystem::Get().CursorPosition = nullptr;
}

}  // namespace

bool RegisterStateReset(StateLayer layer, void (*reset)()) {
    Resets()[layer].push_back(reset);
    return true;
}

void ResetProgramState() {
    // The map runs from Net to App, so the reverse walk starts at App; within a layer, resets run
    // in the order they were registered.
    for (auto layer = Resets().rbegin(); layer != Resets().rend(); ++layer)
        for (auto reset : layer->second) reset();
    ResetBase();
    ResetEngine();
    ResetPlatform();
}
