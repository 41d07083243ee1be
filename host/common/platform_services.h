#pragma once

// The platform services, in the order the application expects them to be registered.
inline constexpr const char* kPlatformServiceOrder[11] = {
    "audio_playback",  "connectivity", "file_selection",     "secure_storage", "speech_synthesis", "printing",
    "audio_recording", "sharing",      "speech_recognition", "sqlite",         "url_launching",
};
