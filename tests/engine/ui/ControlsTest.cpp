/*
 * Tests buttons and switches: what pressing them sends, to whom, and how their bindings are read
 * from JSON. A Probe on a receiver object records the operations that arrive, and the tests
 * compare its calls with the bindings of a control. Where fields come from data, a small reader
 * collects object references while the fields are read and looks them up afterwards. The rest
 * covers targets that are gone, controls that may not be pressed, copies of templates, and errors
 * with their position.
 */
#include "engine/EngineTypes.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Widgets.h"
#include "support/DataErrorAt.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace engine;
using nlohmann::json;
using testsupport::failsWithDataError;

namespace {

// Stands in for the game behaviour a control is bound to: records every
// operation it is asked for, the object passed along, and the switch value
// it could read at that moment.
struct Probe : BehaviourOf<Probe> {
    struct Call {
        std::string name;
        SceneObject argument;
        // Stays false as well when nothing is watched or the watched object has no switch.
        bool switchValue = false;
    };
    // Optional: set it to the switch's object to have the switch's value noted at each call.
    SceneObject watched;
    std::vector<Call> calls;

    bool receive(std::string_view name, SceneObject argument) override {
        // Read inside the call, so it shows whether the switch already had its new value when it
        // notified.
        const ToggleButton* toggle = watched ? watched.behaviour<ToggleButton>() : nullptr;
        calls.push_back({std::string(name), argument, toggle && toggle->getValue()});
        // Accepts any name, so a wrong operation shows up among the recorded calls rather than
        // being lost.
        return true;
    }
};

// Resolves references after the read has finished, as the scene loader
// does once every object of a file exists.
class DeferredReader : public FieldReader {
public:
    DeferredReader(Scene& scene, SceneObject self) : scene_(scene), self_(self) {}

    // Builds the position from the segments pushed so far: onClick and 0 with the sub-path pass
    // give /onClick/0/pass. It leaves only by throwing.
    [[noreturn]] void fail(const std::string& expected, const std::string& subPath = "") const override {
        std::string path;
        for (const std::string& segment : path_) path += "/" + segment;
        if (!subPath.empty()) path += "/" + subPath;
        throw DataError("ui.json", path, expected);
    }
    SceneObject self() const override { return self_; }
    // Nothing is looked up yet. The value is copied and the callback kept, so a name may refer to
    // an object that is made later.
    void resolveObject(const json& value, std::function<void(SceneObject)> assign) override {
        pending_.emplace_back(value, std::move(assign));
    }
    // Each push needs a matching pop, or errors in later fields would carry the wrong position.
    void push(const std::string& segment) override { path_.push_back(segment); }
    void pop() override { path_.pop_back(); }

    // To be called once reading is done. Inactive objects are found too, and the list is emptied
    // so that a second call does not assign again.
    void resolveAll() {
        for (auto& [value, assign] : pending_) assign(scene_.findIncludingInactive(value.get<std::string>()));
        pending_.clear();
    }

private:
    Scene& scene_;
    SceneObject self_;
    std::vector<std::string> path_;
    std::vector<std::pair<json, std::function<void(SceneObject)>>> pending_;
};

class ControlsTest : public ::testing::Test {
protected:
    // The fill helper looks types up in the registry, so the widget types have to be in it before
    // a test body runs.
    void SetUp() override { registerUiTypes(); }

    // Fills a behaviour's fields from a JSON object through the registry.
    void fill(const char* typeName, Behaviour& behaviour, const json& fields) {
        const TypeInfo* info = TypeRegistry::instance().find(typeName);
        // A failed ASSERT in a helper leaves only the helper; the test that called it goes on.
        ASSERT_NE(info, nullptr) << typeName;
        DeferredReader reader(scene, behaviour.object());
        for (const auto& [key, value] : fields.items()) {
            const FieldInfo* field = info->field(key);
            ASSERT_NE(field, nullptr) << typeName << "." << key;
            field->read(behaviour, value, reader);
        }
        // Has to follow the loop: until then, fields that name objects have not been given them.
        reader.resolveAll();
    }

    // Members are built in the order they are declared and each of these uses an earlier one, so
    // the order must stay. The probe reference holds only as long as the receiver lives.
    Scene scene;
    SceneObject ui = scene.createObject("UI");
    SceneObject receiver = scene.createObject("Receiver", ui);
    Probe& probe = receiver.addBehaviour<Probe>();
};

struct ToggleCase {
    const char* name;
    bool passSelf;
    bool initial;
    std::vector<const char*> steps;  // "click", "on", "off"
    // One entry for each expected notification, with the value the switch should show at that
    // time; an empty list means silence.
    std::vector<bool> notifiedValues;
};

std::ostream& operator<<(std::ostream& os, const ToggleCase& c) { return os << c.name; }

class ToggleTable : public ControlsTest, public ::testing::WithParamInterface<ToggleCase> {};

}  // namespace

TEST_P(ToggleTable, NotifiesEachChangeOfValue) {
    const ToggleCase& c = GetParam();
    SceneObject switchObject = scene.createObject("PauseSwitch", ui);
    ToggleButton& toggle = switchObject.addBehaviour<ToggleButton>();
    toggle.value = c.initial;
    toggle.onChange.push_back({receiver, "tapPauseButton", c.passSelf});
    probe.watched = switchObject;

    // Turns the C string into a std::string, so that the comparisons below look at the text and
    // not at pointers.
    for (const std::string step : c.steps) {
        if (step == "click") toggle.click();
        else toggle.setValue(step == "on");
    }

    // Has to stop on a mismatch, since the loop uses the number of calls to index the expected
    // values.
    ASSERT_EQ(probe.calls.size(), c.notifiedValues.size());
    for (std::size_t i = 0; i < probe.calls.size(); ++i) {
        EXPECT_EQ(probe.calls[i].name, "tapPauseButton");
        EXPECT_EQ(probe.calls[i].argument, c.passSelf ? switchObject : SceneObject{}) << "call " << i;
        EXPECT_EQ(probe.calls[i].switchValue, c.notifiedValues[i]) << "the new value is in place when notified";
    }
    // The last notified value is the final one; without a notification the switch must still be at
    // its start value.
    const bool expectedFinal = c.notifiedValues.empty() ? c.initial : c.notifiedValues.back();
    EXPECT_EQ(toggle.getValue(), expectedFinal);
}

// In ResetAfterAClick the switch starts off: the click notifies true, the first off notifies
// false, and the second off changes nothing, so two values are expected from three steps.
INSTANTIATE_TEST_SUITE_P(
    Toggle, ToggleTable,
    ::testing::Values(ToggleCase{"ClickOnPassingSelf", true, false, {"click"}, {true}},
                      ToggleCase{"ClickOffWithoutSelf", false, true, {"click"}, {false}},
                      ToggleCase{"SetToTheOtherValue", true, false, {"on"}, {true}},
                      ToggleCase{"SetToTheSameValueIsSilent", true, false, {"off"}, {}},
                      ToggleCase{"SetOnTwiceNotifiesOnce", false, false, {"on", "on"}, {true}},
                      ToggleCase{"ResetAfterAClick", true, false, {"click", "off", "off"}, {true, false}}),
    [](const ::testing::TestParamInfo<ToggleCase>& test) { return std::string(test.param.name); });

TEST_F(ControlsTest, EveryChangeBindingIsNotifiedEvenWhileTheSwitchIsHidden) {
    SceneObject other = scene.createObject("Other", ui);
    Probe& second = other.addBehaviour<Probe>();
    SceneObject switchObject = scene.createObject("BoostSwitch", ui);
    ToggleButton& toggle = switchObject.addBehaviour<ToggleButton>();
    toggle.onChange = {{receiver, "ChangeBoostMode", false}, {other, "ChangeBoostMode", true}};
    // Being inactive blocks a press through clickControl, but not a value set by code.
    switchObject.setActive(false);

    toggle.setValue(true);
    ASSERT_EQ(probe.calls.size(), 1u);
    ASSERT_EQ(second.calls.size(), 1u);
    EXPECT_EQ(probe.calls[0].argument, SceneObject{});
    EXPECT_EQ(second.calls[0].argument, switchObject);
}

TEST_F(ControlsTest, ButtonClickAndItsClickMessageInvokeTheBindings) {
    SceneObject start = scene.createObject("StartButton", ui);
    Button& button = start.addBehaviour<Button>();
    button.onClick = {{receiver, "tapStartButton", true}, {receiver, "tapResetButton", false}};

    button.click();
    // Takes the way of a named message, which must end in the same click.
    scene.sendNamedMessage(start, "click");
    EXPECT_FALSE(button.receive("press", {}));

    // Two clicks with two bindings each; the unknown press message adds none. Calls 0 and 2 come
    // from the first binding, 1 and 3 from the second, so bindings run in their listed order.
    ASSERT_EQ(probe.calls.size(), 4u);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(probe.calls[2 * round].name, "tapStartButton");
        EXPECT_EQ(probe.calls[2 * round].argument, start);
        EXPECT_EQ(probe.calls[2 * round + 1].name, "tapResetButton");
        EXPECT_EQ(probe.calls[2 * round + 1].argument, SceneObject{});
    }
}

TEST_F(ControlsTest, ABindingToAGoneTargetOrWithoutOperationDoesNothing) {
    SceneObject gone = scene.createObject("Gone");
    Binding stale{gone, "tapExit", true};
    scene.destroy(gone);
    // Destroy alone only queues the removal; the slot is freed here, so that the successor can
    // take it.
    scene.destroyPending();
    // The freed slot goes to a new object; the stale binding must not reach it.
    SceneObject successor = scene.createObject("Successor");
    Probe& successorProbe = successor.addBehaviour<Probe>();
    // Unless the slot was reused, the check on the stale binding would prove nothing.
    ASSERT_EQ(successor.index(), gone.index());

    stale.invoke(ui);
    // First no operation name, then no target: both are ignored rather than treated as errors.
    Binding{receiver, "", true}.invoke(ui);
    Binding{SceneObject{}, "tapExit", true}.invoke(ui);
    EXPECT_TRUE(successorProbe.calls.empty());
    EXPECT_TRUE(probe.calls.empty());
}

TEST_F(ControlsTest, ClickControlPressesOnlyActiveControls) {
    // A plain label named like the button comes first in the hierarchy.
    scene.createObject("Play", ui);
    SceneObject play = scene.createObject("Play", ui);
    play.addBehaviour<Button>().onClick = {{receiver, "play", false}};

    SceneObject hidden = scene.createObject("Hidden", ui);
    hidden.addBehaviour<Button>().onClick = {{receiver, "hidden", false}};
    hidden.setActive(false);

    SceneObject closedPanel = scene.createObject("ClosedPanel", ui);
    SceneObject yes = scene.createObject("BtnYes", closedPanel);
    yes.addBehaviour<Button>().onClick = {{receiver, "yes", false}};
    // BtnYes itself is still on; its closed parent is what makes it unreachable.
    closedPanel.setActive(false);

    SceneObject pause = scene.createObject("PauseSwitch", ui);
    ToggleButton& toggle = pause.addBehaviour<ToggleButton>();

    // A control in a template cannot be pressed, but the one in its copy can, as the end of the
    // test shows.
    SceneObject templ = scene.createTemplate("Popup");
    SceneObject ok = scene.createObject("OkButton", templ);
    ok.addBehaviour<Button>().onClick = {{receiver, "ok", false}};

    EXPECT_TRUE(clickControl(scene, "Play"));
    EXPECT_FALSE(clickControl(scene, "Hidden"));
    EXPECT_FALSE(clickControl(scene, "BtnYes"));
    EXPECT_FALSE(clickControl(scene, "OkButton"));
    EXPECT_FALSE(clickControl(scene, "Receiver")) << "an object without a control";
    EXPECT_FALSE(clickControl(scene, "Nobody"));
    EXPECT_TRUE(clickControl(scene, "PauseSwitch"));
    EXPECT_TRUE(toggle.getValue());

    scene.instantiate(templ);
    // The binding's target lies outside the template, so the copy's button still reaches the same
    // receiver.
    EXPECT_TRUE(clickControl(scene, "OkButton"));

    std::vector<std::string> names;
    for (const Probe::Call& call : probe.calls) names.push_back(call.name);
    // PauseSwitch was pressed too but has no bindings, and the refused presses left no call
    // behind.
    EXPECT_EQ(names, (std::vector<std::string>{"play", "ok"}));
}

TEST_F(ControlsTest, BindingsAreReadFromDataAndResolvedLater) {
    SceneObject start = scene.createObject("StartButton", ui);
    Button& button = start.addBehaviour<Button>();
    fill("Button", button,
         {{"hitSize", {200, 90}},
          {"onClick",
           {{{"target", "Receiver"}, {"operation", "tapStartButton"}, {"passSelf", true}},
            {{"target", "Receiver"}, {"operation", "tapResetButton"}}}}});

    EXPECT_EQ(button.hitSize, Vec2(200.0f, 90.0f));
    ASSERT_EQ(button.onClick.size(), 2u);
    // The data holds only the name Receiver; the handle is in place because the references are
    // resolved before fill returns.
    EXPECT_EQ(button.onClick[0].target, receiver);
    EXPECT_TRUE(button.onClick[0].passSelf);
    EXPECT_EQ(button.onClick[1].target, receiver);
    EXPECT_FALSE(button.onClick[1].passSelf) << "passSelf is off unless asked for";

    button.click();
    ASSERT_EQ(probe.calls.size(), 2u);
    EXPECT_EQ(probe.calls[0].argument, start);
}

struct BadBinding {
    const char* name;
    json value;
    // Where the error must point: to the key at fault, even if that key is missing, or to the
    // binding itself when it is not an object.
    const char* path;
};

std::ostream& operator<<(std::ostream& os, const BadBinding& c) { return os << c.name; }

class BadBindingTable : public ControlsTest, public ::testing::WithParamInterface<BadBinding> {};

TEST_P(BadBindingTable, IsADataErrorAtItsPosition) {
    const BadBinding& c = GetParam();
    DeferredReader reader(scene, ui);
    // Puts the reader where it would stand for the first binding in onClick, so the expected paths
    // begin with /onClick/0.
    reader.push("onClick");
    reader.push("0");
    Binding binding;
    EXPECT_TRUE(failsWithDataError([&] { FieldCodec<Binding>::read(c.value, binding, reader); },
                                   {.file = "ui.json", .path = c.path}))
        << c.value.dump();
}

// Reading is strict. An unknown key is refused rather than skipped, target and operation must both
// be given and usable, and passSelf may be left out but must be a boolean if present.
INSTANTIATE_TEST_SUITE_P(
    Bindings, BadBindingTable,
    ::testing::Values(
        BadBinding{"NotAnObject", json("Receiver"), "/onClick/0"},
        BadBinding{"UnknownKey", json{{"target", "Receiver"}, {"operation", "go"}, {"pass", true}}, "/onClick/0/pass"},
        BadBinding{"MissingTarget", json{{"operation", "go"}}, "/onClick/0/target"},
        BadBinding{"NullTarget", json{{"target", nullptr}, {"operation", "go"}}, "/onClick/0/target"},
        BadBinding{"TargetNotAPath", json{{"target", 5}, {"operation", "go"}}, "/onClick/0/target"},
        BadBinding{"MissingOperation", json{{"target", "Receiver"}}, "/onClick/0/operation"},
        BadBinding{"EmptyOperation", json{{"target", "Receiver"}, {"operation", ""}}, "/onClick/0/operation"},
        BadBinding{"OperationNotText", json{{"target", "Receiver"}, {"operation", 3}}, "/onClick/0/operation"},
        BadBinding{"PassSelfNotBoolean", json{{"target", "Receiver"}, {"operation", "go"}, {"passSelf", "yes"}},
                   "/onClick/0/passSelf"}),
    [](const ::testing::TestParamInfo<BadBinding>& test) { return std::string(test.param.name); });

TEST_F(ControlsTest, ACopiedControlIsBoundInsideItsCopy) {
    SceneObject popup = scene.createTemplate("Popup");
    SceneObject inner = scene.createObject("Handler", popup);
    Probe& original = inner.addBehaviour<Probe>();
    ToggleButton& toggle = popup.addBehaviour<ToggleButton>();
    // One target inside the template and one outside; only the first has to move into the copy.
    toggle.onChange = {{inner, "changed", true}, {receiver, "outside", false}};

    SceneObject copy = scene.instantiate(popup);
    ToggleButton* copiedToggle = copy.behaviour<ToggleButton>();
    Probe* copiedProbe = copy.child("Handler").behaviour<Probe>();
    ASSERT_NE(copiedToggle, nullptr);
    ASSERT_NE(copiedProbe, nullptr);

    copiedToggle->click();
    EXPECT_TRUE(original.calls.empty());
    ASSERT_EQ(copiedProbe->calls.size(), 1u);
    // The argument is the copy and not the template, since passing self means the object the
    // pressed control sits on.
    EXPECT_EQ(copiedProbe->calls[0].argument, copy);
    ASSERT_EQ(probe.calls.size(), 1u) << "a target outside the template stays where it was";
}

TEST_F(ControlsTest, WidgetFieldsAndEnumNamesComeFromData) {
    SceneObject title = scene.createObject("Title", ui);
    TextLabel& label = title.addBehaviour<TextLabel>();
    fill("TextLabel", label,
         {{"text", "[ffff00]1st[-]:"},
          {"color", "#ff000080"},
          {"fontSize", 48},
          {"alignment", "Right"},
          {"outline", true},
          {"outlineColor", {0, 0, 1, 1}}});
    EXPECT_EQ(label.text, "[ffff00]1st[-]:");
    EXPECT_EQ(label.color.r, 1.0f);
    // The last two digits of the colour are its alpha: hex 80 is 128, so about 0.502.
    EXPECT_NEAR(label.color.a, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(label.fontSize, 48.0f);
    EXPECT_EQ(label.alignment, TextAlignment::Right);
    EXPECT_TRUE(label.outline);
    EXPECT_EQ(label.outlineColor, (ColorRGBA{0.0f, 0.0f, 1.0f, 1.0f}));

    SpriteWidget& sprite = title.addBehaviour<SpriteWidget>();
    fill("SpriteWidget", sprite,
         {{"color", {0.5, 0.5, 0.5}}, {"alpha", 0.25}, {"size", {640, 1136}}, {"shape", "ArrowDown"}});
    EXPECT_EQ(sprite.alpha, 0.25f);
    EXPECT_EQ(sprite.size, Vec2(640.0f, 1136.0f));
    EXPECT_EQ(sprite.shape, SpriteShape::ArrowDown);

    ToggleButton& toggle = title.addBehaviour<ToggleButton>();
    fill("ToggleButton", toggle,
         {{"hitSize", {90, 90}},
          {"value", true},
          {"onChange", {{{"target", "Receiver"}, {"operation", "ChangeBoostMode"}}}}});
    EXPECT_TRUE(toggle.getValue());
    EXPECT_TRUE(probe.calls.empty()) << "a value from data is not a change";
    // The read value is checked before the binding, whose target shows that references in a switch
    // are resolved just as in a button.
    ASSERT_EQ(toggle.onChange.size(), 1u);
    EXPECT_EQ(toggle.onChange[0].target, receiver);

    EXPECT_TRUE(failsWithDataError(
        [&] {
            // The key is known, so the failure comes from the enum name, and the error has to list
            // the names that are allowed.
            fill("TextLabel", label, {{"alignment", "Middle"}});
        },
        {.expecting = {"Left, Center, Right"}}));
}
