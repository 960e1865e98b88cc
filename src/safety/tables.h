#pragma once
// The safety rules' built-in places, relative to the home folder unless they begin with "/":
// the folders whose contents rebuild themselves, the downloaded models, the cache folders of
// apps' support data, and the sentences that describe places. Tiers (tiers.cpp) matches
// paths against them.
#include <string_view>

namespace safety::tiers::tables {

// Green below these folders: an app or tool rebuilds what they hold.
inline constexpr std::string_view GREEN_INSIDE[] = {
    "Library/Caches",
    "Library/Logs",
    "Library/Saved Application State",
    "Library/iTunes/iPhone Software Updates",
    "Library/Developer/Xcode/DerivedData",
    "Library/Developer/Xcode/iOS DeviceSupport",
    "Library/Developer/CoreSimulator/Caches",
    ".npm/_cacache",
    ".cargo/registry/cache",
    ".yarn/cache",
    ".cache",
    "Library/pnpm/store",
};

// Green themselves, as whole folders: package caches the tools fill again.
inline constexpr std::string_view GREEN_EQUAL[] = {
    ".npm/_cacache",  ".yarn/cache",     "Library/pnpm/store", ".cargo/registry/cache",
    "anaconda3/pkgs", "miniconda3/pkgs", ".conda/pkgs",
};

// Downloaded model weights: never preselected, never deleted outright.
inline constexpr std::string_view MODEL_FOLDERS[] = {
    ".cache/lm-studio/models",
    "Library/Application Support/nomic.ai/GPT4All",
    ".cache/torch/hub",
    ".cache/whisper",
};
// The same, for everything below these stores of models.
inline constexpr std::string_view MODEL_STORES[] = {".cache/huggingface", ".ollama"};

// Below Application Support, a folder of one of these names holds an app's cache.
inline constexpr std::string_view APP_SUPPORT_CACHES[] = {
    "Cache",       "Caches",       "GPUCache",     "crx_cache",       "DawnCache",         "Code Cache",
    "CachedData",  "ShaderCache",  "CacheStorage", "DawnWebGPUCache", "DawnGraphiteCache",
};

// What `describe` says of the home folder's places, by their first name below the home.
struct Place {
    std::string_view first;
    std::string_view sentence;
};

inline constexpr Place HOME_PLACES[] = {
    {"Music", "Your music, and any GarageBand or Logic projects."},
    {"Movies", "Your videos, and any iMovie or Final Cut projects."},
    {"Public", "The folder other people on this Mac, or on your network, can read."},
    {"Library",
     "Where every app keeps its settings, caches and saved data. Deleting parts of it by hand is how apps lose "
     "their preferences or stop opening. Use the categories on Overview to clear caches safely."},
    {"Desktop", "Everything on your Desktop, including the screenshots that collect there."},
    {"Pictures",
     "Your photos, including the Photos library. Removing the library removes the photos inside it, so open it in "
     "Photos first if you are unsure."},
    {"Documents",
     "Your own documents. Quvel never touches this on its own; anything you remove here goes to the Trash."},
    {"Downloads",
     "What you have downloaded. Usually safe to clear once installers have been run and archives unpacked."},
    {"Applications", "Apps installed in your home folder rather than for everyone."},
};

// Below the home's Library, `describe` tells a folder by its kind, and the Library's own
// sentence is for the Library alone: a cache folder (below these, or an app's cache folder in
// its sandbox or its support data) says so, a folder kept in step with a service names the
// service as the protections name it, and any other says nothing.
inline constexpr std::string_view LIBRARY = "Library";
inline constexpr std::string_view LIBRARY_CACHES[] = {"Library/Caches", "Library/Developer/CoreSimulator/Caches"};
inline constexpr std::string_view CACHE_FOLDER = "Files an app keeps to be faster; it rebuilds them";
inline constexpr std::string_view SYNCED_FOLDERS[] = {"Library/Mobile Documents"};
inline constexpr std::string_view SYNCED_FOLDER = "Files kept in step with ";

// The protection list's last row, for macOS's own folders.
inline constexpr std::string_view MACOS_NAME = "macOS itself";
inline constexpr std::string_view MACOS_NOTE =
    "System files macOS needs to run. Protected by macOS itself, so no app can remove these.";

// What `describe` says of a path that begins with `start` (text, not components).
struct TextPlace {
    std::string_view start;
    std::string_view sentence;
};

inline constexpr TextPlace TEXT_PLACES[] = {
    {"/Applications",
     "An installed app. Uninstall apps removes it together with the settings and caches it leaves behind; dragging "
     "it here leaves those on disk."},
    {"/Volumes/",
     "An external drive or mounted disk image. Removing something here frees space on that drive, not on your Mac."},
    {"/Users/Shared", "Shared with every account on this Mac."},
};

}  // namespace safety::tiers::tables
