// An interface button and a tween: pressing the button slides a panel across
// the canvas and fades it in, on real time, over half a second. Shows
// widgets on the 640 x 1136 canvas, a button's binding to an operation of a
// behaviour, and tweens advanced by the frame. Draws the end off-screen;
// writes it as a PNG when given a file name.
//   button_tween [PICTURE.png]
#include "engine/app/Frame.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/Widgets.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kSlideSeconds = 0.5f;
const Vec3 kPanelStart{-200.0f, 200.0f, 0.0f};
const Vec3 kPanelEnd{200.0f, 200.0f, 0.0f};

// Answers the button's "slideIn": the panel moves to its end place and
// fades in. Operations arrive by name, as they would from scene data.
struct PanelSlider : BehaviourOf<PanelSlider> {
    int presses = 0;
    bool receive(std::string_view name, SceneObject) override {
        if (name != "slideIn") return false;
        ++presses;
        tweenPosition(object(), kSlideSeconds, kPanelEnd);
        tweenAlpha(object(), kSlideSeconds, 1.0f);
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    // --- set-up: an interface root holding a faded-out panel and a button.
    Scene scene;
    SceneObject ui = scene.createObject("UI");

    SceneObject panel = scene.createObject("Panel", ui);
    panel.setLocalPosition(kPanelStart);
    panel.setAlpha(0.0f);
    SpriteWidget& card = panel.addBehaviour<SpriteWidget>();
    card.shape = SpriteShape::RoundRect;
    card.size = {200.0f, 200.0f};
    card.color = {0.9f, 0.3f, 0.2f, 1.0f};
    const PanelSlider& slider = panel.addBehaviour<PanelSlider>();

    SceneObject play = scene.createObject("Play", ui);
    play.setLocalPosition({0.0f, -300.0f, 0.0f});
    SpriteWidget& face = play.addBehaviour<SpriteWidget>();
    face.shape = SpriteShape::Play;
    face.size = {160.0f, 160.0f};
    face.color = {0.2f, 0.8f, 0.3f, 1.0f};
    Button& button = play.addBehaviour<Button>();
    button.hitSize = face.size;
    button.onClick.push_back({panel, "slideIn"});
    TextLabel& caption = scene.createObject("Caption", play).addBehaviour<TextLabel>();
    caption.text = "[ffffff]press [ffd040]PLAY[-]";
    caption.fontSize = 40.0f;
    caption.object().setLocalPosition({0.0f, -120.0f, 0.0f});

    // --- update: the button is pressed in frame 10, as a tap or a script's
    // "click Play" would; the tween then runs for half a second.
    const int pressFrame = 10;
    const int frames = pressFrame + static_cast<int>(std::ceil(kSlideSeconds / kFrame)) + 2;
    int frame = 0;
    app::FrameHooks hooks;
    hooks.deliver = [&] {
        if (frame == pressFrame) clickControl(scene, "Play");
    };
    for (; frame < frames; ++frame) {
        app::runFrame(scene, kFrame, hooks);
        if (frame % 10 == 0 || frame == frames - 1)
            std::printf("frame %2d: panel at x = %6.1f, alpha %.2f%s\n", frame,
                        static_cast<double>(panel.localPosition().x), static_cast<double>(panel.alpha()),
                        isTweening(panel) ? " (tweening)" : "");
    }
    if (slider.presses != 1 || isTweening(panel) || std::abs(panel.localPosition().x - kPanelEnd.x) > 1e-3f ||
        std::abs(panel.alpha() - 1.0f) > 1e-6f) {
        std::fprintf(stderr, "button_tween: expected one press and the panel at its end place, fully shown\n");
        return 1;
    }

    // --- draw: off-screen, the interface fitted into a portrait picture.
    std::string whyNot;
    auto pictures = render::OffscreenRenderer::create(180, 320, whyNot);
    if (!pictures) {
        std::fprintf(stderr, "button_tween: cannot draw off-screen: %s\n", whyNot.c_str());
        return 77;  // nothing to draw with: the test counts as skipped
    }
    const std::vector<std::uint8_t> rgba = pictures->draw(scene);
    if (argc > 1) {
        std::string error;
        if (!render::writePng(argv[1], rgba, pictures->width(), pictures->height(), error)) {
            std::fprintf(stderr, "button_tween: %s\n", error.c_str());
            return 1;
        }
        std::printf("wrote %s\n", argv[1]);
    }
    return 0;
}
