/*
 * Builds the plain text form by recursing into the value and appending to one std::string, which
 * becomes a QString once at the end. Texts are appended raw. Arrays and objects recurse per item
 * with ", " between items, and objects keep their stored key order. Other scalars use dump().
 */
#include "core/util/json_text_form.h"

namespace tovaka {

namespace {
void append(std::string& out, const nlohmann::ordered_json& value) {
    if (value.is_string()) {
        out += value.get_ref<const std::string&>();
    } else if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first) out += ", ";
            first = false;
            append(out, item);
        }
        out += ']';
    } else if (value.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : value.items()) {
            if (!first) out += ", ";
            first = false;
            out += key;
            out += ": ";
            append(out, item);
        }
        out += '}';
    } else {
        out += value.dump();  // null, booleans and numbers
    }
}
}  // namespace

QString jsonTextForm(const nlohmann::ordered_json& value) {
    std::string out;
    append(out, value);
    return QString::fromStdString(out);
}

}  // namespace tovaka
