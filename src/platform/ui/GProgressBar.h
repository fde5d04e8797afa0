#pragma once
// A progress bar.

#include <string>

#include "platform/ui/GComponent.h"

namespace engine {

/// A progress bar: value 0..max drives the width of its "bar" child.
class GProgressBar : public GComponent {
public:
    GProgressBar* asProgress() override { return this; }
    float value() const { return mValue; }
    void SetValue(float v);
    float max = 100;
    std::string barName = "bar";

private:
    float mValue = 0;
    float mBarFullWidth = -1;
};

}  // namespace engine
