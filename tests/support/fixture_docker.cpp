/*
 * Swaps the docker scanner's candidate places for an object's lifetime and empties them
 * afterwards; FixtureDocker installs the fixture client there without registry redirection.
 */
#include "support/fixture_docker.h"

#include "scan/docker.h"

namespace support {

DockerCandidates::DockerCandidates(const std::vector<std::string>& places) {
    scan::docker::testing::set_candidates(places);
}

DockerCandidates::~DockerCandidates() { scan::docker::testing::set_candidates({}); }

FixtureDocker::FixtureDocker(const std::string& folder)
    : tool("docker", folder, FixtureTool::Registry::leave), only({folder + "/docker"}) {}

}  // namespace support
