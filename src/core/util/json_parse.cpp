#include "core/util/json_parse.h"

#include <string>

#include "core/util/json_format_exception.h"

namespace tovaka {

namespace {

using Json = nlohmann::ordered_json;

// Thrown from inside the parser, which passes it on untouched; the levels built so far are within the limit.
struct TooDeep {};

// The parser's own tree builder, counting levels as they open. nlohmann's callback parser would do the same
// counting, but after every closed object it scans the whole parent container for discarded values, which
// makes a long array of objects quadratic; this builder does no such scan, so parsing stays linear.
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    using Base = nlohmann::detail::json_sax_dom_parser<Json>;
    using Base::Base;

    bool start_object(std::size_t size) {
        enter();
        return Base::start_object(size);
    }
    bool start_array(std::size_t size) {
        enter();
        return Base::start_array(size);
    }
    bool end_object() {
        --depth_;
        return Base::end_object();
    }
    bool end_array() {
        --depth_;
        return Base::end_array();
    }

private:
    void enter() {
        if (++depth_ > kMaxJsonDepth) throw TooDeep{};
    }

    int depth_ = 0;
};

[[noreturn]] void tooDeep() {
    throw JsonFormatException("JSON nested more than " + std::to_string(kMaxJsonDepth) + " levels deep");
}

// Parses into `result`; false (and a discarded value) for text that is not JSON when exceptions are off.
bool parseInto(std::string_view text, Json& result, bool allowExceptions) {
    DepthLimitedBuilder builder(result, allowExceptions);
    const bool parsed = Json::sax_parse(text.begin(), text.end(), &builder);
    if (!parsed || builder.is_errored()) {
        result = Json(Json::value_t::discarded);
        return false;
    }
    return true;
}

}  // namespace

Json parseJson(std::string_view text) {
    Json result;
    try {
        parseInto(text, result, /*allowExceptions=*/true);
    } catch (const TooDeep&) {
        tooDeep();
    } catch (const Json::out_of_range& e) {
        // The parser reports a number that overflows a double this way.
        throw JsonFormatException(std::string("JSON number out of range: ") + e.what());
    }
    return result;
}

Json parseJsonOrDiscarded(std::string_view text) {
    Json result;
    try {
        parseInto(text, result, /*allowExceptions=*/false);
    } catch (const TooDeep&) {
        return Json(Json::value_t::discarded);
    }
    return result;
}

}  // namespace tovaka
