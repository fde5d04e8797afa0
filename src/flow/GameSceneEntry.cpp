/*
 * Carries the game from the loading scene to the first windows, then counts frames while the FPS
 * switch is on. Readings leave through the event bus, so nothing here knows who shows them. The
 * host's reward calls arrive by method name and go on to the Android ad service. GameLevel works
 * apart from this, clearing and refilling the level area when it starts.
 */
#include "flow/GameSceneEntry.h"

#include "data/Constants.h"
#include "flow/EventManager.h"
#include "flow/GamesManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "services/AppLovinAndroidSDK.h"
#include "services/AppLovinSDK.h"
#include "ui/FguiManager.h"

using namespace engine;

void LoadEntry::Start() { SceneLoader::LoadScene(SceneNames::GameScene); }

void GameSceneEntry::Awake() {
    Input::SetMultiTouchEnabled(false);
    Application::SetTargetFrameRate(60);
}

void GameSceneEntry::Start() {
    FguiManager& ui = FguiManager::Instance();
    ui.Init();
    ui.OpenStartScreen();
    // Taken after the windows open, so the time spent opening them stays out of the first FPS
    // interval.
    m_LastUpdateShowTime = Time::realtimeSinceStartup();
    AppLovinSDK::Instance().InitSDK();
}

void GameSceneEntry::Update() {
    if (!GamesManager::Instance().isShowFps) return;
    ++m_FrameUpdate;
    const float now = Time::realtimeSinceStartup();
    if (now - m_LastUpdateShowTime < m_UpdateShowDeltaTime) return;
    // Averages over the real time elapsed, not the nominal half second: 31 frames in 0.52 s give
    // 59.6, sent as 59 because the cast drops the fraction.
    m_FPS = static_cast<float>(m_FrameUpdate) / (Time::realtimeSinceStartup() - m_LastUpdateShowTime);
    m_FrameUpdate = 0;
    m_LastUpdateShowTime = Time::realtimeSinceStartup();
    EventManager::Instace().EmitEvent(EventKey::RefreshFPS, EventParam{static_cast<int>(m_FPS)});
}

void GameSceneEntry::RewardSucCallBack() { AppLovinAndroidSDK::Instance().RewardSucCallBack(); }
void GameSceneEntry::RewardDefCallBack() { AppLovinAndroidSDK::Instance().RewardDefCallBack(); }

bool GameSceneEntry::CallByName(std::string_view method) {
    if (method == "RewardSucCallBack") {
        RewardSucCallBack();
        return true;
    }
    if (method == "RewardDefCallBack") {
        RewardDefCallBack();
        return true;
    }
    return false;
}

GameSceneEntry* GameSceneEntry::Find() {
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    for (const auto& root : e->GetWorld().roots())
        if (auto* entry = root->GetComponentInChildren<GameSceneEntry>(true)) return entry;
    return nullptr;
}

void GameLevel::Start() {
    if (!mParent)
        if (Engine* e = Engine::Current()) mParent = e->GetWorld().Find(SceneNames::GameLevel);
    if (!mParent) return;
    // Runs from the last child down, since DestroyImmediate shortens the list and a rising index
    // would skip children.
    for (int i = mParent->transform().childCount() - 1; i >= 0; --i)
        DestroyImmediate(&mParent->transform().GetChild(i)->gameObject());
    Instantiate(SceneNames::LevelRootBg, &mParent->transform());
}
