#pragma once
// The container tool's client for a test: the places it is looked for are replaced for the
// object's lifetime (and restored afterwards), so the machine's own client is never run.
#include <string>
#include <vector>

#include "support/fixture_tool.h"

namespace support {

// Only these places are looked in; none of them may exist, which means "not installed".
struct DockerCandidates {
    explicit DockerCandidates(const std::vector<std::string>& places);
    ~DockerCandidates();
    DockerCandidates(const DockerCandidates&) = delete;
    DockerCandidates& operator=(const DockerCandidates&) = delete;
};

// A fixture client in `folder`, the only place looked in.
struct FixtureDocker {
    FixtureTool tool;
    DockerCandidates only;
    explicit FixtureDocker(const std::string& folder);
};

}  // namespace support
