// Screenshots written in the background hold the bytes a screenshot written
// at once holds; more than the queue holds wait for room instead of being
// dropped; a file that cannot be made fails at once, and a write that fails
// later is reported by Finish() while the other shots are written.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "TestEngine.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderModule.h"
#include "platform/render/ScreenshotQueue.h"

using namespace engine;

namespace {

std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ScreenshotQueueTest : public testutil::EngineTest {
protected:
    ScreenshotQueueTest() {
        Restart(120, 200, testutil::FixtureAssets());
        module = &RenderModule::Of(*engine);
        camera = engine->GetWorld().CreateGameObject("cam")->AddComponent<Camera>();
    }
    /// A frame of its own for shot `i`: the camera's colour changes.
    void Paint(int i) { camera->backgroundColor = {0.1f * static_cast<float>(i), 0.5f, 1.0f - 0.1f * i, 1}; }
    RenderModule* module = nullptr;
    Camera* camera = nullptr;
};

}  // namespace

TEST_F(ScreenshotQueueTest, EachFileHoldsTheBytesOfAScreenshotTakenAtOnce) {
    const auto dir = save.path() / "later";
    std::string error;
    {
        ScreenshotQueue queue(1);  // the second and later shots wait for room
        for (int i = 0; i < 5; ++i) {
            Paint(i);
            ASSERT_TRUE(queue.Save(*module, dir / ("shot" + std::to_string(i) + ".png"), error)) << error;
        }
        EXPECT_TRUE(queue.Finish().empty());
        Paint(9);
        ASSERT_TRUE(queue.Save(*module, dir / "last.png", error)) << error;
    }  // the queue's end writes what is still queued
    for (int i = 0; i < 5; ++i) {
        Paint(i);
        const auto now = save.path() / ("now" + std::to_string(i) + ".png");
        ASSERT_TRUE(module->SaveScreenshot(now, error)) << error;
        EXPECT_EQ(Bytes(dir / ("shot" + std::to_string(i) + ".png")), Bytes(now)) << i;
    }
    Paint(9);
    ASSERT_TRUE(module->SaveScreenshot(save.path() / "now9.png", error)) << error;
    EXPECT_EQ(Bytes(dir / "last.png"), Bytes(save.path() / "now9.png"));
}

TEST_F(ScreenshotQueueTest, AFailureIsToldOnceAndTheOtherShotsAreWritten) {
    ScreenshotQueue queue;
    std::string error;
    // A folder that is a file: known at once, naming the file.
    std::ofstream(save.path() / "file") << "x";
    EXPECT_FALSE(queue.Save(*module, save.path() / "file" / "shot.png", error));
    EXPECT_NE(error.find((save.path() / "file" / "shot.png").string()), std::string::npos) << error;
    // A device that takes no bytes: the write fails on the worker; the device stays.
    ASSERT_TRUE(queue.Save(*module, "/dev/full", error)) << error;
    ASSERT_TRUE(queue.Save(*module, save.path() / "fine.png", error)) << error;
    const std::vector<std::string> failed = queue.Finish();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_NE(failed[0].find("cannot write /dev/full"), std::string::npos) << failed[0];
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
    EXPECT_GT(std::filesystem::file_size(save.path() / "fine.png"), 0u);
    EXPECT_TRUE(queue.Finish().empty());  // each failure is told once
}
