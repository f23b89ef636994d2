#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "text_codec.hpp"

namespace dayloom::host {

// What a page sends with a call: an argument record, or raw bytes (the body of storeTextFile).
using CallBody = std::variant<nlohmann::json, Bytes>;

struct HostCall {
    std::string operation;  // the full name, service and operation
    CallBody body;
    std::map<std::string, std::string, std::less<>> headers;
    std::uint32_t successCallback = 0;
    std::uint32_t failureCallback = 0;
};

// A success value reaches the page as JSON, as text or as raw bytes; a failure as its text.
using AnswerValue = std::variant<nlohmann::json, std::string, Bytes>;

struct Answer {
    bool ok = true;
    AnswerValue value;
};

inline Answer succeed(AnswerValue value = nlohmann::json(nullptr)) {
    return Answer{true, std::move(value)};
}
inline Answer fail(std::string text) { return Answer{false, std::move(text)}; }

// Takes the answer of one call; every call gets exactly one, on the main thread.
using Reply = std::function<void(Answer)>;

}  // namespace dayloom::host
