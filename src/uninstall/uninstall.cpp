#include "uninstall/uninstall.h"

#include "uninstall/spotlight.h"

namespace uninstall {

using safety::tiers::Tiers;

std::optional<std::string> mdls_bundle_id(std::string_view app) {
    return spotlight::mdls_value(app, "kMDItemCFBundleIdentifier", spotlight::Status::ignored);
}

std::vector<Leftover> app_leftovers(const Tiers& tiers, std::string_view app_path) {
    if (!spotlight::usable_operand(app_path)) return {};
    return leftovers::find(tiers, mdls_bundle_id(app_path).value_or(""), spotlight::app_name(app_path));
}

std::vector<Leftover> app_leftovers(std::string_view app_path) {
    return app_leftovers(Tiers::with_real_home(), app_path);
}

}  // namespace uninstall
