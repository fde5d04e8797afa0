/*
 * Makes the camera effects available to the component registry and can attach one to a camera by
 * name. Registration binds each effect's saved field names to its members, with ReadShader turning
 * a stored shader name into a pointer. AddScreenEffect sets the same members directly from code.
 * Its outline branch is the involved one: it needs a second camera in the world and its shaders
 * set before the component wakes.
 */
#include "effects/EffectComponents.h"

#include <nlohmann/json.hpp>

#include "effects/BrightnessSaturationAndContrast.h"
#include "effects/EdgeDetection.h"
#include "effects/GaussianBlur.h"
#include "effects/RenderImage.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Debug.h"
#include "platform/core/World.h"

using namespace engine;

namespace {

// A shader field holds a registered shader's name.
template <class T, const Shader* T::*Member>
std::string ReadShader(T& effect, const nlohmann::json& j, FieldContext&) {
    // The returned string is the error text, empty for success. Null and "" both count as a
    // deliberate "no shader" and clear the field.
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
        effect.*Member = nullptr;
        return {};
    }
    if (!j.is_string()) return "expected a shader name";
    const std::string name = j.get<std::string>();
    effect.*Member = Shader::Find(name);
    // An unknown name is logged but not returned as an error, unlike a value of the wrong type.
    if (!(effect.*Member)) Debug::Log("shader \"" + name + "\" not found");
    return {};
}

}  // namespace

void RegisterEffectComponents(ComponentRegistry& reg) {
    reg.Register<GaussianBlur>("GaussianBlur")
        .Custom("gaussianBlurShader", ReadShader<GaussianBlur, &GaussianBlur::gaussianBlurShader>)
        .Field("iterations", &GaussianBlur::iterations, 0, GaussianBlur::kMaxIterations)
        .Field("blurSpread", &GaussianBlur::blurSpread, 0.0f, GaussianBlur::kMaxSpread)
        .Field("downSample", &GaussianBlur::downSample, 1, 16);
    // RenderImage clamps these three settings to the same bounds when it draws, so change both
    // places together.
    reg.Register<RenderImage>("RenderImage")
        .Field("isOutline", &RenderImage::isOutline)
        .Custom("shader0", ReadShader<RenderImage, &RenderImage::shader0>)
        .Custom("shader1", ReadShader<RenderImage, &RenderImage::shader1>)
        .Field("iterations", &RenderImage::iterations, 0, GaussianBlur::kMaxIterations)
        .Field("blurArea", &RenderImage::blurArea, 0.0f, GaussianBlur::kMaxSpread)
        .Field("downSample", &RenderImage::downSample, 1, 16);
    reg.Register<BrightnessSaturationAndContrast>("BrightnessSaturationAndContrast")
        .Custom("briSatConShader",
                ReadShader<BrightnessSaturationAndContrast, &BrightnessSaturationAndContrast::briSatConShader>)
        .Field("brightness", &BrightnessSaturationAndContrast::brightness)
        .Field("saturation", &BrightnessSaturationAndContrast::saturation)
        .Field("contrast", &BrightnessSaturationAndContrast::contrast);
    reg.Register<EdgeDetection>("EdgeDetection")
        .Custom("edgeDetectShader", ReadShader<EdgeDetection, &EdgeDetection::edgeDetectShader>)
        .Field("edgesOnly", &EdgeDetection::edgesOnly)
        .Field("edgeColor", &EdgeDetection::edgeColor)
        .Field("backgroundColor", &EdgeDetection::backgroundColor);
}

const std::vector<std::string>& ScreenEffectNames() {
    // Keep this list in step with the branches and the error text in AddScreenEffect.
    static const std::vector<std::string> names = {"blur", "outline", "color", "edges"};
    return names;
}

bool AddScreenEffect(GameObject& cameraObject, std::string_view name, std::string& error) {
    Camera* camera = cameraObject.GetComponent<Camera>();
    if (!camera) {
        error = "\"" + cameraObject.name() + "\" has no camera";
        return false;
    }
    if (name == "blur") {
        auto* e = cameraObject.AddComponent<GaussianBlur>();
        e->gaussianBlurShader = Shader::Find("Effects/GaussianBlur");
    } else if (name == "color") {
        auto* e = cameraObject.AddComponent<BrightnessSaturationAndContrast>();
        e->briSatConShader = Shader::Find("Effects/BrightnessSaturationAndContrast");
        // The fields default to 1, which leaves the image as it is, so other values are needed for
        // the effect to show.
        e->brightness = 1.1f;
        e->saturation = 1.6f;
        e->contrast = 1.2f;
    } else if (name == "edges") {
        auto* e = cameraObject.AddComponent<EdgeDetection>();
        e->edgeDetectShader = Shader::Find("Effects/EdgeDetection");
    } else if (name == "outline") {
        World& world = cameraObject.world();
        // This must come before RenderImage is added, because its Awake looks the object up by
        // this name and keeps what it finds. An existing EffectCamera is used with its own
        // settings.
        if (!world.Find("EffectCamera")) {
            GameObject* second = world.CreateGameObject("EffectCamera");
            second->transform().SetPosition(cameraObject.transform().position());
            second->transform().SetRotation(cameraObject.transform().rotation());
            auto* c = second->AddComponent<Camera>();
            c->orthographic = camera->orthographic;
            c->orthographicSize = camera->orthographicSize;
            c->fieldOfView = camera->fieldOfView;
            // RenderImage recopies position, rotation and projection before each render, but not
            // the culling mask, so a later change to the main camera's mask does not reach this
            // one.
            c->cullingMask = camera->cullingMask;
            // It only draws the mask for the effect, never to the screen.
            c->SetEnabled(false);
        }
        // The effect wakes with its shaders in place: added asleep, woken once they are set.
        world.SuspendActivation();
        // Awake builds the outline material from shader1 and does so only there. Waking with
        // shader1 still null would leave no material, and the image would just be copied.
        auto* e = cameraObject.AddComponent<RenderImage>();
        // What a player looks at: the animals get the outline.
        e->shader0 = Shader::Find("Effects/AnimalMask");
        e->shader1 = Shader::Find("Effects/Outline");
        world.ResumeActivation();
        world.Reconcile(cameraObject);
    } else {
        // Reached before anything has been added, so an unknown name leaves the object and the
        // world unchanged.
        error = "unknown effect \"" + std::string(name) + "\" (blur, outline, color, edges)";
        return false;
    }
    return true;
}
