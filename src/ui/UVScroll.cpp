#include "ui/UVScroll.h"

#include "engine/core/Time.h"
#include "engine/render/Render.h"

void UVScroll::tick() {
    offset += speed * engine::time::delta();
    // Strict bounds: exactly -1 or 1 is left as it is.
    if (offset.x < -1.0f) offset.x += 1.0f;
    if (offset.y < -1.0f) offset.y += 1.0f;
    if (offset.x > 1.0f) offset.x -= 1.0f;
    if (offset.y > 1.0f) offset.y -= 1.0f;
    if (auto* renderer = object().behaviour<engine::MeshRenderer>()) renderer->material.textureOffset = offset;
}
