#pragma once
// A temporary home for one test. Tests never touch the real home: every test that scans,
// cleans or empties runs inside one of these.
#include <string>

namespace support {

// Creates the run's root folder, points HOME and TMPDIR into it and registers the guard
// that aborts the run when a test starts or ends with them pointing anywhere else.
void install_home_guard();

// The run's root folder (all temporary homes live below it).
const std::string& run_root();

// A fresh folder below the run root that HOME and TMPDIR point into for its lifetime:
// `home()` is the home folder, `tmp()` the temporary folder beside it.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::string& root() const { return root_; }
    const std::string& home() const { return home_; }
    const std::string& tmp() const { return tmp_; }
    // home() joined with a relative path.
    std::string operator/(std::string_view relative) const;

private:
    std::string root_, home_, tmp_;
    std::string previous_home_, previous_tmp_;
};

}  // namespace support
