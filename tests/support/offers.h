#pragma once
// A stand-in for the cleaning policy's judge of offers, for tests of what asks it: each offer
// answered by a function of its own.
#include <functional>
#include <string>
#include <vector>

#include "safety/locks.h"

namespace support {

inline safety::locks::Offers judge_each(safety::tiers::Tiers rules,
                                        std::function<std::string(const safety::locks::Offer&)> answer) {
    return {std::move(rules), [answer = std::move(answer)](const std::vector<safety::locks::Offer>& offers) {
                std::vector<std::string> out;
                for (const auto& offer : offers) out.push_back(answer(offer));
                return out;
            }};
}

}  // namespace support
