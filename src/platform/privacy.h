#pragma once
// What the platform says about guarded folders when none of them is there to ask.
namespace platform {

// macOS guards its privacy folders, so their absence proves nothing: false. Linux has no such
// guard and no such folders: access counts as granted, so the program never asks for a
// permission that cannot exist here.
bool access_when_unguarded();

}  // namespace platform
