#pragma once
// The token store of the desktop: one item of the Secret Service (the user's keyring) with the
// attributes service and username. There is no clear-text fallback: where no Secret Service
// answers, writing fails and reading finds nothing. Reading never asks to unlock a locked keyring:
// its entry reads as missing.

#include <string>

#include "cloud/token_store.h"

namespace velmoran::cloud {

class SecretServiceStore final : public TokenStore {
public:
    // The app's entry: service = the application identifier, username = cloud_auth_tokens.
    SecretServiceStore();
    SecretServiceStore(std::string service, std::string user);

    Status open() override;
    Result<std::optional<std::string>> read() override;
    Status write(const std::string& secret) override;
    Status remove() override;

private:
    std::string service_;
    std::string user_;
};

}  // namespace velmoran::cloud
