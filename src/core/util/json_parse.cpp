#include "core/util/json_parse.h"

#include <string>

#include "core/util/json_format_exception.h"

namespace tovaka {

namespace {

using Json = nlohmann::ordered_json;

// Thrown from inside the parser, which passes it on untouched; the levels built so far are within the limit.
struct TooDeep {};

bool refuseDeepNesting(int depth, Json::parse_event_t event, Json& /*parsed*/) {
    const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
    // `depth` counts the containers around the one that opens here.
    if (opens && depth >= kMaxJsonDepth) throw TooDeep{};
    return true;
}

[[noreturn]] void tooDeep() {
    throw JsonFormatException("JSON nested more than " + std::to_string(kMaxJsonDepth) + " levels deep");
}

}  // namespace

Json parseJson(std::string_view text) {
    try {
        return Json::parse(text.begin(), text.end(), &refuseDeepNesting);
    } catch (const TooDeep&) {
        tooDeep();
    } catch (const Json::out_of_range& e) {
        // The parser reports a number that overflows a double this way.
        throw JsonFormatException(std::string("JSON number out of range: ") + e.what());
    }
}

Json parseJsonOrDiscarded(std::string_view text) {
    try {
        return Json::parse(text.begin(), text.end(), &refuseDeepNesting, /*allow_exceptions=*/false);
    } catch (const TooDeep&) {
        return Json(Json::value_t::discarded);
    }
}

}  // namespace tovaka
