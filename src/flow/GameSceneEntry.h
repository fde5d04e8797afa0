#pragma once
// The components that start the game: the loading scene's LoadEntry switches
// to "GameScene"; there GameSceneEntry fixes the frame rate and the input
// mode, opens the first windows, starts the ad service, measures frames per
// second when asked, and receives the Android host's two reward calls.
// GameLevel empties the level area and puts the fixed background in it.

#include <functional>
#include <string_view>

#include "platform/core/Component.h"

class LoadEntry : public engine::Behaviour {
public:
    void Start() override;
};

class GameSceneEntry : public engine::Behaviour {
public:
    float m_LastUpdateShowTime = 0.0f;
    float m_UpdateShowDeltaTime = 0.5f;
    int m_FrameUpdate = 0;
    float m_FPS = 0.0f;

    void Awake() override;
    void Start() override;
    void Update() override;

    /// The host's calls, by method name.
    void RewardSucCallBack();
    void RewardDefCallBack();
    /// Calls a host entry point by its name; false when there is no such entry point.
    bool CallByName(std::string_view method);
    /// The entry of the current game scene, or null.
    static GameSceneEntry* Find();
};

class GameLevel : public engine::Behaviour {
public:
    engine::Handle<engine::GameObject> mParent;
    void Start() override;
};
