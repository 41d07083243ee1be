#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace tovaka {

// The web address for what a user typed, or nothing: trimmed; no blanks; "https://" put in front when the text
// has no "<scheme>://"; only http and https; the host must contain a dot that is neither its first nor its last
// character.
std::optional<QUrl> normalizeWebUrl(const QString& text);

}  // namespace tovaka
