// The update check and the four cloud account commands. Each adds the package version to its call;
// the account commands use the desktop's Secret Service entry for the tokens.

#include "cloud/account.h"
#include "cloud/secret_service_store.h"
#include "cloud/updates.h"
#include "commands/catalogue.h"
#include "db/database.h"

namespace velmoran::commands {

namespace {

// Shared ending of the account commands: an error passes through unchanged, and a status becomes
// the JSON reply.
Result<std::string> respond_cloud_auth_status(Result<cloud::CloudAuthStatus> status) {
    if (!status) return std::move(status).take_error();
    return status->to_reply_json();
}

}  // namespace

// Fails only when apiBaseUrl cannot be read. Network, server and manifest problems come back as a
// successful reply whose message explains them. The database is not needed, so this works before
// it is registered.
Result<std::string> check_app_updates(const Invocation& in) {
    VEL_ASSIGN_OR_RETURN(const std::string api_base_url, in.text("apiBaseUrl"));
    return cloud::check_for_updates(api_base_url, package_version()).to_reply_json();
}

// Reads no payload argument, so it runs even when the argument text was not valid JSON.
Result<std::string> cloud_auth_status(const Invocation& in) {
    VEL_ASSIGN_OR_RETURN(db::Database* db, in.db());
    cloud::SecretServiceStore store;
    return respond_cloud_auth_status(cloud::auth_status(*db, store, package_version()));
}

// Arguments are read in turn and the first bad one ends the command, so a call lacking both
// username and password reports only username. Nothing is sent to cloud::login until all have been
// read.
Result<std::string> cloud_login(const Invocation& in) {
    VEL_ASSIGN_OR_RETURN(db::Database* db, in.db());
    VEL_ASSIGN_OR_RETURN(const std::string api_base_url, in.text("apiBaseUrl"));
    VEL_ASSIGN_OR_RETURN(const std::string username, in.text("username"));
    VEL_ASSIGN_OR_RETURN(const std::string password, in.text("password"));
    cloud::SecretServiceStore store;
    return respond_cloud_auth_status(
        cloud::login(*db, store, api_base_url, username, password, package_version()));
}

Result<std::string> cloud_register(const Invocation& in) {
    VEL_ASSIGN_OR_RETURN(db::Database* db, in.db());
    VEL_ASSIGN_OR_RETURN(const std::string api_base_url, in.text("apiBaseUrl"));
    VEL_ASSIGN_OR_RETURN(const std::string username, in.text("username"));
    VEL_ASSIGN_OR_RETURN(const std::string email, in.text("email"));
    // Unlike its neighbours, this argument may be absent without an error.
    VEL_ASSIGN_OR_RETURN(const std::optional<std::string> mobile_no, in.optional_text("mobileNo"));
    VEL_ASSIGN_OR_RETURN(const std::string password, in.text("password"));
    cloud::SecretServiceStore store;
    // An absent mobile number is passed as empty text, so register_account cannot tell it from one
    // sent empty.
    return respond_cloud_auth_status(cloud::register_account(*db, store, api_base_url, username, email,
                                                                mobile_no.value_or(""), password, package_version()));
}

// The store lives on the stack for this one call; logout needs nothing from the payload.
Result<std::string> cloud_logout(const Invocation& in) {
    VEL_ASSIGN_OR_RETURN(db::Database* db, in.db());
    cloud::SecretServiceStore store;
    return respond_cloud_auth_status(cloud::logout(*db, store, package_version()));
}

}  // namespace velmoran::commands
