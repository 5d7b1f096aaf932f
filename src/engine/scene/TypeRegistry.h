// Each behaviour type declares its data fields once, here; scene files fill
// them by name, and template copies use the same list to point references
// inside a copy at the copy.
#pragma once

#include "engine/core/DataError.h"
#include "engine/core/Text.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <concepts>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

// What a field reader needs from the loader: where it is, how to fail, and
// how to resolve references once every object of the file exists.
class FieldReader {
public:
    virtual ~FieldReader() = default;
    // Throws DataError at the current position (extended by `subPath`).
    [[noreturn]] virtual void fail(const std::string& expected, const std::string& subPath = "") const = 0;
    // The object whose behaviour is being filled.
    virtual SceneObject self() const = 0;
    // Resolves an object reference ("Child/Grandchild", "../Sibling", "/Root/Child",
    // or {"prefab": "name"}) once all objects exist, then calls `assign`.
    virtual void resolveObject(const nlohmann::json& value, std::function<void(SceneObject)> assign) = 0;
    // Descends into an array element or object member for error positions.
    virtual void push(const std::string& segment) = 0;
    virtual void pop() = 0;
};

// Reading and remapping one field type. Specialise for new kinds of field
// (audio clips, cameras, ...) next to the type.
template <class T, class Enable = void>
struct FieldCodec;

template <class E>
struct EnumNames {
    static std::vector<std::pair<std::string, E>>& entries() {
        static std::vector<std::pair<std::string, E>> list;
        return list;
    }
    static const char* name(E value) {
        for (const auto& [n, v] : entries())
            if (v == value) return n.c_str();
        return "?";
    }
};

template <class E>
void registerEnum(std::vector<std::pair<std::string, E>> members) {
    EnumNames<E>::entries() = std::move(members);
}

template <>
struct FieldCodec<bool> {
    static void read(const nlohmann::json& j, bool& out, FieldReader& r) {
        if (!j.is_boolean()) r.fail("true or false");
        out = j.get<bool>();
    }
};

template <>
struct FieldCodec<int> {
    static void read(const nlohmann::json& j, int& out, FieldReader& r) {
        // Integers past the signed 64-bit range arrive unsigned; read as
        // signed they would wrap to small numbers.
        if (!j.is_number_integer() || (j.is_number_unsigned() && j.get<unsigned long long>() > INT32_MAX))
            r.fail("a 32-bit integer");
        const auto v = j.get<long long>();
        if (v < INT32_MIN || v > INT32_MAX) r.fail("a 32-bit integer");
        out = static_cast<int>(v);
    }
};

namespace detail {
// JSON numbers are doubles; one beyond the float range would become infinity.
inline bool readFloat(const nlohmann::json& j, float& out) {
    if (!j.is_number()) return false;
    const double v = j.get<double>();
    if (!std::isfinite(v) || std::abs(v) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(v);
    return true;
}
}  // namespace detail

template <>
struct FieldCodec<float> {
    static void read(const nlohmann::json& j, float& out, FieldReader& r) {
        if (!detail::readFloat(j, out)) r.fail("a finite number");
    }
};

template <>
struct FieldCodec<std::string> {
    static void read(const nlohmann::json& j, std::string& out, FieldReader& r) {
        if (j.is_null()) {
            out.clear();
            return;
        }
        if (!j.is_string()) r.fail("a text");
        out = j.get<std::string>();
    }
};

namespace detail {
inline void readFloats(const nlohmann::json& j, float* out, std::size_t count, FieldReader& r, const char* expected) {
    if (!j.is_array() || j.size() != count) r.fail(expected);
    for (std::size_t i = 0; i < count; ++i)
        if (!readFloat(j[i], out[i])) r.fail(expected);
}
}  // namespace detail

template <>
struct FieldCodec<Vec2> {
    static void read(const nlohmann::json& j, Vec2& out, FieldReader& r) {
        detail::readFloats(j, &out.x, 2, r, "an array of 2 numbers [x, y], each finite");
    }
};

template <>
struct FieldCodec<Vec3> {
    static void read(const nlohmann::json& j, Vec3& out, FieldReader& r) {
        detail::readFloats(j, &out.x, 3, r, "an array of 3 numbers [x, y, z], each finite");
    }
};

template <>
struct FieldCodec<ColorRGBA> {
    static void read(const nlohmann::json& j, ColorRGBA& out, FieldReader& r) {
        // "#rrggbb" or "#rrggbbaa" is easier to write by hand than four floats.
        if (j.is_string()) {
            const std::string s = j.get<std::string>();
            if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
                auto channel = [&](std::size_t at) {
                    return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f;
                };
                out = {channel(1), channel(3), channel(5), s.size() == 9 ? channel(7) : 1.0f};
                return;
            }
            r.fail("a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a] from 0 to 1");
        }
        const char* expected = "a colour [r, g, b, a] from 0 to 1";
        ColorRGBA c{0.0f, 0.0f, 0.0f, 1.0f};
        detail::readFloats(j, &c.r, j.is_array() && j.size() == 3 ? 3 : 4, r, expected);
        for (float channel : {c.r, c.g, c.b, c.a})
            if (!(channel >= 0.0f && channel <= 1.0f)) r.fail(expected);
        out = c;
    }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void read(const nlohmann::json& j, E& out, FieldReader& r) {
        std::string names;
        for (const auto& [n, v] : EnumNames<E>::entries()) {
            if (j.is_string() && j.get<std::string>() == n) {
                out = v;
                return;
            }
            names += (names.empty() ? "" : ", ") + n;
        }
        r.fail("one of " + names);
    }
};

template <>
struct FieldCodec<SceneObject> {
    static void read(const nlohmann::json& j, SceneObject& out, FieldReader& r) {
        out = {};
        if (j.is_null()) return;
        if (!j.is_string() && !(j.is_object() && j.contains("prefab")))
            r.fail("an object path such as \"Child/Name\" or \"/Root/Name\", {\"prefab\": \"name\"}, or null");
        r.resolveObject(j, [&out](SceneObject o) { out = o; });
    }
    static void remap(SceneObject& value, const ObjectRemap& remap) { value = remap.map(value); }
};

template <class T>
struct FieldCodec<Ref<T>> {
    static void read(const nlohmann::json& j, Ref<T>& out, FieldReader& r) {
        out = {};
        if (j.is_null()) return;
        if (!j.is_string() && !(j.is_object() && j.contains("prefab")))
            r.fail("an object path such as \"Child/Name\" or \"/Root/Name\", {\"prefab\": \"name\"}, or null");
        r.resolveObject(j, [&out, &r](SceneObject o) {
            if (!o) return;
            T* found = o.behaviour<T>();
            if (!found) r.fail("an object carrying the behaviour this field refers to (\"" + o.name() + "\" has none)");
            out = Ref<T>(found);
        });
    }
    static void remap(Ref<T>& value, const ObjectRemap& remap) { value.remap(remap); }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void read(const nlohmann::json& j, std::vector<T>& out, FieldReader& r) {
        if (j.is_null()) {
            out.clear();
            return;
        }
        if (!j.is_array()) r.fail("an array");
        out.clear();
        out.resize(j.size());  // sized once: deferred references keep element addresses
        for (std::size_t i = 0; i < j.size(); ++i) {
            r.push(std::to_string(i));
            FieldCodec<T>::read(j[i], out[i], r);
            r.pop();
        }
    }
    static void remap(std::vector<T>& values, const ObjectRemap& remap) {
        if constexpr (requires(T & v) { FieldCodec<T>::remap(v, remap); })
            for (T& v : values) FieldCodec<T>::remap(v, remap);
    }
};

// The closed interval of values a numeric field accepts; for vectors, each
// component's. `.field("itemValue", &T::itemValue, range(0, 10000))`.
struct Range {
    double low;
    double high;
};
constexpr Range range(double low, double high) { return {low, high}; }

// Shared by the engine's and the game's types, so alike fields agree.
namespace ranges {
inline constexpr Range kCoordinate{-1e6, 1e6};  // metres from the origin: float steps stay below a decimetre
inline constexpr Range kLength{0, 1e6};         // metres of a size, radius or distance
inline constexpr Range kDegrees{-1e6, 1e6};     // an angle or a turn rate
inline constexpr Range kSeconds{0, 86400};      // a duration, up to a day
inline constexpr Range kSpeed{0, 10000};        // metres (or units) per second
inline constexpr Range kFraction{0, 1};         // alpha and the like
inline constexpr Range kPixels{0, 100000};      // sizes on the interface canvas
}  // namespace ranges

namespace detail {
std::string rangeText(Range limits);  // "from 0 to 10000"
inline bool inRange(double v, Range limits) { return v >= limits.low && v <= limits.high; }
inline bool inRange(Vec2 v, Range limits) { return inRange(v.x, limits) && inRange(v.y, limits); }
inline bool inRange(Vec3 v, Range limits) {
    return inRange(v.x, limits) && inRange(v.y, limits) && inRange(v.z, limits);
}

template <class F>
std::string expectedIn(Range limits) {
    if constexpr (std::is_same_v<F, int>) return "an integer " + rangeText(limits);
    else if constexpr (std::is_same_v<F, Vec2>) return "an array of 2 numbers [x, y], each " + rangeText(limits);
    else if constexpr (std::is_same_v<F, Vec3>) return "an array of 3 numbers [x, y, z], each " + rangeText(limits);
    else return "a number " + rangeText(limits);
}

// Whether a reference field points at something; empty for other kinds of field.
inline bool refersToSomething(const SceneObject& value) { return static_cast<bool>(value); }
template <class T>
bool refersToSomething(const Ref<T>& value) {
    return static_cast<bool>(value);
}
}  // namespace detail

struct FieldInfo {
    std::string name;
    std::function<void(Behaviour&, const nlohmann::json&, FieldReader&)> read;
    std::function<void(Behaviour&, const ObjectRemap&)> remap;  // empty for plain values
    // Set by TypeBuilder::required(): data that leave the reference unset or
    // null fail at load instead of leaving the behaviour to do without it.
    bool required = false;
    std::function<bool(const Behaviour&)> isSet;  // for reference fields only
    // Whether two behaviours of the type hold equal values in this field, so
    // that a field can be checked against the member it stands for; empty
    // for a value type without ==.
    std::function<bool(const Behaviour&, const Behaviour&)> same;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Behaviour>()> create;
    std::vector<FieldInfo> fields;

    const FieldInfo* field(std::string_view fieldName) const {
        for (const FieldInfo& f : fields)
            if (f.name == fieldName) return &f;
        return nullptr;
    }
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class F>
    TypeBuilder& field(std::string name, F T::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.read = [member](Behaviour& b, const nlohmann::json& j, FieldReader& r) {
            FieldCodec<F>::read(j, static_cast<T&>(b).*member, r);
        };
        if constexpr (std::equality_comparable<F>) {
            f.same = [member](const Behaviour& a, const Behaviour& b) {
                return static_cast<const T&>(a).*member == static_cast<const T&>(b).*member;
            };
        }
        if constexpr (requires(F & v, const ObjectRemap& m) { FieldCodec<F>::remap(v, m); }) {
            f.remap = [member](Behaviour& b, const ObjectRemap& m) {
                FieldCodec<F>::remap(static_cast<T&>(b).*member, m);
            };
        }
        if constexpr (requires(const F& v) { detail::refersToSomething(v); }) {
            f.isSet = [member](const Behaviour& b) {
                return detail::refersToSomething(static_cast<const T&>(b).*member);
            };
        }
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // Marks the reference field declared last as one the behaviour cannot do
    // without: every scene or prefab that has the behaviour must set it.
    TypeBuilder& required() {
        if (info_.fields.empty() || !info_.fields.back().isSet)
            throw std::logic_error(info_.name + ": only a reference field can be required");
        info_.fields.back().required = true;
        return *this;
    }

    // A field whose value must also pass `valid`; data that fails it is a
    // DataError expecting `expected` (e.g. "a size of 0 or more").
    template <class F, class Check>
    TypeBuilder& field(std::string name, F T::*member, Check valid, std::string expected) {
        field(std::move(name), member);
        auto read = std::move(info_.fields.back().read);
        info_.fields.back().read = [read = std::move(read), member, valid, expected = std::move(expected)](
                                       Behaviour& b, const nlohmann::json& j, FieldReader& r) {
            read(b, j, r);
            if (!valid(static_cast<const T&>(b).*member)) r.fail(expected);
        };
        return *this;
    }

    // A numeric field (int, float, Vec2, Vec3) whose values must lie in
    // `limits`; the error names the range.
    template <class F>
    TypeBuilder& field(std::string name, F T::*member, Range limits) {
        return field(
            std::move(name), member, [limits](const F& v) { return detail::inRange(v, limits); },
            detail::expectedIn<F>(limits));
    }

    // A reference that scene data does not set but a template copy must
    // still point into the copy (cached references to own children).
    template <class F>
    TypeBuilder& internalReference(F T::*member) {
        FieldInfo f;
        f.remap = [member](Behaviour& b, const ObjectRemap& m) { FieldCodec<F>::remap(static_cast<T&>(b).*member, m); };
        info_.fields.push_back(std::move(f));
        return *this;
    }

private:
    TypeInfo& info_;
};

class TypeRegistry {
public:
    static TypeRegistry& instance();

    // Registering a type twice replaces nothing and returns its builder.
    template <class T>
    // NOLINTNEXTLINE(performance-unnecessary-value-param): it is moved; clang-tidy 14 misses that here
    TypeBuilder<T> add(std::string name) {
        TypeInfo& info = entry(std::move(name), typeid(T), [] { return std::make_unique<T>(); });
        return TypeBuilder<T>(info);
    }
    template <class T>
    bool has() const {
        return find(std::type_index(typeid(T))) != nullptr;
    }

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    std::vector<std::string> names() const;

private:
    TypeInfo& entry(std::string name, std::type_index type, std::function<std::unique_ptr<Behaviour>()> create);
    std::vector<std::unique_ptr<TypeInfo>> types_;
};

}  // namespace engine
