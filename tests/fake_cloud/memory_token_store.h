#pragma once
// A token store held in memory, for tests only: the secret can be planted or inspected, and
// reaching or writing the store can be made to fail.

#include <optional>
#include <string>

#include "cloud/token_store.h"

namespace velmoran::testing {

class MemoryTokenStore final : public cloud::TokenStore {
public:
    std::optional<std::string> secret;
    std::optional<std::string> open_error;
    std::optional<std::string> write_error;
    int writes = 0;

    Status open() override {
        if (open_error) return fail(*open_error);
        return {};
    }
    Result<std::optional<std::string>> read() override { return secret; }
    Status write(const std::string& text) override {
        if (write_error) return fail(*write_error);
        secret = text;
        ++writes;
        return {};
    }
    Status remove() override {
        secret.reset();
        return {};
    }
};

}  // namespace velmoran::testing
