// The browser build's C++ library (emscripten's libc++ 13) lacks the
// floating-point std::from_chars and std::to_chars that the program's parsers
// and texts use. These fill the gap with strtof/strtod and snprintf in the C
// locale, keeping the standard's rules: from_chars takes no leading space or
// '+' and no hexadecimal; to_chars writes the shortest text that reads back
// as the same value, fixed or exponent form, whichever is shorter.
// Force-included into the browser build only.
#pragma once

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000

namespace std {

namespace swiperun_web {

template <class T, class Parse>
from_chars_result parseFloating(const char* first, const char* last, T& value, Parse parse) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (p == last || *p == '+' || *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        return {first, errc::invalid_argument};
    // A general number stops at the x of "0x".
    if (last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        value = static_cast<T>(first != p ? -0.0 : 0.0);
        return {p + 1, errc{}};
    }
    const string text(first, last);
    char* end = nullptr;
    errno = 0;
    const T parsed = parse(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, errc::result_out_of_range};
    value = parsed;
    return {stop, errc{}};
}

}  // namespace swiperun_web

inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
    return swiperun_web::parseFloating(first, last, value, [](const char* s, char** e) { return strtof(s, e); });
}

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    return swiperun_web::parseFloating(first, last, value, [](const char* s, char** e) { return strtod(s, e); });
}

namespace swiperun_web {

// `most` bounds the digits tried after the point: enough for the smallest
// value of the type in fixed form.
template <class T, class Parse>
to_chars_result shortestText(char* first, char* last, T value, int mostExponent, int mostFixed, Parse parse) {
    char fixed[800] = "";
    char exponent[40] = "";
    const auto shortest = [value, parse](char* out, size_t size, const char* format, int most) {
        for (int digits = 0; digits <= most; ++digits) {
            snprintf(out, size, format, digits, static_cast<double>(value));
            if (parse(out) == value || value != value) return;
        }
    };
    shortest(exponent, sizeof exponent, "%.*e", mostExponent);
    shortest(fixed, sizeof fixed, "%.*f", mostFixed);
    const string fixedText(fixed), exponentText(exponent);
    const string& text = exponentText.size() < fixedText.size() ? exponentText : fixedText;
    if (static_cast<size_t>(last - first) < text.size()) return {last, errc::value_too_large};
    for (char c : text) *first++ = c;
    return {first, errc{}};
}

}  // namespace swiperun_web

inline to_chars_result to_chars(char* first, char* last, float value) {
    return swiperun_web::shortestText(first, last, value, 9, 60, [](const char* s) { return strtof(s, nullptr); });
}

inline to_chars_result to_chars(char* first, char* last, double value) {
    return swiperun_web::shortestText(first, last, value, 17, 340, [](const char* s) { return strtod(s, nullptr); });
}

}  // namespace std

#endif
