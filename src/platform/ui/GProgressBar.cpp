/*
 * Clamps the value to 0..max and scales the bar child's width in proportion.
 */
#include "platform/ui/GProgressBar.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Debug.h"
#include "platform/render/RenderModule.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/UIText.h"

namespace engine {

void GProgressBar::SetValue(float v) {
    mValue = std::clamp(v, 0.0f, max > 0 ? max : 0.0f);
    GObject* bar = GetChild(barName);
    if (!bar) return;
    // Measured once, before the first resize; later calls would otherwise scale an already
    // shortened bar.
    if (mBarFullWidth < 0) mBarFullWidth = bar->width();
    bar->SetSize(max > 0 ? mBarFullWidth * mValue / max : 0.0f, bar->height());
}

}  // namespace engine
