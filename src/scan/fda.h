#pragma once
// Whether the user granted Full Disk Access, judged by reading folders macOS guards.
namespace scan::fda {

bool has_full_disk_access();
// Opens the Full Disk Access list of the system's privacy settings; failures are ignored.
void open_fda_settings();

}  // namespace scan::fda
