/*
 * Keeps one secret in the user's keyring through libsecret's blocking calls. Reading, writing and
 * removing address the entry by the same schema and the same service and username pair, so what
 * write stores is what read finds and remove clears. Each call stands alone and holds no
 * connection in the object, and a GError becomes the text of the returned failure.
 */
#include "cloud/secret_service_store.h"

#include <libsecret/secret.h>

#include "util/build_config.h"

namespace velmoran::cloud {

namespace {

// The attribute with a null name ends the list. The schema is static because libsecret is handed a
// pointer to it.
const SecretSchema* schema() {
    // DONT_MATCH_NAME: the entry is found by its two attributes alone.
    static const SecretSchema s = {"org.freedesktop.Secret.Generic",
                                   SECRET_SCHEMA_DONT_MATCH_NAME,
                                   {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {"username", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                   0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &s;
}

// Takes ownership of the error and frees it, so the caller must not touch it afterwards. The text
// is copied out first; a null error gives "unknown error".
std::string take_message(GError* error) {
    std::string text = error != nullptr && error->message != nullptr ? error->message : "unknown error";
    if (error != nullptr) g_error_free(error);
    return text;
}

}  // namespace

SecretServiceStore::SecretServiceStore() : SecretServiceStore(build::kIdentifier, kCredentialUser) {}

SecretServiceStore::SecretServiceStore(std::string service, std::string user)
    : service_(std::move(service)), user_(std::move(user)) {}

// Only proves that the service answers and a session can be opened; the reference is dropped at
// once, and the other methods do not rely on this call.
Status SecretServiceStore::open() {
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (service == nullptr) return fail(take_message(error));
    g_object_unref(service);
    if (error != nullptr) g_error_free(error);
    return {};
}

Result<std::optional<std::string>> SecretServiceStore::read() {
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (service == nullptr) return fail(take_message(error));
    GHashTable* attributes =
        secret_attributes_build(schema(), "service", service_.c_str(), "username", user_.c_str(), nullptr);
    // Without SECRET_SEARCH_UNLOCK: an entry in a locked keyring reads as no entry. Unlocking it would put up
    // the keyring's password prompt and hold every command of the app (and the sync thread's read, once a
    // minute) until somebody answers it.
    GList* items = secret_service_search_sync(
        service, schema(), attributes,
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), nullptr, &error);
    g_hash_table_unref(attributes);
    g_object_unref(service);
    if (error != nullptr) {
        g_list_free_full(items, g_object_unref);
        return fail(take_message(error));
    }
    // The search may return several entries, so the first one that yields text wins. Entries
    // without a loaded secret, or whose secret is not text, are passed over; if none is left the
    // result is nullopt, not a failure.
    std::optional<std::string> text;
    for (GList* item = items; item != nullptr && !text; item = item->next) {
        SecretValue* value = secret_item_get_secret(SECRET_ITEM(item->data));
        if (value == nullptr) continue;  // locked
        if (const gchar* secret = secret_value_get_text(value); secret != nullptr) text = secret;
        secret_value_unref(value);
    }
    g_list_free_full(items, g_object_unref);
    return text;
}

Status SecretServiceStore::write(const std::string& secret) {
    GError* error = nullptr;
    const std::string label = std::string(build::kProductName) + " cloud account";
    // An entry with the same attributes in the default collection has its secret replaced. The
    // closing nullptr ends the attribute list and must stay last.
    const gboolean stored =
        secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr, &error,
                                   "service", service_.c_str(), "username", user_.c_str(), nullptr);
    if (!stored || error != nullptr) return fail(take_message(error));
    return {};
}

Status SecretServiceStore::remove() {
    GError* error = nullptr;
    secret_password_clear_sync(schema(), nullptr, &error, "service", service_.c_str(), "username", user_.c_str(),
                               nullptr);
    // The call's boolean result is left aside because it is also false when nothing matched; only
    // a set error counts as a failure.
    if (error != nullptr) return fail(take_message(error));
    return {};
}

}  // namespace velmoran::cloud
