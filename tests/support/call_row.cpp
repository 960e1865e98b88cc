/*
 * Calls a command row and blocks for up to SYSTEM_WAIT until its callback delivers the outcome
 * through a promise.
 */
#include "support/call_row.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "support/waits.h"

namespace support {

commands::Outcome call_row(shell::App& app, std::string_view name, const Json& args) {
    // The callback holds the promise through shared ownership. An answer that arrives after the
    // wait has given up still sets a live promise.
    auto promise = std::make_shared<std::promise<commands::Outcome>>();
    auto reply = promise->get_future();
    commands::handle(commands::table(), app, name, args,
                     [promise](commands::Outcome outcome) { promise->set_value(std::move(outcome)); });
    if (reply.wait_for(SYSTEM_WAIT) != std::future_status::ready) {
        ADD_FAILURE() << name << " was not answered";
        return std::unexpected(std::string("no answer"));
    }
    return reply.get();
}

}  // namespace support
