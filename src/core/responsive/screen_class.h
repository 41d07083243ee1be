#pragma once

namespace tovaka {

// A window whose shortest side is below 600 logical pixels is a phone, anything else a tablet.
enum class ScreenClass { phone, tablet };

}  // namespace tovaka
